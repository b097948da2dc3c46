// FunctionTimeRecordTest.cpp - The frame-end update of a record gives, bit for bit, what the plain
// arithmetic of the frame end gives, for every kind of time and frame time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "profiler/FunctionTimeRecord.h"

namespace {

// Returns the bits of a double so that results can be compared exactly. With == a NaN would not
// equal itself, and 0.0 would equal -0.0. Copying with memcpy avoids reading a double through a
// pointer to another type.
uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The frame end written out in full: add the frame, divide by the frame count, reset.
void PlainFrameEnd(FunctionTimeRecord& record, double frameTime) {
    // The frame is counted before the division, so a record with no earlier frames divides by 1
    // and not by 0.
    record.frameCount += 1;
    record.timeSum += record.timeThisFrame;
    record.percentSum += record.timeThisFrame / frameTime * 100;
    const double frames = record.frameCount;
    record.averagePercent = record.percentSum / frames;
    record.averageMs = record.timeSum / frames * 1000;
    // The call count is stored before it is cleared below, just as the sums are used before they
    // are reset.
    record.storedCallCount = record.callCount;
    record.timeThisFrame = 0;
    record.percentSum = 0;
    record.timeSum = 0;
    record.frameCount = 0;
    record.callCount = 0;
}

TEST(FunctionTimeRecord, TheFrameEndUpdateGivesWhatThePlainArithmeticGives) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double times[] = {0.0, -0.0, 0.03125, -0.5, inf, nan};
    // A zero frame time gives infinity for the time 0.03125 and NaN for the time 0.0, and both
    // results have to match as well.
    const double frameTimes[] = {0.016, -0.016, 0.5, inf, -inf, nan, 0.0};
    const double percentSums[] = {0.0, -0.0, 12.5};
    // After the current frame is added, the divisor is 1 or 3. With time -0.5, frame time 0.5,
    // percent sum 12.5 and 2 frames, the average is (12.5 - 100) / 3, about -29.17 percent, and
    // (0.25 - 0.5) / 3 * 1000, about -83.3 ms.
    const int32_t frameCounts[] = {0, 2};
    for (double time : times) {
        for (double frameTime : frameTimes) {
            for (double percentSum : percentSums) {
                for (int32_t frames : frameCounts) {
                    FunctionTimeRecord plain;
                    plain.timeThisFrame = time;
                    plain.percentSum = percentSum;
                    plain.timeSum = 0.25;
                    plain.frameCount = frames;
                    plain.callCount = 3;
                    // The copy is made once the inputs are set and before either update runs, so
                    // both start from the same record.
                    FunctionTimeRecord updated = plain;
                    PlainFrameEnd(plain, frameTime);
                    // These two calls together stand against the single plain function, so the
                    // results are compared only after both have run.
                    AddEndedFrame(updated, frameTime);
                    StartNextFrame(updated);
                    SCOPED_TRACE(testing::Message()
                                 << "time " << time << ", frame time " << frameTime
                                 << ", percent sum " << percentSum << ", frames " << frames);
                    EXPECT_EQ(Bits(updated.averagePercent), Bits(plain.averagePercent));
                    EXPECT_EQ(Bits(updated.averageMs), Bits(plain.averageMs));
                    EXPECT_EQ(updated.storedCallCount, plain.storedCallCount);
                }
            }
        }
    }
}

}  // namespace
