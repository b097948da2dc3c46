// MemberLookup.cpp - Member lookup, cache links, private access and the current function.
//
// Every operation here asks host objects along its way; a throw from one ends the operation with
// its failure result (null, nothing reset, no link changed, access refused).
//
// Identities match by item GUID only. Only ResetMemerInstance may load a definition (through
// GetOrInitInterface); every other lookup searches what is registered.
#include "base/Contained.h"
#include "registry/Oru_InterfaceUnique.h"
#include "vantor/Guid.h"

// Puts a function's body into its callers: a call more is a third of a short member lookup.
#if defined(_MSC_VER)
#define IU_INLINE __forceinline
#else
#define IU_INLINE inline __attribute__((always_inline))
#endif

namespace {

// An interface of a class, with the position at which the class holds it.
struct ClassPosition {
    int position = -1;
    Interface* item = nullptr;
};

// The first position of the class whose interface has the asked item GUID. The class may change
// while it is asked, so its count is read anew at each step; free positions are passed over.
IU_INLINE ClassPosition FindInClass(InterfaceCombination& combination, const InterfaceDef& def) {
    for (int p = 0; p < combination.GetClassInterfaceCount(); ++p) {
        Interface* item = combination.GetClassInterface(p);
        if (item != nullptr && GuidEquals(item->GetDef().itemGuid, def.itemGuid)) {
            return {p, item};
        }
    }
    return {};
}

}  // namespace

MemberInstance* Oru_InterfaceUnique::GetMember(int id, InterfaceDef def, int memberIndex) {
    return Contained<MemberInstance*>(nullptr, [&]() -> MemberInstance* {
        // The record and the class straight from their lists, as GetUniqueCombinationInstanceInfo
        // and GetInterfaceComb find them, without two calls: this is the lookup of every member
        // access of a script.
        const auto* record =
            static_cast<const UniqueCombinationInstanceInfo*>(instanceInfos.GetItem(id));
        if (record == nullptr) return nullptr;
        // Copied now: the calls below may re-enter the registry and free the record.
        const int instanceIndex = record->instanceIndex;
        auto* combination = static_cast<InterfaceCombination*>(classes.GetItem(record->classIndex));
        if (combination == nullptr) return nullptr;
        const ClassPosition found = FindInClass(*combination, def);
        if (found.item == nullptr) return nullptr;
        // The class is given the interface's ID, by which it finds the interface itself.
        const int interfaceID = found.item->GetInterfaceID();
        return combination->GetInstanceMember(interfaceID, instanceIndex, memberIndex);
    });
}

MemberInstance* Oru_InterfaceUnique::GetMemberOfInterface(InterfaceDef def, int memberIndex) {
    return Contained<MemberInstance*>(nullptr, [&]() -> MemberInstance* {
        Interface* item = GetInterface(def);
        if (item == nullptr) return nullptr;
        MemberDefinition* member = item->GetMemberDefinition(memberIndex);
        if (member == nullptr) return nullptr;
        return member->GetMemberInstance();
    });
}

MemberInstance* Oru_InterfaceUnique::GetMemberOfClass(ClassDef classDef, InterfaceDef def,
                                                      int memberIndex) {
    return Contained<MemberInstance*>(nullptr, [&]() -> MemberInstance* {
        InterfaceCombination* combination = GetInterfaceComb(classDef);
        if (combination == nullptr) return nullptr;
        const ClassPosition found = FindInClass(*combination, def);
        if (found.item == nullptr) return nullptr;
        // Unlike an instance's member, the class's own values are addressed by position.
        const int storageIndex = combination->GetClassStorageIndex(found.position);
        return found.item->GetStoredMember(storageIndex, memberIndex);
    });
}

void Oru_InterfaceUnique::ResetMemerInstance(ClassInstance* instance, InterfaceDef def,
                                             int memberIndex) {
    Contained([&] {
        if (instance == nullptr) return;
        const UniqueCombinationInstanceInfo* record =
            GetUniqueCombinationInstanceInfo(instance->GetUniqueID(0));
        if (record == nullptr) return;
        // Copied now: loading a definition below may re-enter the registry and free the record.
        const int classIndex = record->classIndex;
        const int instanceIndex = record->instanceIndex;
        Interface* item = GetOrInitInterface(def);
        if (item == nullptr) return;
        const int interfaceID = item->GetInterfaceID();
        // Looked up after the load, which may have registered the class.
        InterfaceCombination* combination = GetInterfaceComb(classIndex);
        if (combination == nullptr) return;
        combination->ResetInstanceMember(instanceIndex, interfaceID, memberIndex);
    });
}

void Oru_InterfaceUnique::InitCacheLink(InterfaceDef def, InterfaceCacheLink* link,
                                        int memberIndex) {
    Contained([&] {
        // The interface sets the link's index when it takes the link.
        Interface* item = GetInterface(def);
        if (item != nullptr) item->AddCacheLink(link, memberIndex);
    });
}

void Oru_InterfaceUnique::ReleaseCacheLink(InterfaceCacheLink* link, InterfaceDef def) {
    Contained([&] {
        // An identity with an all-zero half stands for no interface: nothing is looked up for it.
        if (GuidIsZero(def.groupGuid) || GuidIsZero(def.itemGuid)) return;
        Interface* item = GetInterface(def);
        if (item == nullptr) return;
        if (link == nullptr || link->GetLinkIndex() == -1) return;
        item->RemoveCacheLink(link);
        link->SetLinkIndex(-1);
    });
}

bool Oru_InterfaceUnique::CheckPrivateState(Zem_ChannelGroup* group, InterfaceDef def,
                                            int memberIndex) {
    return Contained<bool>(false, [&]() -> bool {
        Interface* item = GetInterface(def);
        if (item == nullptr) return true;
        Zem_Channel* carrier = item->GetInterfaceChannel();
        MemberDefinition* member = item->GetMemberDefinition(memberIndex);
        if (member == nullptr || !member->IsPrivate()) return true;
        // An interface that no channel carries belongs to no group.
        const Zem_ChannelGroup* carrierGroup =
            carrier != nullptr ? carrier->GetChannelGroup() : nullptr;
        return carrierGroup == group;
    });
}

void Oru_InterfaceUnique::SetCurrentFunctionThisID(IItemFunction* function, int thisID) {
    currentFunction = function;
    currentThisID = thisID;
}

IItemFunction* Oru_InterfaceUnique::GetCurrentFunction() { return currentFunction; }

int Oru_InterfaceUnique::GetCurrentThisID() { return currentThisID; }

// Callers report a member lookup and a missed cache link; the registry keeps no statistics.
void Oru_InterfaceUnique::LookupMember() {}
void Oru_InterfaceUnique::CacheMiss() {}
