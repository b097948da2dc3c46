// VantorHostPromptTest.cpp - vantor-host on a terminal of its own (a pseudo-terminal): Ctrl-C at
// the prompt and during a command, history kept across runs, completion, and the ends that
// SIGTERM and SIGHUP ask for, with the scratch copy removed in every case.
#include <gtest/gtest.h>

#include <csignal>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <filesystem>
#include <regex>
#include <string>

#include "VantorHostFixture.h"

#if !defined(SIGHUP)
// Windows has no hang-up signal; its tests here are skipped, the case list only has to build.
#define SIGHUP 1
#endif

namespace {

// Long enough for a slow, shared machine; every wait ends as soon as what it waits for shows.
constexpr int kPatience = 20000;

class VantorHostOnATerminal : public VantorHost {
protected:
    void SetUp() override {
        VantorHost::SetUp();
        work.MakeDirectory("data");
    }
    // vantor-host on the bundled example, at its prompt (or running args).
    std::unique_ptr<hosttestplatform::TerminalProgram> Start(
        const std::vector<std::string>& arguments = {"--script", "-"},
        const std::string& program = VANTOR_HOST) {
        auto started = std::make_unique<hosttestplatform::TerminalProgram>(
            program, arguments,
            hosttestplatform::TerminalProgram::Environment{{"TMPDIR", scratch.Root()},
                                                           {"XDG_DATA_HOME", work.Path("data")},
                                                           {"TERM", "xterm"}});
        EXPECT_EQ(started->Error(), "");
        return started;
    }
    bool ScratchRemoved() { return std::filesystem::is_empty(scratch.Root()); }
};

#define IU_SKIP_WITHOUT_A_TERMINAL()                                           \
    IU_SKIP_ON_WINDOWS(                                                        \
        "a terminal of its own takes a pseudo-terminal, which Windows lacks; " \
        "its console has no line editing in this build")

TEST_F(VantorHostOnATerminal, CtrlCAtThePromptDropsTheLineTypedAndPromptsAgain) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    auto host = Start();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience)) << host->Output();
    host->Type("frobni");
    ASSERT_TRUE(host->WaitFor("frobni", kPatience));
    host->Type("\x03");
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience)) << host->Output();
    host->Type("instances\r");
    EXPECT_TRUE(host->WaitFor("crate-1", kPatience)) << host->Output();
    EXPECT_FALSE(Contains(host->Output(), "unknown command")) << "the dropped line never ran";
    host->Type("quit\r");
    EXPECT_EQ(host->WaitForExit(kPatience), 0) << host->Output();
    EXPECT_TRUE(ScratchRemoved());
}

TEST_F(VantorHostOnATerminal, CtrlCDuringACommandStopsItAndTheSessionGoesOn) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    auto host = Start();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
    host->Type("frames 10000 1000\r");  // almost three hours, uninterrupted
    // The progress line shows that the command runs: a Ctrl-C typed before the editor has taken
    // the line would only drop it at the prompt.
    ASSERT_TRUE(host->WaitFor(" of 10000, ", kPatience)) << host->Output();
    host->Type("\x03");
    EXPECT_TRUE(host->WaitFor("of 10000 frames (interrupted)", kPatience)) << host->Output();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience)) << host->Output();
    host->Type("instances\r");
    EXPECT_TRUE(host->WaitFor("crate-1", kPatience)) << host->Output();
    host->Type("exit\r");
    EXPECT_EQ(host->WaitForExit(kPatience), 0) << host->Output();
    EXPECT_TRUE(ScratchRemoved());
}

TEST_F(VantorHostOnATerminal, CtrlCInAScriptEndsTheRunInOrder) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    auto host = Start({"--script", Script("long.vhs", "frames 10000 1000\ninstances\n")});
    ASSERT_TRUE(host->WaitFor("> frames 10000 1000", kPatience)) << host->Output();
    host->Type("\x03");
    EXPECT_EQ(host->WaitForExit(kPatience), kInterruptedExitStatus) << host->Output();
    EXPECT_TRUE(Contains(host->Output(), "interrupted (Ctrl-C)")) << host->Output();
    EXPECT_FALSE(Contains(host->Output(), "> instances")) << "the script ends at the interrupt";
    EXPECT_TRUE(Contains(host->Output(), "modules   unloaded")) << host->Output();
    EXPECT_TRUE(ScratchRemoved());
}

// The Windows half of the interrupts: the console's control event, raised while a script runs.
TEST_F(VantorHost, AConsoleBreakEndsARunningScriptInOrderOnWindows) {
    std::string error;
    const TemporaryDirectoryAs temporary(scratch.Root());  // where the scratch copy is made
    const int status = hosttestplatform::RunAndRaiseConsoleBreak(
        VANTOR_HOST, {"--script", Script("long.vhs", "frames 10000 1000\ninstances\n")},
        work.Path("o/out"), "> frames 10000 1000", kPatience, error);
    if (!error.empty()) GTEST_SKIP() << error;
    const std::string out = ReadAll(work.Path("o/out"));
    EXPECT_EQ(status, kInterruptedExitStatus) << out;
    EXPECT_TRUE(Contains(out, "interrupted (Ctrl-C)")) << out;
    EXPECT_FALSE(Contains(out, "> instances")) << "the script ends at the interrupt";
    EXPECT_TRUE(Contains(out, "modules   unloaded")) << out;
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root())) << "the scratch copy is removed";
}

TEST_F(VantorHostOnATerminal, TermAndHangUpEndTheRunInOrderAtThePromptAndInAScript) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    const struct {
        int signal;
        bool inScript;
    } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGHUP, true}};
    for (const auto& c : cases) {
        auto host =
            c.inScript ? Start({"--script", Script("long.vhs", "frames 10000 1000\n")}) : Start();
        ASSERT_TRUE(host->WaitFor(c.inScript ? "> frames" : "vantor> ", kPatience))
            << host->Output();
        host->Signal(c.signal);
        EXPECT_EQ(host->WaitForExit(kPatience), 128 + c.signal) << host->Output();
        EXPECT_TRUE(Contains(host->Output(), "modules   unloaded")) << host->Output();
        EXPECT_TRUE(ScratchRemoved()) << "signal " << c.signal;
    }
}

// Standard input that is a pipe stays as it is: a line that is still coming (here half a line,
// its writer silent) is waited for, and SIGTERM or Ctrl-C's SIGINT during that wait ends the
// run at once and in order.
TEST_F(VantorHostOnATerminal, ASignalDuringALineStillComingEndsTheRunInOrder) {
    IU_SKIP_ON_WINDOWS("a FIFO is a POSIX file; the Windows console's events have their own test");
#if !defined(_WIN32)
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGINT, kInterruptedExitStatus}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::string fifo = work.Path("input-" + std::to_string(c.signal));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Held open for writing, so that the program's open does not wait for a writer.
        const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, "instances\nget cra", 18), 18);
        auto host = Start({"-c", "exec \"$0\" < \"$1\"", VANTOR_HOST, fifo}, "/bin/sh");
        ASSERT_TRUE(host->WaitFor("crate-1", kPatience)) << host->Output();
        host->Signal(c.signal);
        EXPECT_EQ(host->WaitForExit(kPatience), c.exitCode) << host->Output();
        EXPECT_TRUE(Contains(host->Output(), "modules   unloaded")) << host->Output();
        EXPECT_TRUE(ScratchRemoved());
        close(writer);
    }
#endif
}

TEST_F(VantorHostOnATerminal, HistoryIsKeptInTheUsersDataDirectoryAndComesBackWithUp) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    {
        auto host = Start();
        ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
        host->Type("get crate-1 Shape.Area\r");
        ASSERT_TRUE(host->WaitFor("crate-1 Shape.Area = 2.5", kPatience)) << host->Output();
        host->Type("quit\r");
        ASSERT_EQ(host->WaitForExit(kPatience), 0);
    }
    EXPECT_TRUE(Contains(ReadAll(work.Path("data/vantor-host/history")), "Shape.Area"));
    auto host = Start();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
    host->Type("\x1b[A\x1b[A\r");  // Up twice: the line before the run before's quit
    EXPECT_TRUE(host->WaitFor("crate-1 Shape.Area = 2.5", kPatience)) << host->Output();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
    // Ctrl-R: the line found by a part of it; Enter ends the search, a second runs the line.
    host->Type("\x12Shape\r\r");
    EXPECT_TRUE(host->WaitFor("crate-1 Shape.Area = 2.5", kPatience)) << host->Output();
    host->Type("quit\r");
    EXPECT_EQ(host->WaitForExit(kPatience), 0);
}

TEST_F(VantorHostOnATerminal, FramesOfMoreThanASecondShowAProgressLineThatGoesBeforeTheAnswer) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    auto host = Start();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
    host->Type("frames 160 10\r");  // about 1.6 s
    ASSERT_TRUE(host->WaitFor(" of 160, ", kPatience)) << host->Output();
    EXPECT_TRUE(host->WaitFor(" a second, ", kPatience)) << host->Output();
    EXPECT_TRUE(host->WaitFor(" s left", kPatience)) << host->Output();
    ASSERT_TRUE(host->WaitFor("160 frames in ", kPatience)) << host->Output();
    // The line is wiped: the answer starts a line, after spaces and a carriage return.
    EXPECT_TRUE(std::regex_search(host->Output(), std::regex("s left *\r *\r160 frames in ")))
        << host->Output();
    host->Type("frames 3\r");  // quick: no line
    ASSERT_TRUE(host->WaitFor("3 frames in ", kPatience)) << host->Output();
    const std::string output = host->Output();
    EXPECT_EQ(output.find("of 3, ", output.rfind("frames 3")), std::string::npos) << output;
    host->Type("quit\r");
    EXPECT_EQ(host->WaitForExit(kPatience), 0) << host->Output();
}

TEST_F(VantorHostOnATerminal, CtrlCInAHistorySearchLeavesTheSearchForAFreshPrompt) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    auto host = Start();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
    host->Type("get crate-1 Shape.Area\r");
    ASSERT_TRUE(host->WaitFor("crate-1 Shape.Area = 2.5", kPatience)) << host->Output();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience)) << host->Output();
    host->Type("\x12");
    ASSERT_TRUE(host->WaitFor("bck:", kPatience)) << "the search's prompt\n" << host->Output();
    host->Type("Sha");
    ASSERT_TRUE(host->WaitFor("Shape.Area", kPatience)) << "the line found\n" << host->Output();
    host->Type("\x03");
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience)) << "Ctrl-C left the search\n"
                                                      << host->Output();
    // What is typed now is a line of its own, neither a search nor the line found.
    host->Type("instances\r");
    EXPECT_TRUE(host->WaitFor("table-1   0:1", kPatience)) << host->Output();
    EXPECT_FALSE(Contains(host->Output(), "unknown command")) << host->Output();
    host->Type("quit\r");
    EXPECT_EQ(host->WaitForExit(kPatience), 0) << host->Output();
}

TEST_F(VantorHostOnATerminal, TabCompletesCommandsInstancesClassesAndMembers) {
    IU_SKIP_WITHOUT_A_TERMINAL();
    auto host = Start();
    ASSERT_TRUE(host->WaitFor("vantor> ", kPatience));
    host->Type("regis\t\r");
    EXPECT_TRUE(host->WaitFor("Furniture", kPatience)) << host->Output();
    host->Type("ref take cra\t\r");
    EXPECT_TRUE(host->WaitFor("reference 0 to crate-1", kPatience)) << host->Output();
    host->Type("describe Sto\t\r");
    EXPECT_TRUE(host->WaitFor("class Stool", kPatience)) << host->Output();
    host->Type("get table-1 Posi\tX\r");  // Position.X and Position.Y share "Position."
    EXPECT_TRUE(host->WaitFor("table-1 Position.X = 3", kPatience)) << host->Output();
    host->Type("quit\r");
    EXPECT_EQ(host->WaitForExit(kPatience), 0);
}

}  // namespace
