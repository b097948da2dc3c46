// FailingNthAllocation.cpp - The rule that refuses the nth allocation, and the series of attempts
// that fails each allocation in turn.
#include "FailingNthAllocation.h"

#include <gtest/gtest.h>

#include "ReplacedAllocation.h"

namespace {

// Plain globals, so that counting never allocates.
long target = 0;
long counted = 0;
bool reached = false;

bool RefuseNth(std::size_t) {
    if (++counted != target) return false;
    reached = true;
    return true;
}

// A series ends at the latest here; an operation of a few calls makes far fewer allocations.
constexpr long kMostAttempts = 200000;

}  // namespace

FailingNthAllocation::FailingNthAllocation(long nth) {
    target = nth;
    counted = 0;
    reached = false;
    SetAllocationRule(&RefuseNth);
}

FailingNthAllocation::~FailingNthAllocation() { SetAllocationRule(nullptr); }

bool FailingNthAllocation::Reached() const { return reached; }

bool FailingNthAllocation::Available() { return AllocationsCanBeRefused(); }

long FailEachAllocationInTurn(const std::function<bool(long nth)>& attempt) {
    long nth = 1;
    while (nth < kMostAttempts && attempt(nth)) {
        if (::testing::Test::HasFatalFailure()) break;
        ++nth;
    }
    EXPECT_LT(nth, kMostAttempts) << "the operation never ran through";
    return nth - 1;
}
