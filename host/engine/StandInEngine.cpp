// StandInEngine.cpp - Group table, events, channel creation and module loading of the stand-in.
#include "StandInEngine.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "DynamicLibrary.h"
#include "GuidText.h"
#include "StandInBuiltInChannels.h"

namespace {

// "'Name' {GUID}", or "unnamed {GUID}": a channel type as messages name it.
std::string DescribeChannelType(const ChannelType& type) {
    const std::string name(type.channelName, strnlen(type.channelName, sizeof type.channelName));
    return (name.empty() ? std::string("unnamed") : "'" + name + "'") + " " +
           FormatGuidText(type.channelTypeGuid);
}

// The type a loaded module's GetType describes, or null with the reason when it describes none.
const ChannelType* DescribedType(const StandInChannelManager::Module& module, std::string& reason) {
    const ChannelType* type = module.getType();
    if (type != nullptr && !GuidIsZero(type->channelTypeGuid)) return type;
    reason = "is no channel module: its GetType describes no type";
    return nullptr;
}

}  // namespace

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
    // Either list failing to grow (out of memory) leaves the group as it was.
    channels.push_back(channel);
    if (!GuidIsZero(channel->GetChannelType().channelTypeGuid)) {
        try {
            typedChannels.push_back(channel);
        } catch (...) {
            channels.pop_back();
            throw;
        }
    }
    channel->SetChannelGroup(this);
}

// ---- StandInChannelManager ----

StandInChannelManager::~StandInChannelManager() { UnloadModules(); }

void StandInChannelManager::UnloadModules() {
    for (auto& entry : modules) hostlib::CloseLibrary(entry.second.handle);
    modules.clear();
    ++unloadCount;
}

const StandInChannelManager::Module* StandInChannelManager::LoadModule(const char* path,
                                                                       std::string* reason) {
    std::string canonical;
    std::string why;
    const Module* module = nullptr;
    if (path == nullptr) {
        why = "no path";
    } else if (const auto loaded = modules.find(path); loaded != modules.end()) {
        // A path that is the canonical path of a loaded module needs no resolving again: a
        // directory walk asks for the same lister module at every level.
        module = &loaded->second;
    } else if (hostlib::CanonicalRegularFile(path, canonical, &why)) {
        auto found = modules.find(canonical);
        module = found != modules.end() ? &found->second : OpenModule(canonical, why);
    }
    if (module == nullptr && reason != nullptr) *reason = why;
    return module;
}

const StandInChannelManager::Module* StandInChannelManager::OpenModule(const std::string& canonical,
                                                                       std::string& reason) {
    void* handle = hostlib::OpenLibrary(canonical, &reason);
    if (handle == nullptr) return nullptr;
    Module module{
        handle, reinterpret_cast<const ChannelType* (*)()>(hostlib::FindSymbol(handle, "GetType")),
        reinterpret_cast<Zem_Channel* (*)()>(hostlib::FindSymbol(handle, "InitDLL"))};
    if (module.getType == nullptr || module.initDll == nullptr) {
        hostlib::CloseLibrary(handle);
        reason = std::string("is no channel module: it exports no ") +
                 (module.getType == nullptr ? "GetType" : "InitDLL");
        return nullptr;
    }
    return &modules.emplace(canonical, module).first->second;
}

const StandInChannelManager::Module* StandInChannelManager::LoadModuleOfType(
    const char* path, const GUID& channelType, std::string& reason) {
    const Module* module = LoadModule(path, &reason);
    if (module == nullptr) return nullptr;
    const ChannelType* type = DescribedType(*module, reason);
    if (type == nullptr) return nullptr;
    if (!GuidEquals(type->channelTypeGuid, channelType)) {
        reason = "is the module of channel type " + DescribeChannelType(*type) + ", not of " +
                 FormatGuidText(channelType);
        return nullptr;
    }
    return module;
}

Zem_Channel* StandInChannelManager::CreateChannel(const Module& module) {
    Zem_Channel* channel = module.initDll();
    if (channel == nullptr) return nullptr;
    channel->engine = &engine;
    const ChannelType* type = module.getType();
    if (type != nullptr && GuidIsZero(channel->GetChannelType().channelTypeGuid)) {
        channel->SetChannelTypeDescriptor(*type);
    }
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
    if (entry == nullptr || entry->factory == nullptr) return nullptr;
    // The factory may register types itself; take what is needed before the table can move.
    const bool hasDescriptor = entry->hasDescriptor;
    const ChannelType descriptor = entry->descriptor;
    const std::shared_ptr<const ChannelFactory> factory = entry->factory;
    Zem_Channel* channel = (*factory)();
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

namespace {
// A registered factory as the type table holds it.
std::shared_ptr<const StandInEngine::ChannelFactory> Shared(StandInEngine::ChannelFactory factory) {
    if (!factory) return nullptr;
    return std::make_shared<const StandInEngine::ChannelFactory>(std::move(factory));
}
}  // namespace

void StandInEngine::RegisterChannelType(const ChannelType& type, ChannelFactory factory) {
    ChannelTypeEntry entry{
        type.channelTypeGuid,
        std::string(type.channelName, strnlen(type.channelName, sizeof type.channelName)), true,
        type, Shared(std::move(factory))};
    if (ChannelTypeEntry* existing = FindType(type.channelTypeGuid)) {
        *existing = std::move(entry);
    } else {
        channelTypes.push_back(std::move(entry));
    }
}

void StandInEngine::RegisterChannelType(const GUID& channelType, ChannelFactory factory) {
    if (ChannelTypeEntry* existing = FindType(channelType)) {
        existing->factory = Shared(std::move(factory));
        return;
    }
    channelTypes.push_back(
        ChannelTypeEntry{channelType, "", false, ChannelType(), Shared(std::move(factory))});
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

std::string StandInEngine::ChannelsDirectory() const {
    return JoinPath(applicationPath, kChannelsFolder);
}

std::string StandInEngine::ChannelModulePath(const std::string& name) const {
    return JoinPath(ChannelsDirectory(), name + kDynamicLibraryExtension);
}

int StandInEngine::LoadChannelModules() {
    const std::string directory = ChannelsDirectory();
    DirectoryListing listing;
    std::string error;
    if (!ListDirectory(directory, kDynamicLibraryExtension + 1, listing, error)) {
        messageSinkC(("Channel modules cannot be listed: " + directory + ": " + error).c_str());
        return 0;
    }
    int registered = 0;
    for (const std::string& name : listing.files) {
        const std::string path = JoinPath(directory, name);
        std::string reason;
        const StandInChannelManager::Module* module = manager.LoadModule(path.c_str(), &reason);
        const ChannelType* type = module != nullptr ? DescribedType(*module, reason) : nullptr;
        if (type == nullptr) {
            messageSinkC(("Channel module skipped: " + path + ": " + reason).c_str());
            continue;
        }
        // The module is looked up again after an UnloadModules, so the factory survives it; until
        // then the module found serves every creation without asking the disk again (a group
        // of many channels of the type would otherwise resolve the path once per channel).
        const StandInChannelManager::Module* found = nullptr;
        int foundAt = -1;  // the unload count when found was looked up
        RegisterChannelType(*type, [this, path, found, foundAt]() mutable -> Zem_Channel* {
            if (found == nullptr || foundAt != manager.GetUnloadCount()) {
                found = manager.LoadModule(path.c_str());
                foundAt = manager.GetUnloadCount();
            }
            return found != nullptr ? manager.CreateChannel(*found) : nullptr;
        });
        ++registered;
    }
    return registered;
}

Zem_Channel* StandInEngine::CreateRegistryChannel() {
    if (ownedRegistry != nullptr) return ownedRegistry;
    const std::string path = ChannelModulePath(kRegistryModuleName);
    std::string reason;
    Zem_Channel* channel = nullptr;
    // Sibling modules call the registry by the positions of its virtual operations: a channel
    // of any other type in its place would be called wrongly, so nothing else is taken.
    if (const StandInChannelManager::Module* module =
            manager.LoadModuleOfType(path.c_str(), kRegistryChannelType, reason)) {
        channel = manager.CreateChannel(*module);
        if (channel == nullptr) {
            reason = "its InitDLL made no channel";
        } else if (!GuidEquals(channel->GetChannelType().channelTypeGuid, kRegistryChannelType)) {
            reason = "its InitDLL made a channel of another type: " +
                     DescribeChannelType(channel->GetChannelType());
            delete channel;
            channel = nullptr;
        }
    }
    if (channel == nullptr) {
        messageSinkC(
            ("The InterfaceUnique module cannot be loaded: " + path + ": " + reason).c_str());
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
