// BenchTargets.h - How a benchmark states the target it is checked against, what it counts per
// iteration (allocations, file calls), and its items (entries walked, records, files, values).
//
// tools/bench-report reads the counters set here: target_ns (the most nanoseconds per item),
// floor_limit (the most times its floor per item), items_per_iter, and <what>_per_iter with
// <what>_limit (the most the measured loop may make per iteration); the scan benchmarks add
// syscalls_per_item with syscalls_limit, and peak_bytes over peak_items. A benchmark named
// <name>_Floor (or one the report names as floor) with the same arguments gives the floor of
// <name>.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "AllocationCounter.h"
#include "FileCallCounter.h"

namespace bench {

// Records the target (nanoseconds per item) beside the measured figure, for the report.
inline void Target(benchmark::State& state, double nanosecondsPerItem) {
    state.counters["target_ns"] = nanosecondsPerItem;
}

// The most times its floor the path may take per item, for the report.
inline void FloorLimit(benchmark::State& state, double ratio) {
    state.counters["floor_limit"] = ratio;
}

// Each iteration handles this many items; the report then gives the time per item.
inline void Items(benchmark::State& state, int64_t itemsPerIteration) {
    state.SetItemsProcessed(state.iterations() * itemsPerIteration);
    state.counters["items_per_iter"] = static_cast<double>(itemsPerIteration);
}

// Counts something over the measured loop: construct right before the loop, Finish right after
// it, with the most the path may make per iteration where there is such a limit (the report
// checks it). Recording a counter allocates: finish an allocation count before any other.
class PerIteration {
public:
    PerIteration(const char* what, uint64_t (*count)())
        : what(what), count(count), start(count()) {}
    void Finish(benchmark::State& state) const {
        const double made = static_cast<double>(count() - start);
        state.counters[what + "_per_iter"] =
            state.iterations() > 0 ? made / static_cast<double>(state.iterations()) : 0.0;
    }
    void Finish(benchmark::State& state, double limit) const {
        Finish(state);
        state.counters[what + "_limit"] = limit;
    }

private:
    std::string what;
    uint64_t (*count)();
    uint64_t start;
};

// Heap allocations of the measured loop. Run the path once before, so that storage a list
// makes once (not per call) is not counted.
class AllocationsPerIteration : public PerIteration {
public:
    AllocationsPerIteration() : PerIteration("allocs", AllocationCount) {}
};

// File calls of the measured loop: opens by name and Win32 file service calls.
class FileCallsPerIteration : public PerIteration {
public:
    FileCallsPerIteration() : PerIteration("file_calls", FileCallCount) {}

private:
    Win32FileCallCount win32;
};

}  // namespace bench
