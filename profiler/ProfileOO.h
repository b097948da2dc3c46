// ProfileOO.h - Per-function frame timing, and the once-a-second report into each function's
// channel feedback.
//
// Other modules reach the virtual operations by position (through GetProfiler): the order below
// is binary interface.
#pragma once

#include <cstdint>

#include "profiler/FunctionTimeRecord.h"
#include "vantor/Guid.h"
#include "vantor/Zem_List.h"

class Zem_TimeSource;

class ProfileOO {
public:
    ProfileOO();
    ProfileOO(const ProfileOO&) = delete;
    ProfileOO& operator=(const ProfileOO&) = delete;
    virtual ~ProfileOO();

    virtual void AddFunctionTime(double time, int groupIndex, int channelIndex,
                                 const InterfaceDef& def, int extraValue);
    virtual void EndFrame();
    virtual double BeginFrame();
    virtual void ClearRecords();

    Zem_List groupLists;       // per-group lists (owned), at the group index
    Zem_List records;          // every record once, in creation order; not owning
    uint32_t msSinceReport;    // milliseconds counted since the last report
    uint32_t lastTick;         // tick counter at the last counted frame end
    Zem_TimeSource* timeSource;  // owned, created on first use
};
