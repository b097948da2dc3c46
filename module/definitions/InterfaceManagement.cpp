// InterfaceManagement.cpp - Project tracking, loading definition groups by GUID, and copying a
// host definition (with its companion file) into the project's Include directory.
//
// Every load may re-enter: a nested request can copy a file, clear projectScanned and rescan
// projectScan while an outer load on it still runs. Nothing here keeps a pointer into a scan's
// entries across a call that loads, copies or rescans.
#include "definitions/InterfaceManagement.h"

#include "Win32FileApi.h"
#include "base/Bytes.h"
#include "base/Contained.h"
#include "definitions/DefinitionTrailer.h"
#include "vantor/Vantor.h"

namespace {

constexpr char kIncludeFolder[] = "Include";
// A definition group file's companion has this letter third from the end (Shapes.CGR: Shapes.iGR).
constexpr char kCompanionLetter = 'i';
constexpr size_t kCompanionLetterFromEnd = 3;

// Turns a definition group file's name or path into its companion's; false for a text too short.
bool MakeCompanionName(char* text) {
    const size_t length = TextLength(text);
    if (length < kCompanionLetterFromEnd) return false;
    text[length - kCompanionLetterFromEnd] = kCompanionLetter;
    return true;
}

// Writes the loader's whole buffer to targetDirectory + name; false when it is not in place. The
// saver writes a temporary file and puts it in place only when everything was written, so a
// failed copy leaves no partial file.
bool SaveInto(ZemFileSaver& saver, const ZemFileLoader& loader, const char* targetDirectory,
              const char* name) {
    PathText target;
    if (!ComposePath(target, {targetDirectory, name})) return false;
    if (!saver.OpenSaveFile(target, false)) return false;
    const bool written = saver.SaveDataToFile(loader.GetBuffer(), loader.GetBufferSize());
    return saver.CloseSaveFile() && written;
}

// True when directory (no trailing separator) is a directory of its own, not a link (on Windows
// a reparse point) to one elsewhere: what is copied through a link lands outside the project,
// where the project scan, which never follows a link, does not find it.
bool IsOwnDirectory(const char* directory) {
    const DWORD attributes = GetFileAttributesA(directory);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// True when a regular file already lies at targetDirectory + name and carries another group than
// the one the copy brings (or no definition trailer at all): such a file is the project's own.
bool WouldReplaceAnotherGroup(const char* targetDirectory, const char* name,
                              const ZemFileLoader& loader) {
    PathText target;
    if (!ComposePath(target, {targetDirectory, name}) || !IsRegularFile(target)) return false;
    GUID incoming{};
    FindDefinitionTrailer(loader.GetBuffer(), static_cast<size_t>(loader.GetBufferSize()),
                          incoming);
    const GUID present = ReadTrailerGuid(target);
    return GuidIsZero(incoming) || !GuidEquals(incoming, present);
}

// The directory of the project group file (or, without a project, of the loading group).
void ProjectDirectoryOf(PathText& directory, const char* projectPath) {
    CopyPathText(directory, projectPath);
    CutBackToDirectory(directory);
}

}  // namespace

InterfaceManagement::InterfaceManagement()
    : projectScanned(false),
      projectGuid{},
      projectFileName{},
      currentProjectPath{},
      loadingGroupPath{},
      includeScanned(false) {}

InterfaceManagement::~InterfaceManagement() = default;

void InterfaceManagement::SetLoadingGroup(const char* path) {
    if (path == nullptr) return;
    // A path that does not fit is no path: cut, it would name an ancestor of the group's directory.
    CopyWholePathText(loadingGroupPath, path);
}

void InterfaceManagement::LoadAllProjectFiles() {
    Contained([&] {
        RefreshProject();
        projectScan.LoadAll();
    });
}

void InterfaceManagement::LoadGroupForInterface(InterfaceDef def) {
    RefreshProject();
    LoadGroupByGuid(def.groupGuid);
}

void InterfaceManagement::LoadGroupForClass(ClassDef def) {
    RefreshProject();
    LoadGroupByGuid(def.groupGuid);
}

void InterfaceManagement::RefreshProject() {
    if (currentProjectPath[0] == '\0') CopyPathText(currentProjectPath, loadingGroupPath);
    EngineInterface* engine = globalEngine;
    if (engine == nullptr) return;

    // The group at the project index, then the index asked again: both must name a project.
    Zem_ChannelGroup* project = nullptr;
    Zem_ChannelManager* manager = engine->channelManager;
    if (manager != nullptr) {
        project = engine->GetChannelGroup(manager->GetProjectGroupIndex());
        if (manager->GetProjectGroupIndex() == -1) project = nullptr;
    }
    if (project == nullptr) {
        // No project: the tree of the loading group is scanned once and then left alone.
        if (projectScanned) return;
        if (projectScan.Rescan(loadingGroupPath)) projectScanned = true;
        return;
    }

    const GUID guid = project->GetGroupGuid();
    bool changed = !GuidEquals(guid, projectGuid);
    const char* fileName = project->GetFileName();
    if (fileName == nullptr) return;
    // A file name that does not fit gives the project no directory (cut, it would name an
    // ancestor of the project's): nothing outside the project is scanned or written.
    PathText name;
    CopyWholePathText(name, fileName);
    CopyPathText(currentProjectPath, name);
    if (!SameTextIgnoringCase(name, projectFileName)) changed = true;
    if (projectScanned && !changed) return;
    // A project directory too short to scan: nothing is recorded, so the next refresh tries again.
    if (!projectScan.Rescan(name)) return;
    projectGuid = guid;
    CopyPathText(projectFileName, name);
    projectScanned = true;
}

void InterfaceManagement::LoadGroupByGuid(const GUID& groupGuid) {
    // A copy: the caller's GUID may lie in an entry that a nested load deletes.
    const GUID wanted = groupGuid;
    if (projectScan.LoadEntry(wanted)) return;
    // While the project's files are not known, nothing is taken from elsewhere in their place.
    if (projectScan.CutShort()) return;

    if (!includeScanned) {
        // Once in the life of this object, even when the scan finds nothing or is refused.
        includeScanned = true;
        EngineInterface* engine = globalEngine;
        PathText includePath;
        if (engine != nullptr &&
            ComposePath(includePath, {engine->GetApplicationPath(), kPathSeparatorText,
                                      kIncludeFolder, kPathSeparatorText})) {
            includeScan.Rescan(includePath);  // cut at the final separator: Include itself
        }
        // A scan cut short by a failure is made again at the next miss.
        if (includeScan.CutShort()) includeScanned = false;
    }

    // The copy goes to the Include directory beside currentProjectPath and is then found by
    // rescanning the project tree. Should that directory not be the project scan's root (a first
    // loading-group path too short to scan, a later one scanned), the copy would land outside the
    // tree and never be found: the project directory then counts as unusable too. The two are
    // compared as the file system compares names, as a project reported in another case is the
    // same project where case does not matter.
    PathText projectDirectory;
    ProjectDirectoryOf(projectDirectory, currentProjectPath);
    const char* root = projectScan.GetRootDirectory();
    const bool noProjectDirectory =
        TextLength(root) < static_cast<size_t>(kMinimumScanRootLength) ||
        !SamePathText(projectDirectory, root);
    const GroupFileEntry* found = includeScan.FindEntry(wanted);
    if (found == nullptr) return;
    if (noProjectDirectory) {
        includeScan.LoadEntry(wanted);  // loaded where it lies; nothing is copied
        return;
    }
    PathText source;
    CopyPathText(source, found->path);
    CopyToProjectInclude(source);
    projectScanned = false;
    RefreshProject();  // rescans the project tree, the copy included
    // No fall-back to the host's file when this fails.
    projectScan.LoadEntry(wanted);
}

void InterfaceManagement::CopyToProjectInclude(const char* sourcePath) {
    // A copy the host's file services fail with a throw is a copy not made; the saver leaves no
    // partial file behind.
    Contained([&] { CopyIntoInclude(sourcePath); });
}

void InterfaceManagement::CopyIntoInclude(const char* sourcePath) {
    if (sourcePath == nullptr) return;
    PathText projectDirectory;
    ProjectDirectoryOf(projectDirectory, currentProjectPath);
    PathText includeDirectory;
    PathText targetDirectory;
    if (!ComposePath(includeDirectory, {projectDirectory, kPathSeparatorText, kIncludeFolder}) ||
        !ComposePath(targetDirectory, {includeDirectory, kPathSeparatorText})) {
        return;
    }
    // An Include directory that exists already is fine; one that cannot be made, or anything
    // else in its place (a file, a link), stops the copy.
    CreateDirectoryA(targetDirectory, nullptr);
    if (!IsOwnDirectory(includeDirectory)) return;

    ZemFileSaver saver;
    ZemFileLoader definition;
    ZemFileLoader companion;
    Zem_String names;
    PathText fileName;
    PathText fullPath;
    CopyPathText(fileName, sourcePath);
    CopyPathText(fullPath, sourcePath);
    names.MakeFULLName(fileName);

    const bool definitionRead = definition.LoadFile(fullPath);
    // Files of subdirectories of the host tree all land in one directory, so names can meet:
    // a file there of another group is the project's own and is left as it is, companion too.
    if (definitionRead && WouldReplaceAnotherGroup(targetDirectory, fileName, definition)) return;
    // The companion goes in first and the definition, which makes the group visible to every
    // later scan, last: a copy cut short between the two is then simply made again at the next
    // request, and never leaves a group without its companion. A companion that cannot be read
    // is left out; one that cannot be written stops the copy.
    PathText companionName;
    CopyPathText(companionName, fileName);
    if (MakeCompanionName(fullPath) && companion.LoadFile(fullPath) &&
        MakeCompanionName(companionName) &&
        !SaveInto(saver, companion, targetDirectory, companionName)) {
        return;
    }
    if (definitionRead) SaveInto(saver, definition, targetDirectory, fileName);
}
