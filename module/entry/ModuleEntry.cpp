// ModuleEntry.cpp - GetType, InitDLL and the static channel type descriptor of the module.
#include "module/ModuleEntry.h"

#include "base/Bytes.h"
#include "base/Owned.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// {060BCDDB-FC6B-4360-9E37-A7B42C6C4D23}: the InterfaceUnique channel type.
constexpr GUID kInterfaceUniqueType = {
    0x060BCDDB, 0xFC6B, 0x4360, {0x9E, 0x37, 0xA7, 0xB4, 0x2C, 0x6C, 0x4D, 0x23}};

constexpr char kChannelName[] = "InterfaceUnique";
static_assert(sizeof kChannelName == 16, "the name is written with exactly 16 bytes");

// Built by the host type's constructor while the module loads; never torn down.
ChannelType descriptor;

}  // namespace

extern "C" ChannelType* GetType() {
    CopyBytes(descriptor.channelName, kChannelName, sizeof kChannelName);
    descriptor.typeGuid = kInterfaceUniqueType;
    descriptor.channelTypeGuid = kInterfaceUniqueType;
    descriptor.propertyFlags = 63;
    descriptor.category = 0;
    descriptor.version = 1;
    return &descriptor;
}

// Without memory for the channel or for either object it owns, the host gets null: never a
// channel that lacks part of itself, and never an exception across the C boundary.
extern "C" Zem_Channel* InitDLL() {
    auto* channel = NewOrNull<Oru_InterfaceUnique>();
    if (channel != nullptr &&
        (channel->interfaceManagement == nullptr || channel->profiler == nullptr)) {
        delete channel;
        return nullptr;
    }
    return channel;
}
