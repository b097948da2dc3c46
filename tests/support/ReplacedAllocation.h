// ReplacedAllocation.h - The global operator new and delete of a test program that makes
// allocations fail on request, in every form (plain and array, throwing and nothrow, aligned,
// sized), over malloc and free. A program links ReplacedAllocation.cpp to have them.
#pragma once

#include <cstddef>

// Decides, given the size asked for, whether an allocation is refused as when memory runs out:
// the throwing forms of operator new then throw std::bad_alloc, the nothrow forms return null.
using AllocationRule = bool (*)(std::size_t size);

// The rule every allocation is put to from now on; null lets every allocation through.
void SetAllocationRule(AllocationRule rule);

// False where the replaced functions are bypassed (valgrind brings its own unless told
// --soname-synonyms=somalloc=nouserintercepts); tests of failing allocations skip then.
bool AllocationsCanBeRefused();
