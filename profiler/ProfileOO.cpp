// ProfileOO.cpp - Frame timing and reports. Not built yet: records nothing.
#include "profiler/ProfileOO.h"

#include "vantor/HostChannels.h"

ProfileOO::ProfileOO() : msSinceReport(0), lastTick(0), timeSource(nullptr) {}
ProfileOO::~ProfileOO() {
    delete timeSource;
    timeSource = nullptr;
    ClearRecords();
}
void ProfileOO::AddFunctionTime(double, int, int, const InterfaceDef&, int) {}
void ProfileOO::EndFrame() {}
double ProfileOO::BeginFrame() { return 0; }
void ProfileOO::ClearRecords() {}
