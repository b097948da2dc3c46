// ProfilerFixture.h - A stand-in engine with a test time source, a settable tick counter, and
// channel groups whose channels record what the profiler shows them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "StandInEngine.h"
#include "StandInFeedback.h"
#include "TestGuids.h"
#include "Win32FileApi.h"
#include "vantor/HostChannels.h"

// Records every FormatFloat and SetFeedbackText. FormatFloat writes the stand-in host's text, or,
// with fullWidth set, the longest text the contract allows (31 characters, one letter a call:
// 'A' for the first call, 'B' for the second, ...).
class RecordingFeedback : public ChannelFeedback {
public:
    struct Formatted {
        float value;
        int decimals;
    };

    void FormatFloat(float value, int decimals, char* buffer) override {
        if (fullWidth) {
            const std::string text(kFormatFloatMaxBytes - 1,
                                   static_cast<char>('A' + formatted.size()));
            text.copy(buffer, text.size());
            buffer[text.size()] = '\0';
        } else {
            host.FormatFloat(value, decimals, buffer);
        }
        formatted.push_back({value, decimals});
    }
    bool SetFeedbackText(const char* text) override {
        texts.emplace_back(text);
        return true;
    }

    bool fullWidth = false;
    std::vector<Formatted> formatted;
    std::vector<std::string> texts;

private:
    StandInFeedback host;
};

// A channel whose feedback area records; withFeedback false gives a channel that has none.
class RecordingChannel : public Zem_Channel {
public:
    explicit RecordingChannel(bool withFeedback) : hasFeedback(withFeedback) {}
    ChannelFeedback* GetFeedbackClass() override {
        ++feedbackAsked;
        return hasFeedback ? &recorder : nullptr;
    }
    RecordingFeedback recorder;
    int feedbackAsked = 0;  // GetFeedbackClass calls

private:
    bool hasFeedback;
};

// Counts made, read and deleted through the counters the fixture hands it.
class TestTimeSource : public Zem_TimeSource {
public:
    struct Counters {
        double reading = 0;   // what every GetElapsedTime returns
        bool throws = false;  // GetElapsedTime throws instead
        int made = 0;
        int reads = 0;
        int deleted = 0;
    };

    explicit TestTimeSource(Counters& counters) : counters(counters) {
        ChannelType type;
        type.channelTypeGuid = kTimeSourceChannelType;
        SetChannelTypeDescriptor(type);
        ++counters.made;
    }
    ~TestTimeSource() override { ++counters.deleted; }
    double GetElapsedTime() override {
        ++counters.reads;
        if (counters.throws) throw std::runtime_error("the time source failed");
        return counters.reading;
    }

private:
    Counters& counters;
};

class ProfilerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterTimeSource();
        Win32Layer_Calls()->getTickCount = []() -> DWORD { return Tick(); };
        Tick() = 0;
    }
    void TearDown() override {
        Win32Layer_Restore();
        EngineFixture::TearDown();
    }

    // The engine makes TestTimeSource channels (again, after a test replaced the type).
    void RegisterTimeSource() {
        engine->RegisterChannelType(kTimeSourceChannelType,
                                    [this] { return new TestTimeSource(timeSource); });
    }

    // What the replaced tick counter reads.
    static uint32_t& Tick() {
        static uint32_t tick = 0;
        return tick;
    }

    // Adds a group of channelCount recording channels; returns the group's index.
    int AddGroup(int channelCount, bool withFeedback = true) {
        auto* group =
            new StandInChannelGroup(nullptr, TestGuid(engine->GetChannelGroupCount() + 1));
        for (int c = 0; c < channelCount; ++c)
            group->AddChannel(new RecordingChannel(withFeedback));
        return engine->AddChannelGroup(group);
    }

    RecordingFeedback& Feedback(int group, int channel) {
        auto* shown =
            static_cast<RecordingChannel*>(engine->GetChannelGroup(group)->GetChannel(channel));
        return shown->recorder;
    }

    TestTimeSource::Counters timeSource;
};
