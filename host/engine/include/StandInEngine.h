// StandInEngine.h - The stand-in engine: a real, small implementation of the engine contract that
// the module runs in here, with the host-side operations a host program and tests drive it by.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DebugMessageLog.h"
#include "HostFiles.h"
#include "StandInChannelGroup.h"
#include "StandInChannelManager.h"
#include "vantor/Vantor.h"

struct ParsedChannel;
struct ParsedGroup;
class StandInConfigurable;
template <typename To, typename From>
class RememberedCast;

// File name (without extension) of the InterfaceUnique module in <application>/channels/, and
// the channel type its GetType must describe.
inline constexpr char kRegistryModuleName[] = "060BCDDB-FC6B-4360-9E37-A7B42C6C4D23";
inline constexpr GUID kRegistryChannelType = {
    0x060BCDDB, 0xFC6B, 0x4360, {0x9E, 0x37, 0xA7, 0xB4, 0x2C, 0x6C, 0x4D, 0x23}};

class VANTOR_API StandInEngine : public EngineInterface {
public:
    using ChannelFactory = std::function<Zem_Channel*()>;

    // Registers the built-in types TimeSource and Definition.
    StandInEngine();
    // Deletes every group (its channels leave the registry as they go), then the registry channel
    // that CreateRegistryChannel made, then unloads the modules.
    ~StandInEngine() override;

    // ---- The engine contract ----
    const char* GetApplicationPath() override { return applicationPath.c_str(); }
    int GetChannelGroupCount() override { return static_cast<int>(groups.size()); }
    Zem_ChannelGroup* GetChannelGroup(int index) override;
    // Loads a group file (docs/GROUP_FILES.md); flags are reserved (0). Once the file is read and
    // checked, the group enters the table before any of its channels is created, so channels
    // that ask for further groups while it loads see it loaded. Each channel is created, added,
    // named, configured and then given OneTimeInitialize, in file order. On any error the group and
    // its channels are deleted, its slot freed, one message naming the file and line goes to
    // messageSinkC, and the result is null. A file already being loaded further up the call stack
    // is refused the same way.
    Zem_ChannelGroup* LoadChannelGroup(const char* path, int flags) override;
    // Checks a group file as LoadChannelGroup would load it, creating no group and writing no
    // message: it reads and parses the file, resolves its channel types, and has each type that
    // can (StandInSettingsCheck) check its channel's settings. False, with the message the load
    // would write ("path:line: reason"), for what a load would refuse for those reasons; what a
    // load finds only as it runs (other groups, the registry) is not checked.
    bool CheckChannelGroup(const char* path, std::string& message);
    void AddEventListener(Zem_Channel* channel, int event) override;
    void RemoveEventListener(Zem_Channel* channel, int event) override;
    Zem_Channel* CreateChannelOfType(const GUID& channelType, int reserved1,
                                     int reserved2) override;

    // ---- Host side ----
    // The application directory; a trailing separator is dropped.
    void SetApplicationPath(const char* path);
    // Takes the group over and returns its slot (free slots are reused).
    int AddChannelGroup(Zem_ChannelGroup* group);
    // The slot holding group, or -1.
    int FindChannelGroupIndex(const Zem_ChannelGroup* group) const;
    // Deletes the group in that slot and frees the slot.
    void RemoveChannelGroup(int index);
    // Calls DoEvent on every channel subscribed to event, in subscription order. Channels may
    // subscribe and unsubscribe while it runs.
    void SendEvent(int event, uint64_t argument);
    int GetListenerCount(int event) const;
    // A channel type known by its descriptor's channelName and channelTypeGuid. Every channel
    // CreateChannelOfType makes of it is given the descriptor and this engine. Registering a
    // GUID again replaces the earlier registration.
    void RegisterChannelType(const ChannelType& type, ChannelFactory factory,
                             const std::string& moduleFile = std::string());
    // Replaces the factory of the type with that GUID, keeping its name and descriptor (so a test
    // can install its own time source); registers a type without name or descriptor otherwise.
    void RegisterChannelType(const GUID& channelType, ChannelFactory factory);
    // The GUID of the first type registered under name (case-sensitive); false when none is.
    bool FindChannelTypeByName(const std::string& name, GUID& channelType) const;
    bool IsChannelTypeRegistered(const GUID& channelType) const;
    struct ChannelTypeListing {
        GUID guid;
        std::string name;        // empty: reachable by GUID only
        std::string moduleFile;  // the module that registered it; empty for the built-in types
        // Another module whose registration of this GUID this one replaced, or empty.
        std::string replacedModuleFile;
    };
    // Every registered type, in the order of registration.
    std::vector<ChannelTypeListing> ListChannelTypes() const;
    // <application>/channels/<name><kDynamicLibraryExtension>: where a channel module lies.
    std::string ChannelModulePath(const std::string& name) const;
    // Loads every channel module in <application>/channels/ (files ending in
    // kDynamicLibraryExtension, in name order) and registers its type by its descriptor. Files
    // that are not channel modules are skipped with a message to messageSinkC that says why.
    // Returns the number of types registered.
    int LoadChannelModules();
    void SetEcho(bool on);
    // The one InterfaceUnique registry channel of this engine, which the object model calls.
    // A channel set here is not owned: whoever created it deletes it.
    void SetRegistryChannel(Zem_Channel* channel) { registryChannel = channel; }
    Zem_Channel* GetRegistryChannel() const { return registryChannel; }
    // Creates the registry channel from <application>/channels/<kRegistryModuleName><extension>
    // (engine set, OneTimeInitialize, SetRegistryChannel) and owns it; a second call returns the
    // same channel. Null, with a message to messageSinkC that says why, when the module cannot
    // be loaded, or its descriptor or the channel its InitDLL makes is not of the InterfaceUnique
    // type (another module in its place would be called as the registry and crash the host).
    Zem_Channel* CreateRegistryChannel();
    // Deletes the registry channel CreateRegistryChannel made (and clears GetRegistryChannel when
    // it is that one). Channels that registered with it must be gone first.
    void EndRegistryChannel();

    StandInChannelManager manager;

private:
    std::string ChannelsDirectory() const;  // <application>/channels

    struct ChannelTypeEntry {
        GUID guid;
        std::string name;  // empty: reachable by GUID only
        std::string moduleFile;
        std::string replacedModuleFile;
        bool hasDescriptor;
        ChannelType descriptor;
        // Shared, so that a creation holds it without copying it while the factory may register
        // types itself; null for an empty factory.
        std::shared_ptr<const ChannelFactory> factory;
    };
    ChannelTypeEntry* FindType(const GUID& channelType);
    const ChannelTypeEntry* FindType(const GUID& channelType) const;

    // Group loading (GroupLoader.cpp).
    Zem_ChannelGroup* FailLoad(const std::string& path, int line, const std::string& message);
    // Reads the file, parses it and resolves its channel types: what a load and a check share.
    // False with the line (0 for none) and the reason in read; a load (loading) also refuses a
    // file that is being loaded further up.
    struct GroupFileRead;
    bool ReadGroupFile(const char* path, GroupFileRead& read, bool loading);
    // asConfigurable serves the whole load: its channels are mostly of one type after another.
    bool AddConfiguredChannel(StandInChannelGroup& group, const ParsedChannel& parsed,
                              const GUID& type,
                              RememberedCast<StandInConfigurable, Zem_Channel>& asConfigurable,
                              std::string& failure, int& line);
    void DiscardGroup(const Zem_ChannelGroup* group);

    std::string applicationPath;
    Zem_Channel* registryChannel = nullptr;
    Zem_Channel* ownedRegistry = nullptr;
    std::vector<Zem_ChannelGroup*> groups;
    std::map<int, std::vector<Zem_Channel*>> listeners;
    int dispatchDepth = 0;
    std::vector<ChannelTypeEntry> channelTypes;
    std::vector<FileIdentity> loadingFiles;  // files being loaded, outermost first
};
