// Morph.cpp - Morphing a class instance into another class: the instance keeps its ID and its
// references, and the values of the interfaces both classes share travel through memory.
#include <new>

#include "registry/Oru_InterfaceUnique.h"
#include "registry/SavedInterfaceValues.h"

namespace {

// The first position of the class that holds exactly that interface object, or -1.
int FirstPositionOf(InterfaceCombination* combination, Interface* item) {
    for (int j = 0; j < combination->GetClassInterfaceCount(); ++j) {
        if (combination->GetClassInterface(j) == item) return j;
    }
    return -1;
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

}  // namespace

void Oru_InterfaceUnique::MorphClassInstance(int id, ClassDef classDef) {
    // Both classes are found before anything changes; a miss changes nothing.
    UniqueCombinationInstanceInfo* record = GetUniqueCombinationInstanceInfo(id);
    if (record == nullptr) return;
    InterfaceCombination* oldClass = GetInterfaceComb(record->classIndex);
    if (oldClass == nullptr) return;
    InterfaceCombination* newClass = GetInterfaceComb(classDef);
    if (newClass == nullptr) return;
    // The record may be freed by the adoption; only these two fields are needed from it.
    const int32_t oldInstanceIndex = record->instanceIndex;
    ClassInstance* instance = record->instance;

    SavedInterfaceValuesList saved;
    for (int i = 0; i < oldClass->GetClassInterfaceCount(); ++i) {
        Interface* shared = oldClass->GetClassInterface(i);
        if (shared == nullptr) continue;
        const int target = FirstPositionOf(newClass, shared);
        if (target < 0) continue;
        auto* values = new (std::nothrow) SavedInterfaceValues();
        // Out of memory before anything changed: give up whole rather than lose values.
        if (values == nullptr) return;
        const int storage = oldClass->GetInstanceStorageIndex(oldInstanceIndex, i);
        values->targetIndex = target;
        values->saver.OpenSaveMemory();
        shared->SaveDescription(values->saver, 0);
        shared->SaveInstanceValues(values->saver, storage, 0);
        shared->SaveInstanceExtras(values->saver, storage);
        values->sharedInterface = shared;
        if (!saved.Append(values)) return;
    }

    {
        ForcedID forced(forceNewID_, id);
        newClass->AdoptInstance(instance);
    }

    UniqueCombinationInstanceInfo* renewed = GetUniqueCombinationInstanceInfo(id);
    if (renewed == nullptr) return;  // the list frees every saved record
    // Read once: an interface's load may call the registry, and the record is not to be
    // reached again after that.
    const int32_t newInstanceIndex = renewed->instanceIndex;
    Zem_ChannelGroup* group =
        renewed->instance != nullptr ? renewed->instance->GetChannelGroup() : nullptr;
    for (int k = 0; k < saved.GetCount(); ++k) {
        SavedInterfaceValues* values = saved.Get(k);
        if (values == nullptr) continue;
        ZemFileLoader loader;
        const int size = values->saver.GetSaveMemorySize();
        loader.SetBuffer(values->saver.GetSaveMemory(), size, false);
        const int storage =
            newClass->GetInstanceStorageIndex(newInstanceIndex, values->targetIndex);
        Interface* shared = values->sharedInterface;
        InterfaceDescription* description = shared->LoadDescription(loader, group);
        shared->LoadInstanceValues(loader, storage, group, description);
        shared->LoadInstanceExtras(loader, storage, group, description);
        shared->FreeDescription(description);
        saved.Free(k);
    }
}
