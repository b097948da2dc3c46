// DefinitionTrailerTest.cpp - GUID texts, the trailer acceptance rule, and stamping files with a
// trailer as the group loader and vantor-defs do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GuidText.h"
#include "HostTestSupport.h"
#include "TestGuids.h"
#include "TrailerFiles.h"
#include "vantor/HostChannels.h"

namespace {

// The first three fields print as hex numbers and the last eight bytes in array order, with a dash
// after the second of them, so F8 ends the text. Parsing has to take both letter cases, while
// formatting gives upper case.
TEST(GuidText, FormatsUpperCaseWithBracesAndParsesEitherCaseBack) {
    const GUID guid = {
        0xABCDEF01, 0x0C6E, 0x6A7D, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8}};
    const std::string text = FormatGuidText(guid);
    EXPECT_EQ(text, "{ABCDEF01-0C6E-6A7D-0102-0304050607F8}");
    GUID parsed{};
    ASSERT_TRUE(ParseGuidText(text, parsed));
    EXPECT_TRUE(GuidEquals(parsed, guid));
    ASSERT_TRUE(ParseGuidText("{abcdef01-0c6e-6a7d-0102-0304050607f8}", parsed));
    EXPECT_TRUE(GuidEquals(parsed, guid));
    // Ties the marker text to the channel type's GUID: changing one constant without the other
    // fails here.
    EXPECT_EQ(FormatGuidBare(kDefinitionChannelType), kDefinitionMarker);
}

// Several of these texts keep the full 38 characters, such as the misplaced dash (groups of 6 and
// 10 digits instead of 4 and 12), so a length check alone would not refuse them.
TEST(GuidText, RefusesEveryOtherShapeAndLeavesTheGuidAlone) {
    const char* bad[] = {
        "",
        "{}",
        "{ABCDEF01-0C6E-6A7D-0102-03040506070}",    // a digit short
        "{ABCDEF01-0C6E-6A7D-0102-0304050607080}",  // a digit long
        "{ABCDEF01-0C6E-6A7D-010203-0405060708}",   // dash misplaced
        "{ABCDEF01-0C6E-6A7D-0102-03040506070G}",   // not hex
        "{ABCDEF01 0C6E-6A7D-0102-030405060708}",   // blank for a dash
        " {ABCDEF01-0C6E-6A7D-0102-030405060708}",  // blank around it
        "(ABCDEF01-0C6E-6A7D-0102-030405060708)",
        "{ABCDEF01-0C6E-6A7D-0102-030405060708",
        "ABCDEF01-0C6E-6A7D-0102-030405060708",  // bare, not allowed by default
    };
    for (const char* text : bad) {
        // Starts from a known value so that a parse which fails halfway, after storing some
        // fields, is caught.
        GUID guid = TestGuid(5);
        EXPECT_FALSE(ParseGuidText(text, guid)) << text;
        EXPECT_TRUE(GuidEquals(guid, TestGuid(5))) << text;
    }
    GUID guid{};
    EXPECT_TRUE(ParseGuidText("ABCDEF01-0C6E-6A7D-0102-030405060708", guid, true));
    // The third argument permits a text without braces, but an opening brace still needs its
    // closing one.
    EXPECT_FALSE(ParseGuidText("{ABCDEF01-0C6E-6A7D-0102-030405060708", guid, true));
}

// The layout is 36 marker characters, one zero byte and 16 GUID bytes, 53 in all. Stamping the
// marker's own GUID lets its text and its memory form be compared side by side.
TEST(DefinitionTrailerBytes, AreTheMarkerAZeroAndTheGuidInMemoryLayout) {
    const std::string trailer = MakeDefinitionTrailer(kDefinitionChannelType);
    ASSERT_EQ(trailer.size(), kDefinitionTrailerSize);
    EXPECT_EQ(trailer.substr(0, 36), "7E93C628-1E42-44C7-B242-3565000C61D5");
    EXPECT_EQ(trailer[36], '\0');
    // The first three fields are little-endian, so 7E93C628 is stored as 28 C6 93 7E and 1E42 as
    // 42 1E; the last eight bytes keep their text order.
    const unsigned char guidBytes[16] = {0x28, 0xC6, 0x93, 0x7E, 0x42, 0x1E, 0xC7, 0x44,
                                         0xB2, 0x42, 0x35, 0x65, 0x00, 0x0C, 0x61, 0xD5};
    EXPECT_EQ(std::memcmp(trailer.data() + 37, guidBytes, 16), 0);
}

// The bytes are a std::string passed on with its size, because the cases hold zero bytes that
// would end a C string early.
struct TrailerCase {
    const char* what;
    std::string bytes;
    bool accepted;
};

TEST(DefinitionTrailerRule, AcceptsTheMarkerBeforeTheFirstZeroWithinTheLast53Bytes) {
    const GUID guid = TestGuid(3);
    const std::string trailer = MakeDefinitionTrailer(guid);
    const std::string guidBytes = trailer.substr(37);
    const std::string marker = kDefinitionMarker;
    std::string lowerMarker = marker;
    for (char& c : lowerMarker) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Most variants are built to 53 bytes so that only the marker or the zero decides. "X" +
    // marker + GUID is 1 + 36 + 16: the marker fills bytes 1 to 36 and no separator is left, yet
    // it is accepted. Adding "x" to a whole trailer makes 54 bytes, which pushes the marker's
    // first character out of the window.
    const TrailerCase cases[] = {
        {"a file that is exactly one trailer", trailer, true},
        {"a trailer after text", "VantorGroup 1\n" + trailer, true},
        {"a file one byte short of a trailer", trailer.substr(1), false},
        {"a trailer whose first byte is zero", std::string(1, '\0') + marker + guidBytes, false},
        {"the marker with a nonzero byte 36", marker + "X" + guidBytes, true},
        {"the marker one byte in, running into the GUID", "X" + marker + guidBytes, true},
        {"the marker in lower case", lowerMarker + '\0' + guidBytes, false},
        {"the marker cut by a zero byte",
         marker.substr(0, 10) + '\0' + marker.substr(11) + '\0' + guidBytes, false},
        {"the marker before the last 53 bytes", trailer + "x", false},
        {"no trailer at all", std::string(100, 'x'), false},
    };
    for (const TrailerCase& c : cases) {
        GUID found{};
        EXPECT_EQ(FindDefinitionTrailer(c.bytes.data(), c.bytes.size(), found), c.accepted)
            << c.what;
        if (c.accepted) {
            // Wherever the marker sits in the window, the GUID is read from the file's last 16
            // bytes, not from a place relative to the marker.
            EXPECT_EQ(std::memcmp(&found, c.bytes.data() + c.bytes.size() - 16, 16), 0) << c.what;
        }
    }
}

class TrailerFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running on a tree that was not made.
    void SetUp() override { ASSERT_TRUE(tree.Ok()); }
    TempTree tree;
};

TEST_F(TrailerFiles, ReadingAFileLooksAtItsEndOnly) {
    const std::string big =
        tree.Write("big.cgr", std::string(1 << 20, 'x') + MakeDefinitionTrailer(TestGuid(4)));
    const std::string small = tree.Write("small.cgr", "VantorGroup 1\n");
    bool has = false;
    GUID guid{};
    std::string error;
    ASSERT_TRUE(ReadFileDefinitionTrailer(big, has, guid, error)) << error;
    EXPECT_TRUE(has);
    EXPECT_TRUE(GuidEquals(guid, TestGuid(4)));
    // A file without a trailer, here only 14 bytes long, is a successful read. The flag is still
    // true from the big file, so this also shows that each call resets it.
    ASSERT_TRUE(ReadFileDefinitionTrailer(small, has, guid, error)) << error;
    EXPECT_FALSE(has);
}

TEST_F(TrailerFiles, UnreadablePathsAreErrorsNotFilesWithoutTrailer) {
    for (const std::string& path : tree.UnreadablePaths()) {
        // Starts true so that the failing call itself has to clear it.
        bool has = true;
        GUID guid{};
        std::string error;
        EXPECT_FALSE(ReadFileDefinitionTrailer(path, has, guid, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(has) << path;
    }
}

// The one stamping rule: only a trailer as written here is cut; other text always stays.
TEST(StampDefinitionBytes, ReplacesOnlyAWrittenTrailerAndAppendsAfterOtherTailsOnlyByForce) {
    const std::string text = "VantorGroup 1\nGuid {00000001-0008-000F-0102-030405060708}\n";
    // A last comment line holding the marker text: readers accept it as a trailer.
    const std::string comment = "# marker " + std::string(kDefinitionMarker) + " (definitions)\n";
    // Overwrites the zero at index 36, just past the marker. The marker still lies before the
    // first zero, so readers accept the tail, but stamping must not cut it as a trailer.
    std::string markerThenOther = MakeDefinitionTrailer(TestGuid(3));
    markerThenOther[kDefinitionMarkerLength] = '!';  // accepted too, yet not written so
    // Every case stamps TestGuid(2). The result is false only when an accepted but unwritten tail
    // is met without force, and the bytes then stay as they were. Stamping the GUID already
    // present succeeds with changed and replaced both false; replaced is true only when a trailer
    // with another GUID was cut.
    const struct {
        const char* what;
        std::string before;
        bool force;
        bool stamped;
        bool changed;
        bool replaced;
        std::string after;
    } cases[] = {
        {"no trailer", text, false, true, true, false, text + MakeDefinitionTrailer(TestGuid(2))},
        {"a written trailer", text + MakeDefinitionTrailer(TestGuid(1)), false, true, true, true,
         text + MakeDefinitionTrailer(TestGuid(2))},
        {"that very trailer", text + MakeDefinitionTrailer(TestGuid(2)), false, true, false, false,
         text + MakeDefinitionTrailer(TestGuid(2))},
        {"a marker comment", text + comment, false, false, false, false, text + comment},
        {"a marker comment, forced", text + comment, true, true, true, false,
         text + comment + MakeDefinitionTrailer(TestGuid(2))},
        {"another byte after the marker", text + markerThenOther, false, false, false, false,
         text + markerThenOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stamping edits the string in place, so each case works on a copy. Both flags start true
        // to prove that the call writes them even when it refuses.
        std::string bytes = c.before;
        bool changed = true;
        bool replaced = true;
        EXPECT_EQ(StampDefinitionBytes(bytes, TestGuid(2), c.force, changed, replaced), c.stamped);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(bytes, c.after);
    }
}

TEST(TrailerFormOf, TellsAWrittenTrailerFromOtherAcceptedTailsAndFromNone) {
    GUID guid{};
    const std::string written = "text" + MakeDefinitionTrailer(TestGuid(4));
    EXPECT_EQ(TrailerFormOf(written, guid), TrailerForm::Written);
    EXPECT_TRUE(GuidEquals(guid, TestGuid(4)));
    // These are 63 bytes, so the window starts at offset 10 and the marker, at offset 16, lies
    // inside it. With text before the marker and no zero after it, the tail is accepted but not in
    // written form.
    const std::string comment =
        "VantorGroup 1\n# " + std::string(kDefinitionMarker) + std::string(10, '.') + "\n";
    EXPECT_EQ(TrailerFormOf(comment, guid), TrailerForm::OtherAccepted);
    // At 76 bytes this is long enough to hold a trailer, so it is the missing marker that gives
    // None; the empty text below is simply too short.
    EXPECT_EQ(TrailerFormOf("no marker at all" + std::string(60, '.'), guid), TrailerForm::None);
    EXPECT_EQ(TrailerFormOf("", guid), TrailerForm::None);
}

}  // namespace
