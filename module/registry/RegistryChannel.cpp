// RegistryChannel.cpp - Life of the registry channel (construction, events, destruction) and its
// interface and class registries.
#include "base/Contained.h"
#include "base/Owned.h"
#include "definitions/InterfaceManagement.h"
#include "profiler/ProfileOO.h"
#include "registry/ManagementCall.h"
#include "registry/Oru_InterfaceUnique.h"
#include "vantor/Guid.h"

namespace {

constexpr int kEventFrameBegin = 2;
constexpr int kEventFrameEnd = 3;
constexpr int kEventRenew = 4;
constexpr int kEvents[] = {kEventFrameBegin, kEventFrameEnd, kEventRenew};
constexpr int kEventCount = static_cast<int>(sizeof kEvents / sizeof kEvents[0]);

constexpr char kNotUniqueMessage[] = "Error instance not unique!!";

// Shared by both registries: the first entry whose identity has the item GUID asked for (the
// group GUID plays no part in registry lookups).
template <typename Item, typename Def>
Item* FindByIdentity(const Zem_List& list, const Def& def) {
    for (int i = 0; i < list.GetItemCount(); ++i) {
        Item* entry = static_cast<Item*>(list.GetItem(i));
        if (entry != nullptr && GuidEquals(entry->GetDef().itemGuid, def.itemGuid)) return entry;
    }
    return nullptr;
}

// An entry's existing slot, else the slot AddItemOrNULL gives it.
int AddOnce(Zem_List& list, void* item) {
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetItem(i) == item) return i;
    }
    return list.AddItemOrNULL(item);
}

// Unsubscribes the channel from the first count of its events.
void RemoveListener(Oru_InterfaceUnique& channel, int count) {
    for (int i = 0; i < count; ++i) {
        Contained([&] { channel.engine->RemoveEventListener(&channel, kEvents[i]); });
    }
}

// A removal that did not free exactly one slot is reported with the number freed.
void ReportRemoval(Oru_InterfaceUnique& channel, int freed) {
    if (freed == 1 || channel.engine == nullptr) return;
    Tell(channel.engine->messageSinkA, kNotUniqueMessage, freed);
}

// Frees every slot holding item; returns how many were freed.
int FreeSlotsOf(Zem_List& list, void* item) {
    int freed = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetItem(i) == item) {
            list.SetItem(nullptr, i);
            ++freed;
        }
    }
    return freed;
}

}  // namespace

Oru_InterfaceUnique::Oru_InterfaceUnique()
    : interfaceManagement(nullptr),
      currentFunction(nullptr),
      currentThisID(-1),
      forceNewID_(-1),
      enableProfiling(false),
      profiler(nullptr) {
    SetChannelName("InterfaceUnique");
    interfaceManagement = NewOrNull<InterfaceManagement>();
    profiler = NewOrNull<ProfileOO>();
}

Oru_InterfaceUnique::~Oru_InterfaceUnique() {
    if (engine != nullptr) RemoveListener(*this, kEventCount);
    delete profiler;
    profiler = nullptr;
    EndInterfaceManagement(*this);
    for (int i = 0; i < referenceLists.GetItemCount(); ++i) {
        delete static_cast<Zem_List*>(referenceLists.GetItem(i));
    }
    // Records of instances still alive at the end are freed too, so no run leaks them.
    for (int i = 0; i < instanceInfos.GetItemCount(); ++i) {
        delete static_cast<UniqueCombinationInstanceInfo*>(instanceInfos.GetItem(i));
    }
}

void Oru_InterfaceUnique::OneTimeInitialize() {
    if (engine == nullptr) return;
    // Subscribed to all three events or, when the host cannot take them all, to none.
    int subscribed = 0;
    Contained([&] {
        for (const int event : kEvents) {
            engine->AddEventListener(this, event);
            ++subscribed;
        }
    });
    if (subscribed < kEventCount) RemoveListener(*this, subscribed);
}

void Oru_InterfaceUnique::DoEvent(int event, uint64_t /*argument*/) {
    Contained([&] {
        switch (event) {
            case kEventRenew:
                RenewInterfaceManagement(*this);
                // Without memory for a fresh profiler the old one stays, records and all.
                if (ProfileOO* fresh = NewOrNull<ProfileOO>()) {
                    delete profiler;
                    profiler = fresh;
                }
                break;
            case kEventFrameBegin:
                if (enableProfiling && profiler != nullptr) profiler->BeginFrame();
                break;
            case kEventFrameEnd:
                if (enableProfiling && profiler != nullptr) profiler->EndFrame();
                break;
            default:
                break;
        }
    });
}

int Oru_InterfaceUnique::AddInterface(Interface* item) { return AddOnce(interfaces, item); }

void Oru_InterfaceUnique::RemoveInterface(Interface* item) {
    currentFunction = nullptr;
    // The interface is on its way out: whatever a notice throws, it leaves the registry.
    for (int i = 0; i < classes.GetItemCount(); ++i) {
        auto* combination = static_cast<InterfaceCombination*>(classes.GetItem(i));
        if (combination == nullptr) continue;
        Contained([&] {
            const InterfaceDef def = item->GetDef();
            combination->CheckInterfaceRemoval(def);
        });
    }
    ReportRemoval(*this, FreeSlotsOf(interfaces, item));
}

Interface* Oru_InterfaceUnique::GetInterface(InterfaceDef def) {
    return Contained<Interface*>(nullptr,
                                 [&] { return FindByIdentity<Interface>(interfaces, def); });
}

Interface* Oru_InterfaceUnique::GetInterface(int slot) {
    return static_cast<Interface*>(interfaces.GetItem(slot));
}

int Oru_InterfaceUnique::GetInterfaceCount() { return interfaces.GetItemCount(); }

int Oru_InterfaceUnique::AddInterfaceComb(InterfaceCombination* item) {
    return AddOnce(classes, item);
}

void Oru_InterfaceUnique::RemoveInterfaceComb(InterfaceCombination* item) {
    ReportRemoval(*this, FreeSlotsOf(classes, item));
}

InterfaceCombination* Oru_InterfaceUnique::GetInterfaceComb(ClassDef def) {
    return Contained<InterfaceCombination*>(
        nullptr, [&] { return FindByIdentity<InterfaceCombination>(classes, def); });
}

InterfaceCombination* Oru_InterfaceUnique::GetInterfaceComb(int slot) {
    return static_cast<InterfaceCombination*>(classes.GetItem(slot));
}

int Oru_InterfaceUnique::GetInterfaceClassCount() { return classes.GetItemCount(); }
