// VantorHostStartUpTest.cpp - vantor-host's start-up on an application directory whose channel
// modules are damaged or missing: it never crashes, exits with status 3, and says what is wrong
// with which module and how to mend it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "ProgramRun.h"
#include "StandInEngine.h"
#include "TestPlatform.h"
#include "vantor/Platform.h"

namespace fs = std::filesystem;

namespace {

// The tests below whose start-up goes through expect 0 instead. A missing Directory module can end
// either way, depending on whether the project needs a definition.
constexpr int kExitStartUp = 3;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string ModuleFile(const std::string& name) { return name + kDynamicLibraryExtension; }

class HostStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(BuiltApplication().empty()) << "IU_APP_DIR names the built application";
        Prepare();
    }

    // A fresh work tree: an application directory of its own with copies of every built module,
    // and a copy of the bundled example project, which needs definitions from both trees.
    void Prepare() {
        // The new tree is built before the old one is let go, and the strings below are then set
        // again from it. A path taken before this call still names the old tree, so it has to be
        // asked for anew.
        tree.reset(new TempTree());
        TempTree& work = *tree;
        // ASSERT leaves the function with a plain return, which is why Prepare returns void and
        // hands its results over in the members.
        ASSERT_TRUE(work.Ok());
        work.MakeDirectory("o");
        app = work.Path("app");
        std::string error;
        ASSERT_TRUE(CopyBuiltApplication(app, error)) << error;
        fs::copy(IU_EXAMPLE_DIR, work.Path("project"), fs::copy_options::recursive);
        project = work.Path("project/Workshop.CGR");
        script = work.Write("s.vhs", "instances\n");
    }

    // Resolved against the tree of the moment: the first damage function calls it inside the loop,
    // after Prepare, and so gets the current case's file.
    std::string Channel(const std::string& name) const {
        return tree->Path("app/channels/" + ModuleFile(name));
    }
    ProgramOutcome RunHost() {
        const ProgramOutcome run = RunProgramToFiles(VANTOR_HOST, {app, project, "-s", script},
                                                     tree->Path("o/out"), tree->Path("o/err"));
        // An exit code of -1 stands for a run that did not end by itself, so a test that calls
        // this checks for a crash besides its own status.
        EXPECT_NE(run.exitCode, -1) << "it exited by itself, without a crash";
        return run;
    }

    std::unique_ptr<TempTree> tree;
    std::string app;
    std::string project;
    std::string script;
};

TEST_F(HostStartUp, WithWholeCopiesOfTheModulesItStartsAndRuns) {
    const ProgramOutcome run = RunHost();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The counterpart to the tests that look for a note: whole modules must give none, or finding
    // one there would prove nothing.
    EXPECT_FALSE(Contains(run.out, "note")) << run.out;
}

TEST_F(HostStartUp, ADamagedOrMisplacedModuleStopsItWithTheModuleAndTheReason) {
    // The registry module and the Directory module of the application directory.
    struct Modules {
        std::string registry;
        std::string directory;
    };
    const std::string noDefinitions = "without it the InterfaceUnique module finds no definition";
    const struct {
        const char* what;
        // Damage and messages are functions because both need full paths, and those are known only
        // once Prepare has made the case's tree.
        std::function<bool(const Modules&)> damage;
        std::function<std::vector<std::string>(const Modules&)> said;  // on standard error
    } cases[] = {
        {"a channel module in the registry's place",
         [&](const Modules& m) {
             // remove yields true only if the file was there, so a wrong path fails the ASSERT in
             // the loop instead of testing an undamaged directory. It also has to come first,
             // since copy_file without options refuses an existing target.
             return fs::remove(m.registry) && fs::copy_file(Channel("Class"), m.registry);
         },
         [](const Modules& m) {
             return std::vector<std::string>{
                 "The InterfaceUnique module cannot be loaded: " + m.registry,
                 "is the module of channel type 'Class'"};
         }},
        {"the registry module cut short",
         [](const Modules& m) {
             return CopyCutShort(BuiltModule(kRegistryModuleName), m.registry, 20000);
         },
         [](const Modules& m) {
             return std::vector<std::string>{m.registry + ": is cut short: it has 20000 bytes"};
         }},
        {"the Directory module cut short",
         [](const Modules& m) {
             return CopyCutShort(BuiltModule(kDirectoryModuleName), m.directory, 20000);
         },
         [&](const Modules& m) {
             // Unlike a bad registry module, this one does not stop the host by itself: the
             // project fails for want of its definitions, and the note names the module behind
             // that.
             return std::vector<std::string>{
                 "the project could not be loaded",
                 "note: " + m.directory + ": is cut short: it has 20000 bytes", noDefinitions};
         }},
        {"no Directory module", [](const Modules& m) { return fs::remove(m.directory); },
         [&](const Modules& m) {
             return std::vector<std::string>{"the project could not be loaded",
                                             "note: " + m.directory + ": ", noDefinitions};
         }},
    };
    for (const auto& c : cases) {
        // SetUp has prepared a tree already, but the damage of one case must not carry over into
        // the next.
        Prepare();
        const Modules modules{Channel(kRegistryModuleName), Channel(kDirectoryModuleName)};
        ASSERT_TRUE(c.damage(modules)) << c.what;
        const ProgramOutcome run = RunHost();
        EXPECT_EQ(run.exitCode, kExitStartUp) << c.what << ": " << run.err;
        for (const std::string& part : c.said(modules)) {
            EXPECT_TRUE(Contains(run.err, part)) << c.what << ": " << run.err;
        }
    }
}

TEST_F(HostStartUp, TheStartUpAccountNotesAMissingDirectoryModule) {
    ASSERT_TRUE(fs::remove(Channel(kDirectoryModuleName)));
    // A project that needs no definition starts; the note says what will not work.
    project = tree->Write("project/Empty.CGR",
                          "VantorGroup 1\nGuid {33333333-0000-4000-8000-000000000003}\n");
    const ProgramOutcome run = RunHost();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // This account goes to standard output and writes <app> for the directory, whereas the
    // refusals above give the real path on standard error.
    EXPECT_TRUE(Contains(
        run.out, Native("  note      <app>/channels/") + ModuleFile(kDirectoryModuleName) + ": "))
        << run.out;
}

TEST_F(HostStartUp, ModulesWithoutTheirLibrariesSayWhichIsMissingAndWhereItBelongs) {
    IU_SKIP_ON_WINDOWS(
        "a module's libraries are found beside the program there, not beside the "
        "module, so an application directory cannot lack them");
    // As installed: the modules look for their libraries in <app>/lib alone, and it is empty.
    tree->MakeDirectory("app/lib");
    const std::string registry = Channel(kRegistryModuleName);
    ASSERT_TRUE(CopyAsInstalled(BuiltModule(kRegistryModuleName), registry));
    const ProgramOutcome run = RunHost();
    EXPECT_EQ(run.exitCode, kExitStartUp) << run.err;
    // The loader takes $ORIGIN as the loading module's own directory, so $ORIGIN/../lib for a
    // module in app/channels comes out at app/lib, the empty directory made above. The expected
    // text gives that directory with its links resolved, hence fs::canonical.
    for (const std::string& part : std::vector<std::string>{
             registry + ": libwin32layer.so: cannot open shared object file",
             "it needs libwin32layer.so", fs::canonical(app).string() + "/lib, $ORIGIN/../lib"}) {
        EXPECT_TRUE(Contains(run.err, part)) << run.err;
    }
}

}  // namespace
