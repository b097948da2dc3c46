// Morph.cpp - Morphing a class instance into another class: the instance keeps its ID and its
// references, and the values of the interfaces both classes share travel through memory.
#include "base/Contained.h"
#include "base/Owned.h"
#include "registry/Oru_InterfaceUnique.h"
#include "registry/PartnerPosition.h"
#include "registry/SavedInterfaceValues.h"

namespace {

// The position of the new class that takes the values at position of the old class, which holds
// item; -1 when there is none (the pairing rule of PartnerPosition.h over the classes' positions).
int PartnerIn(InterfaceCombination& oldClass, int position, Interface* item,
              InterfaceCombination& newClass) {
    return PartnerPosition(
        item, position, [&](int p) { return oldClass.GetClassInterface(p); },
        [&] { return newClass.GetClassInterfaceCount(); },
        [&](int q) { return newClass.GetClassInterface(q); });
}

// Holds the forced ID for the length of the adoption and clears it to -1 however it ends.
class ForcedID {
public:
    ForcedID(int32_t& forced, int id) : forced(forced) { forced = id; }
    ~ForcedID() { forced = -1; }
    ForcedID(const ForcedID&) = delete;
    ForcedID& operator=(const ForcedID&) = delete;

private:
    int32_t& forced;
};

// Saves what shared holds for the instance at storage, to be written back at position target of
// the new class; null, with nothing kept, when memory or the interface fails.
Owned<SavedInterfaceValues> SaveValues(Interface& shared, int storage, int target) {
    Owned<SavedInterfaceValues> values(NewOrNull<SavedInterfaceValues>());
    if (!values) return values;
    values->targetIndex = target;
    const bool saved = Contained([&] {
        values->saver.OpenSaveMemory();
        shared.SaveDescription(values->saver, 0);
        shared.SaveInstanceValues(values->saver, storage, 0);
        shared.SaveInstanceExtras(values->saver, storage);
    });
    if (!saved)
        values.Reset();
    else
        values->sharedInterface = &shared;
    return values;
}

// Writes saved values back into the storage the new class gave the instance. A throw from the
// interface leaves these values unwritten; the description it handed out is freed all the same.
void LoadValues(SavedInterfaceValues& values, int storage, Zem_ChannelGroup* group) {
    ZemFileLoader loader;
    loader.SetBuffer(values.saver.GetSaveMemory(), values.saver.GetSaveMemorySize(), false);
    Interface* shared = values.sharedInterface;
    InterfaceDescription* description = nullptr;
    if (!Contained([&] { description = shared->LoadDescription(loader, group); })) return;
    Contained([&] {
        shared->LoadInstanceValues(loader, storage, group, description);
        shared->LoadInstanceExtras(loader, storage, group, description);
    });
    Contained([&] { shared->FreeDescription(description); });
}

void Morph(Oru_InterfaceUnique& registry, int id, ClassDef classDef) {
    // Both classes are found before anything changes; a miss changes nothing.
    UniqueCombinationInstanceInfo* record = registry.GetUniqueCombinationInstanceInfo(id);
    if (record == nullptr) return;
    InterfaceCombination* oldClass = registry.GetInterfaceComb(record->classIndex);
    if (oldClass == nullptr) return;
    InterfaceCombination* newClass = registry.GetInterfaceComb(classDef);
    if (newClass == nullptr) return;
    // The record may be freed by the adoption; only these two fields are needed from it.
    const int32_t oldInstanceIndex = record->instanceIndex;
    ClassInstance* instance = record->instance;

    // Out of memory, or a class or interface failing, before anything changed: the morph gives
    // up whole rather than lose values (the list frees what was saved).
    SavedInterfaceValuesList saved;
    for (int i = 0; i < oldClass->GetClassInterfaceCount(); ++i) {
        Interface* shared = oldClass->GetClassInterface(i);
        if (shared == nullptr) continue;
        const int target = PartnerIn(*oldClass, i, shared, *newClass);
        if (target < 0) continue;
        const int storage = oldClass->GetInstanceStorageIndex(oldInstanceIndex, i);
        Owned<SavedInterfaceValues> values = SaveValues(*shared, storage, target);
        if (!values || !saved.Append(values.Release())) return;
    }

    // An adoption that throws has left the instance in a state only the class knows: nothing is
    // written back into it.
    bool adopted = false;
    {
        ForcedID forced(registry.forceNewID_, id);
        adopted = Contained([&] { newClass->AdoptInstance(instance); });
    }
    if (!adopted) return;

    UniqueCombinationInstanceInfo* renewed = registry.GetUniqueCombinationInstanceInfo(id);
    if (renewed == nullptr) return;  // the list frees every saved record
    // Read once: an interface's load may call the registry, and the record is not to be
    // reached again after that.
    const int32_t newInstanceIndex = renewed->instanceIndex;
    Zem_ChannelGroup* group =
        renewed->instance != nullptr ? renewed->instance->GetChannelGroup() : nullptr;
    for (int k = 0; k < saved.GetCount(); ++k) {
        SavedInterfaceValues* values = saved.Get(k);
        if (values == nullptr) continue;
        int storage = -1;
        if (Contained([&] {
                storage = newClass->GetInstanceStorageIndex(newInstanceIndex, values->targetIndex);
            })) {
            LoadValues(*values, storage, group);
        }
        saved.Free(k);
    }
}

}  // namespace

void Oru_InterfaceUnique::MorphClassInstance(int id, ClassDef classDef) {
    Contained([&] { Morph(*this, id, classDef); });
}
