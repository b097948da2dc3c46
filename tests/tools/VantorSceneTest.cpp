// VantorSceneTest.cpp - vantor-scene run as a program: the scene it writes runs in vantor-host
// (start-up, its script, instances, a morph, the end), and what it refuses leaves nothing
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "ProgramRun.h"
#include "vantor/Platform.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test works in a TempTree of its own. SetUp makes the directory o before anything runs
// because Run puts both output files in it. All runs in a test use the same two paths, so a test
// reads each result from the ProgramOutcome it got back.
class VantorScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree.Ok());
        tree.MakeDirectory("o");
    }
    ProgramOutcome Run(const char* program, const std::vector<std::string>& arguments) {
        return RunProgramToFiles(program, arguments, tree.Path("o/out"), tree.Path("o/err"));
    }

    TempTree tree;
};

// Box and crate names alternate by number, even for box and odd for crate, so a count of 40 runs
// from box-0 to crate-39. The ID shown is the number in the name. The added morph takes the last
// instance, crate-39.
TEST_F(VantorScene, ASmallSceneStartsMorphsListsAndEndsInVantorHost) {
    const std::string scene = tree.Path("scene");
    const ProgramOutcome made = Run(VANTOR_SCENE, {"40", scene});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(Contains(made.out, "A scene of 40 class instances")) << made.out;
    EXPECT_TRUE(Contains(made.out, "--script")) << "it says how to run the scene: " << made.out;

    // The script it wrote, then the whole list of instances.
    const std::string script = tree.Write(
        "all.vhs", ReadAll(tree.Path("scene/scene.vhs")) + "instances\nmorph crate-39 Marker\n");
    const ProgramOutcome run =
        Run(VANTOR_HOST,
            {tree.Path("scene/app"), tree.Path("scene/project/Scene.CGR"), "--script", script});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Each entry is searched for on its own anywhere in the output, so the order of this list is
    // not checked. The separator is the platform's because the host prints a native path.
    const std::vector<std::string> expected{
        "is group 0, the current project, with 40 channels",
        std::string("new in <project>") + kPathSeparator + "Include: SceneShapes.CGR",
        "SceneParts.CGR",
        "box-0: Box -> Marker, ID 0 kept, 1 of 1 reference valid",
        "  Position  Position   carried to Position",
        "reference 0 to box-0 (ID 0): valid",
        "Shape.Area   number  0.5",
        "crate-39: Crate -> Marker, ID 39 kept",
        "groups    3 deleted"};
    for (const std::string& line : expected) {
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    }
    int listed = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string name = (i % 2 == 0 ? "box-" : "crate-") + std::to_string(i);
        // The line break and two spaces tie the name to the start of a listed line, and the space
        // after it keeps a longer name from counting: box-2 is not found in the line of box-20.
        listed += Contains(run.out, "\n  " + name + " ") ? 1 : 0;
    }
    EXPECT_EQ(listed, 40) << run.out;
}

// Exit status 2 stands for arguments that are refused, here a bad count or a missing directory,
// and 1 for a good command line whose target directory already holds something.
TEST_F(VantorScene, RefusesBadCountsAndADirectoryInUseWritingNothing) {
    const std::string used = tree.Write("used/keep.txt", "mine");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {{{"0", tree.Path("a")}, 2},
                          {{"1000001", tree.Path("b")}, 2},
                          {{"many", tree.Path("c")}, 2},
                          {{"10"}, 2},
                          {{"10", tree.Path("used")}, 1}};
    for (const Case& c : cases) {
        const ProgramOutcome run = Run(VANTOR_SCENE, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments) << run.err;
        EXPECT_FALSE(run.err.empty()) << "a refusal says why";
    }
    // The directory used is left out here since the test made it itself; the checks below show
    // that its file is unchanged and that no app was added.
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_FALSE(std::filesystem::exists(tree.Path(name))) << name;
    }
    EXPECT_EQ(ReadAll(used), "mine");
    EXPECT_FALSE(std::filesystem::exists(tree.Path("used/app")));
}

TEST_F(VantorScene, AWriteThatFailsTakesAwayEverythingItMade) {
#if defined(_WIN32)
    GTEST_SKIP() << "needs a FIFO among the channel modules to copy; Windows has none";
#else
    tree.MakeDirectory("from/channels");
    // A FIFO with a module's name cannot be copied like a regular file, which makes the run fail
    // while it is copying.
    testplatform::MakeSpecialFile(tree.Path("from/channels/pipe.so"));
    const std::string empty = tree.MakeDirectory("empty");
    // The two targets differ in what has to remain. For new/scene the run must create the parent
    // too, so new itself has to be gone afterwards; empty was there before, so it stays but with
    // nothing in it.
    for (const std::string& target : {tree.Path("new/scene"), empty}) {
        const ProgramOutcome run =
            Run(VANTOR_SCENE, {"10", target, "--app-from", tree.Path("from")});
        EXPECT_EQ(run.exitCode, 1) << target;
        EXPECT_TRUE(Contains(run.err, "cannot copy")) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(tree.Path("new")));
    EXPECT_TRUE(std::filesystem::is_empty(empty));
#endif
}

}  // namespace
