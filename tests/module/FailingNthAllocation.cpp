// FailingNthAllocation.cpp - The program's replaced allocation functions, over malloc and free,
// and the series of attempts that fails each allocation in turn.
#include "FailingNthAllocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

// Single-threaded like the module; plain globals, so that counting never allocates.
bool armed = false;
long target = 0;
long counted = 0;
bool reached = false;

// True when this allocation is the one to fail.
bool Refuse() {
    if (!armed) return false;
    if (++counted != target) return false;
    reached = true;
    return true;
}

void* Allocate(std::size_t size) noexcept {
    if (Refuse()) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (Refuse()) return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    return _aligned_malloc(size > 0 ? size : 1, align);
#else
    void* block = nullptr;
    return posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align,
                          size > 0 ? size : 1) == 0
               ? block
               : nullptr;
#endif
}

void ReleaseAligned(void* block) noexcept {
#if defined(_WIN32)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

void* OrThrow(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// A series ends at the latest here; an operation of a few calls makes far fewer allocations.
constexpr long kMostAttempts = 200000;

}  // namespace

FailingNthAllocation::FailingNthAllocation(long nth) {
    target = nth;
    counted = 0;
    reached = false;
    armed = true;
}

FailingNthAllocation::~FailingNthAllocation() { armed = false; }

bool FailingNthAllocation::Reached() const { return reached; }

long FailingNthAllocation::Counted() const { return counted; }

bool FailingNthAllocation::Available() {
    void* probe = nullptr;
    {
        FailingNthAllocation failing(1);
        probe = ::operator new(1, std::nothrow);
    }
    ::operator delete(probe);
    return probe == nullptr;
}

long FailEachAllocationInTurn(const std::function<bool(long nth)>& attempt) {
    long nth = 1;
    while (nth < kMostAttempts && attempt(nth)) {
        if (::testing::Test::HasFatalFailure()) break;
        ++nth;
    }
    EXPECT_LT(nth, kMostAttempts) << "the operation never ran through";
    return nth - 1;
}

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { ReleaseAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { ReleaseAligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { ReleaseAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    ReleaseAligned(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    ReleaseAligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    ReleaseAligned(block);
}
