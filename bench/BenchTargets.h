// BenchTargets.h - How a benchmark states the target it is checked against, and what it counts.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"

namespace bench {

// Records the target (nanoseconds per item) beside the measured figure, for the report.
inline void Target(benchmark::State& state, double nanosecondsPerItem) {
    state.counters["target_ns"] = nanosecondsPerItem;
}

// Counts allocations over the measured loop: construct before the loop, Finish after it with
// the most allocations per iteration the path may make (the report checks it).
class AllocationsPerIteration {
public:
    AllocationsPerIteration() : start(AllocationCount()) {}
    void Finish(benchmark::State& state, double limit = 0) const {
        const double made = static_cast<double>(AllocationCount() - start);
        state.counters["allocs_per_iter"] =
            state.iterations() > 0 ? made / static_cast<double>(state.iterations()) : 0.0;
        state.counters["alloc_limit"] = limit;
    }

private:
    uint64_t start;
};

}  // namespace bench
