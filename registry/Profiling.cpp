// Profiling.cpp - The registry's front to its function profiler. Not built yet: does nothing.
#include "registry/Oru_InterfaceUnique.h"

void Oru_InterfaceUnique::SetEnableProfiling(bool) {}
bool Oru_InterfaceUnique::GetEnableProfiling() { return false; }
void Oru_InterfaceUnique::AddFunctionTime(double, int, int, const InterfaceDef&, int) {}
ProfileOO* Oru_InterfaceUnique::GetProfiler() { return nullptr; }
