// StandInEngine.cpp - Group table, events, channel creation and module loading of the stand-in.
#include "StandInEngine.h"

#include <algorithm>
#include <cstring>

#include "DynamicLibrary.h"
#include "StandInBuiltInChannels.h"

// ---- StandInChannelGroup ----

StandInChannelGroup::StandInChannelGroup(const char* name, const GUID& guid)
    : fileName(name ? name : ""), hasFileName(name != nullptr), groupGuid(guid) {}

StandInChannelGroup::~StandInChannelGroup() {
    // Later channels may refer to earlier ones; delete in reverse order of creation.
    for (auto it = channels.rbegin(); it != channels.rend(); ++it) delete *it;
}

const char* StandInChannelGroup::GetFileName() { return hasFileName ? fileName.c_str() : nullptr; }

Zem_Channel* StandInChannelGroup::GetChannel(int index) {
    return (index >= 0 && index < GetChannelCount()) ? channels[static_cast<size_t>(index)]
                                                     : nullptr;
}

Zem_Channel* StandInChannelGroup::GetTypedChannel(int index) {
    return (index >= 0 && index < GetTypedChannelCount())
               ? typedChannels[static_cast<size_t>(index)]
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
    for (auto& entry : modules) hostlib::CloseLibrary(entry.second.handle);
    modules.clear();
}

const StandInChannelManager::Module* StandInChannelManager::LoadModule(const char* path) {
    if (path == nullptr) return nullptr;
    // A path that is the canonical path of a loaded module needs no resolving again: a directory
    // walk asks for the same lister module at every level.
    const auto loaded = modules.find(path);
    if (loaded != modules.end()) return &loaded->second;
    std::string canonical;
    if (!hostlib::CanonicalRegularFile(path, canonical)) return nullptr;
    auto found = modules.find(canonical);
    if (found != modules.end()) return &found->second;
    void* handle = hostlib::OpenLibrary(canonical);
    if (handle == nullptr) return nullptr;
    Module module{
        handle, reinterpret_cast<const ChannelType* (*)()>(hostlib::FindSymbol(handle, "GetType")),
        reinterpret_cast<Zem_Channel* (*)()>(hostlib::FindSymbol(handle, "InitDLL"))};
    if (module.getType == nullptr || module.initDll == nullptr) {
        hostlib::CloseLibrary(handle);
        return nullptr;
    }
    return &modules.emplace(canonical, module).first->second;
}

Zem_Channel* StandInChannelManager::CreateChannel(const Module& module) {
    Zem_Channel* channel = module.initDll();
    if (channel == nullptr) return nullptr;
    channel->engine = &engine;
    if (const ChannelType* type = module.getType()) channel->SetChannelTypeDescriptor(*type);
    return channel;
}

Zem_Channel* StandInChannelManager::CreateChannelFromModule(const char* path) {
    const Module* module = LoadModule(path);
    return module != nullptr ? CreateChannel(*module) : nullptr;
}

// ---- StandInEngine ----

StandInEngine::StandInEngine() : manager(*this) {
    channelManager = &manager;
    RegisterChannelType(TimeSourceChannelType(), [] { return new StandInTimeSource(); });
    RegisterChannelType(DefinitionChannelType(), [] { return new StandInDefinitionChannel(); });
}

StandInEngine::~StandInEngine() {
    // Groups first, while the registry their channels leave is still there; modules last, when
    // no channel of theirs is left.
    for (int i = GetChannelGroupCount() - 1; i >= 0; --i) RemoveChannelGroup(i);
    EndRegistryChannel();
    manager.UnloadModules();
    if (globalEngine == this) globalEngine = nullptr;
}

Zem_ChannelGroup* StandInEngine::GetChannelGroup(int index) {
    return (index >= 0 && index < GetChannelGroupCount()) ? groups[static_cast<size_t>(index)]
                                                          : nullptr;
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
    const ChannelTypeEntry* entry = FindType(channelType);
    if (entry == nullptr || !entry->factory) return nullptr;
    // The factory may register types itself; copy what is needed before the table can move.
    const bool hasDescriptor = entry->hasDescriptor;
    const ChannelType descriptor = entry->descriptor;
    const ChannelFactory factory = entry->factory;
    Zem_Channel* channel = factory();
    if (channel == nullptr) return nullptr;
    // A factory that gave its channel a type of its own keeps it; the others become the type
    // they were created as.
    if (hasDescriptor && GuidIsZero(channel->GetChannelType().channelTypeGuid)) {
        channel->SetChannelTypeDescriptor(descriptor);
    }
    channel->engine = this;
    return channel;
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

int StandInEngine::FindChannelGroupIndex(const Zem_ChannelGroup* group) const {
    if (group == nullptr) return -1;
    auto found = std::find(groups.begin(), groups.end(), group);
    return found == groups.end() ? -1 : static_cast<int>(found - groups.begin());
}

void StandInEngine::RemoveChannelGroup(int index) {
    Zem_ChannelGroup* group = GetChannelGroup(index);
    if (group == nullptr) return;
    groups[static_cast<size_t>(index)] = nullptr;
    delete group;
}

StandInEngine::ChannelTypeEntry* StandInEngine::FindType(const GUID& channelType) {
    for (ChannelTypeEntry& entry : channelTypes) {
        if (GuidEquals(entry.guid, channelType)) return &entry;
    }
    return nullptr;
}

const StandInEngine::ChannelTypeEntry* StandInEngine::FindType(const GUID& channelType) const {
    return const_cast<StandInEngine*>(this)->FindType(channelType);
}

void StandInEngine::RegisterChannelType(const ChannelType& type, ChannelFactory factory) {
    ChannelTypeEntry entry{
        type.channelTypeGuid,
        std::string(type.channelName, strnlen(type.channelName, sizeof type.channelName)), true,
        type, std::move(factory)};
    if (ChannelTypeEntry* existing = FindType(type.channelTypeGuid)) {
        *existing = std::move(entry);
    } else {
        channelTypes.push_back(std::move(entry));
    }
}

void StandInEngine::RegisterChannelType(const GUID& channelType, ChannelFactory factory) {
    if (ChannelTypeEntry* existing = FindType(channelType)) {
        existing->factory = std::move(factory);
        return;
    }
    channelTypes.push_back(
        ChannelTypeEntry{channelType, "", false, ChannelType(), std::move(factory)});
}

bool StandInEngine::FindChannelTypeByName(const std::string& name, GUID& channelType) const {
    if (name.empty()) return false;
    for (const ChannelTypeEntry& entry : channelTypes) {
        if (entry.name == name) {
            channelType = entry.guid;
            return true;
        }
    }
    return false;
}

bool StandInEngine::IsChannelTypeRegistered(const GUID& channelType) const {
    return FindType(channelType) != nullptr;
}

int StandInEngine::LoadChannelModules() {
    const std::string directory = JoinPath(applicationPath, "channels");
    DirectoryListing listing;
    std::string error;
    if (!ListDirectory(directory, kDynamicLibraryExtension + 1, listing, error)) {
        messageSinkC(("Channel modules cannot be listed: " + directory + ": " + error).c_str());
        return 0;
    }
    int registered = 0;
    for (const std::string& name : listing.files) {
        const std::string path = JoinPath(directory, name);
        const StandInChannelManager::Module* module = manager.LoadModule(path.c_str());
        const ChannelType* type = module != nullptr ? module->getType() : nullptr;
        if (type == nullptr || GuidIsZero(type->channelTypeGuid)) {
            messageSinkC(("Not a channel module, skipped: " + path).c_str());
            continue;
        }
        // The module is looked up again at each creation, so the factory survives UnloadModules.
        RegisterChannelType(*type, [this, path]() -> Zem_Channel* {
            const StandInChannelManager::Module* loaded = manager.LoadModule(path.c_str());
            return loaded != nullptr ? manager.CreateChannel(*loaded) : nullptr;
        });
        ++registered;
    }
    return registered;
}

Zem_Channel* StandInEngine::CreateRegistryChannel() {
    if (ownedRegistry != nullptr) return ownedRegistry;
    const std::string path = JoinPath(JoinPath(applicationPath, "channels"),
                                      std::string(kRegistryModuleName) + kDynamicLibraryExtension);
    Zem_Channel* channel = manager.CreateChannelFromModule(path.c_str());
    if (channel == nullptr) {
        messageSinkC(("The InterfaceUnique module cannot be loaded: " + path).c_str());
        return nullptr;
    }
    channel->engine = this;
    channel->OneTimeInitialize();
    ownedRegistry = channel;
    SetRegistryChannel(channel);
    return channel;
}

void StandInEngine::EndRegistryChannel() {
    Zem_Channel* channel = ownedRegistry;
    if (channel == nullptr) return;
    ownedRegistry = nullptr;
    if (registryChannel == channel) registryChannel = nullptr;
    delete channel;
}

void StandInEngine::SetEcho(bool on) {
    messageSinkA.SetEcho(on);
    messageSinkB.SetEcho(on);
    messageSinkC.SetEcho(on);
}
