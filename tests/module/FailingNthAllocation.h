// FailingNthAllocation.h - Makes one chosen allocation of this test program fail, as memory
// running out at that point would: the program's global operator new and delete, in every form
// (plain and array, throwing and nothrow, aligned, sized), are replaced by counting ones.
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
    // Allocations counted so far.
    long Counted() const;

    // False where the replaced functions are bypassed (valgrind brings its own unless told
    // --soname-synonyms=somalloc=nouserintercepts); the tests skip then.
    static bool Available();
};

// Runs attempt(1), attempt(2), ...: each attempt sets up a fresh world, runs the operation under
// test with a FailingNthAllocation of the number given and checks what it left. An attempt
// returns whether that allocation was reached; the first one that was not ran through with
// nothing failed and ends the series. Returns how many allocation points were failed in turn.
long FailEachAllocationInTurn(const std::function<bool(long nth)>& attempt);
