// StandInEngine.h - The stand-in engine: a real, small implementation of the engine contract that
// the module runs in here, with the host-side operations a host program and tests drive it by.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vantor/Vantor.h"

// A loaded channel group. Owns its channels and deletes them with itself.
class VANTOR_API StandInChannelGroup : public Zem_ChannelGroup {
public:
    // fileName may be null for a group that came from no file.
    StandInChannelGroup(const char* fileName, const GUID& groupGuid);
    ~StandInChannelGroup() override;

    const char* GetFileName() override;
    GUID GetGroupGuid() override { return groupGuid; }
    int GetChannelCount() override { return static_cast<int>(channels.size()); }
    Zem_Channel* GetChannel(int index) override;
    int GetTypedChannelCount() override { return static_cast<int>(typedChannels.size()); }
    Zem_Channel* GetTypedChannel(int index) override;
    Zem_Channel* FindTypedChannel(const GUID* channelType) override;

    // Takes the channel over, makes this its group, and lists it by type when it has one.
    void AddChannel(Zem_Channel* channel);

private:
    std::string fileName;
    bool hasFileName;
    GUID groupGuid;
    std::vector<Zem_Channel*> channels;
    std::vector<Zem_Channel*> typedChannels;
};

class StandInEngine;

class VANTOR_API StandInChannelManager : public Zem_ChannelManager {
public:
    explicit StandInChannelManager(StandInEngine& engine) : engine(engine) {}
    ~StandInChannelManager() override;

    Zem_Channel* CreateChannelFromModule(const char* path) override;
    int GetProjectGroupIndex() override { return projectGroupIndex; }

    void SetProjectGroupIndex(int index) { projectGroupIndex = index; }
    // Loaded modules stay loaded until UnloadModules (or the manager's end); every channel made
    // from one must be gone by then.
    void UnloadModules();

    struct Module {
        void* handle;
        const ChannelType* (*getType)();
        Zem_Channel* (*initDll)();
    };
    // Loads (once per path) a channel module; null when it is missing or not a channel module.
    const Module* LoadModule(const char* path);

private:
    StandInEngine& engine;
    int projectGroupIndex = -1;
    std::map<std::string, Module> modules;
};

class VANTOR_API StandInEngine : public EngineInterface {
public:
    using ChannelFactory = std::function<Zem_Channel*()>;

    StandInEngine();
    // Deletes every group (and so its channels) and then unloads the modules.
    ~StandInEngine() override;

    // ---- The engine contract ----
    const char* GetApplicationPath() override { return applicationPath.c_str(); }
    int GetChannelGroupCount() override { return static_cast<int>(groups.size()); }
    Zem_ChannelGroup* GetChannelGroup(int index) override;
    Zem_ChannelGroup* LoadChannelGroup(const char* path, int flags) override;
    void AddEventListener(Zem_Channel* channel, int event) override;
    void RemoveEventListener(Zem_Channel* channel, int event) override;
    Zem_Channel* CreateChannelOfType(const GUID& channelType, int reserved1, int reserved2) override;

    // ---- Host side ----
    // The application directory; a trailing separator is dropped.
    void SetApplicationPath(const char* path);
    // Takes the group over and returns its slot (free slots are reused).
    int AddChannelGroup(Zem_ChannelGroup* group);
    // Deletes the group in that slot and frees the slot.
    void RemoveChannelGroup(int index);
    // Calls DoEvent on every channel subscribed to event, in subscription order. Channels may
    // subscribe and unsubscribe while it runs.
    void SendEvent(int event, uint64_t argument);
    int GetListenerCount(int event) const;
    // Channel types the engine can create by GUID.
    void RegisterChannelType(const GUID& channelType, ChannelFactory factory);
    void SetEcho(bool on);
    // The one InterfaceUnique registry channel of this engine, which the object model calls.
    // Not owned: the host program or the test that created it deletes it.
    void SetRegistryChannel(Zem_Channel* channel) { registryChannel = channel; }
    Zem_Channel* GetRegistryChannel() const { return registryChannel; }

    StandInChannelManager manager;

private:
    std::string applicationPath;
    Zem_Channel* registryChannel = nullptr;
    std::vector<Zem_ChannelGroup*> groups;
    std::map<int, std::vector<Zem_Channel*>> listeners;
    int dispatchDepth = 0;
    std::vector<std::pair<GUID, ChannelFactory>> channelTypes;
};
