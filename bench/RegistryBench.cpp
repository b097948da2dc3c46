// RegistryBench.cpp - Hot paths of the registry channel: instance IDs, references, lookups by
// identity and member lookup.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchFakes.h"
#include "BenchTargets.h"
#include "StandInEngine.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

GUID Guid(uint32_t n) {
    GUID g{};
    g.Data1 = n;
    g.Data2 = static_cast<uint16_t>(n >> 16);
    g.Data4[7] = static_cast<uint8_t>(n);
    return g;
}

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

// One ID handed out and removed again while `live` other IDs stay registered.
void BM_InstanceIdChurn(benchmark::State& state) {
    Rig rig;
    const int live = static_cast<int>(state.range(0));
    BenchInstance instance;
    for (int i = 0; i < live; ++i) rig.registry->GetNewUniqueClassInstanceID(0, i, &instance);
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

// One reference taken and released on an ID that holds 100,000 live references.
void BM_ReferenceTakeRelease(benchmark::State& state) {
    Rig rig;
    BenchInstance instance;
    const int id = rig.registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    for (int i = 0; i < 100000; ++i) rig.registry->GetClassInstanceIDRef(id);
    for (auto _ : state) {
        const int ref = rig.registry->GetClassInstanceIDRef(id);
        rig.registry->ReleaseClassInstanceIDRef(id, ref);
        benchmark::DoNotOptimize(ref);
    }
    bench::Target(state, 20);
}
BENCHMARK(BM_ReferenceTakeRelease);

void BM_ReferenceIsValid(benchmark::State& state) {
    Rig rig;
    BenchInstance instance;
    const int id = rig.registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    const int ref = rig.registry->GetClassInstanceIDRef(id);
    for (auto _ : state) benchmark::DoNotOptimize(rig.registry->GetIfReferenceIsValid(id, ref));
    bench::Target(state, 3);
}
BENCHMARK(BM_ReferenceIsValid);

// Lookup by identity over 1,000 registered entries: arg 0 misses, arg 1 hits the last entry.
// Items are entries walked, so the figure is per entry.
void BM_GetInterfaceByIdentity(benchmark::State& state) {
    Rig rig;
    std::vector<std::unique_ptr<BenchInterface>> items;
    for (uint32_t i = 0; i < 1000; ++i) {
        items.push_back(std::make_unique<BenchInterface>(InterfaceDef{Guid(1), Guid(100 + i)}));
        rig.registry->AddInterface(items.back().get());
    }
    const InterfaceDef wanted{Guid(1), Guid(state.range(0) ? 100 + 999 : 99999)};
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) benchmark::DoNotOptimize(rig.registry->GetInterface(wanted));
    allocations.Finish(state);
    state.SetItemsProcessed(state.iterations() * 1000);
    bench::Target(state, 2);
    for (auto& item : items) rig.registry->RemoveInterface(item.get());
}
BENCHMARK(BM_GetInterfaceByIdentity)->ArgName("hit")->Arg(0)->Arg(1);

void BM_GetInterfaceCombByIdentity(benchmark::State& state) {
    Rig rig;
    std::vector<std::unique_ptr<BenchClass>> items;
    for (uint32_t i = 0; i < 1000; ++i) {
        items.push_back(std::make_unique<BenchClass>(ClassDef{Guid(1), Guid(100 + i)}));
        rig.registry->AddInterfaceComb(items.back().get());
    }
    const ClassDef wanted{Guid(1), Guid(state.range(0) ? 100 + 999 : 99999)};
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) benchmark::DoNotOptimize(rig.registry->GetInterfaceComb(wanted));
    allocations.Finish(state);
    state.SetItemsProcessed(state.iterations() * 1000);
    bench::Target(state, 2);
    for (auto& item : items) rig.registry->RemoveInterfaceComb(item.get());
}
BENCHMARK(BM_GetInterfaceCombByIdentity)->ArgName("hit")->Arg(0)->Arg(1);

// A member of the last of 16 interfaces of the instance's class.
void BM_GetMemberById(benchmark::State& state) {
    Rig rig;
    BenchClass combination(ClassDef{Guid(2), Guid(2)});
    std::vector<std::unique_ptr<BenchInterface>> items;
    for (uint32_t i = 0; i < 16; ++i) {
        items.push_back(std::make_unique<BenchInterface>(InterfaceDef{Guid(1), Guid(100 + i)}));
        combination.positions.push_back(items.back().get());
    }
    const int slot = rig.registry->AddInterfaceComb(&combination);
    BenchInstance instance;
    const int id = rig.registry->GetNewUniqueClassInstanceID(slot, 0, &instance);
    const InterfaceDef wanted{Guid(1), Guid(100 + 15)};
    for (auto _ : state) benchmark::DoNotOptimize(rig.registry->GetMember(id, wanted, 3));
    bench::Target(state, 40);
    rig.registry->RemoveUniqueCombinationInstanceInfo(id, false);
    rig.registry->RemoveInterfaceComb(&combination);
}
BENCHMARK(BM_GetMemberById);

}  // namespace
