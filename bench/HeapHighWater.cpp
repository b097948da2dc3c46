// HeapHighWater.cpp - Replaced global allocation functions that keep the live heap bytes and
// their high-water mark, for the scene benchmark's bytes per instance.
#include "HeapHighWater.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Tracks the heap bytes now live and the highest total reached, by replacing the global operator
// new and delete. New blocks pass through Count, which raises both figures as needed, and Free
// lowers only the live one. To measure a stretch of work, call MarkHeapHighWater first and compare
// HeapHighWater afterwards with the live bytes at the mark. AllocationCounter.cpp defines the same
// operators, so one program can link only one of the two.
std::atomic<int64_t> live{0};
// Both atomics are initialized with constants, so they are ready before constructors of global
// objects allocate.
std::atomic<int64_t> highWater{0};

// With 1000 bytes live, a block of 40 usable bytes gives now = 1040: a mark of 1030 rises to 1040,
// one of 1200 stays.
void Count(void* p) {
    if (p == nullptr) return;
    const int64_t now =
        live.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
        static_cast<int64_t>(malloc_usable_size(p));
    int64_t seen = highWater.load(std::memory_order_relaxed);
    // A failed exchange refreshes seen, so a higher mark set by another thread ends the loop and
    // is never lowered.
    while (now > seen && !highWater.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void* Allocate(std::size_t size) {
    void* p = std::malloc(size > 0 ? size : 1);
    Count(p);
    return p;
}

// At alignment 64, 100 bytes become (100 + 63) / 64 * 64 = 128.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size > 0 ? size : 1) + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded);
    Count(p);
    return p;
}

void Free(void* p) {
    if (p == nullptr) return;
    // Done before the release, since the usable size can be asked only of a block still allocated.
    live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

int64_t bench::HeapBytesLive() { return live.load(std::memory_order_relaxed); }
int64_t bench::HeapHighWater() { return highWater.load(std::memory_order_relaxed); }
// Lowers the mark to the present total. The load and the store are separate steps, so call it
// while no other thread allocates.
void bench::MarkHeapHighWater() { highWater.store(HeapBytesLive(), std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms hand a failed allocation back as null where the plain ones throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
