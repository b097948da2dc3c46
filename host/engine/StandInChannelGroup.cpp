// StandInChannelGroup.cpp - The stand-in engine's channel group.
#include "StandInChannelGroup.h"

#include <algorithm>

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

bool StandInChannelGroup::RemoveChannel(int index) {
    Zem_Channel* channel = GetChannel(index);
    if (channel == nullptr) return false;
    // Out of both lists before its end runs, so that nothing it calls meanwhile finds it here.
    channels[static_cast<size_t>(index)] = nullptr;
    typedChannels.erase(std::remove(typedChannels.begin(), typedChannels.end(), channel),
                        typedChannels.end());
    delete channel;
    return true;
}
