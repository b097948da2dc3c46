// RegistryProfilingTest.cpp - The registry channel's profiling switch, its forwarded function
// times and frame events, and the fresh profiler that host event 4 gives.
#include <gtest/gtest.h>

#include "ProfilerFixture.h"
#include "RegistryFixture.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Host events as the registry channel takes them: 2 and 3 enclose a frame, 4 replaces the profiler
// with a new one.
constexpr int kFrameBegin = 2;
constexpr int kFrameEnd = 3;
constexpr int kRenew = 4;

// Function times and host events go to the registry channel, which hands them to its profiler only
// while the switch is on. The tests therefore look at the profiler's records, the time source's
// counters and the texts of one recording channel to see what got through.
class RegistryProfilingTest : public WithRegistry<ProfilerFixture> {
protected:
    void SetUp() override {
        WithRegistry::SetUp();
        registry->OneTimeInitialize();
        group = AddGroup(1);
    }

    void Call() { registry->AddFunctionTime(0.1, group, 0, TestInterfaceDef(1, 2), 0); }
    // The host's frame: event 2, then event 3 at that tick, the frame lasting half a second.
    void Frame(uint32_t tick) {
        // Tick and reading are set before either event, so both ends of the frame see the same
        // values.
        Tick() = tick;
        timeSource.reading = 0.5;
        engine->SendEvent(kFrameBegin, 0);
        engine->SendEvent(kFrameEnd, 0);
    }
    size_t Reports() { return Feedback(group, 0).texts.size(); }

    int group = -1;
};

TEST_F(RegistryProfilingTest, FunctionTimesReachTheProfilerOnlyWhileProfilingIsOn) {
    ProfileOO* profiler = registry->GetProfiler();
    ASSERT_NE(profiler, nullptr);
    EXPECT_FALSE(registry->GetEnableProfiling());
    Call();
    EXPECT_EQ(profiler->records.GetItemCount(), 0);

    registry->SetEnableProfiling(true);
    EXPECT_TRUE(registry->GetEnableProfiling());
    Call();
    ASSERT_EQ(profiler->records.GetItemCount(), 1);

    registry->SetEnableProfiling(false);
    Call();
    // Three calls were made, but only the one between switching on and off was counted.
    EXPECT_EQ(static_cast<FunctionTimeRecord*>(profiler->records.GetItem(0))->callCount, 1);
}

TEST_F(RegistryProfilingTest, FrameEventsReachTheProfilerOnlyWhileProfilingIsOn) {
    Frame(5000);
    // With profiling off the time source is not even created, since the profiler makes it only
    // when a frame needs it.
    EXPECT_EQ(timeSource.made, 0);

    registry->SetEnableProfiling(true);
    Call();
    Frame(5000);
    EXPECT_EQ(timeSource.reads, 2) << "event 2 reads the time source, event 3 reads it again";
    EXPECT_EQ(Reports(), 1u);
}

TEST_F(RegistryProfilingTest, SwitchingOffAndOnKeepsTheRecordsAndReportsAtOnceAfterASecondOff) {
    registry->SetEnableProfiling(true);
    Call();
    Frame(5000);
    ASSERT_EQ(Reports(), 1u);
    ProfileOO* profiler = registry->GetProfiler();
    void* record = profiler->records.GetItem(0);

    registry->SetEnableProfiling(false);
    Call();
    Frame(5500);
    // Because the tick stands still while off, the time spent off counts towards the next report.
    EXPECT_EQ(profiler->lastTick, 5000u) << "frames while off are not counted";

    registry->SetEnableProfiling(true);
    Call();
    // 6001 - 5000 = 1001 ms, so a report is due. It shows 1X because the call made while off was
    // dropped, not saved up.
    Frame(6001);
    EXPECT_EQ(Reports(), 2u);
    EXPECT_EQ(Feedback(group, 0).texts.back(), "20.00% CPU  1X 100.00ms");
    ASSERT_EQ(profiler->records.GetItemCount(), 1);
    EXPECT_EQ(profiler->records.GetItem(0), record);
}

TEST_F(RegistryProfilingTest, EventFourGivesAFreshProfilerThatReportsAtOnce) {
    registry->SetEnableProfiling(true);
    Call();
    Frame(5000);
    ASSERT_EQ(Reports(), 1u);

    engine->SendEvent(kRenew, 0);
    EXPECT_EQ(timeSource.deleted, 1) << "the old profiler went with its time source";
    const ProfileOO* fresh = registry->GetProfiler();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->records.GetItemCount(), 0);
    EXPECT_EQ(fresh->groupLists.GetItemCount(), 0);
    EXPECT_EQ(fresh->lastTick, 0u);
    EXPECT_EQ(fresh->msSinceReport, 0u);
    EXPECT_EQ(fresh->timeSource, nullptr);
    // The switch belongs to the registry channel, not to the profiler, so it survives the
    // exchange.
    EXPECT_TRUE(registry->GetEnableProfiling());

    // 100 ms after the last report: only a profiler that starts from zero reports now.
    Call();
    // The new profiler's tick starts at 0, so it counts 5100 ms and reports; the old one would
    // have counted 100.
    Frame(5100);
    EXPECT_EQ(Reports(), 2u);
}

TEST_F(RegistryProfilingTest, AChannelWithoutAProfilerIgnoresTimesAndFrames) {
    delete registry->profiler;
    // Set to null after the delete, so that the registry does not use or delete the old pointer
    // again.
    registry->profiler = nullptr;
    registry->SetEnableProfiling(true);
    Call();
    Frame(5000);
    EXPECT_EQ(registry->GetProfiler(), nullptr);
    EXPECT_EQ(timeSource.made, 0);

    // Event 4 makes a profiler even where there was none to replace.
    engine->SendEvent(kRenew, 0);
    EXPECT_NE(registry->GetProfiler(), nullptr);
}

}  // namespace
