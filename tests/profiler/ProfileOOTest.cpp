// ProfileOOTest.cpp - The profiler's records, frame-end update, report cycle and report text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ProfilerFixture.h"
#include "profiler/ProfileOO.h"
#include "profiler/ReportLine.h"

namespace {

// The top of int32_t, ten digits long. The tests use it for the call-count limit and for the
// longest report, and write -kMaxCount - 1 to reach the lowest value without overflowing on the
// way.
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

// Each test drives one ProfileOO the way a host would. Call adds function times to the records,
// EndFrameAt ends a frame, and the test then reads the records or the texts that reached the
// channel's feedback. With the default call of 0.1 s in a frame of 0.5 s, the share is 20 % and
// the time 100 ms. Most tests end their first frame at tick 5000, which is more than a second past
// the starting value 0, so that frame reports at once.
class ProfileOOTest : public ProfilerFixture {
protected:
    // The engine, the time-source type and the replaced tick counter are in place before the
    // profiler is made.
    void SetUp() override {
        ProfilerFixture::SetUp();
        profiler = std::make_unique<ProfileOO>();
    }
    // The profiler deletes its time source when it goes, so it is destroyed before the base class
    // takes the engine and the tick counter away.
    void TearDown() override {
        profiler.reset();
        ProfilerFixture::TearDown();
    }

    // The interface definition and the extra value stay the same from call to call, so group and
    // channel alone decide which record a call lands in.
    void Call(int group, int channel, double seconds = 0.1) {
        profiler->AddFunctionTime(seconds, group, channel, TestInterfaceDef(1, 2), 0);
    }
    // A frame end at that tick whose frame lasted that many seconds.
    void EndFrameAt(uint32_t tick, double seconds) {
        // EndFrame reads both the tick counter and the time source, so both are set before it is
        // called. The test time source holds a reference to these counters and sees the new
        // reading at once.
        Tick() = tick;
        timeSource.reading = seconds;
        profiler->EndFrame();
    }
    // Finds a record the way it is keyed: groupLists holds one list per group, and that list holds
    // the record at the channel's index. A group without a list gives null. Most tests use the
    // result without a check, so the pair must have been recorded first.
    FunctionTimeRecord* RecordAt(int group, int channel) const {
        auto* list = static_cast<Zem_List*>(profiler->groupLists.GetItem(group));
        return list ? static_cast<FunctionTimeRecord*>(list->GetItem(channel)) : nullptr;
    }
    // After every counted frame end a record starts its next frame from zero.
    static void ExpectStartsAFreshFrame(const FunctionTimeRecord& record) {
        // Only the running sums are checked here. The figures of the finished frame
        // (averagePercent, averageMs, storedCallCount) and lastCallTime outlive the reset.
        EXPECT_EQ(record.timeThisFrame, 0);
        EXPECT_EQ(record.percentSum, 0);
        EXPECT_EQ(record.timeSum, 0);
        EXPECT_EQ(record.frameCount, 0);
        EXPECT_EQ(record.callCount, 0);
    }

    // Held by pointer so that a test can swap in a fresh profiler between cases or destroy it
    // early to see what goes with it.
    std::unique_ptr<ProfileOO> profiler;
};

TEST_F(ProfileOOTest, AHalfSecondFrameWithFourCallsShowsTheirShareCountAndTime) {
    const int group = AddGroup(1);
    // Four calls of 0.03125 s make 0.125 s, which is 25 % of 0.5 s and 125 ms. These are sums of
    // powers of two, exact in binary, so the checks can compare for equality.
    for (int i = 0; i < 4; ++i) Call(group, 0, 0.03125);
    EndFrameAt(5000, 0.5);

    const RecordingFeedback& feedback = Feedback(group, 0);
    ASSERT_EQ(feedback.formatted.size(), 2u);
    // The share is formatted first and the time second; the call count between them in the text
    // does not go through FormatFloat.
    EXPECT_EQ(feedback.formatted[0].value, 25.0f);
    EXPECT_EQ(feedback.formatted[1].value, 125.0f);
    EXPECT_EQ(feedback.formatted[0].decimals, 2);
    EXPECT_EQ(feedback.formatted[1].decimals, 2);
    EXPECT_EQ(feedback.texts, std::vector<std::string>{"25.00% CPU  4X 125.00ms"});

    const FunctionTimeRecord& record = *RecordAt(group, 0);
    EXPECT_EQ(record.averagePercent, 25);
    EXPECT_EQ(record.averageMs, 125);
    EXPECT_EQ(record.storedCallCount, 4);
    EXPECT_EQ(record.lastCallTime, 0.03125);
    ExpectStartsAFreshFrame(record);

    // 2000 ms later a second report is due. 0.0625 / 0.5 gives 12.5 %, and the count is 1, not 5,
    // because the first frame end reset the sums. The references taken above still hold: the
    // record is reused, not replaced.
    Call(group, 0, 0.0625);
    EndFrameAt(7000, 0.5);
    EXPECT_EQ(feedback.texts.back(), "12.50% CPU  1X 62.50ms");
    EXPECT_EQ(record.storedCallCount, 1);
}

TEST_F(ProfileOOTest, AZeroFrameTimeOfEitherSignChangesNothingAndItsCallsCarryOver) {
    for (const double zero : {0.0, -0.0}) {
        SCOPED_TRACE(std::signbit(zero) ? "-0" : "+0");
        // The tick and report state must start from zero for each sign. The engine is kept, so the
        // second round's group gets the next index and an empty feedback.
        profiler = std::make_unique<ProfileOO>();
        const int group = AddGroup(1);
        Call(group, 0, 0.1);
        Call(group, 0, 0.1);
        EndFrameAt(5000, zero);

        const FunctionTimeRecord& record = *RecordAt(group, 0);
        EXPECT_TRUE(Feedback(group, 0).texts.empty());
        EXPECT_EQ(record.callCount, 2);
        // Adding 0.1 to itself only doubles it, which is exact, so the sum equals the literal 0.2.
        EXPECT_EQ(record.timeThisFrame, 0.2);
        EXPECT_EQ(record.frameCount, 0);
        EXPECT_EQ(record.storedCallCount, 0);
        // The tick was 5000 at that frame end, but a frame without length leaves the report clock
        // alone too. Had it been advanced, the next frame end at the same tick would find 0 ms
        // gone and show nothing.
        EXPECT_EQ(profiler->lastTick, 0u);
        EXPECT_EQ(profiler->msSinceReport, 0u);

        // Now the frame has a length: the two calls carried over give 0.2 / 0.5 = 40 %, and the
        // full 5000 ms since tick 0 make the report due.
        EndFrameAt(5000, 0.5);
        EXPECT_EQ(Feedback(group, 0).texts, std::vector<std::string>{"40.00% CPU  2X 200.00ms"});
    }
}

TEST_F(ProfileOOTest, ATimeSourceThatThrowsGivesAFrameWithoutLength) {
    const int group = AddGroup(1);
    Call(group, 0, 0.1);
    timeSource.throws = true;
    // The exception does not leave the profiler: the reading becomes 0, and a length of 0 makes
    // the frame end below skip its work, although EndFrameAt sets a reading of 0.5.
    EXPECT_EQ(profiler->BeginFrame(), 0);
    EndFrameAt(5000, 0.5);
    EXPECT_TRUE(Feedback(group, 0).texts.empty());
    EXPECT_EQ(RecordAt(group, 0)->callCount, 1) << "its calls carry over";
    EXPECT_EQ(RecordAt(group, 0)->frameCount, 0);
}

TEST_F(ProfileOOTest, ANegativeFrameTimeIsCountedLikeAnyOtherThanZero) {
    const int group = AddGroup(1);
    Call(group, 0, 0.1);
    // Only an exact zero is skipped. 0.1 / -0.5 * 100 gives -20, and the tick, the count and the
    // reset go on as in a normal frame.
    EndFrameAt(5000, -0.5);
    const FunctionTimeRecord& record = *RecordAt(group, 0);
    EXPECT_EQ(record.averagePercent, -20);
    EXPECT_EQ(record.storedCallCount, 1);
    ExpectStartsAFreshFrame(record);
    EXPECT_EQ(profiler->lastTick, 5000u);
}

TEST_F(ProfileOOTest, SharesAndTimesAreFiguredInDoubleDividingFirstAndNarrowedLast) {
    // Neither 0.1 / 0.7 nor 0.0123 is exact in binary: multiplying before dividing, or narrowing
    // the time to single precision before it is made milliseconds, gives other values.
    const int group = AddGroup(2);
    Call(group, 0, 0.1);
    Call(group, 1, 0.0123);
    EndFrameAt(5000, 0.7);
    // The record keeps the share as a double, so the expected value repeats the same operations in
    // the same order. The second channel below is checked on the float handed to FormatFloat,
    // where the narrowing shows.
    EXPECT_EQ(RecordAt(group, 0)->averagePercent, 0.1 / 0.7 * 100);
    const RecordingFeedback& feedback = Feedback(group, 1);
    ASSERT_EQ(feedback.formatted.size(), 2u);
    EXPECT_EQ(feedback.formatted[0].value, static_cast<float>(0.0123 / 0.7 * 100));
    EXPECT_EQ(feedback.formatted[1].value, static_cast<float>(0.0123 * 1000));
    EXPECT_EQ(feedback.texts, std::vector<std::string>{"1.76% CPU  1X 12.30ms"});
}

TEST_F(ProfileOOTest, EveryCountedFrameEndLooksUpEachRecordsChannelReportDueOrNot) {
    const int group = AddGroup(1);
    Call(group, 0);
    EndFrameAt(5000, 0.5);  // reports
    Call(group, 0);
    // Only 100 ms have passed since the report at 5000. The lookup still takes place, so
    // feedbackAsked reaches 2 while the texts stay at one.
    EndFrameAt(5100, 0.5);  // no report due
    auto* channel = static_cast<RecordingChannel*>(engine->GetChannelGroup(group)->GetChannel(0));
    EXPECT_EQ(channel->feedbackAsked, 2);
    EXPECT_EQ(Feedback(group, 0).texts.size(), 1u);
}

TEST_F(ProfileOOTest, ANaNFrameTimeIsCountedAndItsSharesAreNaN) {
    const int group = AddGroup(1);
    Call(group, 0, 0.1);
    // NaN compares unequal to everything, zero included, so the frame is not skipped. Dividing by
    // it makes the share NaN, while the milliseconds do not depend on the frame length and stay
    // 0.1 * 1000 = 100.
    EndFrameAt(5000, std::numeric_limits<double>::quiet_NaN());

    const RecordingFeedback& feedback = Feedback(group, 0);
    ASSERT_EQ(feedback.formatted.size(), 2u);
    // NaN is not equal to itself, so EXPECT_EQ could not check this value.
    EXPECT_TRUE(std::isnan(feedback.formatted[0].value));
    EXPECT_EQ(feedback.formatted[1].value, 100.0f);
    const FunctionTimeRecord& record = *RecordAt(group, 0);
    EXPECT_TRUE(std::isnan(record.averagePercent));
    EXPECT_EQ(record.averageMs, 100);
    EXPECT_EQ(record.storedCallCount, 1);
    ExpectStartsAFreshFrame(record);
    EXPECT_EQ(profiler->lastTick, 5000u);
}

TEST_F(ProfileOOTest, AReportIsDueOnlyAfterMoreThanASecondAndTheOverhangIsDropped) {
    struct Step {
        uint32_t tick;
        bool reports;
        uint32_t msSinceReport;  // after the frame end
    };
    // The steps run in order on one profiler, each adding its distance from the tick before: 600
    // at 5600, then 400 more make 1000 at 6000, and 1 more makes 1001 at 6001, which reports and
    // sets the sum back to 0.
    const Step steps[] = {
        {5000, true, 0},      // a fresh profiler counts the whole counter value
        {5600, false, 600},   //
        {6000, false, 1000},  // exactly a second: not yet
        {6001, true, 0},      // 1001 ms
        {7001, false, 1000},  //
        {8502, true, 0},      // 2501 ms: the part over a second is not carried
        {9502, false, 1000},  //
    };
    const int group = AddGroup(1);
    size_t reports = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tick);
        Call(group, 0);
        EndFrameAt(step.tick, 0.5);
        // The feedback is never cleared, so the texts are compared with a running total; a step
        // that reports when it should not makes the count too large.
        if (step.reports) ++reports;
        EXPECT_EQ(Feedback(group, 0).texts.size(), reports);
        // At 8502 the sum was 1000 + 1501 = 2501 ms. It goes back to 0, not to 1501, so the step
        // at 9502 reaches only 1000 and stays silent.
        EXPECT_EQ(profiler->msSinceReport, step.msSinceReport);
        EXPECT_EQ(profiler->lastTick, step.tick);
    }
}

TEST_F(ProfileOOTest, AFreshProfilerReportsAtOnceOnlyWhenTheCounterIsPastASecond) {
    const struct {
        uint32_t tick;
        // lastTick starts at 0, so the first frame end counts the counter's own value as elapsed
        // time. 1000 is not more than a second, 1001 is.
        bool reports;
    } cases[] = {{1000, false}, {1001, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        // A new profiler for each case, because the sum and tick left by the first case would
        // change the second.
        profiler = std::make_unique<ProfileOO>();
        const int group = AddGroup(1);
        Call(group, 0);
        EndFrameAt(c.tick, 0.5);
        EXPECT_EQ(Feedback(group, 0).texts.size(), c.reports ? 1u : 0u);
    }
}

TEST_F(ProfileOOTest, ATickCounterWrappingPastItsTopStillAddsTheTrueMilliseconds) {
    const int group = AddGroup(1);
    Call(group, 0);
    // The first elapsed time is the whole counter value, far more than a second. It reports and
    // leaves the sum at 0, a known start for the steps below.
    EndFrameAt(0xFFFFFE00u, 0.5);
    ASSERT_EQ(Feedback(group, 0).texts.size(), 1u);

    Call(group, 0);
    EndFrameAt(0x00000100u, 0.5);  // 0x200 + 0x100 ms later
    // The difference is taken in unsigned 32-bit arithmetic, where 0x100 - 0xFFFFFE00 wraps to
    // 0x300, which is 768. A signed or wider subtraction would give a negative or huge distance.
    EXPECT_EQ(profiler->msSinceReport, 768u);
    EXPECT_EQ(profiler->lastTick, 0x100u);
    EXPECT_EQ(Feedback(group, 0).texts.size(), 1u);

    Call(group, 0);
    // 768 + 233 = 1001, the smallest sum that is due. This shows that the milliseconds counted
    // across the wrap were kept.
    EndFrameAt(0x100u + 233u, 0.5);  // 1001 ms in all
    EXPECT_EQ(Feedback(group, 0).texts.size(), 2u);
}

TEST_F(ProfileOOTest, CallsWithOneKeyShareARecordThatKeepsTheFirstCallsIdentity) {
    const InterfaceDef first = TestInterfaceDef(1, 10);
    profiler->AddFunctionTime(0.25, 0, 2, first, 7);
    // Group 0 and channel 2 again, but with another definition and extra value. Neither makes a
    // new record nor overwrites what the first call stored.
    profiler->AddFunctionTime(0.5, 0, 2, TestInterfaceDef(3, 30), 8);

    ASSERT_EQ(profiler->records.GetItemCount(), 1);
    const FunctionTimeRecord& record = *RecordAt(0, 2);
    // The same object stands in both lists: records holds all of them in the order of their first
    // call, groupLists finds one by its indexes.
    EXPECT_EQ(profiler->records.GetItem(0), &record);
    EXPECT_EQ(std::memcmp(&record.interfaceDef, &first, sizeof first), 0);
    EXPECT_EQ(record.extraValue, 7);
    EXPECT_EQ(record.groupIndex, 0);
    EXPECT_EQ(record.channelIndex, 2);
    EXPECT_EQ(record.callCount, 2);
    // Times add up over the frame, 0.25 + 0.5, while lastCallTime keeps just the latest call.
    EXPECT_EQ(record.timeThisFrame, 0.75);
    EXPECT_EQ(record.lastCallTime, 0.5);
}

TEST_F(ProfileOOTest, TheFirstCallForAPairCountsLikeEveryLaterOne) {
    // A new group, a new channel of a group that has a list already, then a pair seen before.
    profiler->AddFunctionTime(0.25, 1, 0, TestInterfaceDef(1, 10), 3);
    // Kept to compare addresses: if the second channel made a new list for the group, the record
    // of channel 0 would be lost from the lookup.
    const void* groupList = profiler->groupLists.GetItem(1);
    profiler->AddFunctionTime(0.5, 1, 2, TestInterfaceDef(1, 11), 4);
    EXPECT_EQ(profiler->groupLists.GetItem(1), groupList) << "the group's list is kept";
    profiler->AddFunctionTime(0.125, 1, 0, TestInterfaceDef(1, 12), 5);

    ASSERT_EQ(profiler->records.GetItemCount(), 2);
    const FunctionTimeRecord& first = *RecordAt(1, 0);
    const FunctionTimeRecord& second = *RecordAt(1, 2);
    EXPECT_EQ(profiler->records.GetItem(0), &first);
    EXPECT_EQ(profiler->records.GetItem(1), &second);
    // Calls 1 and 3 share the pair (1, 0): 2 calls, 0.25 + 0.125 = 0.375 s, the last one 0.125 s.
    // The factor 1.0 turns the counts into doubles so that all figures fit one vector.
    EXPECT_EQ(std::vector<double>({1.0 * first.callCount, first.timeThisFrame, first.lastCallTime}),
              std::vector<double>({2, 0.375, 0.125}));
    EXPECT_EQ(std::vector<double>({1.0 * second.callCount, second.timeThisFrame,
                                   second.lastCallTime, 1.0 * second.extraValue}),
              std::vector<double>({1, 0.5, 0.5, 4}));
}

TEST_F(ProfileOOTest, AFirstCallAtGroupFiveLeavesTheSlotsBeforeItEmpty) {
    Call(5, 3);
    // The index is the position in the list, so a first call at group 5 fills up to six slots,
    // with null in the five before it. Walking code must expect null slots in both levels of
    // lists.
    ASSERT_EQ(profiler->groupLists.GetItemCount(), 6);
    for (int g = 0; g < 5; ++g) EXPECT_EQ(profiler->groupLists.GetItem(g), nullptr) << g;
    const auto* list = static_cast<Zem_List*>(profiler->groupLists.GetItem(5));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 4);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(list->GetItem(c), nullptr) << c;
    EXPECT_EQ(list->GetItem(3), profiler->records.GetItem(0));

    // These five groups take indexes 0 to 4 so that the next one gets 5. The record existed before
    // its group did, which works because the channel is looked up only at the frame end.
    for (int g = 0; g < 5; ++g) AddGroup(4);
    const int group = AddGroup(4);
    ASSERT_EQ(group, 5);
    EndFrameAt(5000, 0.5);
    EXPECT_EQ(Feedback(5, 3).texts, std::vector<std::string>{"20.00% CPU  1X 100.00ms"});
    EXPECT_TRUE(Feedback(5, 0).texts.empty());
}

TEST_F(ProfileOOTest, ARecordWithoutGroupChannelOrFeedbackIsCountedButShowsNothing) {
    const int group = AddGroup(1);
    const int silentGroup = AddGroup(1, /*withFeedback=*/false);
    const int freedGroup = AddGroup(1);
    // Removed after all three groups were added, so no later group can take its slot.
    engine->RemoveChannelGroup(freedGroup);
    const struct {
        const char* what;
        int group;
        int channel;
    } missing[] = {
        {"no group at the index", 7, 0},
        {"a freed group slot", freedGroup, 0},
        {"no channel at the index", group, 5},
        {"a channel without feedback", silentGroup, 0},
    };
    // The four records without a place to report are made before the working one, which therefore
    // stands behind them in the records list.
    for (const auto& m : missing) Call(m.group, m.channel);
    Call(group, 0);
    EndFrameAt(5000, 0.5);

    for (const auto& m : missing) {
        SCOPED_TRACE(m.what);
        const FunctionTimeRecord& record = *RecordAt(m.group, m.channel);
        // Folding the sums into the stored figures does not depend on having a channel: each
        // record gets 1 call and 0.1 / 0.5 = 20 %.
        EXPECT_EQ(record.storedCallCount, 1);
        EXPECT_EQ(record.averagePercent, 20);
        ExpectStartsAFreshFrame(record);
    }
    EXPECT_EQ(Feedback(group, 0).texts.size(), 1u) << "the walk goes on past the missing ones";
}

// A channel whose feedback lookup throws, as a host out of memory may.
class ThrowingChannel : public Zem_Channel {
public:
    ChannelFeedback* GetFeedbackClass() override { throw std::bad_alloc(); }
};

TEST_F(ProfileOOTest, ARecordWhoseLookupThrowsIsFoldedAndResetAndTheWalkGoesOn) {
    const int first = AddGroup(1);
    auto* throwing = new StandInChannelGroup(nullptr, TestGuid(99));
    throwing->AddChannel(new ThrowingChannel());
    // The throwing group is added and called between two normal ones, so the exception comes in
    // the middle of the walk, with a record on either side to show its effect.
    const int throwingGroup = engine->AddChannelGroup(throwing);
    const int last = AddGroup(1);
    Call(first, 0);
    Call(throwingGroup, 0);
    Call(last, 0);
    EndFrameAt(5000, 0.5);

    const FunctionTimeRecord& thrown = *RecordAt(throwingGroup, 0);
    EXPECT_EQ(thrown.storedCallCount, 1);
    EXPECT_EQ(thrown.averagePercent, 20);
    // A record left with its old sums would add them to the next frame, so it must be reset even
    // when its lookup fails.
    ExpectStartsAFreshFrame(thrown);
    for (const int group : {first, last}) {
        EXPECT_EQ(Feedback(group, 0).texts.size(), 1u) << "group " << group;
        ExpectStartsAFreshFrame(*RecordAt(group, 0));
    }
    // The next frame end walks every record again.
    Call(throwingGroup, 0);
    Call(last, 0);
    EndFrameAt(7000, 0.25);
    // The throwing record stays in use: its new call is folded again, giving 1 and not 2. The last
    // group's second text shows that the walk once more got past it.
    EXPECT_EQ(RecordAt(throwingGroup, 0)->storedCallCount, 1);
    EXPECT_EQ(Feedback(last, 0).texts.size(), 2u);
}

TEST_F(ProfileOOTest, ARecordReportsToWhateverChannelSitsAtItsIndexesNow) {
    const int group = AddGroup(1);
    Call(group, 0);
    EndFrameAt(5000, 0.5);
    engine->RemoveChannelGroup(group);
    // The engine must give the freed slot to the new group, or the rest of the test would look at
    // another index.
    ASSERT_EQ(AddGroup(1), group);
    Call(group, 0);
    EndFrameAt(7000, 0.5);
    // The new channel starts with an empty recorder, so one text means the second report went to
    // it. The record was made for the old channel, and a channel pointer kept from then would now
    // be stale.
    EXPECT_EQ(Feedback(group, 0).texts.size(), 1u);
}

TEST_F(ProfileOOTest, ACallCountAtTheTopOfItsRangeStaysThere) {
    const int group = AddGroup(1);
    Call(group, 0);
    // Set directly, since two billion calls are out of reach for a test. The first call below
    // brings the count to the top, the second must leave it there: going on would be signed
    // overflow, which is undefined.
    RecordAt(group, 0)->callCount = kMaxCount - 1;
    Call(group, 0);
    Call(group, 0);
    EXPECT_EQ(RecordAt(group, 0)->callCount, kMaxCount);
    EndFrameAt(5000, 0.5);
    EXPECT_EQ(RecordAt(group, 0)->storedCallCount, kMaxCount);
}

// With FormatFloat's longest texts and the longest count a report is 83 characters: the cut at 198
// cannot be reached through a frame end (ReportLine's own tests show it).
TEST_F(ProfileOOTest, TheLongestReportArrivesWholeWithEveryPieceInOrder) {
    const int group = AddGroup(1);
    Feedback(group, 0).fullWidth = true;
    Call(group, 0);
    RecordAt(group, 0)->callCount = kMaxCount;
    EndFrameAt(5000, 0.5);
    const std::string expected =
        std::string(31, 'A') + "% CPU  2147483647X " + std::string(31, 'B') + "ms";
    EXPECT_EQ(Feedback(group, 0).texts, std::vector<std::string>{expected});
}

TEST_F(ProfileOOTest, ClearingRecordsDeletesEachOnceOverListsOfDifferentLengths) {
    // Seven calls on six pairs, (3, 7) coming twice. The lists end up 5, 1 and 8 slots long, group
    // 1 has none at all, and the gaps inside them are null, so clearing has to cope with each of
    // these shapes.
    const int pairs[][2] = {{0, 0}, {0, 1}, {0, 4}, {2, 0}, {3, 7}, {3, 1}, {3, 7}};
    for (const auto& p : pairs) Call(p[0], p[1]);
    ASSERT_EQ(profiler->records.GetItemCount(), 6);

    profiler->ClearRecords();
    EXPECT_EQ(profiler->groupLists.GetItemCount(), 0);
    EXPECT_EQ(profiler->records.GetItemCount(), 0);

    // Nothing deleted is walked again, and the profiler records afresh.
    AddGroup(8);
    // This frame end would run into deleted records if either list still held them.
    EndFrameAt(5000, 0.5);
    Call(3, 7);
    ASSERT_EQ(profiler->records.GetItemCount(), 1);
    // The count starts again from 1, though the same pair had two calls before the clearing.
    EXPECT_EQ(RecordAt(3, 7)->callCount, 1);
    profiler->ClearRecords();
}

TEST_F(ProfileOOTest, NegativeIndexesAreNotRecorded) {
    for (const auto& p : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{-3, -3}}) {
        Call(p.first, p.second);
    }
    EXPECT_EQ(profiler->records.GetItemCount(), 0);
    // The pair (0, -1) has a valid group, yet no list appears for it: both indexes are checked
    // before anything is created.
    EXPECT_EQ(profiler->groupLists.GetItemCount(), 0);
}

TEST_F(ProfileOOTest, TheTimeSourceIsMadeOnceReadAtBothEndsAndDeletedWithTheProfiler) {
    timeSource.reading = 0.25;
    EXPECT_EQ(profiler->BeginFrame(), 0.25);
    profiler->EndFrame();
    profiler->BeginFrame();
    // The first use makes the time source and later frames reuse it. The three reads are the two
    // BeginFrame calls and the EndFrame between them.
    EXPECT_EQ(timeSource.made, 1);
    EXPECT_EQ(timeSource.reads, 3);
    // Destroyed here and not in TearDown, so that the test can still check the deletion counter.
    profiler.reset();
    EXPECT_EQ(timeSource.deleted, 1);
}

TEST_F(ProfileOOTest, WithoutATimeSourceFramesChangeNothingAndEveryCallTriesAgain) {
    const struct {
        const char* what;
        StandInEngine::ChannelFactory factory;
    } cases[] = {
        {"the engine gives none", [] { return nullptr; }},
        {"the engine gives a channel of another type",
         [this] {
             // The object really is a time source, but its type descriptor is set to another type.
             // The profiler has to go by the descriptor and turn it down, even though calling it
             // would work.
             auto* other = new TestTimeSource(timeSource);
             ChannelType type;
             type.channelTypeGuid = kDefinitionChannelType;
             other->SetChannelTypeDescriptor(type);
             return other;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profiler = std::make_unique<ProfileOO>();
        int tries = 0;
        // This replaces the fixture's factory and refers to variables of this loop round, so the
        // normal one is registered again below before they go out of scope.
        engine->RegisterChannelType(kTimeSourceChannelType, [&] {
            ++tries;
            return c.factory();
        });
        const int group = AddGroup(1);
        Call(group, 0);
        EXPECT_EQ(profiler->BeginFrame(), 0);
        EndFrameAt(5000, 0.5);
        // One try by BeginFrame and one by EndFrame. A failed try is not remembered, which lets a
        // time source that turns up later be used.
        EXPECT_EQ(tries, 2);
        EXPECT_EQ(profiler->timeSource, nullptr);
        EXPECT_EQ(profiler->lastTick, 0u);
        EXPECT_EQ(RecordAt(group, 0)->callCount, 1);
        EXPECT_TRUE(Feedback(group, 0).texts.empty());

        RegisterTimeSource();
        // The same frame end now succeeds. The call made while there was no time source was
        // carried over, and lastTick is still 0, so the report is due.
        EndFrameAt(5000, 0.5);
        EXPECT_NE(profiler->timeSource, nullptr);
        EXPECT_EQ(Feedback(group, 0).texts.size(), 1u);
    }
}

// An engine whose time-source type yields a plain channel that carries no type at all.
class UntypedTimeSourceEngine : public StandInEngine {
public:
    Zem_Channel* CreateChannelOfType(const GUID& type, int a, int b) override {
        // Only the time-source type is intercepted; other types are made as usual.
        if (!GuidEquals(type, kTimeSourceChannelType)) {
            return StandInEngine::CreateChannelOfType(type, a, b);
        }
        ++made;
        // This object has no type descriptor and is not a Zem_TimeSource, so reading the time
        // through it would be undefined behaviour.
        return new Zem_Channel();
    }
    int made = 0;
};

TEST(ProfileOOTimeSource, AChannelOfNoTypeIsDeletedAndNeverCalledThrough) {
    UntypedTimeSourceEngine engine;
    engine.SetEcho(false);
    // There is no fixture here, so the test sets the global engine itself and clears it at the
    // end, before the local engine goes.
    globalEngine = &engine;
    {
        // The inner scope destroys the profiler while the engine is still set.
        ProfileOO profiler;
        EXPECT_EQ(profiler.BeginFrame(), 0);
        profiler.EndFrame();
        EXPECT_EQ(profiler.timeSource, nullptr);
        EXPECT_EQ(engine.made, 2) << "every call tries again";
    }
    globalEngine = nullptr;
}

TEST(ReportLine, APieceThatDoesNotFitIsCutAt198AndLaterPiecesAddNothing) {
    ReportLine line;
    const std::string block(31, 'x');
    for (int i = 0; i < 6; ++i) line.Append(block.c_str());  // 186 characters
    // 186 characters leave room for 12 of these 16, so the text ends in B. The line is then full,
    // and the number and the unit add nothing.
    line.Append("0123456789ABCDEF");
    line.AppendDecimal(42);
    line.Append("ms");
    EXPECT_EQ(line.Length(), 198u);
    EXPECT_EQ(std::string(line.Text()), std::string(186, 'x') + "0123456789AB");

    ReportLine numbers;
    for (int i = 0; i < 6; ++i) numbers.Append(block.c_str());
    numbers.Append("123456789");  // 195 characters
    // Three places are left, which take the sign and the first two digits of -2147483648. The
    // value is written as a subtraction because 2147483648 does not fit an int.
    numbers.AppendDecimal(-2147483647 - 1);
    EXPECT_EQ(std::string(numbers.Text()).substr(195), "-21");
}

TEST(ReportLine, TheFirstPieceIsTakenFromTheStartOfTheBuffer) {
    ReportLine line;
    // Text can be written straight into the buffer, as a formatter with a char pointer does. Adopt
    // then makes it count as the first piece, and Append goes on behind it.
    std::strcpy(line.Start(), "25.00");
    line.Adopt();
    line.Append("% CPU");
    EXPECT_STREQ(line.Text(), "25.00% CPU");
}

TEST(ReportLine, CountsAreInDecimalWithASignOnlyWhenNegative) {
    // Zero must still give one digit, and 10 must keep its last zero. The lowest value has no
    // positive counterpart in int32_t, so simply negating it before taking digits would overflow.
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {10, "10"},
                 {-1, "-1"},
                 {kMaxCount, "2147483647"},
                 {-kMaxCount - 1, "-2147483648"}};
    for (const auto& c : cases) {
        ReportLine line;
        line.AppendDecimal(c.value);
        EXPECT_STREQ(line.Text(), c.text);
    }
}

}  // namespace
