// FailingAllocations.h - Makes the allocations of this test program fail on request, as when
// memory runs out: the program's global operator new and delete are replaced, and the engine
// library's allocations are made to fail with them.
#pragma once

#include <cstddef>

// While one stands, every allocation of at least atLeast bytes fails: operator new throws
// std::bad_alloc and its nothrow form returns null. Smaller allocations go on as usual.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t atLeast);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // How many allocations were refused while this one stood.
    int Refused() const;

    // False where the replaced functions are bypassed (valgrind supplies its own unless told
    // --soname-synonyms=somalloc=nouserintercepts); tests of failing allocations skip then.
    static bool Available();
};

// Makes the engine library's own allocations consult refuse as well (EngineAllocations.cpp, in
// posix/ or windows/). On POSIX the program's operator new serves the libraries already; on
// Windows every DLL carries a C++ runtime of its own, so the engine DLL's imported malloc, which
// its operator new calls, is redirected.
void RouteEngineAllocations(bool (*refuse)(std::size_t size));
