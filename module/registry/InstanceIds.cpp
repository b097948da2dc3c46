// InstanceIds.cpp - Class-instance IDs, their records, and reference IDs with their markers.
//
// An ID is the index of its record in instanceInfos; its references are the slots of the list
// stored at the same index in referenceLists. Every operation is one or two list accesses, except
// invalidation, which passes once over the ID's own reference list.
#include <stdint.h>

#include "base/Contained.h"
#include "base/Owned.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using Record = UniqueCombinationInstanceInfo;

constexpr char kForcedSlotTakenMessage[] = "Major error forceNewID_";
constexpr char kInvalidInstanceMessage[] =
    "While a new or existing reference ID for a class instance was created the instance to ask "
    "one for was invalid!";
constexpr char kCheckRoutinesMessage[] =
    "Check your Set Add or Insert reference routines for invalid instances.";

void* Marker(intptr_t marker) { return reinterpret_cast<void*>(marker); }

// Records whose instance is being told, from inside a removal, that its ID goes away. A removal
// re-entered from that call must not free such a record: the outer removal still holds it and
// frees it once the instance returns. The marks are a chain through the stack frames of the
// removals running, innermost first, so marking allocates nothing. Single-threaded, like every
// call into the module.
struct ReleaseMark {
    const Record* record;
    const ReleaseMark* outer;
};
const ReleaseMark* innermostRelease = nullptr;

bool IsBeingReleased(const Record* record) {
    for (const ReleaseMark* mark = innermostRelease; mark != nullptr; mark = mark->outer) {
        if (mark->record == record) return true;
    }
    return false;
}

// Tells the instance that its record for id is being given up, with the record marked as held.
// What the instance throws stays here: the removal goes on, as the instance is going away.
void TellReleasing(const Record* record, int id) {
    const ReleaseMark mark{record, innermostRelease};
    innermostRelease = &mark;
    Contained([&] { record->instance->ReleaseUniqueID(id); });
    innermostRelease = mark.outer;
}

// forceNewID_ holds an ID (0 or more) while a morph forces the next new ID; any negative value,
// -1 by convention, means none, since a negative ID can hold no record.
bool ForcedIdInProgress(int forceNewID) { return forceNewID >= 0; }

}  // namespace

int Oru_InterfaceUnique::GetNewUniqueClassInstanceID(int classIndex, int instanceIndex,
                                                     ClassInstance* instance) {
    Record* record = NewOrNull<Record>();
    if (record == nullptr) return -1;
    record->classIndex = classIndex;
    record->instanceIndex = instanceIndex;
    record->instance = instance;

    int id;
    if (!ForcedIdInProgress(forceNewID_)) {
        id = instanceInfos.AddItemOrNULL(record);
    } else {
        // An instance that throws here has been told nothing: no ID is handed out.
        if (instance != nullptr && !Contained([&] { instance->ReleaseUniqueID(forceNewID_); })) {
            delete record;
            return -1;
        }
        id = forceNewID_;
        Record* replaced = static_cast<Record*>(instanceInfos.GetItem(id));
        if (replaced != nullptr && engine != nullptr) {
            Tell(engine->messageSinkB, kForcedSlotTakenMessage);
        }
        instanceInfos.SetItem(record, id);
        // The replaced record is given up like a removed one, so it no longer lends out a
        // pointer; one that a removal further up is still telling its instance about is left
        // to that removal, which frees it when the instance returns.
        if (replaced != nullptr && instanceInfos.GetItem(id) == record &&
            !IsBeingReleased(replaced)) {
            delete replaced;
        }
    }
    // The ID list could not take the record (an ID no list can grow to): no ID is handed out.
    if (id < 0 || instanceInfos.GetItem(id) != record) {
        delete record;
        return -1;
    }
    if (instance != nullptr && !Contained([&] { instance->SetUniqueID(id); })) {
        // The instance could not take its ID: the slot is given up again, unless the instance
        // removed or replaced the record itself meanwhile.
        if (instanceInfos.GetItem(id) == record) {
            instanceInfos.SetItem(nullptr, id);
            delete record;
        }
        return -1;
    }
    return id;
}

UniqueCombinationInstanceInfo* Oru_InterfaceUnique::GetUniqueCombinationInstanceInfo(int id) {
    return static_cast<Record*>(instanceInfos.GetItem(id));
}

void Oru_InterfaceUnique::RemoveUniqueCombinationInstanceInfo(int id, bool tellInstance) {
    if (id < 0) return;
    Record* record = static_cast<Record*>(instanceInfos.GetItem(id));
    if (record != nullptr && tellInstance && record->instance != nullptr) {
        TellReleasing(record, id);
    }
    // The instance may have removed or replaced the record while it was being told: the slot is
    // cleared only while it still holds this record, and the record is freed only when no outer
    // removal still holds it. A slot without a record is free already and is left as it is.
    if (record != nullptr) {
        if (instanceInfos.GetItem(id) == record) instanceInfos.SetItem(nullptr, id);
        if (!IsBeingReleased(record)) delete record;
    }
    // During a morph the references stay live for the instance that takes the ID next.
    if (!ForcedIdInProgress(forceNewID_)) InvalidateClassInstanceIDRefs(id);
}

int Oru_InterfaceUnique::GetClassInstanceIDRef(int id) {
    if (id == -1) {
        if (engine != nullptr) {
            Tell(engine->messageSinkA, kInvalidInstanceMessage);
            Tell(engine->messageSinkA, kCheckRoutinesMessage);
        }
        return -1;
    }
    if (id < 0) return -1;
    auto* list = static_cast<Zem_List*>(referenceLists.GetItem(id));
    if (list == nullptr) {
        list = NewOrNull<Zem_List>();
        if (list == nullptr) return -1;
        referenceLists.SetItem(list, id);
        // An ID no list can grow to gets no reference list, and so no reference.
        if (referenceLists.GetItem(id) != list) {
            delete list;
            return -1;
        }
    }
    return list->AddItemOrNULL(Marker(kReferenceLive));
}

bool Oru_InterfaceUnique::GetIfReferenceIsValid(int id, int referenceID) {
    const auto* list = static_cast<const Zem_List*>(referenceLists.GetItem(id));
    return list != nullptr &&
           reinterpret_cast<intptr_t>(list->GetItem(referenceID)) > kReferenceValidAbove;
}

void Oru_InterfaceUnique::ReleaseClassInstanceIDRef(int id, int referenceID) {
    auto* list = static_cast<Zem_List*>(referenceLists.GetItem(id));
    // A slot outside the list is free already; writing it would only grow the list.
    if (list == nullptr || referenceID < 0 || referenceID >= list->GetItemCount()) return;
    list->SetItem(nullptr, referenceID);
}

void Oru_InterfaceUnique::InvalidateClassInstanceIDRefs(int id) {
    auto* list = static_cast<Zem_List*>(referenceLists.GetItem(id));
    if (list == nullptr) return;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        // The live marker is recognised by the slot's low 32 bits.
        const auto low = static_cast<int32_t>(reinterpret_cast<uintptr_t>(list->GetItem(i)));
        if (low == kReferenceLive) list->SetItem(Marker(kReferenceInvalidated), i);
    }
}

Zem_List* Oru_InterfaceUnique::GetReferenceLists() { return &referenceLists; }
