// VantorDefsFixture.h - vantor-defs run as a program by its tests: a stand-in engine to load
// what it wrote, a tree for the files it works on, and its output kept outside that tree.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HostTestSupport.h"
#include "ProgramRun.h"

class VantorDefs : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        output.MakeDirectory("o");
    }

    // Runs the built program with arguments; its output goes to files outside the tree scanned.
    ProgramOutcome Start(const std::vector<std::string>& arguments) {
        const ProgramOutcome run =
            RunProgramToFiles(VANTOR_DEFS, arguments, output.Path("o/out"), output.Path("o/err"));
        EXPECT_NE(run.exitCode, -1) << "the program ran and exited";
        return run;
    }

    TempTree tree;
    TempTree output;
};
