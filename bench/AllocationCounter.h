// AllocationCounter.h - Counts heap allocations made by the benchmark program, so a benchmark
// can report how many its measured loop made (every global operator new, aligned and nothrow
// forms included, is replaced in AllocationCounter.cpp).
#pragma once

#include <cstdint>

namespace bench {
// Allocations since the program started.
uint64_t AllocationCount();
}  // namespace bench
