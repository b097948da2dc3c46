// InstanceIds.cpp - Class-instance IDs, their records, and reference IDs with their markers.
// Not built yet: every operation answers "nothing" (null, false or -1) and changes nothing.
#include "registry/Oru_InterfaceUnique.h"

int Oru_InterfaceUnique::GetNewUniqueClassInstanceID(int, int, ClassInstance*) { return -1; }
UniqueCombinationInstanceInfo* Oru_InterfaceUnique::GetUniqueCombinationInstanceInfo(int) {
    return nullptr;
}
void Oru_InterfaceUnique::RemoveUniqueCombinationInstanceInfo(int, bool) {}
int Oru_InterfaceUnique::GetClassInstanceIDRef(int) { return -1; }
bool Oru_InterfaceUnique::GetIfReferenceIsValid(int, int) { return false; }
void Oru_InterfaceUnique::ReleaseClassInstanceIDRef(int, int) {}
void Oru_InterfaceUnique::InvalidateClassInstanceIDRefs(int) {}
Zem_List* Oru_InterfaceUnique::GetReferenceLists() { return nullptr; }
