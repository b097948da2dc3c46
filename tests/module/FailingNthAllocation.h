// FailingNthAllocation.h - Makes one chosen allocation of this test program fail, as memory
// running out at that point would, through the program's replaced allocation functions
// (tests/support/ReplacedAllocation.h).
#pragma once

#include <functional>

// While one stands, allocations are counted from 1 and the nth fails: the throwing forms of
// operator new throw std::bad_alloc, the nothrow forms return null. Every other allocation goes
// through.
class FailingNthAllocation {
public:
    explicit FailingNthAllocation(long nth);
    ~FailingNthAllocation();
    FailingNthAllocation(const FailingNthAllocation&) = delete;
    FailingNthAllocation& operator=(const FailingNthAllocation&) = delete;

    // True once the nth allocation was asked for (and refused).
    bool Reached() const;

    // False where the replaced functions are bypassed (valgrind brings its own unless told
    // --soname-synonyms=somalloc=nouserintercepts); the tests skip then.
    static bool Available();
};

// Runs attempt(1), attempt(2), ...: each attempt sets up a fresh world, runs the operation under
// test with a FailingNthAllocation of the number given and checks what it left. An attempt
// returns whether that allocation was reached; the first one that was not ran through with
// nothing failed and ends the series. Returns how many allocation points were failed in turn.
long FailEachAllocationInTurn(const std::function<bool(long nth)>& attempt);
