// VantorHostTest.cpp - vantor-host run as a program (the bundled demo, scripts of its own, the
// prompt, and its exit status for bad scripts, missing files and a missing module), and its
// command language driven in process with odd inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GuidText.h"
#include "LineInput.h"
#include "TrailerFiles.h"
#include "VantorHostFixture.h"

namespace fs = std::filesystem;

namespace {

TEST_F(VantorHost, TheBundledDemoShowsEveryCapabilityAndTouchesNothingOfTheBuild) {
    const std::string example = IU_EXAMPLE_DIR;
    // Taken before the run and compared at the very end: the demo works on a scratch copy, so
    // neither the example nor the built Include may differ afterwards.
    const std::string before = TreeState(example) + TreeState(kApp + "/Include");
    const ProgramOutcome run = Run({"--demo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    // A class found in the project, and host classes copied with their companion.
    EXPECT_TRUE(Matches(out, NativePattern("\n( +)load <project>/Parts.CGR\n"))) << out;
    EXPECT_TRUE(
        Matches(out, NativePattern("new in <project>/Include: Furniture.CGR, Furniture.iGR")))
        << out;
    // Geometry is loaded inside the load of Parts: indented deeper, before Parts' load ends.
    std::smatch nested;
    // Group 1 catches the indentation of Parts' load, and \1 followed by one or more blanks
    // demands a deeper one: with Parts at two blanks, Geometry needs at least three. Only list
    // lines, indented deeper as well, may stand between the two, so a load that came after Parts
    // had ended would not match.
    ASSERT_TRUE(std::regex_search(
        out, nested,
        std::regex(NativePattern("\n( +)load <project>/Parts.CGR\n(\\1 +list [^\n]*\n)*(\\1 +)load "
                                 "<project>/Include/Geometry.CGR\n"))))
        << out;
    // The loaded group that lacks Handle, in the module's own words.
    EXPECT_TRUE(Contains(out, Native("Error group loaded supposed to have an interface but it was "
                                     "not found  <project>/Parts.CGR")));
    EXPECT_TRUE(Matches(out, "crate-1: Crate -> Table, ID 0 kept, 1 of 1 reference valid"));
    EXPECT_TRUE(Matches(out, "reference 0 to crate-1 \\(ID 0\\): valid"));
    // The same member is asked for twice, from two groups. Only the answer depends on the asker:
    // Workshop, the project's group, is refused, and Geometry, the group that holds the interface
    // Shape, is let through.
    EXPECT_TRUE(Matches(out, "Shape.Serial [^\n]* from group \\d+ Workshop: refused"));
    EXPECT_TRUE(Matches(out, "Shape.Serial [^\n]* from group \\d+ Geometry: allowed"));
    // At least two texts per function channel: one at once, one a second later.
    EXPECT_TRUE(Matches(out, "\"[0-9.]+% CPU  4X [0-9.]+ms\" \\([2-9] texts written\\)")) << out;
    // The same miss lists no directory before event 4 and both trees after it.
    EXPECT_TRUE(Matches(out, "> load class \\{0D0E0A0D[^\n]*\n[^\n]*not found\n> event4\n"));
    EXPECT_TRUE(Matches(out, NativePattern("> event4\n[^\n]*\n> load class[^\n]*\n[^\n]*not "
                                           "found\n  list <project>[^\n]*\n  list <app>/Include")))
        << out;
    EXPECT_TRUE(Contains(out, "registry  the InterfaceUnique channel deleted"));

    EXPECT_TRUE(fs::is_empty(scratch.Root())) << "the scratch copy is removed at the end";
    EXPECT_EQ(TreeState(example) + TreeState(kApp + "/Include"), before);
}

// Traces two references through a morph. The two takes give numbers 0 and 1, and the release ends
// 0, so one is left when the class changes: hence "1 of 1 reference valid", then 0 not valid and 1
// valid. Releasing 0 does not renumber 1.
TEST_F(VantorHost, AScriptOfItsOwnOnTheKeptExampleSeesIdsAndReferencesThroughAMorph) {
    const std::string script = Script("morph.vhs",
                                      "ref take crate-1\n"
                                      "ref take crate-1\n"
                                      "ref release crate-1 0\n"
                                      "set crate-1 Shape.Label \"a big crate\"\n"
                                      "morph crate-1 Stool\n"  // Stool has Shape at Seat
                                      "ref test crate-1 0\n"
                                      "ref test crate-1 1\n"
                                      "get crate-1 Seat.Label\n"
                                      "get crate-1 Seat.Area\n"
                                      "instances\n");
    // Without --keep the scratch copy would be gone when the run ends, and the comparison of the
    // copied files below needs it.
    const ProgramOutcome run = Run({"--script", script, "--keep"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string root = ScratchOf(run);
    ASSERT_FALSE(root.empty()) << run.out;
    // The copies in the example's Include must equal the application's files byte for byte, the
    // companion Furniture.iGR included.
    for (const char* name : {"Furniture.CGR", "Furniture.iGR", "Geometry.CGR"}) {
        EXPECT_EQ(ReadAll(root + Native("/example/Include/") + name),
                  ReadAll(kApp + "/Include/" + name))
            << name;
    }
    EXPECT_TRUE(Contains(run.out, "kept: " + root));
    EXPECT_TRUE(
        Matches(run.out, "crate-1: Crate -> Stool, ID (\\d+) kept, 1 of 1 reference valid"));
    EXPECT_TRUE(Contains(run.out, "reference 0 to crate-1 (ID 0): not valid"));
    EXPECT_TRUE(Contains(run.out, "reference 1 to crate-1 (ID 0): valid"));
    // Shape sits at another label in Stool; its values came along all the same.
    EXPECT_TRUE(Contains(run.out, "crate-1 Seat.Label = \"a big crate\"\n"));
    // 2.5 is the area crate-1 has as a Crate too, so an unchanged value under the new label shows
    // that the morph carried it rather than set it afresh.
    EXPECT_TRUE(Contains(run.out, "crate-1 Seat.Area = 2.5\n"));
    EXPECT_TRUE(Matches(run.out, "crate-1 +0:0 +Stool +0 +1\n"));
}

// Two names are ambiguous on disk, and only one is settled by what is registered. Creating tile-1
// loads Shapes.CGR, so Shape then means that file's interface although Other.CGR declares one too.
// Trim stands in Other.CGR and Extra.CGR, neither of them registered, so the fourth command is
// refused and the run ends with 1.
TEST_F(VantorHost, AnApplicationAndProjectOfItsOwnTakeCommandsFromStandardInput) {
    const std::string app = OwnApplication(kApp + "/channels");
    work.MakeDirectory("app/Include/sub");
    work.MakeDirectory("proj");
    // Writes one definition file and returns its group identity as text. The first field alone
    // tells the groups apart: 0x11111111 gives {11111111-0000-4000-8000-000000000001}, which the
    // interface.Face line below spells out by hand, so the two must be changed together. The same
    // identity goes into the text and, as a GUID, to the writer.
    const auto definitions = [&](const std::string& path, uint32_t group, const std::string& body) {
        const GUID guid{group, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
        std::string error;
        EXPECT_TRUE(WriteDefinitionGroupFile(
            work.Path(path), "VantorGroup 1\nGuid " + FormatGuidText(guid) + "\n" + body, guid,
            error))
            << error;
        return FormatGuidText(guid);
    };
    const std::string shapes =
        definitions("app/Include/sub/Shapes.CGR", 0x11111111,
                    "Channel Definition\nChannel Interface Shape\nGuid = "
                    "{11111111-0000-4000-8000-0000000000A1}\n"
                    "member.Area = number 1\n"
                    "Channel Class Tile\nGuid = {11111111-0000-4000-8000-0000000000C1}\n"
                    "interface.Face = {11111111-0000-4000-8000-000000000001}/"
                    "{11111111-0000-4000-8000-0000000000A1}\n");
    // Another Shape, and a Trim twice: a name the registry does not know may say too little.
    definitions("app/Include/Other.CGR", 0x22222222,
                "Channel Definition\nChannel Interface Shape\nGuid = "
                "{22222222-0000-4000-8000-0000000000A2}\n"
                "Channel Interface Trim\nGuid = {22222222-0000-4000-8000-0000000000A3}\n");
    definitions("proj/Extra.CGR", 0x44444444,
                "Channel Definition\nChannel Interface Trim\nGuid = "
                "{44444444-0000-4000-8000-0000000000A4}\n");
    const std::string project =
        work.Write("proj/Room.CGR", "VantorGroup 1\nGuid {33333333-0000-4000-8000-000000000003}\n");
    const std::string commands = Script("in.vhs",
                                        "create tile-1 Tile\n"
                                        "get tile-1 Face.Area\n"
                                        "load interface Shape\n"
                                        "load interface Trim\n");
    // The second argument becomes the program's standard input, which is why the refusal further
    // down is reported against "standard input:4" and not against in.vhs.
    const ProgramOutcome run = Run({app, project}, commands);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.out, "tile-1: a new Tile in the project (0:0), ID 0")) << run.out;
    EXPECT_TRUE(Contains(run.out, Native("new in <project>/Include: Shapes.CGR"))) << run.out;
    EXPECT_TRUE(Contains(run.out, "tile-1 Face.Area = 1  (default)"));
    EXPECT_TRUE(Contains(run.out, "interface Shape: slot 0, " + shapes)) << "the registered one";
    EXPECT_TRUE(Contains(run.err, "standard input:4: 'Trim' names 2 interfaces; give the identity"))
        << run.err;
    // The source lies in Include/sub, but the copy lands directly in the project's Include,
    // without the subdirectory.
    EXPECT_TRUE(fs::exists(work.Path("proj/Include/Shapes.CGR")));
}

TEST_F(VantorHost, FramesShowNoProgressLineWhereNoTerminalWatches) {
    // 120 frames of 10 ms take about 1.2 seconds, long enough for the progress line that a
    // terminal would get. A shorter run would show none anywhere and prove nothing.
    const ProgramOutcome run = Run({"--quiet", "--script", Script("long.vhs", "frames 120 10\n")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "120 frames in ")) << run.out;
    EXPECT_FALSE(Contains(run.out + run.err, "s left")) << run.out << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(VantorHost, ARefusedScriptLineStopsTheRunWithItsLineNumberAndExitStatusOne) {
    // The cases cover the kinds of refusal: an unknown command, missing words, a number out of
    // range, unknown names, an open quote, a value of the wrong type and a class not loaded.
    // 99999999999999999999 is larger than 64 bits can hold, so it must be refused while it is read
    // and not wrap round into the range.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"frobnicate now", "unknown command 'frobnicate' (help lists the commands)"},
        {"get", "usage: get INSTANCE [LABEL.MEMBER]"},
        {"frames 99999999999999999999", "COUNT must be a whole number from 1 to 10000"},
        {"get nobody", "no class instance is named 'nobody'"},
        {"load class Nothing", "no class named Nothing is registered or declared"},
        {"set crate-1 Shape.Label \"open", "a quote is not closed"},
        {"set crate-1 Shape.Area big", "cannot set Shape.Area"},
        {"morph crate-1 Vase", "class Vase is not loaded, and a morph loads nothing"},
    };
    for (const auto& c : cases) {
        const std::string script =
            Script("bad.vhs", std::string("# a comment and a blank line first\n\ninstances\n") +
                                  c.line + "\ninstances\n");
        const ProgramOutcome run = Run({"-s", script});
        EXPECT_EQ(run.exitCode, 1) << c.line;
        EXPECT_TRUE(Contains(run.err, std::string("bad.vhs:4: ") + c.message)) << run.err;
        // The line before ran, the line after did not, and the host still ended in order.
        const size_t first = run.out.find("> instances\n");
        // The echo of the command serves as the count: one for the line before the refusal, and a
        // second only if the script went on. Should the first be missing, npos + 1 wraps to 0 and
        // the second search simply starts at the beginning.
        EXPECT_NE(first, std::string::npos) << c.line;
        EXPECT_EQ(run.out.find("> instances\n", first + 1), std::string::npos) << c.line;
        EXPECT_TRUE(Contains(run.out, "modules   unloaded")) << c.line;
    }
}

TEST_F(VantorHost, MissingFilesAMissingModuleAndBadArgumentsExitWithAClearMessage) {
    // Every module but the registry's.
    work.MakeDirectory("modules");
    // Leaving the registry module out of this list is the whole point: the application made from
    // the directory is complete otherwise, so the failure in its case can only come from that
    // module. A channel module added to the build has to be added here too.
    for (const char* module : {"Class", "ClassInstance", "Directory", "Interface"}) {
        const std::string name = std::string(module) + kDynamicLibraryExtension;
        std::error_code failure;
        ASSERT_TRUE(
            ShareForReading(kApp + "/channels/" + name, work.Path("modules/" + name), failure))
            << failure.message();
    }
    const std::string app = OwnApplication(work.Path("modules"));
    const std::string project =
        work.Write("proj/P.CGR", "VantorGroup 1\nGuid {33333333-0000-4000-8000-000000000003}\n");
    const std::string broken = work.Write("proj/Broken.CGR", "VantorGroup 1\nnonsense\n");
    const std::string script = Script("ok.vhs", "instances\n");
    // The statuses fall into two groups: 3 for something that cannot be read, found or loaded, 2
    // for arguments that do not fit together or are unknown. Some messages are given only up to
    // the point where they go into detail, since the check looks for a part of the text.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--script", work.Path("missing.vhs")},
         3,
         "vantor-host: cannot read the script " + work.Path("missing.vhs") +
             ": No such file or directory\n"},
        {{"--script", work.Root()},
         3,
         "vantor-host: cannot read the script " + work.Root() + ": Is a directory\n"},
        {{kApp, work.Path("proj/Missing.CGR"), "-s", script}, 3, "no project group file"},
        {{work.Path("nothing"), project, "-s", script}, 3, "no application directory"},
        {{app, project, "-s", script}, 3, "The InterfaceUnique module cannot be loaded: "},
        {{BuiltCopy(), broken, "-s", script}, 3, "the project could not be loaded: "},
        {{kApp}, 2, "give both APP and PROJECT, or neither"},
        {{"--no-such-option"},
         2,
         "vantor-host: The following argument was not expected: --no-such-option"},
        {{"--demo", "--script", script}, 2, "vantor-host: --demo runs the bundled demo"},
    };
    // The cases share one work tree and leave it as it was, so their order does not matter.
    for (const auto& c : cases) {
        const ProgramOutcome run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        // Nothing but the reason: no account of an end after a start that never was.
        EXPECT_FALSE(Contains(run.out, "modules   unloaded")) << run.out;
    }
    const ProgramOutcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(Matches(version.out, "^vantor-host [0-9]+\\.[0-9]+\\.[0-9]+\n$")) << version.out;
    const ProgramOutcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.out, "--script"));
    // Checked once, after the failures and the two informational runs together: whatever point a
    // run got to, it must have left no scratch copy.
    EXPECT_TRUE(fs::is_empty(scratch.Root())) << "no scratch copy is left behind";
}

// A script is read from a regular file: a FIFO without a writer, an endless device or the null
// device is refused at once, unread, with the reason (given to --script, exit 3; to source, the
// refused line, exit 1), and the run never waits on it.
TEST_F(VantorHost, AScriptThatIsNoRegularFileIsRefusedUnreadAtOnce) {
    std::vector<std::string> devices{hosttestplatform::kNullDevice};
#if !defined(_WIN32)
    // FIFOs and /dev/zero do not exist on Windows; its null device is tried there.
    const std::string fifo = work.Path("fifo");
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here. A host that
    // opened the script before looking at what kind of file it is would hang in this test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    devices.push_back(fifo);
    devices.push_back("/dev/zero");
#endif
    for (const std::string& device : devices) {
        SCOPED_TRACE(device);
        const std::string reason = "cannot read the script " + device + ": Not a regular file";
        // Given as the script itself, the device is refused before the host has anything to start,
        // so the status is 3. Inside a script, the source command is a refused line like others:
        // status 1, the place "s.vhs:1", and an orderly end of the host that was already running.
        const ProgramOutcome given = Run({"--script", device});
        EXPECT_EQ(given.exitCode, 3);
        EXPECT_TRUE(Contains(given.err, "vantor-host: " + reason)) << given.err;
        const ProgramOutcome sourced =
            Run({"--script", Script("s.vhs", "source " + device + "\n")});
        EXPECT_EQ(sourced.exitCode, 1);
        EXPECT_TRUE(Contains(sourced.err, "s.vhs:1: " + reason)) << sourced.err;
        EXPECT_TRUE(Contains(sourced.out, "modules   unloaded")) << "the host ends in order";
    }
}

// Of a line longer than a command line may be, no more is read than shows it too long: a
// script (or standard input) whose first line never ends is refused at once.
TEST_F(VantorHost, ALineTooLongIsRefusedWithoutReadingItToItsEnd) {
    // 3 MiB, 3145728 bytes, against a limit of 4096: far more than needed to show the line too
    // long.
    const std::string longLine(3 * 1024 * 1024, 'x');
    const ProgramOutcome script = Run({"--script", Script("long.vhs", longLine + "\ninstances\n")});
    EXPECT_EQ(script.exitCode, 1);
    EXPECT_TRUE(Contains(script.err, "long.vhs:1: the line is longer than 4096 bytes"))
        << script.err;
    EXPECT_FALSE(Contains(script.out, "> instances"));
    // Exactly as long as it may be, with a "\r\n" ending: taken; a byte more: refused.
    const std::string longest = "instances" + std::string(kMaximumCommandLine - 9, ' ');
    const ProgramOutcome taken = Run({"--script", Script("a.vhs", longest + "\r\n")});
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_TRUE(Contains(taken.out, "crate-1")) << taken.out;
    EXPECT_EQ(Run({"--script", Script("b.vhs", longest + " \r\n")}).exitCode, 1);
#if !defined(_WIN32)
    // As a script this device is refused for its kind; as standard input it is read, and it yields
    // bytes without end and without a line break. Only a reader that stops at the limit can finish
    // here.
    const ProgramOutcome endless = Run({"--quiet"}, "/dev/zero");
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_TRUE(Contains(endless.err, "standard input:1: the line is longer than 4096 bytes"))
        << endless.err;
#endif
}

TEST_F(VantorHost, AProjectThatCannotLoadShowsTheLoadsAndMessagesThatNameTheCauseAndNoEnd) {
    // The identity is used in three forms that must agree: as text inside Defs.CGR, as the GUID
    // given to the writer, and as the group part of chair's Class, through which the project leads
    // to that file.
    const std::string group = "{44444444-0000-4000-8000-000000000001}";
    GUID guid{};
    ASSERT_TRUE(ParseGuidText(group, guid));
    std::string error;
    work.MakeDirectory("proj");
    // A definition file found by its trailer whose text does not parse.
    ASSERT_TRUE(WriteDefinitionGroupFile(
        work.Path("proj/Defs.CGR"), "VantorGroup 1\nGuid " + group + "\nChannel\n", guid, error))
        << error;
    // The Class line is the fourth line of Room.CGR, and the bare Channel is the third of
    // Defs.CGR. That gives the two places expected below, Defs.CGR:3 as the cause and Room.CGR:4
    // as its consequence.
    const std::string project =
        work.Write("proj/Room.CGR",
                   "VantorGroup 1\nGuid {44444444-0000-4000-8000-000000000002}\n"
                   "Channel ClassInstance chair\nClass = " +
                       group + "/{44444444-0000-4000-8000-0000000000C1}\n");
    const std::string script = Script("ok.vhs", "instances\n");
    const std::string built = BuiltCopy();
    // --quiet hides the account of a start-up that works, not the cause of one that fails.
    for (const bool quiet : {false, true}) {
        std::vector<std::string> arguments{built, project, "--script", script};
        if (quiet) arguments.push_back("--quiet");
        const ProgramOutcome run = Run(arguments);
        EXPECT_EQ(run.exitCode, 3);
        // The first cause, the nested file's line, by its real path; not the project's line.
        EXPECT_TRUE(Contains(run.err, "vantor-host: the project could not be loaded: " +
                                          work.Path("proj/Defs.CGR") + ":3: "))
            << run.err;
        EXPECT_TRUE(Contains(run.err, "(the first cause; 2 load messages in all")) << run.err;
        // The project's load is listed first although the nested one fails first, and the nested
        // one stands two blanks deeper. At most one other line may come between them.
        EXPECT_TRUE(
            Matches(run.out, NativePattern("\n  load <project>/Room.CGR  \\(failed\\)\n"
                                           "[^\n]*\n?    load <project>/Defs.CGR  \\(failed\\)\n")))
            << run.out;
        // Locations keep their real paths, so that an editor can open them.
        EXPECT_TRUE(Contains(run.out, "  sink C: " + work.Path("proj/Defs.CGR") + ":3: "))
            << run.out;
        EXPECT_TRUE(Contains(run.out, "  sink C: " + work.Path("proj/Room.CGR") + ":4: "))
            << run.out;
        // The host did not get as far as a running project, so it must not print the closing
        // account of one.
        EXPECT_FALSE(Contains(run.out, "End")) << run.out;
        EXPECT_FALSE(Contains(run.out, "deleted")) << run.out;
    }
}

// An application of the test's own whose Include holds Seats.CGR (class Bench) with its companion
// Seats.iGR of companionBytes bytes, and the project file of a project beside it.
std::string SeatsApplication(TempTree& work, size_t companionBytes, std::string& project) {
    const std::string group = "{55555555-0000-4000-8000-000000000001}";
    GUID guid{};
    EXPECT_TRUE(ParseGuidText(group, guid));
    std::string error;
    EXPECT_TRUE(WriteDefinitionGroupFile(work.Path("app/Include/Seats.CGR"),
                                         "VantorGroup 1\nGuid " + group +
                                             "\nChannel Definition\nChannel Class Bench\nGuid = "
                                             "{55555555-0000-4000-8000-0000000000C1}\n",
                                         guid, error))
        << error;
    work.Write("app/Include/Seats.iGR", std::string(companionBytes, 'c'));
    project =
        work.Write("proj/Hall.CGR", "VantorGroup 1\nGuid {55555555-0000-4000-8000-000000000002}\n");
    return work.Path("app");
}

TEST_F(VantorHost, AnIncludeTheModuleCannotWriteIsNoted) {
    // Both cases put something other than a plain directory at the project's Include. The class
    // must load all the same, with a note in place of the copy.
    const struct {
        const char* what;
        bool link;
        const char* note;
    } cases[] = {
        {"a file", false, "  note: <project>/Include is not a directory\n"},
        {"a link", true,
         "  note: <project>/Include is a link, not a directory of the project's own: nothing is "
         "copied through it\n"},
    };
    OwnApplication(kApp + "/channels");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The application stays, but the project is made anew for each case: the file left at
        // proj/Include by the first would otherwise stand in the way of the link. remove_all
        // deletes a link itself and does not follow it.
        std::filesystem::remove_all(work.Path("proj"));
        std::filesystem::remove_all(work.Path("elsewhere"));
        std::string project;
        const std::string app = SeatsApplication(work, 10, project);
        const std::string outside = work.MakeDirectory("elsewhere");
        if (c.link) {
            if (!testplatform::MakeDirectoryLink(outside, work.Path("proj/Include"))) {
                // GTEST_SKIP would leave the whole test and mark it skipped although the case with
                // the file has run, so only this case is passed over.
                std::cout << "[   SKIP   ] directory links cannot be made here\n";
                continue;
            }
        } else {
            work.Write("proj/Include",
                       "a file where the module would make its Include directory\n");
        }
        // The class is loaded twice on purpose, to give the note a chance to appear twice.
        const ProgramOutcome run = Run(
            {app, project, "--script", Script("load.vhs", "load class Bench\nload class Bench\n")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, Native(c.note))) << run.out;
        // The first and the last place of the word are the same only if it occurs once. That it
        // occurs at all is settled by the check above, since two failed searches would be equal
        // too.
        EXPECT_EQ(run.out.find("note:"), run.out.rfind("note:")) << "said once";
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing is written outside the project";
    }
}

TEST_F(VantorHost, ACopyThatFailsForAFullDiskSaysWhatFailedAndWhy) {
    IU_SKIP_ON_WINDOWS("a small file system of its own is mounted in a user namespace");
    const char* unshare = "/usr/bin/unshare";
    if (!std::filesystem::exists(unshare)) GTEST_SKIP() << "no " << unshare;
    OwnApplication(kApp + "/channels");
    std::string project;
    // A companion larger than the whole file system mounted on the project's Include.
    const std::string app = SeatsApplication(work, 256 * 1024, project);
    const std::string include = work.MakeDirectory("proj/Include");
    const std::string script = Script("load.vhs", "load class Bench\n");
    const ProgramOutcome run =
        RunProgramToFiles(unshare,
                          {"--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                           "mount -t tmpfs -o size=64k tmpfs \"$0\" && exec \"$@\"", include,
                           VANTOR_HOST, app, project, "--script", script},
                          work.Path("o/out"), work.Path("o/err"));
    // Some systems forbid such namespaces or mounts. The tools then name themselves on standard
    // error, which tells a machine that cannot run the test from a host that fails it.
    if (Contains(run.err, "mount") || Contains(run.err, "unshare")) {
        GTEST_SKIP() << "no file system can be mounted here: " << run.err;
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The companion of 256 KiB cannot fit in 64 KiB, while Seats.CGR alone would. It is held back
    // all the same, so that the project does not end up with a definition that lacks its
    // companion. The load still succeeds, hence status 0.
    EXPECT_TRUE(Contains(run.out,
                         "  note: copying Seats.iGR into <project>/Include failed: No "
                         "space left on device; Seats.CGR is not copied without it\n"))
        << run.out;
}

TEST_F(VantorHost, QuietShowsOnlyTheAnswersAndCommandsComeFromStandardInputThatIsNoTerminal) {
    const std::string commands = Script("in.vhs", "get crate-1 Shape.Area\n");
    const ProgramOutcome run = Run({"--quiet"}, commands);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compared whole, not in part, so that any further line, such as one of the start-up account,
    // fails the test. The echoed command belongs to what --quiet still shows.
    EXPECT_EQ(run.out, "> get crate-1 Shape.Area\ncrate-1 Shape.Area = 2.5\n");
    EXPECT_TRUE(fs::is_empty(scratch.Root()));
}

TEST_F(VantorHost, AFailedExpectationStopsTheScriptWithWhatWasExpectedNamingTheScriptAsGiven) {
    Script("checks/crate.vhs", "expect class crate-1 Crate\nexpect value crate-1 Shape.Area 3\n");
    // The script as the user gave it: here a path relative to the current directory.
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole test process and is inherited by the host. It is
    // set back right after the run, before any check, so that the other tests are not affected.
    fs::current_path(work.Root());
    const ProgramOutcome run = Run({"--script", Native("checks/crate.vhs")});
    fs::current_path(before);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              Native("checks/crate.vhs") + ":2: expected crate-1 Shape.Area = 3, got 2.5\n");
    EXPECT_TRUE(Contains(run.out, "as expected: crate-1 is a Crate"));
}

TEST_F(VantorHost, AMorphOfARepeatedInterfaceSaysWhichPositionKeptItsValuesAndWhichLostThem) {
    const std::string group = "{66666666-0000-4000-8000-000000000001}";
    GUID guid{};
    ASSERT_TRUE(ParseGuidText(group, guid));
    const std::string growth = group + "/{66666666-0000-4000-8000-0000000000A1}";
    const std::string soil = group + "/{66666666-0000-4000-8000-0000000000A2}";
    std::string error;
    work.MakeDirectory("proj");
    // Plant has Growth twice, at Root and Stem, and Herb only once, at Only. Interfaces are
    // matched in order: Root's values go to Only, Stem's find no second place and are dropped.
    // Bed's Soil goes to the label Soil, although it is last in Plant and first in Herb.
    ASSERT_TRUE(WriteDefinitionGroupFile(
        work.Path("proj/Garden.CGR"),
        "VantorGroup 1\nGuid " + group +
            "\nChannel Definition\n"
            "Channel Interface Growth\nGuid = {66666666-0000-4000-8000-0000000000A1}\n"
            "member.Height = number 1\n"
            "Channel Interface Soil\nGuid = {66666666-0000-4000-8000-0000000000A2}\n"
            "member.Acidity = number 7\n"
            "Channel Class Plant\nGuid = {66666666-0000-4000-8000-0000000000C1}\n"
            "interface.Root = " +
            growth + "\ninterface.Stem = " + growth + "\ninterface.Bed = " + soil +
            "\n"
            "Channel Class Shrub\nGuid = {66666666-0000-4000-8000-0000000000C2}\n"
            "interface.Bed = " +
            soil + "\ninterface.Main = " + growth + "\ninterface.Side = " + growth +
            "\n"
            "Channel Class Herb\nGuid = {66666666-0000-4000-8000-0000000000C3}\n"
            "interface.Soil = " +
            soil + "\ninterface.Only = " + growth + "\n",
        guid, error))
        << error;
    const std::string project =
        work.Write("proj/Yard.CGR",
                   "VantorGroup 1\nGuid {66666666-0000-4000-8000-000000000002}\n"
                   "Channel ClassInstance fern\nClass = " +
                       group + "/{66666666-0000-4000-8000-0000000000C1}\n");
    // Herb is loaded by a line of its own because a morph loads nothing. Acidity is set to 5 since
    // its default is 7: reading 5 afterwards proves that the value was carried, where 7 would mean
    // a fresh interface.
    const ProgramOutcome run =
        Run({BuiltCopy(), project, "--script",
             Script("morph.vhs",
                    "set fern Bed.Acidity 5\nload class Herb\nmorph fern Herb\n"
                    "get fern Soil.Acidity\n")});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_TRUE(Contains(run.out,
                         "fern: Plant -> Herb, ID 0 kept, 0 of 0 references valid\n"
                         "  position  interface  values\n"
                         "  Root      Growth     carried to Only\n"
                         "  Stem      Growth     dropped\n"
                         "  Bed       Soil       carried to Soil\n"))
        << run.out;
    EXPECT_TRUE(Contains(run.out, "fern Soil.Acidity = 5\n"));
}

TEST_F(VantorHost, TypedAtATerminalItGoesOnAfterARefusedLineAndPutsNoPromptInAFile) {
    IU_SKIP_ON_WINDOWS("a terminal to type at takes a pseudo-terminal, which Windows lacks");
    // The lines are typed at a pseudo-terminal that serves as standard input, while output still
    // goes to files. The prompt depends on both, so input from a terminal alone must not bring it
    // out.
    const hosttestplatform::TypedTerminal terminal("help\nfrobnicate\ninstances\nquit\n");
    ASSERT_EQ(terminal.Error(), "");
    const ProgramOutcome run = Run({"--script", "-"}, terminal.Path());
    // In a script the unknown command would end the run with 1. At a terminal it is reported with
    // "error: " and no file or line, the next line runs, and quit ends with 0.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Contains(run.out, "vantor> ")) << "standard output is a file, not a terminal";
    EXPECT_TRUE(Contains(run.out, "load-all")) << "help lists the commands";
    EXPECT_TRUE(Contains(run.err, "error: unknown command 'frobnicate'"));
    EXPECT_TRUE(Matches(run.out, "crate-1 +0:0 +Crate")) << "the line after the refusal ran";
}

TEST_F(VantorHost, StandardInputThatIsNoTerminalGetsNoPrompt) {
    // The null device is a character device, as a terminal is, but nobody types at it.
    const std::string script = Script("typed.vhs", "instances\n");
    // The null device ends at once without a single command, and the script holds one. Both are a
    // normal end of input, so the status is 0 even if nothing was run.
    for (const std::string& input : {std::string(hosttestplatform::kNullDevice), script}) {
        const ProgramOutcome run = Run({"--script", "-"}, input);
        EXPECT_EQ(run.exitCode, 0) << input << ": " << run.err;
        EXPECT_FALSE(Contains(run.out, "vantor> ")) << input << ": " << run.out;
    }
}

TEST_F(HostCommandLanguage, OddLinesAreRefusedWithAReasonAndChangeNothing) {
    const std::string before = State();
    // Many entries sit just past a limit: 0 and 10001 frames, 2147483648 as the first number over
    // a signed 32-bit integer, 18446744073709551616 as the first over 64 bits, 5000 characters
    // against 4096. The entry with a zero byte passes its length, 23, because the string would
    // otherwise end at that byte and leave "get crate-1", a command without a fault.
    const std::string odd[] = {
        "\"",
        "get \"\"",
        "load class \"\"",
        "\x01 instances",
        std::string("get crate-1\0 Shape.Area", 23),
        "frames 0",
        "frames 10001",
        "frames 1 1001",
        "frames 18446744073709551616",
        "frames -0",
        "frames 0x10",
        "frames 1e3",
        "frames \" 5\"",
        "ref",
        "ref take",
        "ref frob crate-1",
        "ref take crate-1 0",
        "ref test crate-1",
        "ref test crate-1 -1",
        "ref test #-1 0",
        "ref release #99999999999 0",
        "ref release crate-1 2147483648",
        "load",
        "load thing Table",
        "load class {",
        "load class {}/{}",
        "load interface /",
        "load class {C9FA7C22-BED3-4303-887F-1081DEAC9185",
        "create",
        "create bad/name Crate",
        "create #7 Crate",
        "create " + std::string(64, 'n') + " Crate",
        "create crate-1 Crate",
        "create fresh NoSuchClass",
        "create fresh Shape",
        "set crate-1 Shape.Area \"\"",
        "set crate-1 Shape.Area nan",
        "set crate-1 Shape.Area 1e999",
        "set crate-1 Nothing.Area 1",
        "set crate-1 Shape.Nothing 1",
        "get crate-1 .",
        "get crate-1 Shape.",
        "get crate-1 .Area",
        "get crate-1 Shape.Area.Too",
        "get crate-1 Shape.Area extra",
        "get #99 Shape.Area",
        "get крейт-1",
        "reset crate-1 Shape",
        "morph crate-1 Nothing",
        "morph crate-1 Vase",
        "morph nobody Table",
        "private 99 Shape Serial",
        "private 2147483648 Shape Serial",
        "private Workshop Shape 99",
        "private Workshop Shape -1",
        "private {00000000-0000-0000-0000-000000000000} Shape Serial",
        "private Workshop Finish Gloss",
        "function crate-1 Shape.Area 0 1",
        "function crate-1 Shape.Area 101 1",
        "function crate-1 Shape.Area 1 10001",
        "function crate-1 Shape.Area 1",
        "profile maybe",
        "profile",
        "help nothing",
        "event4 now",
        "channels Nowhere",
        "channels 99",
        "channels Workshop Geometry",
        std::string(5000, 'a'),
    };
    for (const std::string& line : odd) {
        // A fresh string for each line, so that a reason left by the line before cannot pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(commands.Run(line, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
        commands.ReportActivity();
    }
    // Compared once, after all the lines: a refusal that changed something halfway shows here,
    // though not which line did it.
    EXPECT_EQ(State(), before);
}

TEST_F(HostCommandLanguage, ChannelsListsTheProjectsChannelsOrANamedGroupsWithTheirTypes) {
    std::string error;
    ASSERT_TRUE(commands.Run("channels", error)) << error;
    EXPECT_TRUE(Matches(out.str(), "group \\d+ Workshop:")) << out.str();
    EXPECT_TRUE(Matches(out.str(), "crate-1 \\(\\d+:\\d+\\) +ClassInstance +-")) << out.str();
    // Empties the collected output, so that the checks below can match only what the second
    // command wrote.
    out.str("");
    ASSERT_TRUE(commands.Run("channels Geometry", error)) << error;
    EXPECT_TRUE(Matches(out.str(), "Definition")) << out.str();
    EXPECT_TRUE(Matches(out.str(), "Shape \\(\\d+:\\d+\\) +Interface")) << out.str();
}

TEST_F(HostCommandLanguage, RandomLinesOfItsOwnWordsNeverBreakIt) {
    // Mixes commands, good and bad names, numbers at the edges and broken quoting. The empty word
    // only adds a blank, and a lone quote leaves the line open unless a second one closes it, in
    // which case the words between become one.
    const std::vector<std::string> words = {
        "load",
        "class",
        "interface",
        "load-all",
        "create",
        "get",
        "set",
        "reset",
        "ref",
        "take",
        "test",
        "release",
        "morph",
        "private",
        "function",
        "profile",
        "on",
        "off",
        "frames",
        "event4",
        "registries",
        "instances",
        "groups",
        "channels",
        "include",
        "feedback",
        "messages",
        "help",
        "crate-1",
        "table-1",
        "#0",
        "#1",
        "#-1",
        "Table",
        "Crate",
        "Stool",
        "Vase",
        "Lamp",
        "Shape",
        "Shape.Area",
        "Shape.Label",
        "Label.Tag",
        "Colour.Hue",
        "Seat.Area",
        "Serial",
        "Workshop",
        "Geometry",
        "0",
        "1",
        "2",
        "-1",
        "2147483648",
        "1.5",
        "\"",
        "\"a b\"",
        "",
        "{C9FA7C22-BED3-4303-887F-1081DEAC9185}",
        "{EBA0B8C2-9C26-486D-8069-076569001165}/{C9FA7C22-BED3-4303-887F-1081DEAC9185}"};
    // A fixed seed makes a failure repeatable: with the same standard library the same 2000 lines
    // come up in each run. Adding or reordering words changes them.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> length(1, 5);
    for (int n = 0; n < 2000; ++n) {
        std::string line;
        for (int w = length(random); w > 0; --w) line += words[pick(random)] + " ";
        std::string error;
        // The result is left unread on purpose, since a random line may be accepted or refused.
        // What is tested is that the host survives, with the effects of earlier lines, such as
        // morphs and released references, still in place for the later ones.
        commands.Run(line, error);
        commands.ReportActivity();
    }
    // Still a working host afterwards.
    std::string error;
    EXPECT_TRUE(commands.Run("instances", error)) << error;
    EXPECT_TRUE(commands.Run("frames 2", error)) << error;
}

TEST(SplitWords, BlanksSeparateAndQuotesGroupWithTheirTwoEscapes) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"set x \"a b\"", {"set", "x", "a b"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
    };
    for (const auto& c : cases) {
        // Starts out filled, to show that a successful split replaces the words and does not add
        // to them.
        std::vector<std::string> words{"left over"};
        std::string error;
        EXPECT_TRUE(SplitWords(c.line, words, error)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    // After a failure the caller's words must be as they were, so the open quote may not leave the
    // "a" that was already split off.
    std::vector<std::string> words{"kept"};
    std::string error;
    EXPECT_FALSE(SplitWords("a \"b", words, error));
    EXPECT_EQ(words, std::vector<std::string>{"kept"});
    // A carriage return inside a line is neither a blank nor part of a word. The one in a "\r\n"
    // ending does no harm in a script, as the test of the longest line shows.
    EXPECT_FALSE(SplitWords("a\rb", words, error));
}

}  // namespace
