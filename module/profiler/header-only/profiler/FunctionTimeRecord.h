// FunctionTimeRecord.h - The timing of one script function, keyed by the channel that shows it.
#pragma once

#include <stdint.h>

#include "vantor/Guid.h"

struct FunctionTimeRecord {
    double timeThisFrame = 0;     // seconds given since the last counted frame end
    double percentSum = 0;        // frame percentages since the last reset
    double timeSum = 0;           // seconds of frame time since the last reset
    double averagePercent = 0;    // percentSum / frameCount, taken at the last reset
    double averageMs = 0;         // timeSum / frameCount * 1000, taken at the last reset
    int32_t storedCallCount = 0;  // callCount taken at the last reset
    double lastCallTime = 0;      // seconds given by the latest call
    int32_t frameCount = 0;       // counted frame ends since the last reset
    int32_t groupIndex = 0;       // channel group index: first half of the key
    int32_t channelIndex = 0;     // channel index in that group: second half of the key
    int32_t callCount = 0;        // calls since the last reset
    InterfaceDef interfaceDef{};  // from the call that created the record
    int32_t extraValue = 0;       // from the call that created the record
};

// The frame-end update of one record, in its two halves around the report. The second half runs
// at every counted frame end, so each record starts a frame with its sums and frame count at zero:
// the first half then finds a frame count of 1, and dividing by it is left out (x / 1.0 is x,
// exactly, for every double). Only arithmetic that cannot change a result is skipped.
//
// First the frame that ended joins the sums (its share of the frame time frameTime, in percent,
// dividing first). For a record without calls in the frame that share is 0 divided by the frame
// time, a zero whenever the frame time is a nonzero number (a NaN or zero frame time gives NaN),
// and adding a zero changes no sum but -0: such an addition is left out.
inline bool ShareChangesSum(double timeThisFrame, double frameTime, double sum) {
    return timeThisFrame != 0 || frameTime != frameTime || frameTime == 0 || __builtin_signbit(sum);
}

inline void AddEndedFrame(FunctionTimeRecord& record, double frameTime) {
    record.frameCount += 1;
    record.timeSum += record.timeThisFrame;
    if (ShareChangesSum(record.timeThisFrame, frameTime, record.percentSum)) {
        record.percentSum += record.timeThisFrame / frameTime * 100;
    }
}

// The sums divided by the frame count, as stored and reported.
inline double PerFrame(double sum, int32_t frames) { return frames == 1 ? sum : sum / frames; }

// Then the sums become the stored figures and the next frame starts from zero.
inline void StartNextFrame(FunctionTimeRecord& record) {
    record.averagePercent = PerFrame(record.percentSum, record.frameCount);
    record.averageMs = PerFrame(record.timeSum, record.frameCount) * 1000;
    record.storedCallCount = record.callCount;
    record.timeThisFrame = 0;
    record.percentSum = 0;
    record.timeSum = 0;
    record.frameCount = 0;
    record.callCount = 0;
}
