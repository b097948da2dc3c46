// ReplacedAllocation.cpp - The program's replaced allocation functions, each asking the rule set
// with SetAllocationRule before it allocates.
#include "ReplacedAllocation.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

// Single-threaded like the module; a plain global, so that asking never allocates.
AllocationRule rule = nullptr;

// The rule sees the size as the caller asked for it, so a zero-byte request reaches it as 0.
// Without a rule nothing is refused.
bool Refused(std::size_t size) { return rule != nullptr && rule(size); }

void* Allocate(std::size_t size) noexcept {
    if (Refused(size)) return nullptr;
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    return std::malloc(size > 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (Refused(size)) return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    // Blocks from _aligned_malloc must go back through _aligned_free, which is why aligned blocks
    // have a release function of their own.
    return _aligned_malloc(size > 0 ? size : 1, align);
#else
    void* block = nullptr;
    // posix_memalign rejects alignments below the size of a pointer, so with 8-byte pointers a
    // request for 4 is raised to 8, while 32 stays as it is. Failure comes back as an error code,
    // and block is not relied on then.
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

// Turns the null of a refusal or of exhausted memory into the exception that the throwing forms
// owe their callers, who don't test for null.
void* OrThrow(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

// The rule holds for every later allocation through these functions until it is replaced; null
// lifts it.
void SetAllocationRule(AllocationRule newRule) { rule = newRule; }

// Finds out whether operator new really reaches the functions here: under a rule that refuses
// everything, one byte is asked for, and only a null answer shows that the rule was consulted.
bool AllocationsCanBeRefused() {
    const AllocationRule saved = rule;
    SetAllocationRule([](std::size_t) { return true; });
    // The nothrow form reports refusal as null; an exception would skip restoring the saved rule.
    // Calling the operator directly also keeps the compiler from leaving the allocation out, as it
    // may with a new expression.
    void* probe = ::operator new(1, std::nothrow);
    SetAllocationRule(saved);
    ::operator delete(probe);
    return probe == nullptr;
}

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
// Array forms go straight to Allocate instead of through the single-object form, so each request
// asks the rule once.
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

// Releasing never asks the rule, so blocks can be freed while allocations are being refused. Null
// is accepted.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
// The compiler pairs aligned new with aligned delete, so these forms receive the blocks of
// AllocateAligned and must not call free directly.
void operator delete(void* block, std::align_val_t) noexcept { ReleaseAligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { ReleaseAligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { ReleaseAligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    ReleaseAligned(block);
}
// The nothrow deletes run when a constructor throws after a nothrow new, and must release as the
// ordinary ones do.
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    ReleaseAligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    ReleaseAligned(block);
}
