// StandInChannelManager.cpp - Loading channel modules and making channels from them.
#include "StandInChannelManager.h"

#include <cstring>

#include "DynamicLibrary.h"
#include "GuidText.h"

std::string DescribeChannelType(const ChannelType& type) {
    const std::string name(type.channelName, strnlen(type.channelName, sizeof type.channelName));
    return (name.empty() ? std::string("unnamed") : "'" + name + "'") + " " +
           FormatGuidText(type.channelTypeGuid);
}

const ChannelType* DescribedType(const StandInChannelManager::Module& module, std::string& reason) {
    const ChannelType* type = module.getType();
    if (type != nullptr && !GuidIsZero(type->channelTypeGuid)) return type;
    reason = "is no channel module: its GetType describes no type";
    return nullptr;
}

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
