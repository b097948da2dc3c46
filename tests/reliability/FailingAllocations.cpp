// FailingAllocations.cpp - The program's replaced allocation functions, over malloc and free.
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// Single-threaded like the module; plain globals so that allocating never allocates.
bool armed = false;
std::size_t threshold = 0;
int refused = 0;

bool Refuse(std::size_t size) {
    if (!armed || size < threshold) return false;
    ++refused;
    return true;
}

void* Allocate(std::size_t size) {
    if (Refuse(size)) throw std::bad_alloc();
    void* block = std::malloc(size > 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
    if (Refuse(size)) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t atLeast) {
    static bool routed = false;
    if (!routed) RouteEngineAllocations(Refuse);
    routed = true;
    threshold = atLeast;
    refused = 0;
    armed = true;
}

FailingAllocations::~FailingAllocations() { armed = false; }

int FailingAllocations::Refused() const { return refused; }

bool FailingAllocations::Available() {
    void* probe = nullptr;
    {
        FailingAllocations failing(1);
        probe = ::operator new(1, std::nothrow);
    }
    ::operator delete(probe);
    return probe == nullptr;
}

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
