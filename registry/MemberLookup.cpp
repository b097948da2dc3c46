// MemberLookup.cpp - Member lookup, cache links, private access and the current function.
// Not built yet: every operation answers "nothing" and changes nothing.
#include "registry/Oru_InterfaceUnique.h"

MemberInstance* Oru_InterfaceUnique::GetMember(int, InterfaceDef, int) { return nullptr; }
MemberInstance* Oru_InterfaceUnique::GetMemberOfInterface(InterfaceDef, int) { return nullptr; }
MemberInstance* Oru_InterfaceUnique::GetMemberOfClass(ClassDef, InterfaceDef, int) {
    return nullptr;
}
void Oru_InterfaceUnique::ResetMemerInstance(ClassInstance*, InterfaceDef, int) {}
void Oru_InterfaceUnique::InitCacheLink(InterfaceDef, InterfaceCacheLink*, int) {}
void Oru_InterfaceUnique::ReleaseCacheLink(InterfaceCacheLink*, InterfaceDef) {}
bool Oru_InterfaceUnique::CheckPrivateState(Zem_ChannelGroup*, InterfaceDef, int) { return true; }
void Oru_InterfaceUnique::SetCurrentFunctionThisID(IItemFunction*, int) {}
IItemFunction* Oru_InterfaceUnique::GetCurrentFunction() { return nullptr; }
int Oru_InterfaceUnique::GetCurrentThisID() { return -1; }
void Oru_InterfaceUnique::LookupMember() {}
void Oru_InterfaceUnique::CacheMiss() {}
