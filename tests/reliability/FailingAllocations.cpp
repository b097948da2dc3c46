// FailingAllocations.cpp - The rule that refuses allocations from a size upward, over the
// program's replaced allocation functions.
#include "FailingAllocations.h"

#include "ReplacedAllocation.h"

namespace {

// Single-threaded like the module; plain globals, so that allocating never allocates.
std::size_t threshold = 0;
int refused = 0;

bool RefuseLarge(std::size_t size) {
    if (size < threshold) return false;
    ++refused;
    return true;
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t atLeast) {
    threshold = atLeast;
    refused = 0;
    SetAllocationRule(&RefuseLarge);
}

FailingAllocations::~FailingAllocations() { SetAllocationRule(nullptr); }

int FailingAllocations::Refused() const { return refused; }

bool FailingAllocations::Available() { return AllocationsCanBeRefused(); }
