// StandInBuiltInChannels.h - The channel types the stand-in engine provides itself: the time
// source and the definition channel. The engine registers both at construction.
#pragma once

#include <chrono>

#include "vantor/HostChannels.h"

// The descriptors these types are registered with (name and both GUIDs set).
VANTOR_API ChannelType TimeSourceChannelType();
VANTOR_API ChannelType DefinitionChannelType();

// Seconds since the previous reading (the first reading: since construction), steady clock.
class VANTOR_API StandInTimeSource : public Zem_TimeSource {
public:
    StandInTimeSource();
    double GetElapsedTime() override;

private:
    std::chrono::steady_clock::time_point previous;
};

// GetDef: the group's GUID as groupGuid and an all-zero itemGuid; all zero while in no group.
class VANTOR_API StandInDefinitionChannel : public Zem_DefinitionChannel {
public:
    InterfaceDef GetDef() override;
};
