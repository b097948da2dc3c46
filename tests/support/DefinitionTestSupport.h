// DefinitionTestSupport.h - Real temporary trees, definition group file bytes, a directory lister
// and channel manager over the file system, an engine whose group loading a test scripts, and
// the stand-in host's real pieces around a registry channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StandInEngine.h"
#include "Win32FileApi.h"
#include "vantor/Vantor.h"

class Oru_InterfaceUnique;

// A whole definition group file: some body bytes, then the trailer of groupGuid.
std::string DefinitionFileBytes(const GUID& groupGuid, const std::string& body = "group body");

// The first two lines of a group file of the stand-in host, with the GUID TestGuid(group).
std::string GroupHeader(uint32_t group);

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root; }
    // The full path of a path relative to the root (parts joined with the separator).
    std::string Path(const std::vector<std::string>& parts) const;
    // Writes a file (making its directories), returns its full path.
    std::string Write(const std::vector<std::string>& parts, const std::string& bytes) const;
    static std::string WriteAt(const std::string& fullPath, const std::string& bytes);
    std::string MakeDirectory(const std::vector<std::string>& parts) const;

private:
    std::string root;
};

// The whole contents of a file, or "" when it cannot be read; Exists says whether the name is
// there at all.
std::string ReadWholeFile(const std::string& path);
bool Exists(const std::string& path);

// What the test listers did and what a test asks them to add to each listing.
struct ListerScript {
    std::vector<std::string> patternsRead;    // search patterns, in the order they were read
    std::vector<std::string> extraFileNames;  // listed after the real files of every directory
    bool nullDirectoryName = false;           // a null subdirectory name before the real ones
    int alive = 0;                            // listers not yet deleted
};

// Lists one directory with the system's listing, names sorted so a walk's order is known: the files
// (anything but a directory) whose extension matches the filter without regard to case, and
// every subdirectory, "." and ".." included, not following symbolic links.
class TestDirectoryLister : public Zem_DirectoryList {
public:
    explicit TestDirectoryLister(ListerScript& script);
    ~TestDirectoryLister() override;

    void SetExtensionFilter(const char* extension) override;
    bool ReadDirectory(const char* searchPattern) override;
    int GetListedFileCount() override { return static_cast<int>(files.size()); }
    const char* GetListedFileName(int index) override;
    int GetListedDirectoryCount() override;
    const char* GetListedDirectoryName(int index) override;

private:
    ListerScript& script;
    std::string extension;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    bool leadingNull = false;
};

// The channel manager a test installs as engine->channelManager: the Directory module of the
// application directory gives a TestDirectoryLister (or, by mode, nothing or a channel of another
// type); the project index is what the test set.
class TestChannelManager : public Zem_ChannelManager {
public:
    enum class Mode { Lister, Missing, WrongType };

    Zem_Channel* CreateChannelFromModule(const char* path) override;
    int GetProjectGroupIndex() override { return projectIndex; }

    Mode mode = Mode::Lister;
    int projectIndex = -1;
    std::vector<std::string> modulePaths;  // every path asked for
    ListerScript script;
};

// A definition channel reporting the definition channel type, with a fixed identity.
class TestDefinitionChannel : public Zem_DefinitionChannel {
public:
    explicit TestDefinitionChannel(const InterfaceDef& def);
    InterfaceDef GetDef() override { return def; }

private:
    InterfaceDef def;
};

// A channel of a type that is neither a definition channel nor a directory lister.
class OtherTypedChannel : public Zem_Channel {
public:
    OtherTypedChannel();
};

// A group holding one definition channel of groupGuid.
StandInChannelGroup* DefinitionGroup(const char* fileName, const GUID& groupGuid);

// The stand-in engine with group loading a test can watch and script. By default a load reads
// the file's trailer and, for a definition group file, adds a group holding its definition
// channel, then calls onLoaded (the group's channels "registering"); other files load as null.
class ScriptedEngine : public StandInEngine {
public:
    Zem_ChannelGroup* LoadChannelGroup(const char* path, int flags) override;

    std::vector<std::string> loads;  // every path asked for, in order
    std::vector<int> loadFlags;      // the second argument of each of those loads
    // Replaces the default load when set.
    std::function<Zem_ChannelGroup*(const char* path)> loadInstead;
    // Called by the default load after the group was added, with the path and group GUID.
    std::function<void(const std::string& path, const GUID& groupGuid)> onLoaded;
    // Hands loads to the real stand-in engine instead.
    bool realLoading = false;
    // Loads whose path text changed while the load ran (the module handed over its own text).
    int pathsChangedDuringLoad = 0;
};

// Chosen creation times for files by name, through the Win32 layer's replaceable calls; files
// without a chosen time keep their real one. Restores the layer when it goes.
class ChosenCreationTimes {
public:
    ChosenCreationTimes();
    ~ChosenCreationTimes();
    ChosenCreationTimes(const ChosenCreationTimes&) = delete;
    ChosenCreationTimes& operator=(const ChosenCreationTimes&) = delete;

    void Set(const std::string& fullPath, uint64_t ticks) { times[fullPath] = ticks; }
    // Makes GetFileTime fail for that file.
    void Fail(const std::string& fullPath) { failing.push_back(fullPath); }

private:
    static HANDLE Open(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    static BOOL Close(HANDLE);
    static BOOL Times(HANDLE, FILETIME*, FILETIME*, FILETIME*);

    std::map<std::string, uint64_t> times;
    std::vector<std::string> failing;
    std::map<HANDLE, std::string> openFiles;
};

// Every test of this folder: a scripted engine as globalEngine with quiet sinks, a temporary
// tree whose "app" folder is the application directory, and the test channel manager.
class DefinitionsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Paths of the entries of a list, in list order.
    static std::vector<std::string> EntryPaths(const Zem_List& entries);
    std::vector<std::string> SinkC() const;

    ScriptedEngine* engine = nullptr;
    TempTree tree;
    TestChannelManager manager;
};

// The host's real pieces on the temporary tree: the built channel modules (from the application
// directory named by IU_APP_DIR, the Directory module among them) in the tree's application
// directory, the engine's own channel manager and group loading, and a registry channel that the
// engine knows and that has subscribed to its events. Every group is removed before the
// registry goes.
class RealHostFixture : public DefinitionsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the project group file (an ordinary group file), loads it and makes it the current
    // project; the loads seen so far are forgotten.
    void OpenProject(const std::vector<std::string>& parts = {"proj", "Project.CGR"});
    // Writes a file under the host's Include directory, returns its full path.
    std::string Host(const std::vector<std::string>& parts, const std::string& bytes);
    // True when a group of the GUID TestGuid(group) is in the engine's table.
    bool GroupLoaded(uint32_t group) const;

    Oru_InterfaceUnique* registry = nullptr;
};
