// ProfileOO.h - Per-function frame timing, and the once-a-second report into each function's
// channel feedback.
//
// Other modules reach the virtual operations by position (through GetProfiler): the order below
// is binary interface.
#pragma once

#include <stdint.h>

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

    // Counts one run of time seconds for the function shown at (groupIndex, channelIndex); the
    // first call for a pair makes its record, keeping def and extraValue. Negative indexes are
    // not recorded.
    virtual void AddFunctionTime(double time, int groupIndex, int channelIndex,
                                 const InterfaceDef& def, int extraValue);
    // Folds the frame into every record and, more than 1000 ms after the last report, shows each
    // record's figures in its channel's feedback. A zero frame time, or no time source, changes
    // nothing.
    virtual void EndFrame();
    // The time source's reading at frame start, or 0 without a time source.
    virtual double BeginFrame();
    // Deletes every record and per-group list; groupLists and records are left empty.
    virtual void ClearRecords();

    Zem_List groupLists;         // per-group lists (owned), at the group index
    Zem_List records;            // every record once, in creation order; not owning
    uint32_t msSinceReport;      // milliseconds counted since the last report
    uint32_t lastTick;           // tick counter at the last counted frame end
    Zem_TimeSource* timeSource;  // owned, created on first use
};
