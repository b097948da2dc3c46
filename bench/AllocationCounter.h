// AllocationCounter.h - Counts heap allocations made by the benchmark program, so a benchmark
// can report how many its measured loop made (every global operator new, aligned and nothrow
// forms included, is replaced in AllocationCounter.cpp), and measures the peak of the heap bytes
// held through them over a stretch of work.
#pragma once

#include <cstdint>

namespace bench {
// Allocations since the program started.
uint64_t AllocationCount();

// While alive, the bytes held through operator new are followed (by the allocator's usable size
// of each block): Peak() is the most held at any moment since the construction, above what was
// held then. Blocks allocated before the construction and freed meanwhile count against the
// peak, so measure from a fresh object. Untimed: following the bytes costs time.
class HeapPeak {
public:
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;
    uint64_t Peak() const;
    // The bytes held now above what was held at the construction.
    int64_t Held() const;
};
}  // namespace bench
