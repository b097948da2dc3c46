// FailingAllocations.cpp - The rule that refuses allocations from a size upward, over the
// program's replaced allocation functions.
#include "FailingAllocations.h"

#include "ReplacedAllocation.h"

namespace {

// Single-threaded like the module; plain globals, so that allocating never allocates.
bool armed = false;
std::size_t threshold = 0;
int refused = 0;

// Also consulted by the engine library's allocations once they are routed here, so it answers
// only while a FailingAllocations stands.
bool RefuseLarge(std::size_t size) {
    if (!armed || size < threshold) return false;
    ++refused;
    return true;
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t atLeast) {
    static bool routed = false;
    if (!routed) RouteEngineAllocations(&RefuseLarge);
    routed = true;
    threshold = atLeast;
    refused = 0;
    armed = true;
    SetAllocationRule(&RefuseLarge);
}

FailingAllocations::~FailingAllocations() {
    armed = false;
    SetAllocationRule(nullptr);
}

int FailingAllocations::Refused() const { return refused; }

bool FailingAllocations::Available() { return AllocationsCanBeRefused(); }
