// StandInModules.cpp - The stand-in engine's channel modules: the types of the modules in
// <application>/channels/, and the InterfaceUnique registry channel.
#include "GuidText.h"
#include "StandInEngine.h"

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
        RegisterChannelType(
            *type,
            [this, path, found, foundAt]() mutable -> Zem_Channel* {
                if (found == nullptr || foundAt != manager.GetUnloadCount()) {
                    found = manager.LoadModule(path.c_str());
                    foundAt = manager.GetUnloadCount();
                }
                return found != nullptr ? manager.CreateChannel(*found) : nullptr;
            },
            path);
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
