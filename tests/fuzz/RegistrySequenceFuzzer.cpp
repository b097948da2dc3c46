// RegistrySequenceFuzzer.cpp - Drives the registry channel with random operation sequences and
// checks every answer, every call it makes into the object model and its whole visible state
// against a small reference model, aborting on the first difference.
//
// The input first describes a few interfaces, classes and class instances (their identities,
// the interfaces of each class, and what each does when the registry calls it back: take a
// reference, remove an ID, re-register, add or remove classes, adopt an instance in one of
// several ways), then a sequence of operations. The same callback behaviour runs against the
// real registry and against the model, each in its own world, so the two must stay in step
// through every re-entrant call.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EmptyInterface.h"
#include "StandInEngine.h"
#include "registry/Oru_InterfaceUnique.h"

// What the fake interfaces give morphing as a description and free again.
struct InterfaceDescription {
    // Index of the fake interface that made this description; the loading fakes compare it with
    // their own index, so a description handed to the wrong interface aborts the run. The type
    // stands outside the unnamed namespace because the overriding methods below must name the same
    // type as their base class.
    int owner;
};

namespace {

// The abort is what libFuzzer takes as a finding: it ends the process and the input at hand is
// saved for replay.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "registry sequence fuzzer: %s\n", what.c_str());
    std::abort();
}

// The text is put together by the caller before the condition is looked at, so even passing checks
// pay for it; keep messages in hot loops short.
void Expect(bool condition, const std::string& what) {
    if (!condition) Fail(what);
}

// Distinct n give distinct GUIDs, and Data1 is at least 1 for the range PickDef draws, so none of
// them is the null GUID. For n = 3, Data1 is 4 and the last byte is 3 * 37 + 5 = 116. OnNotice
// traces Data1 alone, which is enough to tell these apart.
GUID SmallGuid(int n) {
    GUID g{};
    g.Data1 = static_cast<uint32_t>(n + 1);
    g.Data4[7] = static_cast<uint8_t>(n * 37 + 5);
    return g;
}

// ---- What the input describes, the same for both worlds ----

// What an instance does when the registry tells it of an ID (released or set): nothing, look its
// record up, take a reference, remove the ID, or register itself again.
enum class InstanceAction { None, LookUp, TakeReference, RemoveId, Reregister, kCount };
// What a class does when told that an interface is being removed. As in the other action enums,
// kCount is the exclusive upper bound ReadPlan draws below, so a new action has to go before it.
enum class NoticeAction { None, RemoveSelf, AddClass, RemoveClass, kCount };
// How a class takes an instance over: as the registry relies on (give up the old ID, then take
// the forced one), taking the new ID only, doing nothing, or giving up the old ID only.
enum class AdoptMode { Normal, KeepOld, Nothing, RemoveOnly, kCount };

// Wraps the identity so that interfaces and classes both offer a member called def, which the
// model's FindByItem template reads from either list.
struct InterfacePlan {
    InterfaceDef def;
};
// Everything a fake class knows. The positions refer to interfaces of the plan by index, whether
// or not these are registered at the time.
struct ClassPlan {
    ClassDef def;
    std::vector<int> positions;  // interface per position, -1 for an empty position
    NoticeAction notice;
    // Used by AddClass and RemoveClass alone; it may be the index of the very class that holds it.
    int noticeArg;  // the class added or removed
    AdoptMode adopt;
};
// The reactions are fixed for the whole run: an instance does the same thing at each release and
// each set that arrives outside another callback's action.
struct InstancePlan {
    InstanceAction onRelease;
    InstanceAction onSet;
};
// Read once per input and then shared, unchanged, by both worlds. Since both take their behaviour
// from the same object, a difference between them comes from the operations and not from the
// fakes' instructions.
struct Plan {
    std::vector<InterfacePlan> interfaces;
    std::vector<ClassPlan> classes;
    std::vector<InstancePlan> instances;
};

// Where a morph keeps an instance's values of the interface at a position of its class.
int StorageIndex(int instanceIndex, int position) { return instanceIndex * 16 + position; }

// ---- The operations, as the callbacks and the driver use them in either world ----

struct RecordView {
    // When this is false the other fields carry no meaning, and the comparison ignores them: two
    // missing records are equal whatever else they hold.
    bool exists = false;
    // A slot in the registry's class list, not an index into the plan; the two part as soon as
    // classes are added in another order.
    int classIndex = 0;
    int instanceIndex = 0;
    int instance = -1;  // index of the fake instance, -1 for none
    bool operator==(const RecordView& o) const {
        return exists == o.exists &&
               (!exists || (classIndex == o.classIndex && instanceIndex == o.instanceIndex &&
                            instance == o.instance));
    }
};

// Three kinds of number pass through here and must not be mixed: k and instance are indexes into
// the plan, slot and classIndex are places in the registry's lists, and id is a place in the list
// of instance records. -1 stands for none in the results.
class RegistryOps {
public:
    virtual ~RegistryOps() = default;
    virtual int AddInterface(int k) = 0;
    virtual void RemoveInterface(int k) = 0;
    virtual int FindInterface(const InterfaceDef& def) = 0;  // fake index or -1
    virtual int InterfaceAt(int slot) = 0;
    virtual int InterfaceCount() = 0;
    virtual int AddClass(int k) = 0;
    virtual void RemoveClass(int k) = 0;
    virtual int FindClass(const ClassDef& def) = 0;
    virtual int ClassAt(int slot) = 0;
    virtual int ClassCount() = 0;
    // Gives the ID, or -1 when the record could not be stored. An instance of -1 registers a
    // record without an instance, so nobody is called back.
    virtual int NewId(int classIndex, int instanceIndex, int instance) = 0;
    virtual RecordView Record(int id) = 0;
    // With tell set, the record's instance hears of the release before the record goes.
    virtual void RemoveId(int id, bool tell) = 0;
    virtual int TakeReference(int id) = 0;
    virtual bool ReferenceValid(int id, int reference) = 0;
    virtual void ReleaseReference(int id, int reference) = 0;
    virtual void InvalidateReferences(int id) = 0;
    // Any negative value means that no ID is forced.
    virtual void SetForced(int id) = 0;
    virtual void Morph(int id, const ClassDef& def) = 0;
    virtual void SetCurrentFunction(bool set, int thisID) = 0;
};

// One world: the operations, and what the fakes of that world know and did.
struct World {
    // Borrowed, like ops: the plan and the operations must outlive the world.
    const Plan* plan = nullptr;
    RegistryOps* ops = nullptr;
    // Changed by a set and left alone by a release, so it may name an ID the instance has since
    // lost.
    std::vector<int> knownId;                     // per instance: the ID it was last told
    std::vector<int> nextInstanceIndex;           // per class: the index its next instance gets
    // A map, so that reading with operator[] adds a zero entry. Compare sees such entries, which
    // means both worlds must read the same places as well as write them.
    std::vector<std::map<int, int32_t>> storage;  // per interface: storage index -> value
    std::vector<std::string> trace;               // every call into a fake, in order
    int depth = 0;                                // callbacks act only when not nested

    // Must run before any operation, since the callbacks index these vectors by plan index without
    // checking. It sizes them from the plan: with 3 instances, knownId becomes {-1, -1, -1}.
    void Reset(const Plan& s, RegistryOps& o) {
        plan = &s;
        ops = &o;
        knownId.assign(s.instances.size(), -1);
        nextInstanceIndex.assign(s.classes.size(), 0);
        storage.assign(s.interfaces.size(), {});
        trace.clear();
        depth = 0;
    }
};

// A callback's own calls back into the registry happen only one level deep, so every chain of
// callbacks ends.
class Nested {
public:
    // Decides before it raises the depth, so the outermost guard acts and those made while it
    // lives do not. Example: a set callback at depth 0 registers its instance again, the second
    // set callback finds depth 1, writes its trace line and returns, and the chain ends there.
    explicit Nested(World& w) : w(w), acts(w.depth == 0) { ++w.depth; }
    ~Nested() { --w.depth; }
    bool Acts() const { return acts; }

private:
    World& w;
    bool acts;
};

// Puts what the registry shows in the middle of a callback into the trace, for example "release
// sees 0/2/1" for class slot 0, instance index 2, instance 1. That makes the moment a record
// appears or vanishes comparable, and not only the state after the operation.
void LookUp(World& w, const char* when, int id) {
    const RecordView r = w.ops->Record(id);
    w.trace.push_back(std::string(when) + " sees " +
                      (r.exists
                           ? std::to_string(r.classIndex) + "/" + std::to_string(r.instanceIndex) +
                                 "/" + std::to_string(r.instance)
                           : "nothing"));
}

// The shared body of the release and set callbacks. Answers the registry gives to these inner
// calls go into the trace, because the driver compares just the result of the outer operation.
void Act(World& w, const char* when, InstanceAction action, int k, int id) {
    Nested nested(w);
    if (!nested.Acts()) return;
    switch (action) {
        case InstanceAction::LookUp:
            LookUp(w, when, id);
            break;
        case InstanceAction::TakeReference:
            w.trace.push_back("ref " + std::to_string(w.ops->TakeReference(id)));
            break;
        case InstanceAction::RemoveId:
            // Removes without telling, so the instance is not sent a second release for the ID it
            // is giving up.
            w.ops->RemoveId(id, false);
            break;
        case InstanceAction::Reregister:
            // Uses class index 0 and instance index 99, which the driver's own NewId operations do
            // not draw, so such a record is easy to spot. While an ID is forced, this call lands
            // on that same ID and the outer registration then finds it occupied.
            w.trace.push_back("again " + std::to_string(w.ops->NewId(0, 99, k)));
            break;
        default:
            break;
    }
}

// The trace line is written before the action, and also when the action is held back by nesting,
// so the order of the lines is the order of the calls.
void OnRelease(World& w, int k, int id) {
    w.trace.push_back("release " + std::to_string(k) + " " + std::to_string(id));
    Act(w, "release", w.plan->instances[static_cast<size_t>(k)].onRelease, k, id);
}

void OnSet(World& w, int k, int id) {
    w.trace.push_back("set " + std::to_string(k) + " " + std::to_string(id));
    // Stored before the action runs, because the action may register the instance again. If ID 3
    // is set and the action gets ID 4, knownId ends at 4; storing afterwards would put the
    // outdated 3 back.
    w.knownId[static_cast<size_t>(k)] = id;
    Act(w, "set", w.plan->instances[static_cast<size_t>(k)].onSet, k, id);
}

// Runs while the registry is walking its classes, so the planned action changes the class list
// under that walk: the class may free its own slot, free a later one before it is reached, or add
// a class.
void OnNotice(World& w, int k, const InterfaceDef& def) {
    w.trace.push_back("notice " + std::to_string(k) + " " + std::to_string(def.itemGuid.Data1));
    Nested nested(w);
    if (!nested.Acts()) return;
    const ClassPlan& c = w.plan->classes[static_cast<size_t>(k)];
    switch (c.notice) {
        case NoticeAction::RemoveSelf:
            w.ops->RemoveClass(k);
            break;
        case NoticeAction::AddClass:
            w.trace.push_back("added " + std::to_string(w.ops->AddClass(c.noticeArg)));
            break;
        case NoticeAction::RemoveClass:
            w.ops->RemoveClass(c.noticeArg);
            break;
        default:
            break;
    }
}

// Turns a plan index into the slot that records store, or -1 when the class is not registered at
// the moment. It asks the world's own registry, so each world answers from its own list.
int SlotOfClass(World& w, int k) {
    for (int i = 0; i < w.ops->ClassCount(); ++i) {
        if (w.ops->ClassAt(i) == k) return i;
    }
    return -1;
}

// The takeover that a morph asks of the new class. It takes no Nested guard itself, so the release
// and set callbacks it sets off still act when the morph comes from the driver.
void OnAdopt(World& w, int k, int instance) {
    w.trace.push_back("adopt " + std::to_string(k) + " " + std::to_string(instance));
    if (instance < 0) return;
    const int oldId = w.knownId[static_cast<size_t>(instance)];
    const AdoptMode mode = w.plan->classes[static_cast<size_t>(k)].adopt;
    // The ID given up is the one the instance was last told, which need not be the ID being
    // morphed. It is removed while the forced ID is still in force, and in the model that keeps
    // the references to it alive.
    if ((mode == AdoptMode::Normal || mode == AdoptMode::RemoveOnly) && oldId >= 0) {
        w.ops->RemoveId(oldId, false);
    }
    if (mode == AdoptMode::Normal || mode == AdoptMode::KeepOld) {
        // The counter moves on even if the registration then fails, so an index is not handed out
        // twice by this path. A class's first adopted instance gets 0, the next one 1.
        const int index = w.nextInstanceIndex[static_cast<size_t>(k)]++;
        w.trace.push_back("adopted " +
                          std::to_string(w.ops->NewId(SlotOfClass(w, k), index, instance)));
    }
}

// ---- The real world: fakes of the object model around the registry channel ----

struct RealWorld;

// Stands for one interface of the plan. Each piece it saves carries something it can recognise
// when loading, its own index or the storage index, so data that comes back to the wrong interface
// or out of order shows up as a failed check or a differing trace.
class FakeInterface final : public EmptyInterface {
public:
    FakeInterface(RealWorld& world, int k) : world(world), k(k) {}
    InterfaceDef GetDef() override;
    int GetInterfaceID() override { return k; }
    void SaveDescription(ZemFileSaver& saver, int) override { saver.SaveInt(k); }
    InterfaceDescription* LoadDescription(ZemFileLoader& loader, Zem_ChannelGroup*) override;
    void FreeDescription(InterfaceDescription* description) override { delete description; }
    void SaveInstanceValues(ZemFileSaver& saver, int storageIndex, int) override;
    void LoadInstanceValues(ZemFileLoader& loader, int storageIndex, Zem_ChannelGroup*,
                            InterfaceDescription* description) override;
    // Writes the place the values came from, so that the loading side can trace old and new place
    // together.
    void SaveInstanceExtras(ZemFileSaver& saver, int storageIndex) override {
        saver.SaveInt(storageIndex);
    }
    void LoadInstanceExtras(ZemFileLoader& loader, int storageIndex, Zem_ChannelGroup*,
                            InterfaceDescription* description) override;

private:
    RealWorld& world;
    int k;
};

// Stands for one class of the plan: it answers questions about its layout from the plan and hands
// the two calls that change the registry to OnNotice and OnAdopt, which the model calls directly.
class FakeClass final : public InterfaceCombination {
public:
    FakeClass(RealWorld& world, int k) : world(world), k(k) {}
    ClassDef GetDef() override;
    void CheckInterfaceRemoval(InterfaceDef def) override;
    int GetClassInterfaceCount() override;
    Interface* GetClassInterface(int position) override;
    MemberInstance* GetInstanceMember(int, int, int) override { return nullptr; }
    int GetClassStorageIndex(int position) override { return position; }
    void ResetInstanceMember(int, int, int) override {}
    // Goes through the same StorageIndex function as the model's morph, so both name a place by
    // the same number: instance index 2 at position 3 is 35.
    int GetInstanceStorageIndex(int instanceIndex, int position) override {
        return StorageIndex(instanceIndex, position);
    }
    void AdoptInstance(ClassInstance* instance) override;

private:
    RealWorld& world;
    int k;
};

// Holds nothing but its index. The ID it reports lives in the world, where Compare can set it
// beside the model's.
class FakeInstance final : public ClassInstance {
public:
    FakeInstance(RealWorld& world, int k) : world(world), k(k) {}
    void ReleaseUniqueID(int id) override;
    void SetUniqueID(int id) override;
    int GetUniqueID(int) override;
    int Index() const { return k; }

private:
    RealWorld& world;
    int k;
};

// Has no behaviour because only its address counts: SetCurrentFunction passes it or null, and
// Compare looks at which of the two the registry holds.
class FakeFunction final : public IItemFunction {};

// Turns the plan indexes of the shared interface into pointers to the fakes for the registry, and
// the pointers it returns back into indexes. The fakes keep a reference to this object, so it must
// stay where it is while they exist.
struct RealWorld final : public RegistryOps {
    World world;
    std::unique_ptr<Oru_InterfaceUnique> registry;
    std::vector<std::unique_ptr<FakeInterface>> interfaces;
    std::vector<std::unique_ptr<FakeClass>> classes;
    std::vector<std::unique_ptr<FakeInstance>> instances;
    FakeFunction function;

    // The index of the fake behind a pointer the registry returned; -1 for null.
    template <typename Fake, typename Base>
    static int IndexIn(const std::vector<std::unique_ptr<Fake>>& fakes, Base* p) {
        for (size_t i = 0; i < fakes.size(); ++i) {
            if (fakes[i].get() == p) return static_cast<int>(i);
        }
        // A pointer that matches no fake has to be null; anything else aborts here instead of
        // passing as "none".
        Expect(p == nullptr, "an object the registry was never given");
        return -1;
    }
    int IndexOf(Interface* p) const { return IndexIn(interfaces, p); }
    int IndexOf(InterfaceCombination* p) const { return IndexIn(classes, p); }
    int IndexOf(ClassInstance* p) const { return IndexIn(instances, p); }

    int AddInterface(int k) override { return registry->AddInterface(interfaces[k].get()); }
    void RemoveInterface(int k) override { registry->RemoveInterface(interfaces[k].get()); }
    int FindInterface(const InterfaceDef& def) override {
        return IndexOf(registry->GetInterface(def));
    }
    int InterfaceAt(int slot) override { return IndexOf(registry->GetInterface(slot)); }
    int InterfaceCount() override { return registry->GetInterfaceCount(); }
    int AddClass(int k) override { return registry->AddInterfaceComb(classes[k].get()); }
    void RemoveClass(int k) override { registry->RemoveInterfaceComb(classes[k].get()); }
    int FindClass(const ClassDef& def) override { return IndexOf(registry->GetInterfaceComb(def)); }
    int ClassAt(int slot) override { return IndexOf(registry->GetInterfaceComb(slot)); }
    int ClassCount() override { return registry->GetInterfaceClassCount(); }
    int NewId(int classIndex, int instanceIndex, int instance) override {
        return registry->GetNewUniqueClassInstanceID(
            classIndex, instanceIndex, instance >= 0 ? instances[instance].get() : nullptr);
    }
    RecordView Record(int id) override {
        const UniqueCombinationInstanceInfo* r = registry->GetUniqueCombinationInstanceInfo(id);
        // A missing record becomes the default view, whose exists is false.
        if (r == nullptr) return {};
        return {true, r->classIndex, r->instanceIndex, IndexOf(r->instance)};
    }
    void RemoveId(int id, bool tell) override {
        registry->RemoveUniqueCombinationInstanceInfo(id, tell);
    }
    int TakeReference(int id) override { return registry->GetClassInstanceIDRef(id); }
    bool ReferenceValid(int id, int reference) override {
        return registry->GetIfReferenceIsValid(id, reference);
    }
    void ReleaseReference(int id, int reference) override {
        registry->ReleaseClassInstanceIDRef(id, reference);
    }
    void InvalidateReferences(int id) override { registry->InvalidateClassInstanceIDRefs(id); }
    // Written straight into the registry's field, as there is no callback or check to go through;
    // the driver puts it back to -1 after use.
    void SetForced(int id) override { registry->forceNewID_ = id; }
    void Morph(int id, const ClassDef& def) override { registry->MorphClassInstance(id, def); }
    void SetCurrentFunction(bool set, int thisID) override {
        registry->SetCurrentFunctionThisID(set ? &function : nullptr, thisID);
    }
};

InterfaceDef FakeInterface::GetDef() { return world.world.plan->interfaces[k].def; }

InterfaceDescription* FakeInterface::LoadDescription(ZemFileLoader& loader, Zem_ChannelGroup*) {
    int32_t owner = -1;
    // The failed read and the wrong owner share one check; owner is looked at only when the read
    // worked.
    Expect(loader.ReadInt(owner) && owner == k, "a description read back from another interface");
    return new InterfaceDescription{k};
}

void FakeInterface::SaveInstanceValues(ZemFileSaver& saver, int storageIndex, int) {
    // Reading a place that was never written yields 0 and creates the entry, just as the model's
    // morph does.
    const int32_t value = world.world.storage[static_cast<size_t>(k)][storageIndex];
    world.world.trace.push_back("save " + std::to_string(k) + " " + std::to_string(storageIndex) +
                                " " + std::to_string(value));
    saver.SaveInt(value);
}

void FakeInterface::LoadInstanceValues(ZemFileLoader& loader, int storageIndex, Zem_ChannelGroup*,
                                       InterfaceDescription* description) {
    Expect(description != nullptr && description->owner == k, "another interface's description");
    int32_t value = 0;
    Expect(loader.ReadInt(value), "instance values lost on the way");
    world.world.storage[static_cast<size_t>(k)][storageIndex] = value;
    world.world.trace.push_back("load " + std::to_string(k) + " " + std::to_string(storageIndex) +
                                " " + std::to_string(value));
}

void FakeInterface::LoadInstanceExtras(ZemFileLoader& loader, int storageIndex, Zem_ChannelGroup*,
                                       InterfaceDescription* description) {
    Expect(description != nullptr && description->owner == k, "another interface's description");
    int32_t saved = 0;
    Expect(loader.ReadInt(saved), "instance extras lost on the way");
    world.world.trace.push_back("extras " + std::to_string(k) + " " + std::to_string(storageIndex) +
                                " from " + std::to_string(saved));
}

ClassDef FakeClass::GetDef() { return world.world.plan->classes[k].def; }
void FakeClass::CheckInterfaceRemoval(InterfaceDef def) { OnNotice(world.world, k, def); }
int FakeClass::GetClassInterfaceCount() {
    return static_cast<int>(world.world.plan->classes[k].positions.size());
}
Interface* FakeClass::GetClassInterface(int position) {
    const std::vector<int>& positions = world.world.plan->classes[k].positions;
    if (position < 0 || position >= static_cast<int>(positions.size())) return nullptr;
    const int item = positions[static_cast<size_t>(position)];
    return item >= 0 ? world.interfaces[static_cast<size_t>(item)].get() : nullptr;
}
void FakeClass::AdoptInstance(ClassInstance* instance) {
    OnAdopt(world.world, k, world.IndexOf(instance));
}

void FakeInstance::ReleaseUniqueID(int id) { OnRelease(world.world, k, id); }
void FakeInstance::SetUniqueID(int id) { OnSet(world.world, k, id); }
int FakeInstance::GetUniqueID(int) { return world.world.knownId[static_cast<size_t>(k)]; }

// ---- The model: what the registry is to do, over the host's slot lists ----

constexpr intptr_t kLive = 50000;
// These markers are compared with the registry's value for value, so both constants must equal
// what it stores. The validity test asks for more than 40000: a live 50000 passes, while an
// invalidated 20000 and an empty slot do not.
constexpr intptr_t kInvalidated = 20000;

// Does on plan indexes what the registry is expected to do on pointers. It keeps its slots in the
// host's own list type, so which slot is filled next and how far a list may grow are settled by
// the same code on both sides. Callbacks go to the shared On... functions with the model's world.
class Model final : public RegistryOps {
public:
    explicit Model(World& world) : world(world) {}
    // The reference lists are made with new in TakeReference and belong to the model; the list
    // that holds them keeps bare pointers.
    ~Model() override {
        for (int i = 0; i < referenceLists.GetItemCount(); ++i) {
            delete static_cast<Zem_List*>(referenceLists.GetItem(i));
        }
    }

    struct Rec {
        int classIndex, instanceIndex, instance;
    };

    // Shifted by one so that plan index 0 is not stored as null. Item(0) is 1, and Fake turns an
    // empty slot back into 0 - 1 = -1, which the callers read as "none".
    static void* Item(int k) { return reinterpret_cast<void*>(static_cast<intptr_t>(k) + 1); }
    static int Fake(void* item) { return static_cast<int>(reinterpret_cast<intptr_t>(item)) - 1; }

    int AddInterface(int k) override { return AddOnce(interfaces, k); }
    void RemoveInterface(int k) override {
        // Forgets the function but leaves currentThisID as it was; Compare checks both, so the
        // distinction counts.
        currentFunction = false;
        // The classes are told first and the interface's slots freed after, so a callback still
        // finds it registered. The count is read anew on each round because a callback may add a
        // class, and one placed behind the current slot is told as well. The notice goes out even
        // if the interface was not registered.
        for (int i = 0; i < classes.GetItemCount(); ++i) {
            const int c = Fake(classes.GetItem(i));
            if (c >= 0) OnNotice(world, c, world.plan->interfaces[static_cast<size_t>(k)].def);
        }
        FreeSlots(interfaces, k);
    }
    int FindInterface(const InterfaceDef& def) override {
        return FindByItem(interfaces, def.itemGuid, world.plan->interfaces);
    }
    int InterfaceAt(int slot) override { return Fake(interfaces.GetItem(slot)); }
    int InterfaceCount() override { return interfaces.GetItemCount(); }
    int AddClass(int k) override { return AddOnce(classes, k); }
    void RemoveClass(int k) override { FreeSlots(classes, k); }
    int FindClass(const ClassDef& def) override {
        return FindByItem(classes, def.itemGuid, world.plan->classes);
    }
    int ClassAt(int slot) override { return Fake(classes.GetItem(slot)); }
    int ClassCount() override { return classes.GetItemCount(); }

    int NewId(int classIndex, int instanceIndex, int instance) override {
        // Made before any callback runs, so its address differs from that of a record a callback
        // may store in the meantime.
        Rec* rec = NewRec(classIndex, instanceIndex, instance);
        int id;
        if (forced < 0) {
            id = infos.AddItemOrNULL(rec);
            if (id < 0) return -1;
        } else {
            // The instance hears of the forced ID before the slot is inspected, and what it does
            // then matters. If it removes the ID, the slot is empty and no message follows. If it
            // registers again, its new record already sits there, the message is written and the
            // outer record replaces it.
            if (instance >= 0) OnRelease(world, instance, forced);
            id = forced;
            if (infos.GetItem(id) != nullptr) sinkB.push_back("Major error forceNewID_");
            infos.SetItem(rec, id);
            // The list may refuse an ID beyond its limit, so the store is confirmed by reading it
            // back. On failure the instance has had its release but gets no set.
            if (infos.GetItem(id) != rec) return -1;
        }
        if (instance >= 0) OnSet(world, instance, id);
        // The ID this call assigned, even if the set callback removed it or got the instance a
        // newer one.
        return id;
    }
    RecordView Record(int id) override {
        const Rec* r = static_cast<const Rec*>(infos.GetItem(id));
        if (r == nullptr) return {};
        return {true, r->classIndex, r->instanceIndex, r->instance};
    }
    void RemoveId(int id, bool tell) override {
        if (id < 0) return;
        Rec* rec = static_cast<Rec*>(infos.GetItem(id));
        // Told before the record is cleared, so an instance that looks itself up during the
        // release still finds its record.
        if (rec != nullptr && tell && rec->instance >= 0) OnRelease(world, rec->instance, id);
        // The instance may have replaced the record meanwhile; only its own record is cleared.
        if (rec != nullptr && infos.GetItem(id) == rec) infos.SetItem(nullptr, id);
        // A forced ID means a morph is replacing the record under the same ID, so references to it
        // must live on. Otherwise they are invalidated even when there was no record to remove.
        if (forced < 0) InvalidateReferences(id);
    }
    int TakeReference(int id) override {
        // Just -1 earns the two messages; other negative IDs fail silently on the check further
        // down.
        if (id == -1) {
            sinkA.push_back(
                "While a new or existing reference ID for a class instance was created the "
                "instance to ask one for was invalid!");
            sinkA.push_back(
                "Check your Set Add or Insert reference routines for invalid instances.");
            return -1;
        }
        if (id < 0) return -1;
        auto* list = static_cast<Zem_List*>(referenceLists.GetItem(id));
        // Lists come into being with the first reference to an ID, whether or not a record exists
        // for it. If the outer list refuses the ID, the new list has no owner and is deleted at
        // once.
        if (list == nullptr) {
            list = new Zem_List();
            referenceLists.SetItem(list, id);
            if (referenceLists.GetItem(id) != list) {
                delete list;
                return -1;
            }
        }
        return list->AddItemOrNULL(reinterpret_cast<void*>(kLive));
    }
    bool ReferenceValid(int id, int reference) override {
        const auto* list = static_cast<const Zem_List*>(referenceLists.GetItem(id));
        return list != nullptr && reinterpret_cast<intptr_t>(list->GetItem(reference)) > 40000;
    }
    void ReleaseReference(int id, int reference) override {
        auto* list = static_cast<Zem_List*>(referenceLists.GetItem(id));
        // The range check keeps SetItem from growing the list for a reference that was never given
        // out.
        if (list != nullptr && reference >= 0 && reference < list->GetItemCount()) {
            list->SetItem(nullptr, reference);
        }
    }
    void InvalidateReferences(int id) override {
        auto* list = static_cast<Zem_List*>(referenceLists.GetItem(id));
        if (list == nullptr) return;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            // Just live markers change. A released slot stays empty, so releasing a reference and
            // invalidating it remain distinguishable in the list.
            if (reinterpret_cast<intptr_t>(list->GetItem(i)) == kLive) {
                list->SetItem(reinterpret_cast<void*>(kInvalidated), i);
            }
        }
    }
    void SetForced(int id) override { forced = id; }
    // Moves the record under one ID to another class in three steps: collect the values at
    // positions both classes share, let the new class adopt the instance under the forced ID, then
    // put the values where the renewed record says. An unknown ID, an empty old class slot or an
    // unregistered new class ends it before anything is traced.
    void Morph(int id, const ClassDef& def) override {
        const Rec* rec = static_cast<const Rec*>(infos.GetItem(id));
        if (rec == nullptr) return;
        const int oldClass = Fake(classes.GetItem(rec->classIndex));
        if (oldClass < 0) return;
        const int newClass = FindClass(def);
        if (newClass < 0) return;
        // Copied now because the adoption may put another record under the ID, and the old places
        // are computed from the old index.
        const int oldIndex = rec->instanceIndex;
        const int instance = rec->instance;
        struct Saved {
            int target, item, value, storage;
        };
        std::vector<Saved> saved;
        const std::vector<int>& from = world.plan->classes[static_cast<size_t>(oldClass)].positions;
        const std::vector<int>& to = world.plan->classes[static_cast<size_t>(newClass)].positions;
        for (size_t i = 0; i < from.size(); ++i) {
            if (from[i] < 0) continue;
            // The k-th position holding an interface pairs with the k-th that holds it anew.
            int earlier = 0;
            // Counts how often the interface already occurred in the old class, which picks its
            // counterpart in the new one.
            for (size_t p = 0; p < i; ++p) earlier += from[p] == from[i] ? 1 : 0;
            int target = -1;
            for (size_t j = 0; j < to.size() && target < 0; ++j) {
                // With from = {2, 0, 2} and to = {2, 2}, position 0 has no earlier match and goes
                // to 0. Position 1 finds no partner and is dropped. Position 2 has one earlier
                // match, which uses up target 0, and goes to 1. The decrement happens only on a
                // matching interface, so the order of the two conditions matters.
                if (to[j] == from[i] && earlier-- == 0) target = static_cast<int>(j);
            }
            if (target < 0) continue;
            const int storage = StorageIndex(oldIndex, static_cast<int>(i));
            const int32_t value = world.storage[static_cast<size_t>(from[i])][storage];
            world.trace.push_back("save " + std::to_string(from[i]) + " " +
                                  std::to_string(storage) + " " + std::to_string(value));
            saved.push_back({target, from[i], value, storage});
        }
        // In force just around the adoption: it steers the new registration to the same ID and
        // spares the references when the old record is removed.
        forced = id;
        OnAdopt(world, newClass, instance);
        forced = -1;
        const Rec* renewed = static_cast<const Rec*>(infos.GetItem(id));
        // Happens when the class gave up the old ID without taking the new one; the collected
        // values are then dropped.
        if (renewed == nullptr) return;
        // If the class did nothing, this is still the old record and its index is unchanged, so
        // values move between positions of the same instance. With index 5 and target 1 the new
        // place is 5 * 16 + 1 = 81.
        const int newIndex = renewed->instanceIndex;
        for (const Saved& s : saved) {
            const int storage = StorageIndex(newIndex, s.target);
            world.storage[static_cast<size_t>(s.item)][storage] = s.value;
            world.trace.push_back("load " + std::to_string(s.item) + " " + std::to_string(storage) +
                                  " " + std::to_string(s.value));
            // Follows each load directly, not after all loads, because the trace comparison is
            // sensitive to that order.
            world.trace.push_back("extras " + std::to_string(s.item) + " " +
                                  std::to_string(storage) + " from " + std::to_string(s.storage));
        }
    }
    void SetCurrentFunction(bool set, int thisID) override {
        currentFunction = set;
        currentThisID = thisID;
    }

    World& world;
    Zem_List interfaces, classes, infos, referenceLists;
    // A deque, because adding at its end leaves the addresses of earlier elements valid and infos
    // points at them. Keeping removed records also means no address is used twice, which is what
    // lets RemoveId tell a replaced record from its own.
    std::deque<Rec> records;  // every record made, kept for the model's whole run
    int forced = -1;
    bool currentFunction = false;
    int currentThisID = -1;
    std::vector<std::string> sinkA, sinkB;

private:
    // The first registered fake, in slot order, whose identity has that item GUID.
    template <typename Plans>
    static int FindByItem(const Zem_List& list, const GUID& item, const Plans& plans) {
        // Goes by the item GUID alone; the group GUID plays no part. When several registered fakes
        // share it, the lowest slot wins.
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const int k = Fake(list.GetItem(i));
            if (k >= 0 && GuidEquals(plans[static_cast<size_t>(k)].def.itemGuid, item)) return k;
        }
        return -1;
    }
    Rec* NewRec(int classIndex, int instanceIndex, int instance) {
        records.push_back({classIndex, instanceIndex, instance});
        return &records.back();
    }
    // Registering the same fake again gives its existing slot and changes nothing.
    static int AddOnce(Zem_List& list, int k) {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItem(i) == Item(k)) return i;
        }
        return list.AddItemOrNULL(Item(k));
    }
    void FreeSlots(Zem_List& list, int k) {
        int freed = 0;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItem(i) == Item(k)) {
                list.SetItem(nullptr, i);
                ++freed;
            }
        }
        // Also reported when nothing was registered, with a count of 0. The slots are emptied, not
        // removed, so the others keep their numbers.
        if (freed != 1) sinkA.push_back("Error instance not unique!! " + std::to_string(freed));
    }
};

// ---- Comparing the two worlds ----

std::vector<std::string> Lines(const ShowDebugMessage& sink) {
    std::vector<std::string> lines;
    for (const DebugMessage& m : sink.Messages()) lines.push_back(m.ToString());
    return lines;
}

// Runs after each operation and aborts at the first difference. The trace comes first, since a
// differing call is closer to the cause than the state it leaves. Counts are compared before the
// slots they bound, so the loops may use the model's count for both sides.
void Compare(RealWorld& real, Model& model, StandInEngine& engine, const std::string& step) {
    const std::string at = " after " + step;
    Expect(real.world.trace == model.world.trace, "calls into the object model differ" + at);
    Expect(real.world.knownId == model.world.knownId, "IDs told to instances differ" + at);
    Expect(real.world.storage == model.world.storage, "instance values differ" + at);
    Expect(Lines(engine.messageSinkA) == model.sinkA, "messages to sink A differ" + at);
    Expect(Lines(engine.messageSinkB) == model.sinkB, "messages to sink B differ" + at);
    Oru_InterfaceUnique& r = *real.registry;
    Expect(r.forceNewID_ == model.forced, "forced ID differs" + at);
    Expect((r.currentFunction != nullptr) == model.currentFunction, "current function" + at);
    Expect(r.currentThisID == model.currentThisID, "current this ID differs" + at);
    Expect(real.InterfaceCount() == model.InterfaceCount(), "interface count differs" + at);
    for (int i = 0; i < model.InterfaceCount(); ++i) {
        Expect(real.InterfaceAt(i) == model.InterfaceAt(i), "interface slot differs" + at);
    }
    Expect(real.ClassCount() == model.ClassCount(), "class count differs" + at);
    for (int i = 0; i < model.ClassCount(); ++i) {
        Expect(real.ClassAt(i) == model.ClassAt(i), "class slot differs" + at);
    }
    Expect(r.instanceInfos.GetItemCount() == model.infos.GetItemCount(), "ID count differs" + at);
    for (int id = 0; id < model.infos.GetItemCount(); ++id) {
        Expect(real.Record(id) == model.Record(id),
               "record " + std::to_string(id) + " differs" + at);
    }
    // Compared list by list and marker by marker, not through ReferenceValid, so a released slot
    // and an invalidated one do not pass as equal.
    Zem_List* lists = r.GetReferenceLists();
    Expect(lists->GetItemCount() == model.referenceLists.GetItemCount(),
           "reference list count differs" + at);
    for (int id = 0; id < model.referenceLists.GetItemCount(); ++id) {
        const auto* mine = static_cast<const Zem_List*>(lists->GetItem(id));
        const auto* theirs = static_cast<const Zem_List*>(model.referenceLists.GetItem(id));
        // A list that exists but is empty differs from no list at all, so presence is checked
        // before either one is read.
        Expect((mine == nullptr) == (theirs == nullptr), "reference list presence differs" + at);
        if (mine == nullptr) continue;
        Expect(mine->GetItemCount() == theirs->GetItemCount(), "reference count differs" + at);
        for (int ref = 0; ref < theirs->GetItemCount(); ++ref) {
            Expect(mine->GetItem(ref) == theirs->GetItem(ref), "reference marker differs" + at);
        }
    }
}

// ---- Decoding the input ----

int PickId(FuzzedDataProvider& in) {
    // Mostly small IDs, sometimes one no list may grow to.
    switch (in.ConsumeIntegralInRange(0, 15)) {
        case 0:
            return Zem_List::kMaxItemCount;
        case 1:
            return INT_MAX;
        case 2:
            return INT_MIN;
        default:
            return in.ConsumeIntegralInRange(-2, 11);
    }
}

ClassDef PickDef(FuzzedDataProvider& in) {
    // Four GUIDs for each half, so identities meet often: among five interfaces at least two share
    // an item GUID, which exercises the rule that the first slot wins. The braces fix the order of
    // the two draws.
    return ClassDef{SmallGuid(in.ConsumeIntegralInRange(0, 3)),
                    SmallGuid(in.ConsumeIntegralInRange(0, 3))};
}

// The order and the ranges of the draws are the input format; changing them gives every saved
// input another meaning. When the bytes run out, FuzzedDataProvider returns the lower bound, so an
// empty input gives one interface, one class without positions and one instance that does nothing.
Plan ReadPlan(FuzzedDataProvider& in) {
    Plan plan;
    const int interfaceCount = in.ConsumeIntegralInRange(1, 5);
    for (int i = 0; i < interfaceCount; ++i) {
        const ClassDef def = PickDef(in);
        plan.interfaces.push_back({InterfaceDef{def.groupGuid, def.itemGuid}});
    }
    const int classCount = in.ConsumeIntegralInRange(1, 5);
    for (int i = 0; i < classCount; ++i) {
        ClassPlan c;
        c.def = PickDef(in);
        const int positions = in.ConsumeIntegralInRange(0, 4);
        for (int p = 0; p < positions; ++p) {
            // One more choice than there are interfaces, for the empty position. Repeats are
            // allowed, which the pairing in a morph needs to be tested.
            c.positions.push_back(in.ConsumeIntegralInRange(-1, interfaceCount - 1));
        }
        c.notice = static_cast<NoticeAction>(
            in.ConsumeIntegralInRange(0, static_cast<int>(NoticeAction::kCount) - 1));
        c.noticeArg = in.ConsumeIntegralInRange(0, classCount - 1);
        c.adopt = static_cast<AdoptMode>(
            in.ConsumeIntegralInRange(0, static_cast<int>(AdoptMode::kCount) - 1));
        plan.classes.push_back(c);
    }
    const int instanceCount = in.ConsumeIntegralInRange(1, 6);
    for (int i = 0; i < instanceCount; ++i) {
        InstancePlan s;
        s.onRelease = static_cast<InstanceAction>(
            in.ConsumeIntegralInRange(0, static_cast<int>(InstanceAction::kCount) - 1));
        s.onSet = static_cast<InstanceAction>(
            in.ConsumeIntegralInRange(0, static_cast<int>(InstanceAction::kCount) - 1));
        plan.instances.push_back(s);
    }
    return plan;
}

// Created on the first input and kept until the process ends, since globalEngine goes on pointing
// at it. Its message sinks therefore outlive an input and have to be cleared at the start of each
// one.
StandInEngine& Engine() {
    static StandInEngine* engine = [] {
        auto* e = new StandInEngine();
        e->SetEcho(false);
        globalEngine = e;
        return e;
    }();
    return *engine;
}

}  // namespace

// The number of an operation is what the input encodes, so inserting or reordering entries changes
// what saved inputs do.
enum class Op {
    AddInterface,
    RemoveInterface,
    FindInterface,
    AddClass,
    RemoveClass,
    FindClass,
    NewId,
    RemoveId,
    TakeReference,
    ReferenceValid,
    ReleaseReference,
    InvalidateReferences,
    Morph,
    SetCurrentFunction,
    SetValue,
    SlotOutOfRange,
    kCount
};

// Bounds the time per input: the full comparison follows each operation and the traces it compares
// keep growing.
constexpr int kMaxOperations = 300;

// IU_FUZZ_VERBOSE=1 prints each operation and, at the end, every call into the object model:
// for reading what a seed or a finding does.
bool Verbose() {
    // Looked up once. It is the presence of the variable that counts, so any value, even 0, turns
    // the output on.
    static const bool verbose = std::getenv("IU_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

// Decodes the plan, builds both worlds from it, then draws one operation at a time and applies it
// to the registry and to the model with the same arguments. All arguments are drawn before either
// world runs, as drawing inside the loop over the worlds would give them different values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StandInEngine& engine = Engine();
    engine.messageSinkA.Clear();
    engine.messageSinkB.Clear();
    FuzzedDataProvider in(data, size);
    const Plan plan = ReadPlan(in);

    // Declared after the plan it borrows, and fresh for each input, so nothing but the engine
    // carries over.
    RealWorld real;
    real.registry = std::make_unique<Oru_InterfaceUnique>();
    real.world.Reset(plan, real);
    for (size_t k = 0; k < plan.interfaces.size(); ++k) {
        real.interfaces.push_back(std::make_unique<FakeInterface>(real, static_cast<int>(k)));
    }
    for (size_t k = 0; k < plan.classes.size(); ++k) {
        real.classes.push_back(std::make_unique<FakeClass>(real, static_cast<int>(k)));
    }
    for (size_t k = 0; k < plan.instances.size(); ++k) {
        real.instances.push_back(std::make_unique<FakeInstance>(real, static_cast<int>(k)));
    }
    World modelWorld;
    Model model(modelWorld);
    modelWorld.Reset(plan, model);
    // The registry is at index 0 and the model at 1, here and in results.
    RegistryOps* both[] = {&real, &model};

    const int interfaceCount = static_cast<int>(plan.interfaces.size());
    const int classCount = static_cast<int>(plan.classes.size());
    const int instanceCount = static_cast<int>(plan.instances.size());
    for (int step = 0; step < kMaxOperations && in.remaining_bytes() > 0; ++step) {
        const Op op =
            static_cast<Op>(in.ConsumeIntegralInRange(0, static_cast<int>(Op::kCount) - 1));
        std::string name =
            "step " + std::to_string(step) + " op " + std::to_string(static_cast<int>(op));
        // Operations without an answer leave both at 0 and so pass the comparison of results;
        // their effects are checked by Compare.
        int results[2] = {0, 0};
        switch (op) {
            case Op::AddInterface: {
                const int k = in.ConsumeIntegralInRange(0, interfaceCount - 1);
                for (int w = 0; w < 2; ++w) results[w] = both[w]->AddInterface(k);
                break;
            }
            case Op::RemoveInterface: {
                const int k = in.ConsumeIntegralInRange(0, interfaceCount - 1);
                for (RegistryOps* ops : both) ops->RemoveInterface(k);
                break;
            }
            case Op::FindInterface: {
                const ClassDef def = PickDef(in);
                const InterfaceDef asked{def.groupGuid, def.itemGuid};
                for (int w = 0; w < 2; ++w) results[w] = both[w]->FindInterface(asked);
                break;
            }
            case Op::AddClass: {
                const int k = in.ConsumeIntegralInRange(0, classCount - 1);
                for (int w = 0; w < 2; ++w) results[w] = both[w]->AddClass(k);
                break;
            }
            case Op::RemoveClass: {
                const int k = in.ConsumeIntegralInRange(0, classCount - 1);
                for (RegistryOps* ops : both) ops->RemoveClass(k);
                break;
            }
            case Op::FindClass: {
                const ClassDef def = PickDef(in);
                for (int w = 0; w < 2; ++w) results[w] = both[w]->FindClass(def);
                break;
            }
            case Op::NewId:
            case Op::RemoveId: {
                // Now and then under a forced ID, as while a morph adopts an instance.
                const int forced = in.ConsumeIntegralInRange(0, 3) == 0 ? PickId(in) : -1;
                // The range goes from -1 to classCount, so records with a class index that has no
                // class behind it occur too, and a later morph has to cope with them.
                const int a =
                    op == Op::NewId ? in.ConsumeIntegralInRange(-1, classCount) : PickId(in);
                const int b = in.ConsumeIntegralInRange(0, 3);
                const int instance = in.ConsumeIntegralInRange(-1, instanceCount - 1);
                // All five values are drawn for either operation, though RemoveId ignores two and
                // NewId ignores this one; the shared layout keeps the bytes that follow aligned.
                const bool tell = in.ConsumeBool();
                for (int w = 0; w < 2; ++w) {
                    both[w]->SetForced(forced);
                    if (op == Op::NewId) {
                        results[w] = both[w]->NewId(a, b, instance);
                    } else {
                        both[w]->RemoveId(a, tell);
                    }
                    // Cleared within the same step, so a forced ID cannot leak into later
                    // operations.
                    both[w]->SetForced(-1);
                }
                break;
            }
            case Op::TakeReference: {
                const int id = PickId(in);
                for (int w = 0; w < 2; ++w) results[w] = both[w]->TakeReference(id);
                break;
            }
            case Op::ReferenceValid:
            case Op::ReleaseReference: {
                const int id = PickId(in);
                // Half the time a small number that may well have been given out, otherwise one
                // from PickId with its extremes.
                const int reference =
                    in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 8) : PickId(in);
                for (int w = 0; w < 2; ++w) {
                    if (op == Op::ReferenceValid) {
                        results[w] = both[w]->ReferenceValid(id, reference) ? 1 : 0;
                    } else {
                        both[w]->ReleaseReference(id, reference);
                    }
                }
                break;
            }
            case Op::InvalidateReferences: {
                const int id = PickId(in);
                for (RegistryOps* ops : both) ops->InvalidateReferences(id);
                break;
            }
            case Op::Morph: {
                const int id = PickId(in);
                // Half the time the identity of a planned class, which raises the chance that the
                // morph finds its target; otherwise any of the 16 combinations.
                const ClassDef def =
                    in.ConsumeBool() ? plan.classes[static_cast<size_t>(in.ConsumeIntegralInRange(
                                                        0, classCount - 1))]
                                           .def
                                     : PickDef(in);
                for (RegistryOps* ops : both) ops->Morph(id, def);
                break;
            }
            case Op::SetCurrentFunction: {
                const bool set = in.ConsumeBool();
                const int thisID = in.ConsumeIntegralInRange(-1, 5);
                for (RegistryOps* ops : both) ops->SetCurrentFunction(set, thisID);
                break;
            }
            // Writes both worlds directly and does not involve the registry. It gives later morphs
            // values to carry that can be told from the default 0.
            case Op::SetValue: {
                const size_t k =
                    static_cast<size_t>(in.ConsumeIntegralInRange(0, interfaceCount - 1));
                // 99 is the instance index used when an instance registers itself again, so those
                // records get values as well.
                const int instanceIndex = in.ConsumeBool() ? 99 : in.ConsumeIntegralInRange(0, 3);
                const int storage = StorageIndex(instanceIndex, in.ConsumeIntegralInRange(0, 4));
                const int32_t value = in.ConsumeIntegral<int32_t>();
                real.world.storage[k][storage] = value;
                modelWorld.storage[k][storage] = value;
                break;
            }
            case Op::SlotOutOfRange: {
                // Each slot is put to all three lists, so one list's count may lie inside another:
                // with 2 interfaces and 4 classes, slot 2 is past the interfaces but a proper
                // class slot. An object is therefore accepted if the slot is in range. The model
                // has no part in this.
                for (const int slot :
                     {-1, INT_MIN, INT_MAX, real.InterfaceCount(), real.ClassCount()}) {
                    Expect(real.registry->GetInterface(slot) == nullptr ||
                               (slot >= 0 && slot < real.InterfaceCount()),
                           "an interface outside the registry");
                    Expect(real.registry->GetInterfaceComb(slot) == nullptr ||
                               (slot >= 0 && slot < real.ClassCount()),
                           "a class outside the registry");
                    Expect(real.registry->GetUniqueCombinationInstanceInfo(slot) == nullptr ||
                               (slot >= 0 && slot < real.registry->instanceInfos.GetItemCount()),
                           "a record outside the ID list");
                }
                break;
            }
            case Op::kCount:
                break;
        }
        // Printed before the checks, so when one of them aborts, the last line shown is the
        // operation that differed.
        if (Verbose()) std::fprintf(stderr, "%s -> %d\n", name.c_str(), results[0]);
        Expect(results[0] == results[1], "results differ (" + std::to_string(results[0]) +
                                             " against " + std::to_string(results[1]) + ") at " +
                                             name);
        Compare(real, model, engine, name);
    }
    // Reached only when every step agreed; a run that aborts does not print the trace.
    if (Verbose()) {
        for (const std::string& line : real.world.trace)
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    return 0;
}
