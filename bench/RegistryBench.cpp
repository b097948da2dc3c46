// RegistryBench.cpp - Hot paths of the registry channel: instance IDs, references, lookups by
// identity and member lookup, each beside its floor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchFakes.h"
#include "BenchFloors.h"
#include "BenchTargets.h"
#include "StandInEngine.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

GUID Guid(uint32_t n) { return BenchGuid(n); }

// A quiet engine and a registry for one benchmark run.
struct Rig {
    Rig() {
        engine.SetEcho(false);
        globalEngine = &engine;
        registry = std::make_unique<Oru_InterfaceUnique>();
    }
    ~Rig() {
        registry.reset();
        globalEngine = nullptr;
    }
    StandInEngine engine;
    std::unique_ptr<Oru_InterfaceUnique> registry;
};

// Hides a value from the optimiser, so a floor cannot fold a call or a lookup away.
template <typename T>
T Opaque(T value) {
    benchmark::DoNotOptimize(value);
    return value;
}

// ---- Class-instance IDs ----

// One ID handed out and removed again while `live` other IDs stay registered.
void BM_InstanceIdChurn(benchmark::State& state) {
    Rig rig;
    const int live = static_cast<int>(state.range(0));
    BenchInstance instance;
    {
        // What the live IDs hold: records, the list's slots, its growth.
        bench::HeapPeak peak;
        for (int i = 0; i < live; ++i) rig.registry->GetNewUniqueClassInstanceID(0, i, &instance);
        state.counters["peak_bytes"] = static_cast<double>(peak.Peak());
        state.counters["peak_items"] = live;
    }
    // Once before measuring: the first removal makes the list's store of free slots.
    rig.registry->RemoveUniqueCombinationInstanceInfo(
        rig.registry->GetNewUniqueClassInstanceID(0, live, &instance), false);
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        const int id = rig.registry->GetNewUniqueClassInstanceID(0, live, &instance);
        rig.registry->RemoveUniqueCombinationInstanceInfo(id, false);
        benchmark::DoNotOptimize(id);
    }
    allocations.Finish(state, 1);  // the new record itself
    bench::Target(state, 50);
}
BENCHMARK(BM_InstanceIdChurn)->Arg(1000)->Arg(1000000);

// The least an ID pair can cost: a record made, stored in a free slot, the instance told, the
// record freed and its slot given back, and the ID's reference list looked up.
void BM_InstanceIdChurn_Floor(benchmark::State& state) {
    struct Record {
        int32_t classIndex;
        int32_t instanceIndex;
        ClassInstance* instance;
    };
    const size_t live = static_cast<size_t>(state.range(0));
    BenchInstance instance;
    ClassInstance* told = Opaque<ClassInstance*>(&instance);
    std::vector<Record*> slots(live, nullptr);
    for (auto& slot : slots) slot = new Record{0, 0, told};
    std::vector<size_t> freeSlots;
    freeSlots.reserve(1);
    const std::vector<void*> referenceLists;
    for (auto _ : state) {
        auto* record = new Record{0, static_cast<int32_t>(live), told};
        size_t id;
        if (!freeSlots.empty()) {
            id = freeSlots.back();
            freeSlots.pop_back();
            slots[id] = record;
        } else {
            id = slots.size();
            slots.push_back(record);
        }
        told->SetUniqueID(static_cast<int>(id));
        delete slots[id];
        slots[id] = nullptr;
        freeSlots.push_back(id);
        benchmark::DoNotOptimize(id < referenceLists.size() ? referenceLists[id] : nullptr);
    }
    for (Record* record : slots) delete record;
}
BENCHMARK(BM_InstanceIdChurn_Floor)->Arg(1000)->Arg(1000000);

// ---- References ----

// One reference taken and released on an ID that holds 100,000 live references.
void BM_ReferenceTakeRelease(benchmark::State& state) {
    Rig rig;
    BenchInstance instance;
    const int id = rig.registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    for (int i = 0; i < 100000; ++i) rig.registry->GetClassInstanceIDRef(id);
    rig.registry->ReleaseClassInstanceIDRef(id, rig.registry->GetClassInstanceIDRef(id));
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) {
        const int ref = rig.registry->GetClassInstanceIDRef(id);
        rig.registry->ReleaseClassInstanceIDRef(id, ref);
        benchmark::DoNotOptimize(ref);
    }
    allocations.Finish(state, 0);
    bench::Target(state, 20);
}
BENCHMARK(BM_ReferenceTakeRelease);

// The least a reference pair can cost: the ID's list found by index, a free slot taken and
// marked live, then emptied and given back.
void BM_ReferenceTakeRelease_Floor(benchmark::State& state) {
    std::vector<std::vector<intptr_t>> lists(1);
    lists[0].assign(100001, kReferenceLive);
    std::vector<size_t> freeSlots{100000};
    const size_t id = Opaque<size_t>(0);
    for (auto _ : state) {
        std::vector<intptr_t>& list = lists[id];
        const size_t ref = freeSlots.back();
        freeSlots.pop_back();
        list[ref] = kReferenceLive;
        benchmark::DoNotOptimize(ref);
        if (ref < list.size()) list[ref] = 0;
        freeSlots.push_back(ref);
    }
}
BENCHMARK(BM_ReferenceTakeRelease_Floor);

void BM_ReferenceIsValid(benchmark::State& state) {
    Rig rig;
    BenchInstance instance;
    const int id = rig.registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    const int ref = rig.registry->GetClassInstanceIDRef(id);
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) benchmark::DoNotOptimize(rig.registry->GetIfReferenceIsValid(id, ref));
    allocations.Finish(state, 0);
    bench::Target(state, 3);
}
BENCHMARK(BM_ReferenceIsValid);

// A bare vector read: the ID's list and the reference's slot, both bounds-checked, and the test
// of the marker. No call: this is what the registry's virtual call wraps.
void BM_ReferenceIsValid_Floor(benchmark::State& state) {
    std::vector<std::vector<intptr_t>> lists(1, std::vector<intptr_t>(1, kReferenceLive));
    for (auto _ : state) {
        const size_t id = Opaque<size_t>(0);
        const size_t ref = Opaque<size_t>(0);
        const bool valid =
            id < lists.size() && ref < lists[id].size() && lists[id][ref] > kReferenceValidAbove;
        benchmark::DoNotOptimize(valid);
    }
}
BENCHMARK(BM_ReferenceIsValid_Floor);

// ---- Lookups by identity ----

constexpr int kRegistered = 1000;

// 1,000 registered interfaces (or classes) in the registry and, for the floors, in a vector.
template <typename Fake, typename Base, typename Def>
struct Registered {
    Registered() {
        for (uint32_t i = 0; i < kRegistered; ++i) {
            items.push_back(std::make_unique<Fake>(Def{Guid(1), Guid(100 + i)}));
            list.push_back(items.back().get());
        }
    }
    // Arg 0 misses, arg 1 asks for the last entry: either way every entry is walked.
    static Def Wanted(const benchmark::State& state) {
        return Def{Guid(1), Guid(state.range(0) ? 100 + kRegistered - 1 : 99999)};
    }
    std::vector<std::unique_ptr<Fake>> items;
    std::vector<Base*> list;
};
using Interfaces = Registered<BenchInterface, Interface, InterfaceDef>;
using Classes = Registered<BenchClass, InterfaceCombination, ClassDef>;

// Registers the 1,000 entries, looks one up per iteration (every entry walked), unregisters them.
// Items are entries walked, so the figure is per entry.
template <typename Set, typename Add, typename Get, typename Remove>
void LookUpByIdentity(benchmark::State& state, Add add, Get get, Remove remove) {
    Rig rig;
    Set registered;
    for (auto* item : registered.list) (rig.registry.get()->*add)(item);
    const auto wanted = Set::Wanted(state);
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) benchmark::DoNotOptimize((rig.registry.get()->*get)(wanted));
    allocations.Finish(state, 0);
    bench::Items(state, kRegistered);
    bench::FloorLimit(state, 1.1);
    for (auto* item : registered.list) (rig.registry.get()->*remove)(item);
}

// The overloads by identity of the registry's lookups.
using FindInterface = Interface* (Oru_InterfaceUnique::*)(InterfaceDef);
using FindClass = InterfaceCombination* (Oru_InterfaceUnique::*)(ClassDef);

void BM_GetInterfaceByIdentity(benchmark::State& state) {
    LookUpByIdentity<Interfaces>(state, &Oru_InterfaceUnique::AddInterface,
                                 static_cast<FindInterface>(&Oru_InterfaceUnique::GetInterface),
                                 &Oru_InterfaceUnique::RemoveInterface);
}
BENCHMARK(BM_GetInterfaceByIdentity)->ArgName("hit")->Arg(0)->Arg(1);

void BM_GetInterfaceCombByIdentity(benchmark::State& state) {
    LookUpByIdentity<Classes>(state, &Oru_InterfaceUnique::AddInterfaceComb,
                              static_cast<FindClass>(&Oru_InterfaceUnique::GetInterfaceComb),
                              &Oru_InterfaceUnique::RemoveInterfaceComb);
}
BENCHMARK(BM_GetInterfaceCombByIdentity)->ArgName("hit")->Arg(0)->Arg(1);

// The bare virtual GetDef walk over the same 1,000 objects.
template <typename Set, typename Find>
void WalkByIdentity(benchmark::State& state, Find find) {
    Set registered;
    const auto wanted = Set::Wanted(state);
    for (auto _ : state) benchmark::DoNotOptimize(find(registered.list, wanted));
    bench::Items(state, kRegistered);
}

void BM_GetInterfaceByIdentity_Floor(benchmark::State& state) {
    WalkByIdentity<Interfaces>(state, floors::FindInterface);
}
BENCHMARK(BM_GetInterfaceByIdentity_Floor)->ArgName("hit")->Arg(0)->Arg(1);

void BM_GetInterfaceCombByIdentity_Floor(benchmark::State& state) {
    WalkByIdentity<Classes>(state, floors::FindClass);
}
BENCHMARK(BM_GetInterfaceCombByIdentity_Floor)->ArgName("hit")->Arg(0)->Arg(1);

// Probes of one step of the walk: the count read once instead of at each step, and a virtual
// call that returns an int in a register instead of the 32-byte identity through memory.
void BM_Probe_GetDefWalkCountReadOnce(benchmark::State& state) {
    Interfaces registered;
    const InterfaceDef wanted{Guid(1), Guid(99999)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(floors::FindInterfaceCountReadOnce(registered.list, wanted));
    }
    bench::Items(state, kRegistered);
}
BENCHMARK(BM_Probe_GetDefWalkCountReadOnce);

void BM_Probe_IntReturningVirtualWalk(benchmark::State& state) {
    Interfaces registered;
    for (auto _ : state) benchmark::DoNotOptimize(floors::SumInterfaceIds(registered.list));
    bench::Items(state, kRegistered);
}
BENCHMARK(BM_Probe_IntReturningVirtualWalk);

// ---- Registering ----

// N interfaces registered into an empty registry. Each AddInterface first walks the registry for
// the pointer it is given (a pointer is never stored twice), so registering N costs about N * N /
// 2 steps: the one path whose cost the registry's definition makes grow faster than its size.
// Items are interfaces registered; the registry is made and dropped outside the timing.
void BM_RegisterInterfaces(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BenchInterface>> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(std::make_unique<BenchInterface>(
            InterfaceDef{Guid(1), Guid(100 + static_cast<uint32_t>(i))}));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        state.ResumeTiming();
        for (const auto& item : items) rig->registry->AddInterface(item.get());
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    bench::Items(state, count);
}
BENCHMARK(BM_RegisterInterfaces)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- Member lookup ----

constexpr int kClassInterfaces = 16;

// A class of 16 interfaces; the instance's record points at it.
struct MemberRig {
    MemberRig() : combination(ClassDef{Guid(2), Guid(2)}) {
        for (uint32_t i = 0; i < kClassInterfaces; ++i) {
            items.push_back(std::make_unique<BenchInterface>(InterfaceDef{Guid(1), Guid(100 + i)}));
            combination.positions.push_back(items.back().get());
        }
        slot = rig.registry->AddInterfaceComb(&combination);
        id = rig.registry->GetNewUniqueClassInstanceID(slot, 0, &instance);
    }
    ~MemberRig() {
        rig.registry->RemoveUniqueCombinationInstanceInfo(id, false);
        rig.registry->RemoveInterfaceComb(&combination);
    }
    // The interface at that position of the class.
    static InterfaceDef At(int position) {
        return InterfaceDef{Guid(1), Guid(100 + static_cast<uint32_t>(position))};
    }
    Rig rig;
    BenchClass combination;
    std::vector<std::unique_ptr<BenchInterface>> items;
    BenchInstance instance;
    int slot = -1;
    int id = -1;
};

// A member of the interface at the given position of the instance's 16-interface class: the
// first position (one step of the walk) and the last (16 steps).
void BM_GetMemberById(benchmark::State& state) {
    MemberRig rig;
    const InterfaceDef wanted = MemberRig::At(static_cast<int>(state.range(0)));
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) benchmark::DoNotOptimize(rig.rig.registry->GetMember(rig.id, wanted, 3));
    allocations.Finish(state, 0);
    bench::FloorLimit(state, 1.1);
}
BENCHMARK(BM_GetMemberById)->ArgName("position")->Arg(0)->Arg(kClassInterfaces - 1);

// The same calls on the same class, without the registry: the virtual call into the lookup
// that every caller makes, record and class by index, then three virtual calls per position
// walked and two at the match.
void BM_GetMemberById_Floor(benchmark::State& state) {
    MemberRig rig;
    const std::vector<floors::InstanceRecord> records{{0, 0}};
    const std::vector<InterfaceCombination*> classes{&rig.combination};
    floors::MemberLookup floor(records, classes);
    floors::MemberLookup* lookup = Opaque(&floor);
    const InterfaceDef wanted = MemberRig::At(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(lookup->GetMember(Opaque(0), wanted, 3));
}
BENCHMARK(BM_GetMemberById_Floor)->ArgName("position")->Arg(0)->Arg(kClassInterfaces - 1);

}  // namespace
