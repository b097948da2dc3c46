// EngineAllocations.cpp - On POSIX the program's replaced operator new is the one every shared
// library calls: nothing to route.
#include "FailingAllocations.h"

void RouteEngineAllocations(bool (*)(std::size_t)) {}
