// StandInChannelManager.h - The stand-in engine's channel manager: channel modules loaded once per
// file, and channels made from them.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "vantor/Vantor.h"

class VANTOR_API StandInChannelManager : public Zem_ChannelManager {
public:
    // Channels it makes get engine as theirs.
    explicit StandInChannelManager(EngineInterface& engine) : engine(engine) {}
    ~StandInChannelManager() override;

    Zem_Channel* CreateChannelFromModule(const char* path) override;
    int GetProjectGroupIndex() override { return projectGroupIndex; }

    void SetProjectGroupIndex(int index) { projectGroupIndex = index; }
    // Loaded modules stay loaded until UnloadModules (or the manager's end); every channel made
    // from one must be gone by then.
    void UnloadModules();
    // Counts the UnloadModules calls: a Module pointer from LoadModule stays valid while this
    // number stays the same.
    int GetUnloadCount() const { return unloadCount; }

    struct Module {
        void* handle;
        const ChannelType* (*getType)();
        Zem_Channel* (*initDll)();
    };
    // Loads a channel module, once per file however the path spells it; null when the path is
    // not a regular file, the file is not a whole shared library of this platform, the system
    // cannot load it, or it is not a channel module (no GetType or InitDLL). reason (optional)
    // then says why, in words, with the system loader's reason where it refused.
    const Module* LoadModule(const char* path, std::string* reason = nullptr);
    // LoadModule, and the module's GetType describes a channel type with that GUID; null with
    // the reason otherwise.
    const Module* LoadModuleOfType(const char* path, const GUID& channelType, std::string& reason);
    // A new channel of the module's type: InitDLL, then this engine; a channel that gave itself
    // a type keeps it, the others are given the module's descriptor.
    Zem_Channel* CreateChannel(const Module& module);

private:
    const Module* OpenModule(const std::string& canonical, std::string& reason);

    EngineInterface& engine;
    int projectGroupIndex = -1;
    int unloadCount = 0;
    std::map<std::string, Module, std::less<>> modules;  // by canonical path
};

// "'Name' {GUID}", or "unnamed {GUID}": a channel type as messages name it.
std::string DescribeChannelType(const ChannelType& type);
// The type a loaded module's GetType describes, or null with the reason when it describes none.
const ChannelType* DescribedType(const StandInChannelManager::Module& module, std::string& reason);
