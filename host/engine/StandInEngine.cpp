// StandInEngine.cpp - Group table, events, channel creation and module loading of the stand-in.
#include "StandInEngine.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

// ---- StandInChannelGroup ----

StandInChannelGroup::StandInChannelGroup(const char* name, const GUID& guid)
    : fileName(name ? name : ""), hasFileName(name != nullptr), groupGuid(guid) {}

StandInChannelGroup::~StandInChannelGroup() {
    // Later channels may refer to earlier ones; delete in reverse order of creation.
    for (auto it = channels.rbegin(); it != channels.rend(); ++it) delete *it;
}

const char* StandInChannelGroup::GetFileName() { return hasFileName ? fileName.c_str() : nullptr; }

Zem_Channel* StandInChannelGroup::GetChannel(int index) {
    return (index >= 0 && index < GetChannelCount()) ? channels[static_cast<size_t>(index)] : nullptr;
}

Zem_Channel* StandInChannelGroup::GetTypedChannel(int index) {
    return (index >= 0 && index < GetTypedChannelCount()) ? typedChannels[static_cast<size_t>(index)]
                                                          : nullptr;
}

Zem_Channel* StandInChannelGroup::FindTypedChannel(const GUID* channelType) {
    if (channelType == nullptr) return nullptr;
    for (Zem_Channel* channel : typedChannels) {
        if (GuidEquals(channel->GetChannelType().channelTypeGuid, *channelType)) return channel;
    }
    return nullptr;
}

void StandInChannelGroup::AddChannel(Zem_Channel* channel) {
    if (channel == nullptr) return;
    channels.push_back(channel);
    channel->SetChannelGroup(this);
    if (!GuidIsZero(channel->GetChannelType().channelTypeGuid)) typedChannels.push_back(channel);
}

// ---- StandInChannelManager ----

StandInChannelManager::~StandInChannelManager() { UnloadModules(); }

void StandInChannelManager::UnloadModules() {
    for (auto& entry : modules) dlclose(entry.second.handle);
    modules.clear();
}

const StandInChannelManager::Module* StandInChannelManager::LoadModule(const char* path) {
    if (path == nullptr) return nullptr;
    auto found = modules.find(path);
    if (found != modules.end()) return &found->second;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    Module module{handle, reinterpret_cast<const ChannelType* (*)()>(dlsym(handle, "GetType")),
                  reinterpret_cast<Zem_Channel* (*)()>(dlsym(handle, "InitDLL"))};
    if (module.getType == nullptr || module.initDll == nullptr) {
        dlclose(handle);
        return nullptr;
    }
    return &modules.emplace(path, module).first->second;
}

Zem_Channel* StandInChannelManager::CreateChannelFromModule(const char* path) {
    const Module* module = LoadModule(path);
    if (module == nullptr) return nullptr;
    Zem_Channel* channel = module->initDll();
    if (channel == nullptr) return nullptr;
    channel->engine = &engine;
    if (const ChannelType* type = module->getType()) channel->SetChannelTypeDescriptor(*type);
    return channel;
}

// ---- StandInEngine ----

StandInEngine::StandInEngine() : manager(*this) { channelManager = &manager; }

StandInEngine::~StandInEngine() {
    for (int i = GetChannelGroupCount() - 1; i >= 0; --i) RemoveChannelGroup(i);
    manager.UnloadModules();
    if (globalEngine == this) globalEngine = nullptr;
}

Zem_ChannelGroup* StandInEngine::GetChannelGroup(int index) {
    return (index >= 0 && index < GetChannelGroupCount()) ? groups[static_cast<size_t>(index)] : nullptr;
}

Zem_ChannelGroup* StandInEngine::LoadChannelGroup(const char* path, int /*flags*/) {
    messageSinkC("Group file loading is not available in this engine build:", path);
    return nullptr;
}

void StandInEngine::AddEventListener(Zem_Channel* channel, int event) {
    if (channel == nullptr) return;
    listeners[event].push_back(channel);
}

void StandInEngine::RemoveEventListener(Zem_Channel* channel, int event) {
    auto found = listeners.find(event);
    if (found == listeners.end()) return;
    auto& list = found->second;
    auto it = std::find(list.begin(), list.end(), channel);
    if (it == list.end()) return;
    // While events are dispatched, slots are only nulled so the running walk keeps its place.
    if (dispatchDepth > 0) {
        *it = nullptr;
    } else {
        list.erase(it);
    }
}

void StandInEngine::SendEvent(int event, uint64_t argument) {
    ++dispatchDepth;
    for (size_t i = 0;; ++i) {
        auto found = listeners.find(event);
        if (found == listeners.end() || i >= found->second.size()) break;
        if (Zem_Channel* channel = found->second[i]) channel->DoEvent(event, argument);
    }
    if (--dispatchDepth == 0) {
        for (auto& entry : listeners) {
            auto& list = entry.second;
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        }
    }
}

int StandInEngine::GetListenerCount(int event) const {
    auto found = listeners.find(event);
    if (found == listeners.end()) return 0;
    return static_cast<int>(std::count_if(found->second.begin(), found->second.end(),
                                          [](Zem_Channel* c) { return c != nullptr; }));
}

Zem_Channel* StandInEngine::CreateChannelOfType(const GUID& channelType, int, int) {
    for (auto& entry : channelTypes) {
        if (!GuidEquals(entry.first, channelType)) continue;
        Zem_Channel* channel = entry.second();
        if (channel != nullptr) channel->engine = this;
        return channel;
    }
    return nullptr;
}

void StandInEngine::SetApplicationPath(const char* path) {
    applicationPath = path ? path : "";
    while (applicationPath.size() > 1 && applicationPath.back() == kPathSeparator) {
        applicationPath.pop_back();
    }
}

int StandInEngine::AddChannelGroup(Zem_ChannelGroup* group) {
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] == nullptr) {
            groups[i] = group;
            return static_cast<int>(i);
        }
    }
    groups.push_back(group);
    return GetChannelGroupCount() - 1;
}

void StandInEngine::RemoveChannelGroup(int index) {
    Zem_ChannelGroup* group = GetChannelGroup(index);
    if (group == nullptr) return;
    groups[static_cast<size_t>(index)] = nullptr;
    delete group;
}

void StandInEngine::RegisterChannelType(const GUID& channelType, ChannelFactory factory) {
    for (auto& entry : channelTypes) {
        if (GuidEquals(entry.first, channelType)) {
            entry.second = std::move(factory);
            return;
        }
    }
    channelTypes.emplace_back(channelType, std::move(factory));
}

void StandInEngine::SetEcho(bool on) {
    messageSinkA.SetEcho(on);
    messageSinkB.SetEcho(on);
    messageSinkC.SetEcho(on);
}
