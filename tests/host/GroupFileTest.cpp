// GroupFileTest.cpp - Group files written to a temporary tree and loaded through the stand-in
// engine: channels in order with names and settings, definition trailers, malformed files that
// leave nothing behind, and groups that load further groups (or themselves) while they load.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "EngineFixture.h"
#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostTestSupport.h"
#include "ProbeChannel.h"
#include "TestGuids.h"
#include "TrailerFiles.h"

namespace {

// Fixture for the tests that go through a real load: the base class supplies the engine, this
// class adds a temporary tree for the files and registers the probe channel type. GoogleTest
// builds a new fixture for each TEST_F, so slot numbers and group counts start afresh in each
// test.
class GroupFiles : public EngineFixture {
protected:
    // The base SetUp must come first, since the probe type is registered on the engine it
    // provides. A failed ASSERT here returns before that registration, and GoogleTest then skips
    // the test body.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        ProbeChannel::Register(*engine);
    }
    // The probe count is read after the base TearDown, because channels of groups still loaded at
    // the end of a test are alive until then. Checked earlier, the count would fail tests that
    // merely leave a group loaded.
    void TearDown() override {
        EngineFixture::TearDown();
        EXPECT_EQ(ProbeChannel::Alive(), 0) << "a probe channel outlived its engine";
    }

    // Counts occupied slots by walking the engine's group table and skipping null entries. The
    // engine's own count cannot stand in for this, as a slot within its range may hold no group.
    int LoadedGroups() const {
        int loaded = 0;
        for (int i = 0; i < engine->GetChannelGroupCount(); ++i) {
            if (engine->GetChannelGroup(i) != nullptr) ++loaded;
        }
        return loaded;
    }

    // Destroyed with the fixture object, which GoogleTest does after TearDown, so the files still
    // exist while the engine is being torn down.
    TempTree tree;
};

TEST_F(GroupFiles, LoadCreatesTheChannelsInFileOrderWithTheirNamesSettingsAndGroup) {
    const GUID plainType = TestGuid(901);  // registered by GUID alone: no name, no descriptor
    engine->RegisterChannelType(plainType, [] { return new Zem_Channel(); });
    // One '#' and kGroupFileMaxLineLength - 1 further characters give a line of exactly the
    // permitted length. It must load; the malformed cases use a line one character longer, which
    // must not.
    const std::string longestComment = "#" + std::string(kGroupFileMaxLineLength - 1, 'x');
    const std::string path =
        tree.Write("Shapes.CGR",
                   "# a group of shapes\r\n"
                   "\n"
                   "   VantorGroup 1   \r\n"
                   "\tGuid {0a0b0c0d-0e0f-1011-1213-1415161718ab}\n" +
                       longestComment +
                       "\n"
                       "Channel Definition\n"
                       "Channel Probe   the first   probe  \n"
                       "  size = 12 \n"
                       "label= a = b\n"
                       "empty =\n"
                       "Channel " +
                       FormatGuidText(ProbeChannel::Type()) +
                       "\n"
                       "Channel " +
                       FormatGuidText(plainType) + " plain");  // last line without a line ending

    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    EXPECT_TRUE(engine->messageSinkC.Messages().empty());
    EXPECT_EQ(engine->FindChannelGroupIndex(group), 0);
    EXPECT_STREQ(group->GetFileName(), path.c_str());
    // The file spells the GUID in lower case and this text spells it in upper case, so the
    // comparison also shows that the case of the hex digits does not matter.
    GUID expected{};
    ASSERT_TRUE(ParseGuidText("{0A0B0C0D-0E0F-1011-1213-1415161718AB}", expected));
    EXPECT_TRUE(GuidEquals(group->GetGroupGuid(), expected));

    ASSERT_EQ(group->GetChannelCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(group->GetChannel(i)->GetChannelGroup(), group);
    auto* definition = dynamic_cast<Zem_DefinitionChannel*>(group->GetChannel(0));
    auto* first = dynamic_cast<ProbeChannel*>(group->GetChannel(1));
    auto* second = dynamic_cast<ProbeChannel*>(group->GetChannel(2));
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(GuidEquals(definition->GetDef().groupGuid, expected));
    // Blanks around the name are dropped while the runs of blanks inside it stay as written.
    EXPECT_STREQ(first->GetChannelName(), "the first   probe");
    EXPECT_STREQ(second->GetChannelName(), "");
    EXPECT_STREQ(group->GetChannel(3)->GetChannelName(), "plain");

    ASSERT_EQ(first->settings.size(), 3u);
    EXPECT_EQ(first->settings[0].key, "size");
    EXPECT_EQ(first->settings[0].value, "12");
    EXPECT_EQ(first->settings[0].line, 8);
    EXPECT_EQ(first->settings[1].key, "label");
    // Only the first '=' of 'label= a = b' separates key from value; the later one belongs to the
    // value. A key with nothing after its '=' is kept with an empty value, as the third setting
    // shows.
    EXPECT_EQ(first->settings[1].value, "a = b");
    EXPECT_EQ(first->settings[2].value, "");
    EXPECT_TRUE(second->settings.empty());

    // Typed channels: those with a type descriptor, in order; the plain channel has none.
    ASSERT_EQ(group->GetTypedChannelCount(), 3);
    EXPECT_EQ(group->GetTypedChannel(0), definition);
    EXPECT_EQ(group->FindTypedChannel(&kDefinitionChannelType), definition);
    const GUID probeType = ProbeChannel::Type();
    // Two channels share the probe type, and the lookup by type gives the earlier one in file
    // order.
    EXPECT_EQ(group->FindTypedChannel(&probeType), first);
}

// 'with settings' on the first Channel line is only the channel's name; the setting is the line
// after it. The second probe has no settings at all, so configuring before initializing is
// required in both situations.
TEST_F(GroupFiles, EachChannelIsInitializedOnceAfterItIsConfigured) {
    const std::string path = tree.Write(
        "Probes.CGR", GroupHeader(1) + "Channel Probe with settings\nsize = 1\nChannel Probe\n");
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    for (int i = 0; i < group->GetChannelCount(); ++i) {
        SCOPED_TRACE(i);
        auto* probe = dynamic_cast<ProbeChannel*>(group->GetChannel(i));
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->initializations, 1);
        EXPECT_TRUE(probe->configuredBeforeInitialize);
    }
}

// One file that must not load, with what its single message has to say. The reason is matched by a
// fragment, so wording outside the fragment may change without touching the table.
struct MalformedCase {
    const char* what;
    std::string content;
    int line;              // the line the message must name
    const char* fragment;  // and a piece of its reason
};

std::vector<MalformedCase> MalformedCases() {
    const std::string header = GroupHeader(1);
    const std::string longLine(kGroupFileMaxLineLength + 1, 'x');
    return {
        {"empty file", "", 1, "empty group file"},
        {"only comments and blanks", "# nothing\n\n   \n", 3, "empty group file"},
        {"truncated header", "VantorGr", 1, "not a group file"},
        {"header without its Guid line", "VantorGroup 1\n", 1, "before its 'Guid"},
        {"another format version", "VantorGroup 2\nGuid {00000000-0000-0000-0000-000000000001}\n",
         1, "unsupported group file version '2'"},
        {"GUID text too short", "VantorGroup 1\nGuid {1234}\n", 2, "bad GUID text"},
        {"GUID text without braces", "VantorGroup 1\nGuid 01234567-89AB-CDEF-0123-456789ABCDEF\n",
         2, "bad GUID text"},
        {"GUID text with a non-hex digit",
         "VantorGroup 1\nGuid {0123456G-89AB-CDEF-0123-456789ABCDEF}\n", 2, "bad GUID text"},
        {"channel before the Guid line", "VantorGroup 1\nChannel Probe\n", 2, "expected 'Guid"},
        {"unknown channel type name", header + "Channel Definition\nChannel Nope\n", 4,
         "unknown channel type 'Nope'"},
        {"channel type names are case-sensitive", header + "Channel probe\n", 3,
         "unknown channel type 'probe'"},
        {"unregistered channel type GUID",
         header + "Channel {01234567-89AB-CDEF-0123-456789ABCDEF}\n", 3, "unknown channel type"},
        {"bad channel type GUID text", header + "Channel {01234567}\n", 3,
         "bad channel type GUID text"},
        {"Channel line without a type", header + "Channel   \n", 3, "without a channel type"},
        {"duplicate setting", header + "Channel Probe\na = 1\nb = 2\na = 3\n", 6,
         "'a' given twice (first on line 4)"},
        {"very long line", header + "Channel Probe\n" + longLine + "\n", 4, "longer than 4096"},
        {"setting before any channel", header + "a = 1\nChannel Probe\n", 3,
         "before any Channel line"},
        {"NUL byte", header + "Channel Probe\nname = a" + std::string(1, '\0') + "b\n", 4,
         "NUL byte"},
        {"line that is neither channel nor setting", header + "Channel Probe\nChanel Probe\n", 4,
         "found 'Chanel Probe'"},
        {"key with a character outside the key set", header + "Channel Probe\nkey! = 1\n", 4,
         "found 'key! = 1'"},
        {"channel name longer than a channel holds",
         header + "Channel Probe " + std::string(Zem_Channel::kNameSize, 'n') + "\n", 3,
         "channel name longer than 63"},
        {"settings for a channel type that takes none", header + "Channel Definition\n\nkind = x\n",
         5, "take no settings"},
        {"a channel refusing its settings",
         header + "Channel Definition\nChannel Probe\nChannel Probe\nok = 1\nrefuse = too big\n", 7,
         "refused its settings: too big"},
        {"a channel throwing while it is configured",
         header + "Channel Probe\nChannel Probe\nthrow = out of memory\n", 4,
         "loading failed: out of memory"},
        // Text added after the file was stamped, then stamped again or not.
        {"an old trailer inside the file",
         DefinitionGroupText(1) + MakeDefinitionTrailer(TestGuid(1)) + "Channel Definition\n", 4,
         "an old definition trailer sits inside the file on this line (text was added after the "
         "file was stamped): 'vantor-defs strip' removes it, then 'vantor-defs stamp'"},
        {"an old trailer inside a file stamped again",
         DefinitionGroupText(1) + MakeDefinitionTrailer(TestGuid(1)) + "# added\n" +
             MakeDefinitionTrailer(TestGuid(1)),
         4, "an old definition trailer sits inside the file"},
        {"trailer GUID differing from the Guid line",
         header + "Channel Definition\n" + MakeDefinitionTrailer(TestGuid(2)), 2,
         "the definition trailer carries"},
    };
}

// The cases run on one engine, so a group or channel left behind by one of them shows up in the
// counts at the end of its own round. The sink is cleared first because exactly one message is
// expected per file.
TEST_F(GroupFiles, MalformedFilesLoadNothingAndReportOnceWithFileAndLine) {
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.what);
        engine->messageSinkC.Clear();
        const std::string path = tree.Write("bad.cgr", c.content);
        EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
        const auto lines = Lines(engine->messageSinkC);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // rfind with position 0 can match only at the start, which makes this a prefix test: the
        // message must open with the path, the line number and a colon, as in 'bad.cgr:4: '
        // preceded by the directory.
        EXPECT_EQ(lines[0].rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.fragment), std::string::npos) << lines[0];
        EXPECT_EQ(LoadedGroups(), 0);
        EXPECT_EQ(ProbeChannel::Alive(), 0) << "channels made before the error must be deleted";
    }
}

TEST_F(GroupFiles, PathsThatAreNotReadableGroupFilesAreRefusedWithoutBlocking) {
    for (const std::string& path : tree.UnreadablePaths()) {
        SCOPED_TRACE(path);
        engine->messageSinkC.Clear();
        EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
        const auto lines = Lines(engine->messageSinkC);
        ASSERT_EQ(lines.size(), 1u);
        // A file that cannot be read has no line to blame, so this message carries the path alone.
        EXPECT_EQ(lines[0].rfind(path + ": cannot be read: ", 0), 0u) << lines[0];
    }
    engine->messageSinkC.Clear();
    // A null path and an empty one are each refused with a message of their own; the sink is not
    // cleared between the two calls, hence the count of 2.
    EXPECT_EQ(engine->LoadChannelGroup(nullptr, 0), nullptr);
    EXPECT_EQ(engine->LoadChannelGroup("", 0), nullptr);
    EXPECT_EQ(engine->messageSinkC.Messages().size(), 2u);
    EXPECT_EQ(LoadedGroups(), 0);
}

TEST_F(GroupFiles, ADefinitionGroupFileLoadsOnlyWhatPrecedesItsTrailer) {
    // The trailer holds a zero byte, which the text itself may not: it must not be parsed.
    const std::string path = tree.Path("Def.CGR");
    std::string error;
    ASSERT_TRUE(WriteDefinitionGroupFile(path, DefinitionGroupText(7), TestGuid(7), error))
        << error;
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    // The one channel is the definition channel that DefinitionGroupText puts into the text. A
    // trailer read as text would have failed the load instead of changing this count.
    EXPECT_EQ(group->GetChannelCount(), 1);
    EXPECT_TRUE(GuidEquals(group->GetGroupGuid(), TestGuid(7)));
}

TEST_F(GroupFiles, AGroupIsLoadedAlreadyForTheGroupsItsChannelsLoad) {
    // The inner file is written first because the outer one needs its path. Its probe demands that
    // group 1 be loaded at that moment, which holds only if the engine makes the outer group
    // findable before the outer group's channels are done.
    const std::string inner =
        tree.Write("include/Inner.CGR", DefinitionGroupText(2, "Channel Probe\nrequire-loaded = ") +
                                            FormatGuidText(TestGuid(1)) + "\n");
    const std::string outer =
        tree.Write("Outer.CGR", DefinitionGroupText(1, "Channel Probe\nneed = " + inner + "\n"));

    Zem_ChannelGroup* group = engine->LoadChannelGroup(outer.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    // Index 1, since the definition channel from DefinitionGroupText comes before the probe.
    auto* probe = dynamic_cast<ProbeChannel*>(group->GetChannel(1));
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(probe->loaded, nullptr);
    EXPECT_STREQ(probe->loaded->GetFileName(), inner.c_str());
    // The outer group took its slot before its channels, and so before the inner group.
    EXPECT_EQ(engine->FindChannelGroupIndex(group), 0);
    EXPECT_EQ(engine->FindChannelGroupIndex(probe->loaded), 1);
    EXPECT_TRUE(engine->messageSinkC.Messages().empty());
}

// The probe's 'load' setting tolerates a refused load, leaving 'loaded' null, whereas 'need' makes
// the channel fail with it. That is why the outer group survives here but not in the test of two
// groups that need each other.
TEST_F(GroupFiles, AGroupThatLoadsItselfIsRefusedOnceAndTheOuterLoadGoesOn) {
    // Spelled differently, the path still names the file being loaded.
    const std::string path = tree.Write(
        "Self.CGR", GroupHeader(1) + "Channel Probe\nload = " + tree.Root() + "/./Self.CGR\n");
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dynamic_cast<ProbeChannel*>(group->GetChannel(0))->loaded, nullptr);
    const auto lines = Lines(engine->messageSinkC);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("is already being loaded"), std::string::npos) << lines[0];
    EXPECT_EQ(LoadedGroups(), 1);

    // Once that load is over, the same file loads again as a second group.
    engine->messageSinkC.Clear();
    // The mark that a file is being loaded must be cleared when its load ends, or this second load
    // would be refused too. The earlier group stays loaded beside the new one.
    EXPECT_NE(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
    EXPECT_EQ(LoadedGroups(), 2);
    EXPECT_EQ(engine->messageSinkC.Messages().size(), 1u) << "its nested self-load is refused";
}

TEST_F(GroupFiles, TwoGroupsThatNeedEachOtherBothFailAndLeaveNothing) {
    // The two files name each other, so A's path is taken before A exists and the file is written
    // once B's path is known.
    const std::string a = tree.Path("A.CGR");
    const std::string b = tree.Write("B.CGR", GroupHeader(2) + "Channel Probe\nneed = " + a + "\n");
    tree.Write("A.CGR", GroupHeader(1) + "Channel Probe\nneed = " + b + "\n");

    EXPECT_EQ(engine->LoadChannelGroup(a.c_str(), 0), nullptr);
    const auto lines = Lines(engine->messageSinkC);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], a + ": is already being loaded (a group may not load itself, directly or "
                            "through another group)");
    EXPECT_EQ(lines[1].rfind(b + ":4: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(a + ":4: ", 0), 0u) << lines[2];
    EXPECT_EQ(LoadedGroups(), 0);
    EXPECT_EQ(ProbeChannel::Alive(), 0);
}

// The parser's line reader, as the readers that look at a file's lines themselves use it: what
// each line is by its place and shape, in file order.
TEST(GroupFileLines, EachLineIsReadByItsPlaceAndShapeAsTheParserReadsIt) {
    using Kind = GroupFileLine::Kind;
    // The rows are one file read in order, not independent samples, because the reader remembers
    // which place comes next. 'Guid {...}' is the Guid line right after the header, while 'Guid =
    // {...}' in the body is an ordinary setting; moving a row can change the kind expected of
    // others.
    const struct {
        const char* raw;
        Kind kind;
        const char* first;
        const char* second;
    } lines[] = {
        {"  # a comment before the header", Kind::Skipped, "", ""},
        {"VantorGroup 1 ", Kind::Header, "VantorGroup", "1"},
        {"", Kind::Skipped, "", ""},
        {"\tGuid {7D100000-0000-4000-8000-000000000001}", Kind::Guid, "Guid",
         "{7D100000-0000-4000-8000-000000000001}"},
        {"Channel Interface  Shape ", Kind::Channel, "Interface", "Shape"},
        {"Guid = {7D100000-0000-4000-8000-0000000000A1}", Kind::Setting, "Guid",
         "{7D100000-0000-4000-8000-0000000000A1}"},
        {"Channel Definition", Kind::Channel, "Definition", ""},
        {"Channel", Kind::Channel, "", ""},  // the parser refuses it: no type
        {"Channels = many", Kind::Setting, "Channels", "many"},
        {"something else", Kind::Other, "", ""},
    };
    GroupFileLineReader reader;
    int number = 0;
    for (const auto& expected : lines) {
        GroupFileLine line;
        GroupFileError error;
        // Read succeeds for a line of kind Other as well; refusing such a line is left to the
        // caller, as the parser does with its 'expected ... found' message. False is kept for
        // lines that no place in a file allows.
        ASSERT_TRUE(reader.Read(++number, expected.raw, line, error)) << expected.raw;
        EXPECT_EQ(line.kind, expected.kind) << expected.raw;
        EXPECT_EQ(line.first, expected.first) << expected.raw;
        EXPECT_EQ(line.second, expected.second) << expected.raw;
    }
    EXPECT_EQ(reader.NextPlace(), GroupFileLineReader::Place::Body);

    // Lines no group file may hold are refused with their number and reason; they move nothing.
    GroupFileLine line;
    GroupFileError error;
    // The explicit length 11 covers 'Channel A', the NUL and 'B'. Built without a length, the
    // string would end at the NUL and be an acceptable Channel line.
    EXPECT_FALSE(reader.Read(20, std::string("Channel A\0B", 11), line, error));
    EXPECT_EQ(error.line, 20);
    EXPECT_EQ(error.message, "line holds a NUL byte");
    // One character past the limit. The line number is whatever the caller passes in, so the error
    // must repeat 21 although the reader has not been given the lines between.
    EXPECT_FALSE(reader.Read(21, std::string(kGroupFileMaxLineLength + 1, 'x'), line, error));
    EXPECT_EQ(error.line, 21);
}

}  // namespace

namespace {

// Parses text; "" when it parses, else "LINE: message".
std::string ParseOutcome(const std::string& text) {
    ParsedGroup group;
    GroupFileError error;
    if (ParseGroupFile(text, group, error)) return "";
    return std::to_string(error.line) + ": " + error.message;
}

// The channels a check is told, as "LINE TYPE NAME" lines.
class ChannelsTold final : public GroupFileVisitor {
public:
    // Prints the type as written and, for a type given by GUID, the parsed GUID as well, so two
    // readings that differ in either one give different text. Settings leave only a marker, which
    // the comparison in Reading relies on.
    void Channel(const ParsedChannel& channel) override {
        told += std::to_string(channel.line) + " " + std::string(channel.typeText) +
                (channel.typeIsGuid ? "=" + FormatGuidText(channel.typeGuid) : "") + " " +
                std::string(channel.name) + (channel.settings.empty() ? "" : " with settings") +
                "\n";
    }
    std::string told;
};

// How a group file is read: parsed and kept, checked in memory, or checked from its file.
enum class ReadBy { Parse, Check, CheckFile };

// What a reading of text says: its outcome, its head and its channels. CheckFile reads the file
// at path, which holds text.
std::string Reading(const std::string& text, ReadBy by, const std::string& path = "") {
    // The three ways of reading are reduced to one string, so that tests can compare them with a
    // single EXPECT_EQ that covers outcome, line, message, head and channels together.
    GroupFileHead head;
    GroupFileError error;
    ChannelsTold channels;
    ParsedGroup group;
    std::string readError;
    bool read = false;
    switch (by) {
        case ReadBy::Parse:
            read = ParseGroupFile(text, group, error);
            // Keeps just the head part of the parsed group, the part the checks also fill in.
            head = group;
            for (ParsedChannel channel : group.channels) {
                // The check reports channels without their settings, so the parse's copy is
                // emptied before it is told. Left in place, the settings would add ' with
                // settings' on the parse side alone and the readings would differ. The loop
                // variable is a copy, which leaves the parsed group as it was.
                channel.settings = ChannelSettings();
                channels.Channel(channel);
            }
            break;
        case ReadBy::Check:
            read = CheckGroupFile(text, head, &channels, error);
            break;
        case ReadBy::CheckFile:
            read = CheckGroupFileAt(path, head, &channels, error, readError);
            // A file that could not be read has no outcome, head or channels to compare, so it
            // gets a form of its own, distinct from any refusal of its contents.
            if (!readError.empty()) return "unreadable: " + readError;
            break;
    }
    const std::string outcome =
        read ? "read" : "refused at " + std::to_string(error.line) + ": " + error.message;
    // A refused parse keeps what it read up to the refusal; only the head is compared then.
    return outcome + "\nhead " + FormatGuidText(head.groupGuid) + " on line " +
           std::to_string(head.guidLine) + (head.hasTrailer ? ", trailer\n" : "\n") +
           (read ? channels.told : "");
}

// Compares whole readings instead of fixed expectations: whatever the parse says about a text, the
// check that keeps no settings must say too, including the line and wording of a refusal.
TEST(GroupFileParser, TheCheckReadsEveryFileAsTheParseDoes) {
    std::vector<std::string> texts;
    for (const MalformedCase& c : MalformedCases()) texts.push_back(c.content);
    const std::string header = GroupHeader(1);
    const std::string item = FormatGuidText(TestGuid(11));
    texts.push_back(DefinitionGroupText(1) + MakeDefinitionTrailer(TestGuid(1)));
    // The same Guid value under two channels is a repeated identity; in the next text the key is
    // repeated within one channel, which is a repeated setting. The two are found in different
    // ways, so both are compared.
    texts.push_back(header + "Channel A one\nGuid = " + item + "\nChannel B\nGuid = " + item +
                    "\n");
    texts.push_back(header + "Channel A\nGuid = " + item + "\nGuid = " + item + "\n");
    texts.push_back(header + "Channel A\r\n a = 1 \r\nChannel " + FormatGuidText(TestGuid(2)) +
                    " two\nb = 2\na = 1\n# end\n");
    // The byte order mark is placed ahead of a valid header, so the mark is the only thing there
    // to refuse.
    texts.push_back("\xEF\xBB\xBF" + header);
    for (const std::string& text : texts) {
        EXPECT_EQ(Reading(text, ReadBy::Check), Reading(text, ReadBy::Parse)) << text;
    }
}

// An identity is the group's GUID, a slash and the GUID from a channel's 'Guid' setting. The same
// GUID under another key, such as 'item', declares nothing. When one channel repeats the Guid key
// itself, the duplicate setting is reported and not the duplicate identity.
TEST(GroupFileParser, RefusesAnIdentityGivenTwiceAByteOrderMarkAndShowsRawBytesEscaped) {
    const std::string header = GroupHeader(1);
    const std::string identity = FormatGuidText(TestGuid(1)) + "/" + FormatGuidText(TestGuid(11));
    const std::string item = FormatGuidText(TestGuid(11));
    std::string lower = item;
    // tolower is undefined for negative values other than EOF, so the character goes through
    // unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        std::string text;
        std::string outcome;
    } cases[] = {
        // Compared as GUIDs, in either case, across channels of any type.
        {header + "Channel A\nGuid = " + item + "\nChannel B\nGuid = " + lower + "\n",
         "6: the identity " + identity + " is already declared on line 4"},
        // Of two items declared twice, the one declared again first is named.
        {header + "Channel A\nGuid = " + item + "\nChannel B\nGuid = " +
             FormatGuidText(TestGuid(12)) + "\nChannel C\nGuid = " + FormatGuidText(TestGuid(12)) +
             "\nChannel D\nGuid = " + item + "\n",
         "8: the identity " + FormatGuidText(TestGuid(1)) + "/" + FormatGuidText(TestGuid(12)) +
             " is already declared on line 6"},
        {header + "Channel A\nGuid = " + item + "\nGuid = " + item + "\n",
         "5: setting 'Guid' given twice (first on line 4)"},
        // A Guid that is no GUID is its channel's to refuse, and declares nothing.
        {header + "Channel A\nGuid = nonsense\nChannel B\nGuid = nonsense\n", ""},
        {header + "Channel A\nGuid = " + item +
             "\nChannel B\nGuid = " + FormatGuidText(TestGuid(12)) + "\nitem = " + item + "\n",
         ""},
        {"\xEF\xBB\xBF" + header,
         "1: the file starts with a UTF-8 byte order mark (\\xEF\\xBB\\xBF): save it without one"},
        {header + "\xEF\xBB\xBF",
         "3: expected 'Channel <Type> [<name>]' or 'key = value', found "
         "'\\xEF\\xBB\\xBF'"},
        {header + "Channel A\nCaf\xC3\xA9 \x01\n",
         "4: expected 'Channel <Type> [<name>]' or 'key = value', found 'Caf\\xC3\\xA9 \\x01'"},
    };
    // An empty outcome means the text parsed, so the rows with "" assert acceptance.
    for (const auto& c : cases) EXPECT_EQ(ParseOutcome(c.text), c.outcome) << c.text;
}

// A file read in pieces: lines, channels and settings across the pieces' ends, a channel longer
// than a piece, and refusals far into the file read just as the whole file parses.
TEST_F(GroupFiles, TheCheckOfAFileReadsItInPiecesAsTheParseReadsItWhole) {
    const std::string header = GroupHeader(1);
    std::string many;  // lines of every length up to some hundred bytes, pieces of them
    for (int c = 0; many.size() < 400000; ++c) {
        // Three unrelated cycles vary the text so that piece ends fall in many different spots:
        // line endings by c % 3, the number of settings by c % 7, value lengths by c % 97. For c =
        // 15 that is a CR LF Channel line, one setting of 15 characters, then a comment and a
        // blank line.
        many += "Channel Probe probe-" + std::to_string(c) + (c % 3 == 0 ? "\r\n" : "\n");
        for (int k = 0; k < c % 7; ++k) {
            many += "  key" + std::to_string(k) + " = " +
                    std::string(static_cast<size_t>(c % 97), 'v') + "\n";
        }
        if (c % 5 == 0) many += "# a comment\n\n";
    }
    std::string wide = "Channel Probe wide\n";  // one channel of more settings than a piece holds
    // Lines of about 70 bytes up to 300000 bytes make one channel with over four thousand distinct
    // keys. Repeating key0 at its end must still be caught, although the first key0 was read long
    // before; under a new channel the same key is allowed.
    for (int k = 0; wide.size() < 300000; ++k) {
        wide += "key" + std::to_string(k) + " = " + std::string(60, 'w') + "\n";
    }
    // A channel whose settings lie on both sides of the first read's end, the second given twice.
    const std::string across = "Channel Probe across\nsecond = 1\n";
    // Offset at which 'across' has to begin so that it ends 10 bytes short of two pieces. The line
    // 'third = 333...' that follows then has 10 bytes before that boundary and the rest after it.
    const size_t acrossAt = 2 * kGroupFileCheckPiece - 10 - across.size();
    std::string before = header;
    while (before.size() + 200 < acrossAt) before += "# " + std::string(80, '-') + "\n";
    // Fills the gap exactly: '# ', the dashes and the line ending take 3 bytes plus the dash
    // count, so 'across' lands on acrossAt. The loop above stops with 118 to 200 bytes to go,
    // which keeps the unsigned subtraction above zero; a new filler length must preserve that.
    before += "# " + std::string(acrossAt - before.size() - 3, '-') + "\n" + across;
    // The repeated 'second' lies past the boundary while its first use lies before it, so the
    // check has to carry a channel's keys from one piece to the next. The comments after it extend
    // the file to at least five pieces.
    std::string after = before + "third = " + std::string(100, '3') + "\nsecond = 2\n";
    while (after.size() < 5 * kGroupFileCheckPiece) after += "# " + std::string(80, '-') + "\n";
    const std::string cases[] = {
        after,
        header + many,
        header + many + MakeDefinitionTrailer(TestGuid(1)),
        header + many + MakeDefinitionTrailer(TestGuid(2)),
        header + many + "last = no line ending",
        header + many + wide,
        header + many + wide + "key0 = again\n",
        header + many + wide + "Channel Probe after\nkey0 = again\n",
        header + many + std::string(kGroupFileMaxLineLength + 1, 'x') + "\n" + many,
        header + many + std::string(kGroupFileMaxLineLength, 'x') + "\r\n",
        header + many + "name = a" + std::string(1, '\0') + "b\n",
        header + many + MakeDefinitionTrailer(TestGuid(1)) + many,
        std::string(300000, ' ') + "\n" + header + many,
    };
    int number = 0;
    for (const std::string& text : cases) {
        // A file name per case keeps the texts apart, and the number in it matches the one in the
        // failure message.
        const std::string path = tree.Write("big-" + std::to_string(++number) + ".cgr", text);
        EXPECT_EQ(Reading(text, ReadBy::CheckFile, path), Reading(text, ReadBy::Parse))
            << "case " << number;
    }
    // An empty file can be read and is refused for its contents, just as the parse refuses empty
    // text. A missing path must take the other route and come back as unreadable.
    EXPECT_EQ(Reading("", ReadBy::CheckFile, tree.Write("empty.cgr", "")),
              Reading("", ReadBy::Parse));
    EXPECT_EQ(Reading("", ReadBy::CheckFile, tree.Path("missing.cgr")).rfind("unreadable: ", 0),
              0u);
    // Writing a file beneath it is what creates the directory, whose own path is then handed to
    // the check as though it were a group file.
    tree.Write("directory/file", "");
    EXPECT_EQ(Reading("", ReadBy::CheckFile, tree.Path("directory")).rfind("unreadable: ", 0), 0u);
}

}  // namespace
