// AllocationCounter.cpp - The replaced global allocation functions behind AllocationCount().
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Replaces the global operator new and delete with versions over malloc, aligned_alloc and free.
// The new forms all end in Allocate or AllocateAligned, which add one to a count that is never
// reset and then pass the block to Took; the delete forms all end in Free. While a HeapPeak is
// alive, Took and Free also keep a byte balance and its maximum. That state is shared by the whole
// process, so keep one HeapPeak alive at a time: a second constructor would zero the first one's
// figures.
std::atomic<uint64_t> allocations{0};

// Bytes held while a HeapPeak is alive: signed, since blocks older than it may be freed.
std::atomic<bool> following{false};
std::atomic<int64_t> held{0};
std::atomic<int64_t> peak{0};

// Measures by usable size, which may exceed the size asked for. Free subtracts the same measure,
// so a block both made and freed while followed nets to zero.
void Took(void* p) {
    if (p == nullptr || !following.load(std::memory_order_relaxed)) return;
    const auto size = static_cast<int64_t>(malloc_usable_size(p));
    // fetch_add returns the balance before the addition, so size is added once more: 100 held and
    // a block of 24 give now = 124.
    const int64_t now = held.fetch_add(size, std::memory_order_relaxed) + size;
    int64_t highest = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads highest, so the loop ends once now is stored or another thread has
    // stored a peak at least as high.
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

void Free(void* p) {
    if (p != nullptr && following.load(std::memory_order_relaxed)) {
        // The size has to be read before std::free, while the block still belongs to p.
        held.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    std::free(p);
}

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for a failure, so an empty request
    // asks for one byte.
    void* p = std::malloc(size > 0 ? size : 1);
    Took(p);
    return p;
}

// A request of 20 bytes at alignment 32 becomes (20 + 31) / 32 * 32 = 32 bytes.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size > 0 ? size : 1) + align - 1) / align * align;
    void* p = std::aligned_alloc(align, rounded);
    Took(p);
    return p;
}

}  // namespace

uint64_t bench::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

bench::HeapPeak::HeapPeak() {
    held.store(0);
    peak.store(0);
    // Switched on last, so that following starts from figures already at zero.
    following.store(true);
}

int64_t bench::HeapPeak::Held() const { return held.load(); }

bench::HeapPeak::~HeapPeak() { following.store(false); }

uint64_t bench::HeapPeak::Peak() const {
    const int64_t highest = peak.load();
    return highest > 0 ? static_cast<uint64_t>(highest) : 0;
}

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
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
// The size and alignment arguments of the delete forms are ignored: Free asks malloc for the size,
// and free also takes blocks from aligned_alloc.
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
