// StandInChannelTypes.cpp - The stand-in engine's table of channel types: registration, lookup by
// GUID or name, and creation of channels of a type.
#include <cstring>
#include <memory>

#include "GuidText.h"
#include "StandInEngine.h"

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

void StandInEngine::RegisterChannelType(const ChannelType& type, ChannelFactory factory,
                                        const std::string& moduleFile) {
    ChannelTypeEntry entry{
        type.channelTypeGuid,
        std::string(type.channelName, strnlen(type.channelName, sizeof type.channelName)),
        moduleFile,
        std::string(),
        true,
        type,
        Shared(std::move(factory))};
    if (ChannelTypeEntry* existing = FindType(type.channelTypeGuid)) {
        // What the host lists later: a type of one module that another's took over.
        if (!existing->moduleFile.empty() && existing->moduleFile != moduleFile) {
            entry.replacedModuleFile = existing->moduleFile;
        }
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
    channelTypes.push_back(ChannelTypeEntry{channelType, "", "", "", false, ChannelType(),
                                            Shared(std::move(factory))});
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

std::vector<StandInEngine::ChannelTypeListing> StandInEngine::ListChannelTypes() const {
    std::vector<ChannelTypeListing> listing;
    for (const ChannelTypeEntry& entry : channelTypes) {
        listing.push_back({entry.guid, entry.name, entry.moduleFile, entry.replacedModuleFile});
    }
    return listing;
}
