// DefinitionTestSupport.cpp - Temporary trees, definition file bytes, the test lister, manager,
// definition channel, scripted engine, chosen file times and the real host fixture.
#include "DefinitionTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#if !defined(_WIN32)
#include <dirent.h>
#include <sys/stat.h>
#endif

#include "GuidText.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "TrailerFiles.h"
#include "definitions/DefinitionTrailer.h"
#include "definitions/GroupFileEntry.h"
#include "registry/Oru_InterfaceUnique.h"

std::string DefinitionFileBytes(const GUID& groupGuid, const std::string& body) {
    return body + MakeDefinitionTrailer(groupGuid);
}

std::string GroupHeader(uint32_t group) {
    return "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(group)) + "\n";
}

TempTree::TempTree() : root(testplatform::MakeTemporaryDirectory("iu_definitions_")) {}

TempTree::~TempTree() {
    if (!root.empty()) testplatform::RemoveTree(root);
}

std::string TempTree::Path(const std::vector<std::string>& parts) const {
    std::string path = root;
    for (const std::string& part : parts) path += kPathSeparatorText + part;
    return path;
}

std::string TempTree::Write(const std::vector<std::string>& parts, const std::string& bytes) const {
    return WriteAt(Path(parts), bytes);
}

std::string TempTree::WriteAt(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempTree::MakeDirectory(const std::vector<std::string>& parts) const {
    const std::string path = Path(parts);
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// ---- TestDirectoryLister ----

TestDirectoryLister::TestDirectoryLister(ListerScript& script) : script(script) {
    ChannelType type;
    std::strncpy(type.channelName, "Directory", sizeof type.channelName - 1);
    type.channelTypeGuid = kDirectoryListChannelType;
    SetChannelTypeDescriptor(type);
    ++script.alive;
}

TestDirectoryLister::~TestDirectoryLister() { --script.alive; }

void TestDirectoryLister::SetExtensionFilter(const char* text) { extension = text ? text : ""; }

namespace {

bool EndsWithExtension(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size() + 1) return false;
    if (name[name.size() - extension.size() - 1] != '.') return false;
    return std::equal(extension.rbegin(), extension.rend(), name.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool TestDirectoryLister::ReadDirectory(const char* searchPattern) {
    files.clear();
    directories.clear();
    const std::string pattern = searchPattern ? searchPattern : "";
    script.patternsRead.push_back(pattern);
    const std::string suffix = std::string(kPathSeparatorText) + "*.*";
    if (pattern.size() < suffix.size() ||
        pattern.compare(pattern.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string directory = pattern.substr(0, pattern.size() - suffix.size());
    leadingNull = script.nullDirectoryName;
    // Listed with the system's own calls rather than std::filesystem, whose listing ends the
    // program when memory runs out while it builds a name: a test lister fails as a host's
    // would, with std::bad_alloc, and closes what it opened. Every listing of a directory holds
    // "." and "..", as the system's own listings do. Links to directories are no directories.
#if defined(_WIN32)
    // FindFirstFileA, not the C library's opendir, which asks the attributes that tests count.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + kPathSeparatorText + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> listing(search, &FindClose);
    directories = {".", ".."};
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const DWORD kind = found.dwFileAttributes;
        if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 && (kind & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            directories.push_back(name);
        } else if (EndsWithExtension(name, extension)) {
            files.push_back(name);
        }
    } while (FindNextFileA(listing.get(), &found));
#else
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), &closedir);
    if (listing == nullptr) return false;
    directories = {".", ".."};
    while (const dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status;
        if (lstat((directory + kPathSeparatorText + name).c_str(), &status) == 0 &&
            S_ISDIR(status.st_mode)) {
            directories.push_back(name);
        } else if (EndsWithExtension(name, extension)) {
            files.push_back(name);
        }
    }
#endif
    std::sort(files.begin(), files.end());
    std::sort(directories.begin(), directories.end());
    files.insert(files.end(), script.extraFileNames.begin(), script.extraFileNames.end());
    return true;
}

const char* TestDirectoryLister::GetListedFileName(int index) {
    if (index < 0 || index >= GetListedFileCount()) return nullptr;
    return files[static_cast<size_t>(index)].c_str();
}

int TestDirectoryLister::GetListedDirectoryCount() {
    return static_cast<int>(directories.size()) + (leadingNull ? 1 : 0);
}

const char* TestDirectoryLister::GetListedDirectoryName(int index) {
    if (leadingNull) {
        if (index == 0) return nullptr;
        --index;
    }
    if (index < 0 || index >= static_cast<int>(directories.size())) return nullptr;
    return directories[static_cast<size_t>(index)].c_str();
}

// ---- TestChannelManager ----

OtherTypedChannel::OtherTypedChannel() {
    ChannelType type;
    type.channelTypeGuid = kTimeSourceChannelType;
    SetChannelTypeDescriptor(type);
}

Zem_Channel* TestChannelManager::CreateChannelFromModule(const char* path) {
    modulePaths.push_back(path ? path : "");
    const std::string expected =
        JoinPath(JoinPath(globalEngine->GetApplicationPath(), "channels"), "Directory") +
        kDynamicLibraryExtension;
    if (path == nullptr || expected != path) return nullptr;
    switch (mode) {
        case Mode::Lister:
            return new TestDirectoryLister(script);
        case Mode::WrongType:
            return new OtherTypedChannel();
        case Mode::Missing:
        default:
            return nullptr;
    }
}

// ---- Definition channels and groups ----

TestDefinitionChannel::TestDefinitionChannel(const InterfaceDef& def) : def(def) {
    ChannelType type;
    std::strncpy(type.channelName, "Definition", sizeof type.channelName - 1);
    type.channelTypeGuid = kDefinitionChannelType;
    SetChannelTypeDescriptor(type);
}

StandInChannelGroup* DefinitionGroup(const char* fileName, const GUID& groupGuid) {
    auto* group = new StandInChannelGroup(fileName, groupGuid);
    group->AddChannel(new TestDefinitionChannel(InterfaceDef{groupGuid, GUID{}}));
    return group;
}

// ---- ScriptedEngine ----

Zem_ChannelGroup* ScriptedEngine::LoadChannelGroup(const char* path, int flags) {
    loads.push_back(path ? path : "");
    loadFlags.push_back(flags);
    if (realLoading) return StandInEngine::LoadChannelGroup(path, flags);
    if (loadInstead) return loadInstead(path);
    const GUID groupGuid = ReadTrailerGuid(path);
    if (GuidIsZero(groupGuid)) return nullptr;
    StandInChannelGroup* group = DefinitionGroup(path, groupGuid);
    AddChannelGroup(group);
    const std::string loaded = path;
    if (onLoaded) onLoaded(loaded, groupGuid);
    // The text the module handed over must outlive whatever the load did to its lists.
    if (loaded != path) ++pathsChangedDuringLoad;
    return group;
}

// ---- ChosenCreationTimes ----

namespace {
ChosenCreationTimes* activeTimes = nullptr;
}

ChosenCreationTimes::ChosenCreationTimes() {
    activeTimes = this;
    Win32LayerCalls* calls = Win32Layer_Calls();
    calls->createFile = &ChosenCreationTimes::Open;
    calls->closeHandle = &ChosenCreationTimes::Close;
    calls->getFileTime = &ChosenCreationTimes::Times;
}

ChosenCreationTimes::~ChosenCreationTimes() {
    Win32Layer_Restore();
    activeTimes = nullptr;
}

HANDLE ChosenCreationTimes::Open(LPCSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
    HANDLE handle = Win32Layer_Defaults()->createFile(name, access, share, security, disposition,
                                                      flags, templateFile);
    if (handle != INVALID_HANDLE_VALUE && activeTimes != nullptr) {
        activeTimes->openFiles[handle] = name;
    }
    return handle;
}

BOOL ChosenCreationTimes::Close(HANDLE handle) {
    if (activeTimes != nullptr) activeTimes->openFiles.erase(handle);
    return Win32Layer_Defaults()->closeHandle(handle);
}

BOOL ChosenCreationTimes::Times(HANDLE handle, FILETIME* creation, FILETIME* access,
                                FILETIME* write) {
    const BOOL real = Win32Layer_Defaults()->getFileTime(handle, creation, access, write);
    if (activeTimes == nullptr || creation == nullptr) return real;
    const auto open = activeTimes->openFiles.find(handle);
    if (open == activeTimes->openFiles.end()) return real;
    const std::vector<std::string>& failing = activeTimes->failing;
    if (std::find(failing.begin(), failing.end(), open->second) != failing.end()) return FALSE;
    const auto chosen = activeTimes->times.find(open->second);
    if (chosen != activeTimes->times.end()) {
        creation->dwLowDateTime = static_cast<DWORD>(chosen->second & 0xFFFFFFFFu);
        creation->dwHighDateTime = static_cast<DWORD>(chosen->second >> 32);
    }
    return real;
}

// ---- DefinitionsFixture ----

void DefinitionsFixture::SetUp() {
    ASSERT_FALSE(tree.Root().empty()) << "no temporary directory";
    engine = new ScriptedEngine();
    engine->SetEcho(false);
    globalEngine = engine;
    engine->SetApplicationPath(tree.MakeDirectory({"app"}).c_str());
    engine->channelManager = &manager;
}

void DefinitionsFixture::TearDown() {
    Win32Layer_Restore();
    if (engine != nullptr) {
        engine->channelManager = &engine->manager;
        delete engine;
        engine = nullptr;
    }
    globalEngine = nullptr;
}

std::vector<std::string> DefinitionsFixture::EntryPaths(const Zem_List& entries) {
    std::vector<std::string> paths;
    for (int i = 0; i < entries.GetItemCount(); ++i) {
        const auto* entry = static_cast<const GroupFileEntry*>(entries.GetItem(i));
        paths.push_back(entry ? entry->path : "(null)");
    }
    return paths;
}

std::vector<std::string> DefinitionsFixture::SinkC() const {
    std::vector<std::string> lines;
    for (const DebugMessage& m : engine->messageSinkC.Messages()) lines.push_back(m.ToString());
    return lines;
}

// ---- RealHostFixture ----

void RealHostFixture::SetUp() {
    DefinitionsFixture::SetUp();
    const char* built = std::getenv("IU_APP_DIR");
    ASSERT_NE(built, nullptr) << "IU_APP_DIR names the built application directory";
    // The temporary application directory takes copies of the built channel modules.
    std::error_code copied;
    std::filesystem::copy(JoinPath(built, "channels"), tree.Path({"app", "channels"}),
                          std::filesystem::copy_options::recursive, copied);
    ASSERT_FALSE(copied) << copied.message();
    engine->channelManager = &engine->manager;
    engine->realLoading = true;
    registry = new Oru_InterfaceUnique();
    engine->SetRegistryChannel(registry);
    registry->OneTimeInitialize();
}

void RealHostFixture::TearDown() {
    // The object model's channels leave the registry while it still exists.
    if (engine != nullptr) {
        for (int i = engine->GetChannelGroupCount() - 1; i >= 0; --i) engine->RemoveChannelGroup(i);
        engine->SetRegistryChannel(nullptr);
    }
    delete registry;
    registry = nullptr;
    DefinitionsFixture::TearDown();
}

void RealHostFixture::OpenProject(const std::vector<std::string>& parts) {
    const std::string file = tree.Write(parts, GroupHeader(50));
    Zem_ChannelGroup* project = engine->LoadChannelGroup(file.c_str(), 0);
    ASSERT_NE(project, nullptr) << ::testing::PrintToString(SinkC());
    engine->manager.SetProjectGroupIndex(engine->FindChannelGroupIndex(project));
    engine->loads.clear();
}

std::string RealHostFixture::Host(const std::vector<std::string>& parts, const std::string& bytes) {
    std::vector<std::string> full = {"app", "Include"};
    full.insert(full.end(), parts.begin(), parts.end());
    return tree.Write(full, bytes);
}

bool RealHostFixture::GroupLoaded(uint32_t group) const {
    for (int i = 0; i < engine->GetChannelGroupCount(); ++i) {
        Zem_ChannelGroup* g = engine->GetChannelGroup(i);
        if (g != nullptr && GuidEquals(g->GetGroupGuid(), TestGuid(group))) return true;
    }
    return false;
}
