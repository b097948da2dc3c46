// VantorDefsTest.cpp - vantor-defs run as a program: its usage conventions, show, stamp (checked
// against the engine's loader) and scan over a tree with shadowed and trailer-less files.
// VantorDefsFileCommandsTest.cpp has the rest of what it does to one file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#if defined(_WIN32)
#include <windows.h>
#endif

#include "GuidText.h"
#include "HostTestSupport.h"
#include "ProgramRun.h"
#include "TestGuids.h"
#include "TrailerFiles.h"
#include "VantorDefsFixture.h"

namespace {

// Runs the vantor-defs program through the fixture's Start and judges it from outside: exit
// status, standard output, standard error and the bytes left in the files. The statuses checked
// are 0 for success, 1 for a path that cannot be read, 2 for a usage error and 3 for a file
// without a trailer. Input files are made in the fixture's tree, either as plain text or with a
// trailer from WriteDefinitionGroupFile. The stamp test also hands its file to the in-process
// engine, and the last scan test splits its output with Rows.
TEST_F(VantorDefs, HelpUsageErrorsAndExitCodesFollowTheUsualConventions) {
    // Each command with its arguments.
    const ProgramOutcome help = Start({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"show FILE", "stamp FILE [GUID] [--force]", "strip FILE",
                                "check [--app DIR] FILE...", "scan DIR", "Exit status"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command << "\n" << help.out;
    }
    const ProgramOutcome version = Start({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("vantor-defs ", 0), 0u) << version.out;

    // Usage errors: the program's name first, then what is wrong.
    const std::string file = tree.Write("a.cgr", DefinitionGroupText(1));
    // said is the start that standard error must have. Some rows give the whole first message,
    // others only the program and command, which leaves the rest of the wording free.
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } usageErrors[] = {
        {{}, "vantor-defs: "},
        {{"frobnicate"}, "vantor-defs: unknown command 'frobnicate' (the commands: show stamp "},
        {{"--no-such-option"}, "vantor-defs: unknown option '--no-such-option'"},
        {{"show"}, "vantor-defs show: FILE is required"},
        {{"show", file, "extra"}, "vantor-defs show: "},
        {{"stamp", file, "nope"}, "vantor-defs stamp: GUID: not a GUID: nope"},
        {{"stamp", file, "--forse"}, "vantor-defs stamp: "},
        {{"scan"}, "vantor-defs scan: DIR is required"},
    };
    for (const auto& c : usageErrors) {
        const ProgramOutcome run = Start(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(c.arguments);
        // rfind with position 0 can match only at the very start, so a message that appears after
        // other output fails.
        EXPECT_EQ(run.err.rfind(c.said, 0), 0u) << run.err;
    }
    // Two of the rows above ran stamp on this existing file, so unchanged bytes show that the
    // arguments were refused before any write.
    EXPECT_EQ(ReadAll(file), DefinitionGroupText(1)) << "a refused stamp writes nothing";
}

TEST_F(VantorDefs, GuidPrintsANewRandomGuidAsTextAndAsTheSameCInitializer) {
    const ProgramOutcome first = Start({"guid"});
    const ProgramOutcome second = Start({"guid"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::istringstream lines(first.out);
    std::string text;
    std::string initializer;
    // The first line is the GUID as text, the second the C initializer; both must be there before
    // either is parsed.
    ASSERT_TRUE(std::getline(lines, text) && std::getline(lines, initializer)) << first.out;
    GUID guid{};
    ASSERT_TRUE(ParseGuidText(text, guid)) << text;
    // Parsing and formatting again must give the same text, so the program prints exactly the form
    // FormatGuidText does.
    EXPECT_EQ(text, FormatGuidText(guid));
    // The version is the top four bits of Data3: 0x4A1B >> 12 is 4.
    EXPECT_EQ((guid.Data3 >> 12), 4) << "version 4";
    // The variant is the top two bits of the first Data4 byte, binary 10, so that byte lies in
    // 0x80 to 0xBF: 0xA3 >> 6 is 2.
    EXPECT_EQ((guid.Data4[0] >> 6), 2) << "the variant of RFC 4122";
    // The initializer holds the same fields, in C's hexadecimal.
    unsigned fields[11] = {};
    // sscanf returns how many fields it converted: one for Data1, two for Data2 and Data3, eight
    // for the bytes of Data4, so 11. It stops at the first mismatch, and a missing brace or comma
    // between fields lowers the count.
    ASSERT_EQ(std::sscanf(initializer.c_str(),
                          "{0x%8X, 0x%4X, 0x%4X, {0x%2X, 0x%2X, 0x%2X, 0x%2X, 0x%2X, 0x%2X, 0x%2X, "
                          "0x%2X}}",
                          &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5],
                          &fields[6], &fields[7], &fields[8], &fields[9], &fields[10]),
              11)
        << initializer;
    EXPECT_EQ(fields[0], guid.Data1);
    EXPECT_EQ(fields[1], guid.Data2);
    EXPECT_EQ(fields[2], guid.Data3);
    // The Data4 bytes follow the three leading fields, so byte i is at fields[3 + i].
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(fields[3 + i], guid.Data4[i]) << i;
    EXPECT_NE(first.out, second.out) << "a new GUID each time";
}

TEST_F(VantorDefs, ShowPrintsTheGroupGuidOrSaysThereIsNoTrailer) {
    const std::string stamped = tree.Path("Stamped.CGR");
    std::string error;
    // The trailer is written by the library function and not by the stamp command, so this test of
    // show does not depend on stamp working.
    ASSERT_TRUE(WriteDefinitionGroupFile(stamped, DefinitionGroupText(3), TestGuid(3), error));
    const std::string plain = tree.Write("Plain.CGR", DefinitionGroupText(4));

    ProgramOutcome run = Start({"show", stamped});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, FormatGuidText(TestGuid(3)) + "\n");
    run = Start({"show", plain});
    EXPECT_EQ(run.exitCode, 3) << "a status of its own, for scripts to test";
    // The missing trailer is an answer, not an error: it goes to standard output, and only the
    // status sets it apart.
    EXPECT_EQ(run.out, plain + " carries no definition trailer\n");
}

TEST_F(VantorDefs, FilesThatCannotBeReadAreErrorsWithAClearMessage) {
    const std::vector<std::string> unreadable = tree.UnreadablePaths();
    // The last path in the list has to be the one that does not exist; the check after the loop
    // relies on that order.
    const std::string missing = unreadable.back();
    for (const std::string& path : unreadable) {
        // The GUID given to stamp is well formed, so the status must be 1 for the file and not 2
        // for the arguments.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"show", path},
              std::vector<std::string>{"stamp", path, FormatGuidText(TestGuid(1))}}) {
            const ProgramOutcome run = Start(arguments);
            EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(arguments);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(ReadAll(missing), "<missing>") << "stamping a missing file creates none";
    const ProgramOutcome scan = Start({"scan", missing});
    EXPECT_EQ(scan.exitCode, 1);
    EXPECT_NE(scan.err.find(missing), std::string::npos) << scan.err;
}

// The scan opens each file as the module does, without sharing: a file another program holds
// open at that moment is named as such, not as a file without a creation time.
TEST_F(VantorDefs, ScanNamesAFileThatAnotherProgramHoldsOpen) {
#if !defined(_WIN32)
    GTEST_SKIP() << "sharing modes bind other programs only on Windows";
#else
    const std::string path = tree.Write("Held.CGR", DefinitionGroupText(5));
    // The holder shares reading, writing and deleting, so it does not itself forbid other opens.
    // The conflict comes from the scan, which asks for no sharing while this handle exists.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const ProgramOutcome scan = Start({"scan", tree.Root()});
    // The handle must stay open until Start has returned, or the scan would find nothing in its
    // way.
    CloseHandle(holder);
    EXPECT_EQ(scan.exitCode, 1);
    EXPECT_NE(scan.err.find(path + ": it cannot be opened without sharing"), std::string::npos)
        << scan.err;
#endif
}

TEST_F(VantorDefs, AStampedFileLoadsAsItsGroupAndAMismatchedStampIsRefused) {
    // The text declares GUID 5. Stamping 6 first makes the mismatch, and stamping 5 afterwards
    // mends it in the same file.
    const std::string path = tree.Write("Shapes.CGR", DefinitionGroupText(5));
    // Either case and no braces are taken; the trailer is appended once, then replaced.
    std::string bare = FormatGuidBare(TestGuid(6));
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : bare) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ProgramOutcome run = Start({"stamp", path, bare, "--force"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("appended"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("note: the host will not load"), std::string::npos) << run.err;
    EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr) << "trailer and Guid differ";
    // The refusal leaves exactly one message in the engine's sink.
    EXPECT_EQ(engine->messageSinkC.Messages().size(), 1u);

    run = Start({"stamp", path, FormatGuidText(TestGuid(5))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("replaced"), std::string::npos) << run.out;
    // Comparing the whole file shows that the text is untouched and that one trailer follows it; a
    // second one appended after the first would fail here.
    EXPECT_EQ(ReadAll(path), DefinitionGroupText(5) + MakeDefinitionTrailer(TestGuid(5)));
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    EXPECT_TRUE(GuidEquals(group->GetGroupGuid(), TestGuid(5)));
}

// One scan line: path, GUID, creation time, status (tab-separated).
std::vector<std::vector<std::string>> Rows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        // getline yields no cell after a final tab, so a line with an empty status gives three
        // fields, and the caller's check for four catches it.
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(VantorDefs, ScanKeepsTheEarliestFilePerGuidAndTheFirstMetOnEqualTimes) {
    std::string error;
    // Created first, met late: it wins over the later root file with the same GUID.
    tree.MakeDirectory("sub");
    ASSERT_TRUE(WriteDefinitionGroupFile(tree.Path("sub/a.Cgr"), DefinitionGroupText(1),
                                         TestGuid(1), error));
    // The pause keeps the two creation times apart, so that sub/a.Cgr is clearly the earlier one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(
        WriteDefinitionGroupFile(tree.Path("b.cgr"), DefinitionGroupText(1), TestGuid(1), error));
    tree.Write("c.CGR", DefinitionGroupText(3));
    // Neither this file nor the directory folder.cgr below may get a row: one has another
    // extension, the other is no file.
    tree.Write("notes.txt", "not a group file");
    // One file under two names has one creation time: the name met first stays.
    ASSERT_TRUE(
        WriteDefinitionGroupFile(tree.Path("x.cgr"), DefinitionGroupText(2), TestGuid(2), error));
    ASSERT_TRUE(testplatform::MakeHardLink(tree.Path("x.cgr"), tree.Path("sub/y.cgr")));
    tree.MakeDirectory("folder.cgr");
    // A link loop is never walked into (no symbolic links on Windows).
    testplatform::MakeSymbolicLink("..", tree.Path("sub/loop"));

    const ProgramOutcome run = Start({"scan", tree.Root()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto rows = Rows(run.out);
    // The rows are b.cgr, c.CGR, x.cgr, sub/a.Cgr and sub/y.cgr. A file without a trailer is still
    // listed, and the extension counts in either case.
    ASSERT_EQ(rows.size(), 5u) << run.out;
    const std::string g1 = FormatGuidText(TestGuid(1));
    const std::string g2 = FormatGuidText(TestGuid(2));
    // Rows are compared by index, so this also fixes the order: the root's files come before those
    // in sub. That is why x.cgr is met before its second name sub/y.cgr and is kept.
    const struct {
        const char* path;
        std::string guid;
        std::string status;
    } expected[] = {
        {"b.cgr", g1, "shadowed by " + tree.Path("sub/a.Cgr")},
        {"c.CGR", "-", "no trailer"},
        {"x.cgr", g2, "kept"},
        {"sub/a.Cgr", g1, "kept"},
        {"sub/y.cgr", g2, "shadowed by " + tree.Path("x.cgr")},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4u) << run.out;
        EXPECT_EQ(rows[i][0], tree.Path(expected[i].path));
        EXPECT_EQ(rows[i][1], expected[i].guid) << rows[i][0];
        // The creation time cannot be known beforehand, so only its UTC suffix is checked.
        EXPECT_EQ(rows[i][2].back(), 'Z') << "a UTC time: " << rows[i][2];
        EXPECT_EQ(rows[i][3], expected[i].status) << rows[i][0];
    }
    EXPECT_EQ(rows[2][2], rows[4][2]) << "one file, one creation time";
}

}  // namespace
