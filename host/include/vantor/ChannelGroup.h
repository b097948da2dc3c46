// ChannelGroup.h - A channel group as the engine keeps it after loading a group file.
#pragma once

#include "vantor/Export.h"
#include "vantor/Guid.h"

class Zem_Channel;

class VANTOR_API Zem_ChannelGroup {
public:
    virtual ~Zem_ChannelGroup();

    // Full path of the group's file, or null for a group that came from no file.
    virtual const char* GetFileName() = 0;
    virtual GUID GetGroupGuid() = 0;
    virtual int GetChannelCount() = 0;
    // The channel at that index of the group, or null.
    virtual Zem_Channel* GetChannel(int index) = 0;

    // The group's channels listed by type: count, by index (or null), and the first of a type.
    virtual int GetTypedChannelCount() = 0;
    virtual Zem_Channel* GetTypedChannel(int index) = 0;
    virtual Zem_Channel* FindTypedChannel(const GUID* channelType) = 0;
};
