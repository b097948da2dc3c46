// GetOrLoad.cpp - Get-or-load of interfaces and classes, and the calls passed on to the
// definition file management. Not built yet: lookups find only what is registered.
#include "registry/Oru_InterfaceUnique.h"

Interface* Oru_InterfaceUnique::GetOrInitInterface(InterfaceDef def) { return GetInterface(def); }
InterfaceCombination* Oru_InterfaceUnique::GetOrInitInterfaceComb(ClassDef def) {
    return GetInterfaceComb(def);
}
void Oru_InterfaceUnique::SetLoadingGroup(const char*, GUID) {}
void Oru_InterfaceUnique::LoadAllProjectFiles() {}
