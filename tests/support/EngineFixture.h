// EngineFixture.h - A fresh stand-in engine installed as globalEngine for each test, quiet sinks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StandInEngine.h"

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new StandInEngine();
        engine->SetEcho(false);
        globalEngine = engine;
    }
    void TearDown() override {
        delete engine;
        engine = nullptr;
        globalEngine = nullptr;
    }

    // The texts a sink received, each as one line.
    static std::vector<std::string> Lines(const ShowDebugMessage& sink) {
        std::vector<std::string> lines;
        for (const DebugMessage& m : sink.Messages()) lines.push_back(m.ToString());
        return lines;
    }

    StandInEngine* engine = nullptr;
};
