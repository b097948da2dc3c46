// VantorDefsFileCommandsTest.cpp - vantor-defs on one group file: stamp from the file's own Guid
// line (a differing GUID only by force, through links), strip, check as the host's loader parses,
// the mend for text added after stamping, and writes that fail leaving the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "GuidText.h"
#include "HostTestSupport.h"
#include "ProgramRun.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "TrailerFiles.h"
#include "VantorDefsFixture.h"
#include "vantor/HostChannels.h"

namespace fs = std::filesystem;

namespace {

// Callers use this where the program's output holds more than the test cares about. Where the
// whole output matters, the tests compare with EXPECT_EQ instead.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives the exact bytes a stamp with that group's GUID must leave at the end of a file, so an
// expected file is written as text + Trailer(5).
std::string Trailer(uint32_t group) { return MakeDefinitionTrailer(TestGuid(group)); }

// Files in the directory, by name.
std::vector<std::string> NamesIn(const std::string& directory) {
    // The order of a directory iterator is unspecified and the names are not sorted here. The
    // callers compare against a single name, so this does not matter to them; a test expecting two
    // or more names would have to sort first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST_F(VantorDefs, StampWithoutAGuidTakesTheFilesOwnGuidLineAndLeavesAStampedFileAlone) {
    const std::string path = tree.Write("Shapes.CGR", DefinitionGroupText(5));
    ProgramOutcome run = Start({"stamp", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, path + ": " + FormatGuidText(TestGuid(5)) + " (trailer appended)\n");
    EXPECT_EQ(ReadAll(path), DefinitionGroupText(5) + Trailer(5));
    // Comparing bytes shows only that the trailer is where the test expects it. Loading the file
    // shows that the host side accepts it, and on failure the sink's lines give the loader's
    // reason.
    ASSERT_NE(engine->LoadChannelGroup(path.c_str(), 0), nullptr)
        << ::testing::PrintToString(Lines(engine->messageSinkC));

    // The same stamp again rewrites nothing, so the file keeps its creation time.
    run = Start({"stamp", path, FormatGuidBare(TestGuid(5))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The bytes compared below would be equal after a rewrite too, so this message is what shows
    // here that the write was skipped. The GUID is passed in its bare form, so it must be matched
    // by value and not by its spelling.
    EXPECT_TRUE(Contains(run.out, "already stamped with it; unchanged")) << run.out;
    EXPECT_EQ(ReadAll(path), DefinitionGroupText(5) + Trailer(5));
}

TEST_F(VantorDefs, StampDefinitionsOnlyLeavesAGroupFileWithoutADefinitionChannelAsItIs) {
    // A project's own group file: its channel is of another type, by name or by type GUID.
    const std::string projectText = GroupHeader(7) + "Channel Probe\nvalue = 1\n";
    const std::string project = tree.Write("Project.CGR", projectText);
    ProgramOutcome run = Start({"stamp", "--definitions-only", project});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, project + ": no Definition channel (left as it is)\n");
    EXPECT_EQ(ReadAll(project), projectText);

    // A definition group file, its channel named or given by type GUID, is stamped as without
    // the option.
    const std::string byGuidText =
        GroupHeader(8) + "Channel " + FormatGuidText(kDefinitionChannelType) +
        "\n# (text after the type GUID, so that the file's end is no trailer by itself)\n";
    // Both texts go through the same file name, so each round starts from an unstamped file again
    // and must end with exactly one trailer for group 8.
    for (const std::string& text : {DefinitionGroupText(8), byGuidText}) {
        const std::string path = tree.Write("Shapes.CGR", text);
        run = Start({"stamp", "--definitions-only", path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadAll(path), text + Trailer(8));
    }

    // A file that does not parse is stamp's to refuse, with its reason.
    const std::string broken = tree.Write("Broken.CGR", "not a group file\n");
    run = Start({"stamp", "--definitions-only", broken});
    // The option turns a file into a successful no-op only once it has parsed and shown no
    // Definition channel. A file that cannot be parsed must still fail, or a broken definition
    // file would pass unnoticed.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadAll(broken), "not a group file\n");
}

TEST_F(VantorDefs, AGuidThatDiffersFromTheGuidLineIsRefusedUnlessForced) {
    const std::string path = tree.Write("Shapes.CGR", DefinitionGroupText(5) + Trailer(5));
    const std::string other = FormatGuidText(TestGuid(6));
    ProgramOutcome run = Start({"stamp", path, other});
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins with"
    // and anything else gives npos. The tests below use the same idiom where the rest of a message
    // is left open. The 2 is the line of the file that holds the Guid line.
    EXPECT_EQ(
        run.err.rfind(
            path + ":2: the Guid line says " + FormatGuidText(TestGuid(5)) + ", not " + other, 0),
        0u)
        << run.err;
    EXPECT_TRUE(Contains(run.err, "--force")) << run.err;
    EXPECT_EQ(ReadAll(path), DefinitionGroupText(5) + Trailer(5)) << "refused: nothing written";

    run = Start({"stamp", "--force", path, other});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "(trailer replaced)")) << run.out;
    // Force changes the trailer alone: the Guid line still names group 5 while the trailer now
    // names group 6. The old trailer is replaced, so no second one follows it.
    EXPECT_EQ(ReadAll(path), DefinitionGroupText(5) + Trailer(6));
}

TEST_F(VantorDefs, TheHintToGiveAGuidComesOnlyForAFileWithoutAGuidLine) {
    // A file that fails before its Guid line needs mending, not a GUID.
    const std::string path =
        tree.Write("bom.cgr", "\xEF\xBB\xBF" + DefinitionGroupText(5) + Trailer(5));
    const ProgramOutcome run = Start({"stamp", path});
    EXPECT_EQ(run.exitCode, 1);
    // The whole of stderr is compared, not just its beginning, because the point is that no hint
    // about giving a GUID follows the reason. The doubled backslashes expect the mark spelled out
    // as visible text, not as its three raw bytes.
    EXPECT_EQ(run.err, path +
                           ":1: the file starts with a UTF-8 byte order mark (\\xEF\\xBB\\xBF): "
                           "save it without one\n");
}

TEST_F(VantorDefs, CheckNotesADefinitionFileWithoutATrailer) {
    const std::string path = tree.Write("Pets.CGR", DefinitionGroupText(5));
    const ProgramOutcome run = Start({"check", path});
    // The missing trailer is a note and not an error: it goes to stderr, but the exit code stays
    // 0.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "vantor-defs: note: " + path +
                           " holds a definition channel but carries no definition trailer, so the "
                           "module never finds it: vantor-defs stamp " +
                           path + "\n");
    // A project group file needs no trailer: no note.
    EXPECT_EQ(Start({"check", tree.Write("Room.CGR", GroupHeader(6))}).err, "");
}

TEST_F(VantorDefs, AFileWithoutAGuidLineIsStampedOnlyWithAGuidAndANote) {
    const std::string path = tree.Write("notes.cgr", "just some notes\n");
    ProgramOutcome run = Start({"stamp", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(path + ":1: not a group file", 0), 0u) << run.err;
    EXPECT_TRUE(Contains(run.err, "without a Guid line, give the GUID to stamp")) << run.err;
    EXPECT_EQ(ReadAll(path), "just some notes\n");

    // An explicit GUID is enough to stamp a file that does not parse, without --force. The note on
    // stderr is then the sign that the host will still refuse the file.
    run = Start({"stamp", path, FormatGuidText(TestGuid(7))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "note: the host will not load " + path)) << run.err;
    EXPECT_EQ(ReadAll(path), "just some notes\n" + Trailer(7));
}

TEST_F(VantorDefs, StampingOrStrippingALinkChangesItsTargetAndKeepsTheLink) {
    IU_SKIP_ON_WINDOWS("symbolic links need rights a Windows user may not have");
    const std::string target = tree.Write("real/Shapes.CGR", DefinitionGroupText(5));
    const std::string link = tree.Path("Shapes.CGR");
    ASSERT_TRUE(testplatform::MakeSymbolicLink(target, link));

    ProgramOutcome run = Start({"stamp", link});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The path is made canonical because the temporary directory may itself lie behind a link, and
    // then the plain target path would not match the one printed.
    EXPECT_TRUE(Contains(run.out,
                         "(trailer appended in its target " + fs::canonical(target).string() + ")"))
        << run.out;
    // Replacing a file by renaming a new one over the link's own path would turn the link into a
    // regular file and leave the target unstamped. This check and the next one catch the two
    // halves of that.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), DefinitionGroupText(5) + Trailer(5));

    run = Start({"strip", link});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), DefinitionGroupText(5));
}

TEST_F(VantorDefs, StripRemovesTheTrailerAndOldOnesInsideItAndLeavesOtherFilesAlone) {
    const std::string text = DefinitionGroupText(5);
    const std::string added = "Channel Definition\n";
    // Each row gives a file's bytes before and after strip and a part of what strip must print. In
    // the second row the trailer sits in the middle, so the text on both sides of it has to be
    // joined without loss; in the third, one trailer at the end and one inside both go in a single
    // run.
    const struct {
        const char* what;
        std::string before;
        std::string after;
        std::string said;
    } cases[] = {
        {"a stamped file", text + Trailer(5), text, "trailer " + FormatGuidText(TestGuid(5))},
        {"text added after stamping", text + Trailer(5) + added, text + added,
         "1 old trailer inside it removed"},
        {"stamped again after that", text + Trailer(5) + added + Trailer(5), text + added,
         ", and 1 old trailer inside it"},
        {"a file without a trailer", text, text, "carries no definition trailer; unchanged"},
    };
    for (const auto& c : cases) {
        const std::string path = tree.Write("Shapes.CGR", c.before);
        const ProgramOutcome run = Start({"strip", path});
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_TRUE(Contains(run.out, c.said)) << c.what << ": " << run.out;
        EXPECT_EQ(ReadAll(path), c.after) << c.what;
    }
}

// A last comment line holding the marker text ends in what the host accepts as a trailer:
// neither command cuts it on a guess.
TEST_F(VantorDefs, AMarkerCommentAtTheEndSurvivesStampAndStripWhichSayWhyAndWhatForceDoes) {
    const std::string comment = "# the marker " + std::string(kDefinitionMarker) + " is ours\n";
    const std::string text = DefinitionGroupText(5) + comment;
    const std::string path = tree.Write("Shapes.CGR", text);
    const std::string line = path + ":" + std::to_string(4) + ": " + kOtherAcceptedTailMessage;
    // The same flag has opposite effects in the two commands: stamp keeps the doubtful tail and
    // appends after it, while strip cuts it. Each refusal therefore has to spell out its own
    // effect.
    const struct {
        std::vector<std::string> arguments;
        const char* force;
    } refused[] = {
        {{"stamp", path}, "--force appends the trailer after it"},
        {{"stamp", path, FormatGuidText(TestGuid(5))}, "--force appends the trailer after it"},
        {{"strip", path}, "--force cuts the last 53 bytes"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments[0]);
        const ProgramOutcome run = Start(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, line + "; nothing is cut (" + c.force + ")\n");
        EXPECT_EQ(ReadAll(path), text);
    }
    ProgramOutcome run = Start({"stamp", "--force", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "(trailer appended)")) << run.out;
    EXPECT_EQ(ReadAll(path), text + Trailer(5)) << "the comment stays";
    // No force is needed now, since the file ends in the trailer stamp has just appended. The
    // marker text in the comment must not be taken for an old trailer inside the file either.
    run = Start({"strip", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadAll(path), text) << "only the trailer stamp wrote is cut";
    run = Start({"strip", "--force", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The forced cut goes by size, not by line: it takes the trailer's length off the end, the 53
    // bytes announced in the refusal, wherever in the text that falls.
    EXPECT_EQ(ReadAll(path), text.substr(0, text.size() - kDefinitionTrailerSize));
}

TEST_F(VantorDefs, StampingReplacesTheFileWholeKeepingItsPermissions) {
    const std::string path = tree.Write("Shapes.CGR", DefinitionGroupText(5));
    // 0640 differs from the 0644 a new file gets under the common umask of 022, so a replacement
    // that did not copy the permissions would show. The result is kept because the mode is
    // compared below only if it could be set.
    const bool modes = testplatform::SetFileMode(path, 0640);  // POSIX only
    ASSERT_EQ(Start({"stamp", path}).exitCode, 0);
    // The second stamp uses another GUID so that it really writes again; the same one would leave
    // the file unchanged. Appending and replacing a trailer are thus both covered.
    ASSERT_EQ(Start({"stamp", "--force", path, FormatGuidText(TestGuid(6))}).exitCode, 0);
    EXPECT_EQ(ReadAll(path), DefinitionGroupText(5) + Trailer(6));
    unsigned mode = 0;
    if (modes) {
        ASSERT_TRUE(testplatform::GetFileMode(path, mode));
        EXPECT_EQ(mode, 0640u);
    }
    EXPECT_EQ(NamesIn(tree.Root()), std::vector<std::string>{"Shapes.CGR"})
        << "no temporary file stays";
}

TEST_F(VantorDefs, TextAddedAfterStampingIsNamedAndStripThenStampMendsIt) {
    const std::string path = tree.Write(
        "Shapes.CGR", DefinitionGroupText(5) + Trailer(5) + "# added later\nChannel TimeSource\n");
    const std::string said = path + ":4: " + kOldDefinitionTrailerMessage;
    // The loader, check and stamp all say where the old trailer sits and what to do.
    EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
    ASSERT_EQ(Lines(engine->messageSinkC), std::vector<std::string>{said});
    // Stamp has to refuse here just as check does: a new trailer at the end would still leave the
    // old one inside the group text.
    for (const char* command : {"check", "stamp"}) {
        const ProgramOutcome run = Start({command, path});
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, said + "\n") << command;
    }

    // The order matters: strip takes out the old trailer in the middle, and only then does the
    // file parse, so that stamp can read the GUID from its Guid line.
    EXPECT_EQ(Start({"strip", path}).exitCode, 0);
    EXPECT_EQ(Start({"stamp", path}).exitCode, 0);
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    // The two are the Definition channel of the original text and the TimeSource channel added
    // after the first stamp.
    EXPECT_EQ(group->GetChannelCount(), 2) << "the added channel is part of the group";
}

TEST_F(VantorDefs, CheckReportsWhereAFileDoesNotParseJustAsTheLoaderDoes) {
    const std::string header = GroupHeader(1);
    // Among these, one section repeats a key, one channel has a malformed type GUID, and one file
    // has a Guid line for group 1 but a trailer for group 2, which check must refuse although each
    // part is well formed by itself.
    const std::string malformed[] = {
        "VantorGroup 2\nGuid {00000000-0000-0000-0000-000000000001}\n",
        header + "Channel Definition\nkey = 1\nkey = 2\n",
        header + "Channel {0123}\n",
        header + "Channel Definition\n" + Trailer(2),
        header + "what is this\n",
    };
    for (const std::string& content : malformed) {
        // The sink keeps messages from earlier rounds, and the comparison below needs exactly one,
        // the message of this round's load.
        engine->messageSinkC.Clear();
        const std::string path = tree.Write("bad.cgr", content);
        EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
        const ProgramOutcome run = Start({"check", path});
        EXPECT_EQ(run.exitCode, 1) << content;
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(engine->messageSinkC.Messages().size(), 1u);
        // The expected text is taken from the loader's own message instead of being written out,
        // so the test fails as soon as check and the loader differ in line number or wording.
        EXPECT_EQ(run.err, Lines(engine->messageSinkC)[0] + "\n");
    }

    const std::string good = tree.Write("good.cgr", DefinitionGroupText(3) + Trailer(3));
    ProgramOutcome run = Start({"check", good});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, good + ": group " + FormatGuidText(TestGuid(3)) +
                           ", 1 channel, stamped with its GUID\n");
    run = Start({"check", tree.Path("missing.cgr")});
    EXPECT_EQ(run.exitCode, 1);
    // What follows the last colon is left open, since the reason for a failed read may be worded
    // differently from one system to another.
    EXPECT_EQ(run.err.rfind("vantor-defs: cannot read " + tree.Path("missing.cgr") + ": ", 0), 0u)
        << run.err;
}

TEST_F(VantorDefs, AWriteThatFailsLeavesTheFileAsItWasAndNoOtherFileBeside) {
    IU_SKIP_ON_WINDOWS("a limit on the size of the files a process writes is POSIX's");
    // The padding makes the file, and with it the limit set below, large enough that the error
    // message, which also goes to a file, still fits.
    const std::string text = DefinitionGroupText(5, std::string(900, '#') + "\n");
    const std::string path = tree.Write("Shapes.CGR", text);
    uint64_t previous = 0;
    // The program may write files no larger than the one it stamps: the stamped copy fails.
    ASSERT_TRUE(testplatform::SetFileSizeLimit(text.size(), previous));
    const ProgramOutcome run = Start({"stamp", path});
    // The limit is lifted before anything is checked, so that it cannot cut short what the test
    // process itself writes. Start reports its own failure without ending the test, so this line
    // is reached even then.
    ASSERT_TRUE(testplatform::SetFileSizeLimit(previous, previous));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("vantor-defs: cannot write " + path + ": ", 0), 0u) << run.err;
    EXPECT_EQ(ReadAll(path), text);
    // A partly written copy left beside the file would appear here as a second name.
    EXPECT_EQ(NamesIn(tree.Root()), std::vector<std::string>{"Shapes.CGR"});
}

}  // namespace
