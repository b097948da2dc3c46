// HostFilesTest.cpp - The host's line reader: lines as the group file parser splits them, kept
// to a bounded length however long they are, across the reads of its buffer, up to where it is
// told to stop, and never from what is no regular file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "HostFiles.h"
#include "HostTestSupport.h"

namespace {

struct ReadLine {
    std::string text;
    bool cut;
    bool operator==(const ReadLine& other) const { return text == other.text && cut == other.cut; }
};

void PrintTo(const ReadLine& line, std::ostream* out) {
    *out << "'" << line.text << "'" << (line.cut ? " (cut)" : "");
}

// Every line the reader gives for the file at path, reading no further than stop (when given).
std::vector<ReadLine> LinesOf(const std::string& path, size_t most, uint64_t stop = UINT64_MAX) {
    LineReader reader(most);
    std::string error;
    EXPECT_TRUE(reader.Open(path, error)) << error;
    if (stop != UINT64_MAX) reader.StopAt(stop);
    std::vector<ReadLine> lines;
    std::string_view line;
    bool cut = false;
    while (reader.Next(line, cut)) lines.push_back({std::string(line), cut});
    EXPECT_FALSE(reader.Failed());
    return lines;
}

TEST(LineReader, SplitsLinesAsGroupFilesAreReadAndCutsOnlyTheLongOnes) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    const struct {
        const char* what;
        std::string content;
        std::vector<ReadLine> lines;
    } cases[] = {
        {"empty", "", {}},
        {"one line without an ending", "abc", {{"abc", false}}},
        {"a final line ending adds no line", "a\nb\n", {{"a", false}, {"b", false}}},
        {"blank lines stay", "\n\nx", {{"", false}, {"", false}, {"x", false}}},
        {"CR LF and a lone CR", "a\r\nb\rc\n\r", {{"a", false}, {"b\rc", false}, {"", false}}},
        {"the most a line holds, with and without its CR",
         "12345\n12345\r\n123456\n1234567890\r\n",
         {{"12345", false}, {"12345", false}, {"12345", true}, {"12345", true}}},
        {"a NUL byte is part of its line",
         std::string("a\0b\nc", 5),
         {{std::string("a\0b", 3), false}, {"c", false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinesOf(tree.Write("f.txt", c.content), 5), c.lines) << c.what;
    }
}

TEST(LineReader, LinesAcrossItsReadsAndFarLongerThanTheMostComeOutWhole) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    const size_t buffer = 64 * 1024;
    // A CR at the end of one read and its LF at the start of the next; a line longer than two
    // reads, cut; a short line after it.
    const std::string first(buffer - 1, 'a');
    const std::string huge(3 * buffer, 'b');
    const std::string path = tree.Write("f.txt", first + "\r\n" + huge + "\nend");
    EXPECT_EQ(
        LinesOf(path, buffer),
        (std::vector<ReadLine>{{first, false}, {huge.substr(0, buffer), true}, {"end", false}}));
    EXPECT_EQ(LinesOf(path, 4096)[0], (ReadLine{first.substr(0, 4096), true}));
}

TEST(LineReader, ReadsNothingFromWhereItIsToldToStop) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    const std::string path = tree.Write("f.txt", "one\ntwo\nthree");
    EXPECT_EQ(LinesOf(path, 80, 6), (std::vector<ReadLine>{{"one", false}, {"tw", false}}));
    EXPECT_EQ(LinesOf(path, 80, 100).size(), 3u) << "a stop past the end is the end";
}

TEST(LineReader, WhatIsNoRegularFileIsRefusedWithoutBlocking) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    for (const std::string& path : tree.UnreadablePaths()) {
        LineReader reader(80);
        std::string error;
        EXPECT_FALSE(reader.Open(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        std::string_view line;
        bool cut = false;
        EXPECT_FALSE(reader.Next(line, cut));
    }
}

}  // namespace
