// InterfaceGroupScan.cpp - Directory walk, entry ranking and loading of definition group files.
//
// Loading re-enters the module: while the engine loads a group, its channels may ask for further
// definitions, and such a nested request may clear and rebuild this very list. Every walk here
// therefore goes by index with the count read anew at each step, keeps copies of what it needs
// from an entry, and hands the engine a copy of the path, never the entry's own text.
#include "definitions/InterfaceGroupScan.h"

#include "Win32FileApi.h"
#include "base/Contained.h"
#include "base/Owned.h"
#include "definitions/DefinitionTrailer.h"
#include "vantor/Vantor.h"

namespace {

// True when a loaded group holds a definition channel that carries groupGuid.
bool IsGroupLoaded(EngineInterface& engine, const GUID& groupGuid) {
    for (int j = 0; j < engine.GetChannelGroupCount(); ++j) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(j);
        if (group == nullptr) continue;
        for (int k = 0; k < group->GetTypedChannelCount(); ++k) {
            Zem_Channel* channel = group->GetTypedChannel(k);
            if (channel == nullptr) continue;
            if (!GuidEquals(channel->GetChannelType().channelTypeGuid, kDefinitionChannelType)) {
                continue;
            }
            // A channel of the definition type is a definition channel by the host's contract.
            auto* definition = static_cast<Zem_DefinitionChannel*>(channel);
            if (GuidEquals(definition->GetDef().groupGuid, groupGuid)) return true;
        }
    }
    return false;
}

// The path of the host's Directory module, or false when it does not fit.
bool ComposeDirectoryModulePath(EngineInterface& engine, PathText& modulePath) {
    return ComposePath(modulePath,
                       {engine.GetApplicationPath(), kPathSeparatorText, kChannelsFolder,
                        kPathSeparatorText, kDirectoryModuleName, kDynamicLibraryExtension});
}

// A new directory-listing channel from the Directory module at modulePath, or null when the
// module is missing, what it made is not a directory lister, or the host failed (failed is then
// set).
Zem_DirectoryList* CreateDirectoryLister(EngineInterface& engine, const char* modulePath,
                                         bool& failed) {
    if (engine.channelManager == nullptr) return nullptr;
    Owned<Zem_Channel> channel;
    failed = !Contained(
        [&] { channel.Reset(engine.channelManager->CreateChannelFromModule(modulePath)); });
    if (!channel) return nullptr;
    ChannelType type;
    if (!Contained([&] { type = channel->GetChannelType(); })) {
        failed = true;
        return nullptr;
    }
    if (!GuidEquals(type.channelTypeGuid, kDirectoryListChannelType)) return nullptr;
    return static_cast<Zem_DirectoryList*>(channel.Release());
}

}  // namespace

InterfaceGroupScan::InterfaceGroupScan() : rootDirectory{} {}

InterfaceGroupScan::~InterfaceGroupScan() { Clear(); }

void InterfaceGroupScan::Clear() {
    for (int i = 0; i < entries.GetItemCount(); ++i) {
        delete static_cast<GroupFileEntry*>(entries.GetItem(i));
    }
    entries.ReleaseItems();
    slotByGuid.Clear();
}

const char* InterfaceGroupScan::GetRootDirectory() const { return rootDirectory; }

GUID InterfaceGroupScan::ReadGroupGuid(const char* path) { return ReadTrailerGuid(path); }

GroupFileEntry* InterfaceGroupScan::FindEntry(const GUID& groupGuid) {
    const int slot = slotByGuid.Find(groupGuid);
    return slot < 0 ? nullptr : static_cast<GroupFileEntry*>(entries.GetItem(slot));
}

bool InterfaceGroupScan::LoadEntry(const GUID& groupGuid) {
    const GroupFileEntry* entry = FindEntry(groupGuid);
    if (entry == nullptr || globalEngine == nullptr) return false;
    // The load may rebuild this list and delete the entry; the engine gets a copy that outlives it.
    PathText path;
    CopyPathText(path, entry->path);
    // A load that throws has loaded nothing the module could use.
    return Contained(false, [&] { return globalEngine->LoadChannelGroup(path, 0) != nullptr; });
}

bool InterfaceGroupScan::AddEntry(GroupFileEntry* entry) {
    if (entry == nullptr || !IsRegularFile(entry->path)) return false;
    return AddRegularFileEntry(entry);
}

bool InterfaceGroupScan::AddRegularFileEntry(GroupFileEntry* entry) {
    // Opened without sharing: a file that another program holds open at this moment is not listed.
    HANDLE file = CreateFileA(entry->path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (LastFailureWasMemory()) cutShort = true;
        return false;
    }
    // A file whose creation time cannot be read cannot be ranked against its rivals.
    const bool timed = GetFileTime(file, &entry->creationTime, nullptr, nullptr) != FALSE;
    CloseHandle(file);
    if (!timed) return false;

    const int slot = slotByGuid.Find(entry->groupGuid);
    if (slot < 0) {
        // The index makes its room before the list grows, and takes the key only once the
        // append succeeded: when either runs out of memory neither is changed and the caller
        // keeps the entry.
        if (!slotByGuid.ReserveOneMore()) {
            cutShort = true;
            return false;
        }
        const int appended = entries.AddItem(entry);
        if (appended < 0) {
            cutShort = true;
            return false;
        }
        slotByGuid.Insert(entry->groupGuid, appended);
        return true;
    }
    auto* listed = static_cast<GroupFileEntry*>(entries.GetItem(slot));
    if (!OfferedFileReplacesListed(listed->creationTime, entry->creationTime)) return false;
    delete listed;
    entries.SetItem(entry, slot);
    return true;
}

void InterfaceGroupScan::LoadAll() {
    if (globalEngine == nullptr) return;
    for (int i = 0; i < entries.GetItemCount(); ++i) {
        const auto* entry = static_cast<const GroupFileEntry*>(entries.GetItem(i));
        if (entry == nullptr) continue;
        // Nothing of the entry is read after the load: a nested request may have deleted it.
        const GUID groupGuid = entry->groupGuid;
        // An entry whose state the engine cannot tell is passed over.
        bool loaded = true;
        Contained([&] { loaded = IsGroupLoaded(*globalEngine, groupGuid); });
        if (!loaded) LoadEntry(groupGuid);
    }
}

void InterfaceGroupScan::ScanDirectory(const char* directory) {
    if (directory == nullptr || globalEngine == nullptr || cutShort) return;
    // One path for the whole tree: every level's lister comes from the same module.
    PathText modulePath;
    if (!ComposeDirectoryModulePath(*globalEngine, modulePath)) return;
    ScanTree(directory, modulePath);
}

void InterfaceGroupScan::ScanTree(const char* directory, const char* modulePath) {
    if (globalEngine == nullptr) return;
    PathText pattern;
    if (!ComposeSearchPattern(pattern, directory)) return;
    const Owned<Zem_DirectoryList> lister(
        CreateDirectoryLister(*globalEngine, modulePath, cutShort));
    if (!lister) return;
    // A listing that throws cuts the whole scan short.
    if (!Contained([&] { ScanListedDirectory(*lister, directory, pattern, modulePath); }))
        cutShort = true;
}

void InterfaceGroupScan::ScanListedDirectory(Zem_DirectoryList& lister, const char* directory,
                                             const char* pattern, const char* modulePath) {
    // Definition group files are channel group files: only those are listed.
    lister.SetExtensionFilter(kGroupFileExtension);
    lister.ReadDirectory(pattern);

    PathText path;
    for (int i = 0; i < lister.GetListedFileCount(); ++i) {
        const char* name = lister.GetListedFileName(i);
        if (name == nullptr || name[0] == '\0') continue;
        // An entry holds at most kPathTextMaxLength characters; a longer path is passed over, since
        // its cut form would name another file.
        if (!ComposeListedFilePath(path, directory, name)) continue;
        // Deliberate: a file without an accepted trailer is left out. Listed under the all-zero
        // GUID, the earliest ordinary group file of the tree (the project file among them) would
        // be loaded by LoadAll as if it were a definition.
        SetLastError(ERROR_SUCCESS);
        const GUID groupGuid = ReadGroupGuid(path);
        if (GuidIsZero(groupGuid)) {
            // Not known to be without a trailer while memory ran out reading it.
            if (LastFailureWasMemory()) {
                cutShort = true;
                return;
            }
            continue;
        }
        auto* entry = NewOrNull<GroupFileEntry>();
        if (entry == nullptr) {
            cutShort = true;
            return;
        }
        CopyPathText(entry->path, path);
        entry->groupGuid = groupGuid;
        // A trailer was just read from it, so ReadGroupGuid has found it a regular file.
        if (!AddRegularFileEntry(entry)) delete entry;
        if (cutShort) return;
    }

    for (int i = 0; i < lister.GetListedDirectoryCount(); ++i) {
        const char* name = lister.GetListedDirectoryName(i);
        if (name == nullptr || name[0] == '\0' || SameTextIgnoringCase(name, ".") ||
            SameTextIgnoringCase(name, "..")) {
            continue;
        }
        // A subdirectory whose path does not fit is passed over with its whole subtree.
        if (!ComposeListedDirectoryPath(path, directory, name)) continue;
        ScanTree(path, modulePath);
        if (cutShort) return;
    }
}

bool InterfaceGroupScan::Rescan(const char* path) {
    Clear();
    cutShort = false;
    if (path == nullptr) return false;
    // A path that does not fit gives no root, so nothing outside its directory is scanned.
    PathText root;
    CopyWholePathText(root, path);
    CutBackToDirectory(root);
    CopyPathText(rootDirectory, root);
    if (TextLength(rootDirectory) < static_cast<size_t>(kMinimumScanRootLength)) return false;
    ScanDirectory(rootDirectory);
    // A scan cut short would hold a file of a group whose earlier file was left out: what is
    // listed could be wrong, so nothing is.
    if (cutShort) {
        Clear();
        return false;
    }
    return true;
}
