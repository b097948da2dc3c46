// ProfilerBench.cpp - The profiler's per-call and per-frame costs, each beside its floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchFakes.h"
#include "BenchFloors.h"
#include "BenchTargets.h"
#include "Win32FileApi.h"
#include "profiler/ProfileOO.h"

namespace {

// The tick counter stands still, so no report ever falls due.
DWORD FrozenTick() { return 123456u; }

// A lean engine holding one group of `channels` plain channels, installed as globalEngine, and
// a profiler.
struct Rig {
    explicit Rig(int channels) {
        for (int i = 0; i < channels; ++i) {
            owned.push_back(std::make_unique<Zem_Channel>());
            group.channels.push_back(owned.back().get());
            // The feedback area is made on the first ask; the lookups measured find it made.
            owned.back()->GetFeedbackClass();
        }
        engine.groups.push_back(&group);
        globalEngine = &engine;
        Win32Layer_Calls()->getTickCount = FrozenTick;
        profiler = std::make_unique<ProfileOO>();
    }
    ~Rig() {
        profiler.reset();
        Win32Layer_Restore();
        globalEngine = nullptr;
    }
    BenchEngine engine;
    BenchChannelGroup group;
    std::vector<std::unique_ptr<Zem_Channel>> owned;
    std::unique_ptr<ProfileOO> profiler;
};

void BM_AddFunctionTimeExistingRecord(benchmark::State& state) {
    Rig rig(1);
    const InterfaceDef def{};
    rig.profiler->AddFunctionTime(0.001, 0, 0, def, 0);
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) rig.profiler->AddFunctionTime(0.001, 0, 0, def, 0);
    allocations.Finish(state, 0);
    bench::Target(state, 5);
}
BENCHMARK(BM_AddFunctionTimeExistingRecord);

// Two direct index lookups and the record's three updates, inline, without the virtual call.
void BM_AddFunctionTimeExistingRecord_Floor(benchmark::State& state) {
    FunctionTimeRecord record;
    std::vector<std::vector<FunctionTimeRecord*>> groupLists(1, {&record});
    for (auto _ : state) {
        size_t groupIndex = 0;
        size_t channelIndex = 0;
        double time = 0.001;
        benchmark::DoNotOptimize(groupIndex);
        benchmark::DoNotOptimize(channelIndex);
        benchmark::DoNotOptimize(time);
        if (groupIndex >= groupLists.size()) continue;
        std::vector<FunctionTimeRecord*>& groupList = groupLists[groupIndex];
        if (channelIndex >= groupList.size() || groupList[channelIndex] == nullptr) continue;
        FunctionTimeRecord* found = groupList[channelIndex];
        ++found->callCount;
        found->timeThisFrame += time;
        found->lastCallTime = time;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AddFunctionTimeExistingRecord_Floor);

constexpr int kRecords = 1000;

// Frame end over 1,000 records when no report is due; items are records.
void BM_EndFrameNoReport(benchmark::State& state) {
    Rig rig(kRecords);
    const InterfaceDef def{};
    for (int c = 0; c < kRecords; ++c) rig.profiler->AddFunctionTime(0.001, 0, c, def, 0);
    rig.profiler->EndFrame();  // the first frame end reports at once; later ones are not due
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) rig.profiler->EndFrame();
    allocations.Finish(state, 0);
    bench::Items(state, kRecords);
    bench::FloorLimit(state, 1.1);
}
BENCHMARK(BM_EndFrameNoReport);

// 1,000 records of the channels 0 to 999 of group 0, for the floor and its probe.
struct FloorRecords {
    FloorRecords() {
        for (int c = 0; c < kRecords; ++c) {
            owned.push_back(std::make_unique<FunctionTimeRecord>());
            owned.back()->channelIndex = c;
            records.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<FunctionTimeRecord>> owned;
    std::vector<FunctionTimeRecord*> records;
};

// The same records and engine: per record the sums, the three engine lookups, the resets.
void BM_EndFrameNoReport_Floor(benchmark::State& state) {
    Rig rig(kRecords);
    FloorRecords floor;
    for (auto _ : state) floors::EndFrame(floor.records, rig.engine, 0.016);
    bench::Items(state, kRecords);
}
BENCHMARK(BM_EndFrameNoReport_Floor);

// The three engine lookups per record alone: what the calls of a frame end cost.
void BM_Probe_FrameEndLookups(benchmark::State& state) {
    Rig rig(kRecords);
    FloorRecords floor;
    for (auto _ : state) floors::FeedbackLookups(floor.records, rig.engine);
    bench::Items(state, kRecords);
}
BENCHMARK(BM_Probe_FrameEndLookups);

}  // namespace
