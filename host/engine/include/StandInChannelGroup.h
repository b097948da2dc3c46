// StandInChannelGroup.h - A channel group of the stand-in engine: the channels one group file
// made, in file order and by type.
#pragma once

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
    // Deletes the channel at index and leaves its place empty (GetChannel gives null there), so
    // that the other channels keep their indexes; false when there is none at index.
    bool RemoveChannel(int index);

private:
    std::string fileName;
    bool hasFileName;
    GUID groupGuid;
    std::vector<Zem_Channel*> channels;
    std::vector<Zem_Channel*> typedChannels;
};
