// MachineOutputTest.cpp - vantor-host's tables and vantor-defs scan as programs read them: JSON
// Lines that a JSON parser takes, one object a row keyed by the columns, and TSV with its
// header; the default text stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "OutputFormat.h"
#include "VantorHostFixture.h"

namespace {

using json = nlohmann::ordered_json;  // keys in the order written: the columns'

// The JSON objects of an output, parsed; its other lines (echoes, headings) left out.
std::vector<json> JsonLines(const std::string& output) {
    std::vector<json> objects;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // A line that opens with '{' but is no valid JSON makes parse throw, so the tests make
        // their first call on an output inside ASSERT_NO_THROW.
        if (!line.empty() && line[0] == '{') objects.push_back(json::parse(line));
    }
    return objects;
}

// The lines between "> command" and the next echo.
std::string AnswerOf(const std::string& output, const std::string& command) {
    // The line end is part of the search, so "format" does not match the echo of "format tsv". The
    // first echo wins where a command runs twice.
    const size_t start = output.find("> " + command + "\n");
    if (start == std::string::npos) return std::string();
    // Skips "> " and the line end, 3 characters around the command: for "groups" the answer starts
    // 9 characters after its echo does.
    const size_t from = start + command.size() + 3;
    const size_t end = output.find("\n> ", from);
    // end is the line end before the next echo; adding 1 keeps it, so the answer still ends with
    // its own "\n". With no later echo the rest of the output is the answer.
    return output.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

class MachineOutput : public VantorHost {};

TEST_F(MachineOutput, VantorHostWritesItsTablesAsJsonLinesThatParse) {
    const std::string script = Script("tables.vhs",
                                      "function crate-1 Shape.Area 1 0\n"
                                      "profile on\n"
                                      "frames 2\n"
                                      "groups\n"
                                      "instances\n"
                                      "describe Crate\n"
                                      "feedback\n");
    const ProgramOutcome run = Run({"--quiet", "--format", "json", "--script", script});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // For each command, the keys in column order and the exact number of rows. ordered_json keeps
    // the keys as written, so comparing vectors checks the order of the columns and not just their
    // names.
    const struct {
        const char* command;
        std::vector<std::string> keys;
        size_t rows;
    } tables[] = {
        {"groups", {"slot", "GUID", "channels", "file"}, 4},
        {"instances", {"instance", "at", "class", "ID", "valid references"}, 2},
        {"describe Crate",
         {"position", "interface", "member", "kind", "default", "class value"},
         7},
        {"feedback", {"channel", "function", "calls", "share", "time", "feedback text"}, 1},
    };
    for (const auto& table : tables) {
        std::vector<json> rows;
        ASSERT_NO_THROW(rows = JsonLines(AnswerOf(run.out, table.command))) << table.command;
        // A fatal check: it leaves the test before the lines below index rows that may be missing,
        // such as instances[1].
        ASSERT_EQ(rows.size(), table.rows) << table.command << "\n" << run.out;
        for (const json& row : rows) {
            std::vector<std::string> keys;
            for (const auto& item : row.items()) keys.push_back(item.key());
            EXPECT_EQ(keys, table.keys) << table.command;
        }
    }
    const std::vector<json> instances = JsonLines(AnswerOf(run.out, "instances"));
    EXPECT_EQ(instances[1]["instance"], "table-1");
    // The cell is a JSON string: the number 1 would not compare equal to "1".
    EXPECT_EQ(instances[1]["ID"], "1");
    // Every row of describe names its position and interface, not only the first of each.
    const std::vector<json> members = JsonLines(AnswerOf(run.out, "describe Crate"));
    EXPECT_EQ(members[1]["position"], "Shape");
    EXPECT_EQ(members[1]["member"], "Label");
    EXPECT_EQ(JsonLines(AnswerOf(run.out, "feedback"))[0]["function"], "Shape.Area");
}

TEST_F(MachineOutput, TheFormatCommandSwitchesTablesAndTsvHasAHeaderAndEscapedCells) {
    const std::string script = Script("tables.vhs",
                                      "instances\n"
                                      "format tsv\n"
                                      "set crate-1 Shape.Label \"a\\\\b\"\n"
                                      "get crate-1\n"
                                      "format\n"
                                      "format text\n"
                                      "instances\n");
    const ProgramOutcome run = Run({"--quiet", "--script", script});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The script asks for instances twice. AnswerOf gives the first answer, from before any format
    // command; a later check holds the second, after "format text", to the same bytes up to the
    // end of the output.
    const std::string text = AnswerOf(run.out, "instances");
    EXPECT_EQ(text.rfind("  instance  at   class  ID  valid references\n", 0), 0u) << text;
    const std::string tsv = AnswerOf(run.out, "get crate-1");
    EXPECT_TRUE(Contains(tsv, "\nmember\tkind\tvalue\tdefault\n")) << tsv;
    // The script sets a text with two backslashes between the quotes. The cell shows it quoted,
    // and TSV doubles each backslash, which makes four. The last cell, the default, is empty, so
    // the row ends in a tab.
    EXPECT_TRUE(Contains(tsv, "\nShape.Label\ttext\t\"a\\\\\\\\b\"\t\n")) << tsv;
    EXPECT_TRUE(Contains(tsv, "\nShape.Serial\tnumber\t0\t(default)\n")) << tsv;
    EXPECT_EQ(AnswerOf(run.out, "format"), "tables as tsv\n");
    // The default text is what it was before the switches.
    EXPECT_EQ(run.out.substr(run.out.rfind("> instances\n")), "> instances\n" + text);
    const ProgramOutcome wrong = Run({"--format", "yaml"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(Contains(wrong.err, "--format")) << wrong.err;
}

TEST_F(MachineOutput, VantorDefsScanWritesJsonLinesThatParseAndTsvWithAHeader) {
    // A copy of the test's own: a scan opens each file without sharing, as the module does.
    const std::string example = work.Path("example");
    std::error_code failure;
    std::filesystem::copy(IU_EXAMPLE_DIR, example, std::filesystem::copy_options::recursive,
                          failure);
    ASSERT_FALSE(failure) << failure.message();
    const ProgramOutcome json_ = RunProgramToFiles(
        VANTOR_DEFS, {"scan", example, "--format", "json"}, work.Path("o/out"), work.Path("o/err"));
    ASSERT_EQ(json_.exitCode, 0) << json_.err;
    std::vector<json> files;
    ASSERT_NO_THROW(files = JsonLines(json_.out));
    ASSERT_FALSE(files.empty());
    // JsonLines passes over lines that are no objects, so equal counts show that it skipped none
    // and that the last line is ended too.
    EXPECT_EQ(files.size(),
              static_cast<size_t>(std::count(json_.out.begin(), json_.out.end(), '\n')))
        << "every line is an object";
    bool kept = false;
    for (const json& file : files) {
        EXPECT_EQ(file.size(), 4u);
        EXPECT_TRUE(file["path"].get<std::string>().find("CGR") != std::string::npos);
        kept = kept || file["standing"] == "kept";
    }
    EXPECT_TRUE(kept);
    const ProgramOutcome tsv = RunProgramToFiles(VANTOR_DEFS, {"scan", example, "--format", "tsv"},
                                                 work.Path("o/out"), work.Path("o/err"));
    const ProgramOutcome text =
        RunProgramToFiles(VANTOR_DEFS, {"scan", example}, work.Path("o/out"), work.Path("o/err"));
    // The same cells, escaped (a Windows path's backslashes are doubled).
    std::string escaped;
    // Backslashes are the one thing changed: tabs and line ends separate cells and rows here and
    // must stay. C:\a becomes C:\\a.
    for (char c : text.out) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(tsv.out, "path\tGUID\tcreated\tstanding\n" + escaped)
        << "the default is the TSV without its header";
}

TEST(OutputFormat, TsvCellsEscapeWhatWouldSplitThemAndJsonReplacesBytesThatAreNoUtf8) {
    EXPECT_EQ(TsvCell("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
    std::ostringstream out;
    WriteMachineTable(out, OutputFormat::Json, {{"name", "text"}, {"x", "caf\xc3\xa9 \xff \"q\""}});
    // parse takes one document with white space around it, so a second object in the output would
    // throw.
    const json row = json::parse(out.str());
    // The two bytes of a valid character pass through; the lone byte FF becomes U+FFFD, which is
    // EF BF BD in UTF-8.
    EXPECT_EQ(row["text"], "caf\xc3\xa9 \xef\xbf\xbd \"q\"");
    std::ostringstream empty;
    // The first row is the header, and it is written even when no rows follow.
    WriteMachineTable(empty, OutputFormat::Tsv, {{"only", "a header"}});
    EXPECT_EQ(empty.str(), "only\ta header\n");
}

}  // namespace
