// ProfilerBench.cpp - The profiler's per-call and per-frame costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchTargets.h"
#include "StandInEngine.h"
#include "Win32FileApi.h"
#include "profiler/ProfileOO.h"

namespace {

// A time source that reports a fixed 16 ms frame.
class FixedFrame : public Zem_TimeSource {
public:
    FixedFrame() {
        ChannelType type;
        type.channelTypeGuid = kTimeSourceChannelType;
        SetChannelTypeDescriptor(type);
    }
    double GetElapsedTime() override { return 0.016; }
};

// The tick counter stands still, so no report ever falls due.
DWORD FrozenTick() { return 123456u; }

struct Rig {
    explicit Rig(int channels) {
        engine.SetEcho(false);
        globalEngine = &engine;
        engine.RegisterChannelType(kTimeSourceChannelType, [] { return new FixedFrame(); });
        auto* group = new StandInChannelGroup("bench", GUID{});
        for (int i = 0; i < channels; ++i) group->AddChannel(new Zem_Channel());
        engine.AddChannelGroup(group);
        Win32Layer_Calls()->getTickCount = FrozenTick;
        profiler = std::make_unique<ProfileOO>();
    }
    ~Rig() {
        profiler.reset();
        Win32Layer_Restore();
        globalEngine = nullptr;
    }
    StandInEngine engine;
    std::unique_ptr<ProfileOO> profiler;
};

void BM_AddFunctionTimeExistingRecord(benchmark::State& state) {
    Rig rig(1);
    const InterfaceDef def{};
    rig.profiler->AddFunctionTime(0.001, 0, 0, def, 0);
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) rig.profiler->AddFunctionTime(0.001, 0, 0, def, 0);
    allocations.Finish(state);
    bench::Target(state, 5);
}
BENCHMARK(BM_AddFunctionTimeExistingRecord);

// Frame end over 1,000 records when no report is due; items are records.
void BM_EndFrameNoReport(benchmark::State& state) {
    const int records = 1000;
    Rig rig(records);
    const InterfaceDef def{};
    for (int c = 0; c < records; ++c) rig.profiler->AddFunctionTime(0.001, 0, c, def, 0);
    rig.profiler->EndFrame();  // the first frame end reports at once; later ones are not due
    bench::AllocationsPerIteration allocations;
    for (auto _ : state) rig.profiler->EndFrame();
    allocations.Finish(state);
    state.SetItemsProcessed(state.iterations() * records);
    bench::Target(state, 5);
}
BENCHMARK(BM_EndFrameNoReport);

}  // namespace
