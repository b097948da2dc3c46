// StandInBuiltInChannels.cpp - Time source and definition channel of the stand-in engine.
#include "StandInBuiltInChannels.h"

#include <cstring>

#include "vantor/ChannelGroup.h"

namespace {

ChannelType Descriptor(const char* name, const GUID& guid) {
    ChannelType type;
    std::strncpy(type.channelName, name, sizeof type.channelName - 1);
    type.typeGuid = guid;
    type.channelTypeGuid = guid;
    type.version = 1;
    return type;
}

}  // namespace

ChannelType TimeSourceChannelType() { return Descriptor("TimeSource", kTimeSourceChannelType); }

ChannelType DefinitionChannelType() {
    return Descriptor(kDefinitionChannelName, kDefinitionChannelType);
}

StandInTimeSource::StandInTimeSource() : previous(std::chrono::steady_clock::now()) {}

double StandInTimeSource::GetElapsedTime() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - previous;
    previous = now;
    return elapsed.count();
}

InterfaceDef StandInDefinitionChannel::GetDef() {
    InterfaceDef def{};
    if (Zem_ChannelGroup* group = GetChannelGroup()) def.groupGuid = group->GetGroupGuid();
    return def;
}
