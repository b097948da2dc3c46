// BenchFakes.cpp - The fakes' operations: each returns or stores one field and nothing more.
#include "BenchFakes.h"

// Supplies the benchmark fakes: instances, interfaces, classes, channel groups, a clock and an
// engine, linked only by the fields and vectors a benchmark fills in. Callers go by index from the
// engine to a group to a channel, or from a class to an interface to its definition, and an index
// outside a vector gives null. Saving, loading, cache link and listener calls do nothing or return
// null. The vectors hold plain pointers that nothing here deletes, so the objects in them must
// outlive their use.
void BenchInstance::ReleaseUniqueID(int) {}
void BenchInstance::SetUniqueID(int id) { uniqueId = id; }
// Returns the ID last stored by SetUniqueID, or -1 before that; ReleaseUniqueID does not clear it.
int BenchInstance::GetUniqueID(int) { return uniqueId; }

InterfaceDef BenchInterface::GetDef() { return def; }
int BenchInterface::GetInterfaceID() { return interfaceId; }
MemberDefinition* BenchInterface::GetMemberDefinition(int) { return nullptr; }
MemberInstance* BenchInterface::GetStoredMember(int, int) { return nullptr; }
void BenchInterface::AddCacheLink(InterfaceCacheLink*, int) {}
void BenchInterface::RemoveCacheLink(InterfaceCacheLink*) {}
Zem_Channel* BenchInterface::GetInterfaceChannel() { return nullptr; }
void BenchInterface::SaveDescription(ZemFileSaver&, int) {}
InterfaceDescription* BenchInterface::LoadDescription(ZemFileLoader&, Zem_ChannelGroup*) {
    return nullptr;
}
void BenchInterface::FreeDescription(InterfaceDescription*) {}
void BenchInterface::SaveInstanceValues(ZemFileSaver&, int, int) {}
void BenchInterface::LoadInstanceValues(ZemFileLoader&, int, Zem_ChannelGroup*,
                                        InterfaceDescription*) {}
void BenchInterface::SaveInstanceExtras(ZemFileSaver&, int) {}
void BenchInterface::LoadInstanceExtras(ZemFileLoader&, int, Zem_ChannelGroup*,
                                        InterfaceDescription*) {}

ClassDef BenchClass::GetDef() { return def; }
void BenchClass::CheckInterfaceRemoval(InterfaceDef) {}
int BenchClass::GetClassInterfaceCount() { return static_cast<int>(positions.size()); }
// With three positions, 0 to 2 give the stored pointer, while -1 and 3 give null. A stored pointer
// may be null too, so null alone does not tell a caller that the positions have ended.
Interface* BenchClass::GetClassInterface(int p) {
    return p >= 0 && static_cast<size_t>(p) < positions.size() ? positions[static_cast<size_t>(p)]
                                                               : nullptr;
}
// Every set of arguments gives the address of the same member, so the pointer is valid only as
// long as this BenchClass, and a write through it shows for all instances.
MemberInstance* BenchClass::GetInstanceMember(int, int, int) { return &member; }
int BenchClass::GetClassStorageIndex(int p) { return p; }
void BenchClass::ResetInstanceMember(int, int, int) {}
// A plain sum, not a unique slot: instance 2 at position 1 and instance 1 at position 2 both give
// 3.
int BenchClass::GetInstanceStorageIndex(int instanceIndex, int p) { return instanceIndex + p; }
void BenchClass::AdoptInstance(ClassInstance*) {}

const char* BenchChannelGroup::GetFileName() { return nullptr; }
GUID BenchChannelGroup::GetGroupGuid() { return GUID{}; }
int BenchChannelGroup::GetChannelCount() { return static_cast<int>(channels.size()); }
Zem_Channel* BenchChannelGroup::GetChannel(int index) {
    return index >= 0 && static_cast<size_t>(index) < channels.size()
               ? channels[static_cast<size_t>(index)]
               : nullptr;
}
int BenchChannelGroup::GetTypedChannelCount() { return 0; }
Zem_Channel* BenchChannelGroup::GetTypedChannel(int) { return nullptr; }
Zem_Channel* BenchChannelGroup::FindTypedChannel(const GUID*) { return nullptr; }

// The descriptor carries the same type GUID that CreateChannelOfType compares against, so the
// clock reports the type it was asked for.
BenchFrameClock::BenchFrameClock() {
    ChannelType type;
    type.channelTypeGuid = kTimeSourceChannelType;
    SetChannelTypeDescriptor(type);
}
double BenchFrameClock::GetElapsedTime() { return 0.016; }

const char* BenchEngine::GetApplicationPath() { return ""; }
int BenchEngine::GetChannelGroupCount() { return static_cast<int>(groups.size()); }
Zem_ChannelGroup* BenchEngine::GetChannelGroup(int index) {
    return index >= 0 && static_cast<size_t>(index) < groups.size()
               ? groups[static_cast<size_t>(index)]
               : nullptr;
}
Zem_ChannelGroup* BenchEngine::LoadChannelGroup(const char*, int) { return nullptr; }
void BenchEngine::AddEventListener(Zem_Channel*, int) {}
void BenchEngine::RemoveEventListener(Zem_Channel*, int) {}
// Each matching request makes a new clock, and the engine keeps no pointer to it and never deletes
// it. Any other type gives null.
Zem_Channel* BenchEngine::CreateChannelOfType(const GUID& channelType, int, int) {
    return GuidEquals(channelType, kTimeSourceChannelType) ? new BenchFrameClock() : nullptr;
}
