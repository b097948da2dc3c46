// Profiling.cpp - The registry's front to its function profiler: the switch and the forwarded
// function times.
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

void Oru_InterfaceUnique::SetEnableProfiling(bool enable) { enableProfiling = enable; }

bool Oru_InterfaceUnique::GetEnableProfiling() { return enableProfiling; }

void Oru_InterfaceUnique::AddFunctionTime(double time, int groupIndex, int channelIndex,
                                          const InterfaceDef& def, int extraValue) {
    if (enableProfiling && profiler != nullptr) {
        profiler->AddFunctionTime(time, groupIndex, channelIndex, def, extraValue);
    }
}

ProfileOO* Oru_InterfaceUnique::GetProfiler() { return profiler; }
