// ProfileOO.cpp - Per-function frame timing, and the once-a-second report into the feedback area
// of the channel each function names.
#include "profiler/ProfileOO.h"

#include <stdint.h>

#include "Win32FileApi.h"
#include "base/Contained.h"
#include "base/Owned.h"
#include "profiler/ReportLine.h"
#include "vantor/ChannelGroup.h"
#include "vantor/Engine.h"
#include "vantor/HostChannels.h"

// Keeps a function out of line and off the hot path.
#if defined(_MSC_VER)
#define IU_COLD __declspec(noinline)
#else
#define IU_COLD __attribute__((noinline, cold))
#endif

namespace {

// A report is due at the first counted frame end after more than this many milliseconds.
constexpr uint32_t kReportIntervalMs = 1000;
// FormatFloat's second argument: the decimals of the figures.
constexpr int kDecimals = 2;

// The figures are handed to FormatFloat in single precision; an IEEE float takes any double,
// out-of-range ones as infinities.
static_assert(__FLT_MANT_DIG__ == 24 && __FLT_MAX_EXP__ == 128, "figures narrow to IEEE floats");

// Every call into the host below is contained where it is made, or by the frame end's one guard
// around its walk: a throw from the engine, the time source or a channel's feedback counts as the
// thing asked for being missing, so a frame end still folds and resets every record.

// A new time source from the engine, or null when the engine gives none. A channel that is not
// of the time-source type is not one: it is deleted rather than called through the wrong class.
Zem_TimeSource* CreateTimeSource() {
    if (globalEngine == nullptr) return nullptr;
    Zem_Channel* channel = Contained<Zem_Channel*>(
        nullptr, [] { return globalEngine->CreateChannelOfType(kTimeSourceChannelType, 0, 0); });
    if (channel == nullptr) return nullptr;
    ChannelType type;
    if (!Contained([&] { type = channel->GetChannelType(); }) ||
        !GuidEquals(type.channelTypeGuid, kTimeSourceChannelType)) {
        delete channel;
        return nullptr;
    }
    return static_cast<Zem_TimeSource*>(channel);
}

// The time source's reading; 0, as for a frame without length, when it fails.
double ElapsedTime(Zem_TimeSource& timeSource) {
    return Contained(0.0, [&] { return timeSource.GetElapsedTime(); });
}

// The feedback area of whatever channel sits at the record's indexes now, or null. It may throw,
// as may the report: EndFrame guards its whole walk once rather than each record's calls.
ChannelFeedback* FeedbackOf(EngineInterface* engine, const FunctionTimeRecord& record) {
    if (engine == nullptr) return nullptr;
    Zem_ChannelGroup* group = engine->GetChannelGroup(record.groupIndex);
    if (group == nullptr) return nullptr;
    Zem_Channel* channel = group->GetChannel(record.channelIndex);
    if (channel == nullptr) return nullptr;
    return channel->GetFeedbackClass();
}

// "<percent>% CPU  <calls>X <ms>ms", built in fixed buffers.
void ShowReport(ChannelFeedback& feedback, const FunctionTimeRecord& record) {
    ReportLine line;
    feedback.FormatFloat(static_cast<float>(PerFrame(record.percentSum, record.frameCount)),
                         kDecimals, line.Start());
    line.Adopt();
    char msText[ChannelFeedback::kFormatFloatMaxBytes];
    static_assert(sizeof msText >= ChannelFeedback::kFormatFloatMaxBytes,
                  "FormatFloat takes no size: its buffer must hold its longest text");
    feedback.FormatFloat(static_cast<float>(PerFrame(record.timeSum, record.frameCount) * 1000),
                         kDecimals, msText);
    line.Append("% CPU");
    line.Append("  ");
    line.AppendDecimal(record.callCount);
    line.Append("X ");
    line.Append(msText);
    line.Append("ms");
    feedback.SetFeedbackText(line.Text());
}

// One run of time seconds on the record.
inline void CountCall(FunctionTimeRecord& record, double time) {
    // Frame ends that are never counted (no time source) must not run the count past its range.
    if (record.callCount < INT32_MAX) ++record.callCount;
    record.timeThisFrame += time;
    record.lastCallTime = time;
}

// The first call for a pair (both indexes 0 or more): makes the per-group list where the group
// index has none yet and the record, keeping def and extraValue, then counts the call. Kept out
// of line, off the path of every later call.
IU_COLD void CountFirstCall(ProfileOO& profiler, double time, int groupIndex, int channelIndex,
                            const InterfaceDef& def, int extraValue) {
    auto* groupList = static_cast<Zem_List*>(profiler.groupLists.GetItem(groupIndex));
    if (groupList == nullptr) {
        groupList = NewOrNull<Zem_List>();
        if (groupList == nullptr) return;
        profiler.groupLists.SetItem(groupList, groupIndex);
        // An index no list can grow to is not recorded.
        if (profiler.groupLists.GetItem(groupIndex) != groupList) {
            delete groupList;
            return;
        }
    }
    auto* record = static_cast<FunctionTimeRecord*>(groupList->GetItem(channelIndex));
    if (record == nullptr) {
        record = NewOrNull<FunctionTimeRecord>();
        if (record == nullptr) return;
        groupList->SetItem(record, channelIndex);
        if (groupList->GetItem(channelIndex) != record) {
            delete record;
            return;
        }
        // A record that the report could not reach is not kept either.
        if (profiler.records.AddItem(record) < 0) {
            groupList->SetItem(nullptr, channelIndex);
            delete record;
            return;
        }
        record->groupIndex = groupIndex;
        record->channelIndex = channelIndex;
        record->interfaceDef = def;
        record->extraValue = extraValue;
    }
    CountCall(*record, time);
}

}  // namespace

ProfileOO::ProfileOO() : msSinceReport(0), lastTick(0), timeSource(nullptr) {}

ProfileOO::~ProfileOO() {
    delete timeSource;
    timeSource = nullptr;
    ClearRecords();
}

void ProfileOO::AddFunctionTime(double time, int groupIndex, int channelIndex,
                                const InterfaceDef& def, int extraValue) {
    // The indexes are list positions; a negative one names no channel and is not recorded.
    if (groupIndex < 0 || channelIndex < 0) return;
    // The hot path, a call for a pair seen before: two index lookups and the counts, without a
    // call, so it needs no stack frame; the first call for a pair goes to CountFirstCall.
    const auto* groupList = static_cast<const Zem_List*>(groupLists.GetItem(groupIndex));
    auto* record = groupList != nullptr
                       ? static_cast<FunctionTimeRecord*>(groupList->GetItem(channelIndex))
                       : nullptr;
    if (record == nullptr) {
        CountFirstCall(*this, time, groupIndex, channelIndex, def, extraValue);
        return;
    }
    CountCall(*record, time);
}

double ProfileOO::BeginFrame() {
    if (timeSource == nullptr) timeSource = CreateTimeSource();
    return timeSource != nullptr ? ElapsedTime(*timeSource) : 0.0;
}

void ProfileOO::EndFrame() {
    if (timeSource == nullptr) timeSource = CreateTimeSource();
    // Without a time source the frame has no length: as for a zero frame time.
    if (timeSource == nullptr) return;
    const double frameTime = ElapsedTime(*timeSource);
    // A zero frame (either sign) is not counted; its calls carry over. NaN goes on.
    if (frameTime == 0) return;

    const uint32_t tick = GetTickCount();
    msSinceReport += tick - lastTick;  // unsigned: a counter that wrapped still gives the true gap
    lastTick = tick;
    const bool reportDue = msSinceReport > kReportIntervalMs;
    if (reportDue) msSinceReport = 0;

    // The engine is read once per frame end, not once per record.
    EngineInterface* const engine = globalEngine;
    // One guard around the walk: a record whose lookups throw counts as having no feedback, is
    // reset all the same, and the walk goes on with the next record.
    int i = 0;
    FunctionTimeRecord* folded = nullptr;  // folded, and not yet reset
    while (!Contained([&] {
        for (; i < records.GetItemCount(); ++i) {
            auto* record = static_cast<FunctionTimeRecord*>(records.GetItem(i));
            if (record == nullptr) continue;
            AddEndedFrame(*record, frameTime);
            folded = record;
            ChannelFeedback* feedback = FeedbackOf(engine, *record);
            if (feedback != nullptr && reportDue) ShowReport(*feedback, *record);
            folded = nullptr;
            StartNextFrame(*record);
        }
    })) {
        if (folded != nullptr) StartNextFrame(*folded);
        folded = nullptr;
        ++i;
    }
}

void ProfileOO::ClearRecords() {
    for (int g = 0; g < groupLists.GetItemCount(); ++g) {
        auto* groupList = static_cast<Zem_List*>(groupLists.GetItem(g));
        if (groupList == nullptr) continue;
        groupLists.SetItem(nullptr, g);
        for (int c = 0; c < groupList->GetItemCount(); ++c) {
            delete static_cast<FunctionTimeRecord*>(groupList->GetItem(c));
        }
        delete groupList;
    }
    groupLists.ClearItems();
    // Every record was just deleted through its group list; none may stay reachable here.
    records.ClearItems();
}
