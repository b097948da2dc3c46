// VantorDefsDiffTest.cpp - vantor-defs diff as a program: one pair of small files per rule, each
// giving exactly its class, rule and line; trees matched by group GUID; the allow file with its
// stale entries; JSON; git revisions; and the bundled example against itself and a changed copy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GuidText.h"
#include "HostTestSupport.h"
#include "ProgramRun.h"
#include "TestPlatform.h"
#include "TrailerFiles.h"
#include "VantorDefsFixture.h"

namespace {

// The GUID of the base group. It stands in the Guid line and again in the class's two interface
// references, so a test that changes the group's own GUID searches for it with "Guid " in front.
constexpr char kG[] = "{7D000000-0000-4000-8000-000000000001}";

// A definition group: an interface of two members, a second interface, a class of both, a
// third interface and a named channel of another type. The line numbers are in the comments.
std::string BaseGroup() {
    const std::string g = kG;
    // The tests below state lines by these numbers and search for these exact texts. A line added
    // or moved here shifts the expected lines of the cases that lie after it.
    return "VantorGroup 1\n"  // 1
           "Guid " +
           g +
           "\n"                                               // 2
           "Channel Definition\n"                             // 3
           "Channel Interface Inventory\n"                    // 4
           "Guid = {7D000000-0000-4000-8000-0000000000A1}\n"  // 5
           "member.Gold = number 0\n"                         // 6
           "member.Slot = text none\n"                        // 7
           "Channel Interface Lock\n"                         // 8
           "Guid = {7D000000-0000-4000-8000-0000000000A2}\n"  // 9
           "member.Code = number 7\n"                         // 10
           "Channel Class Chest\n"                            // 11
           "Guid = {7D000000-0000-4000-8000-0000000000C1}\n"  // 12
           "interface.Store = " +
           g +
           "/{7D000000-0000-4000-8000-0000000000A1}\n"  // 13
           "interface.Seal = " +
           g +
           "/{7D000000-0000-4000-8000-0000000000A2}\n"        // 14
           "value.Store.Gold = 5\n"                           // 15
           "Channel Interface Spare\n"                        // 16
           "Guid = {7D000000-0000-4000-8000-0000000000A3}\n"  // 17
           "Channel TimeSource clock\n";                      // 18
}

// text with its first occurrence of from replaced by to (which must be there).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // An ASSERT cannot stand in a function that returns a value. The failure is recorded and the
    // text comes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The text of base from the start of from to the start of to.
std::string Between(const std::string& base, const std::string& from, const std::string& to) {
    const size_t start = base.find(from);
    return base.substr(start, base.find(to) - start);
}

GUID GuidOf(const std::string& text) {
    GUID guid{};
    EXPECT_TRUE(ParseGuidText(text, guid)) << text;
    return guid;
}

// The text blocks of docs/GROUP_FILES.md's section on changing definitions, in order.
std::vector<std::string> DocBlocks() {
    const std::string page = ReadAll(std::string(IU_SOURCE_DIR) + "/docs/GROUP_FILES.md");
    const size_t from = page.find("\n## Changing definitions without breaking callers\n");
    // The next heading is sought from one past from, or the search would find this heading again.
    // In the last section it finds none and the section runs to the end of the page. If the
    // heading is reworded, substr throws.
    const std::string section = page.substr(from, page.find("\n## ", from + 1) - from);
    std::vector<std::string> blocks;
    // In this grammar '.' stops at line ends, so [\s\S] stands for any character. The lazy *? ends
    // a block at its first closing fence; a greedy one would run from the first block to the end
    // of the last.
    const std::regex fence("```text\n([\\s\\S]*?)```");
    // The iterator points into section and refers to fence, so both are named variables that
    // outlive the loop.
    for (std::sregex_iterator it(section.begin(), section.end(), fence), end; it != end; ++it) {
        blocks.push_back((*it)[1].str());
    }
    return blocks;
}

// One change a case must report. The line counts in the file that still holds the place: a removed
// interface is found in the old file, a removed member at its interface in the new one.
struct Expected {
    const char* changeClass;
    const char* kind;
    bool inNew;  // the line is in the new file (else in the old one)
    int line;
};

// One "FILE:LINE: class: ..." line of the text report.
struct Reported {
    std::string file;
    int line = 0;
    std::string changeClass;
    std::string rest;
};

// Each line of output gives one entry, also one without a line number: its line stays 0 and its
// file empty. Tests that compare the number of entries therefore fail on stray output.
std::vector<Reported> ReportedLines(const std::string& out) {
    std::vector<Reported> lines;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        Reported r;
        // FILE may hold ':' (a drive letter): the line number is the first field that is one.
        size_t at = 0;
        // For "Group.CGR:7: breaking: ..." the colon at 9 is followed by the field "7", so file is
        // the 9 characters before it and at becomes 13, the b of breaking. For "C:\x:7: " the
        // field "\x" is no number and the search goes on to the next colon.
        for (size_t colon = text.find(':'); colon != std::string::npos;
             colon = text.find(':', colon + 1)) {
            const size_t next = text.find(':', colon + 1);
            const std::string field = text.substr(colon + 1, next - colon - 1);
            // An empty field passes the digit search as well, and stoi would throw on it.
            if (!field.empty() && field.find_first_not_of("0123456789") == std::string::npos) {
                r.file = text.substr(0, colon);
                r.line = std::stoi(field);
                at = next + 2;
                break;
            }
        }
        const size_t end = text.find(": ", at);
        r.changeClass = text.substr(at, end - at);
        r.rest = end == std::string::npos ? "" : text.substr(end + 2);
        lines.push_back(r);
    }
    return lines;
}

class VantorDefsDiff : public VantorDefs {
protected:
    // old and new written as two files, compared, and the report read.
    ProgramOutcome DiffFiles(const std::string& before, const std::string& after,
                             std::vector<std::string> extra = {}) {
        // Both files have one name in two directories, and each call writes them anew, so a test
        // may compare many pairs. The paths are kept because the report must name exactly these.
        oldFile = tree.Write("old/Group.CGR", before);
        newFile = tree.Write("new/Group.CGR", after);
        std::vector<std::string> arguments{"diff", oldFile, newFile};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Start(arguments);
    }
    std::string oldFile;
    std::string newFile;
};

TEST_F(VantorDefsDiff, EachRuleGivesItsClassKindAndLine) {
    const std::string base = BaseGroup();
    const std::string g = kG;
    const struct {
        const char* rule;
        std::string after;
        std::vector<Expected> expected;
    } cases[] = {
        {"the group GUID changed",
         Replaced(base, "Guid " + g, "Guid {7E000000-0000-4000-8000-000000000001}"),
         {{"breaking", "group-guid-changed", true, 2}}},
        {"an interface removed",
         Replaced(base, "Channel Interface Spare\nGuid = {7D000000-0000-4000-8000-0000000000A3}\n",
                  ""),
         {{"breaking", "interface-removed", false, 16}}},
        {"a class removed",
         Replaced(base, Between(base, "Channel Class Chest", "Channel Interface Spare"), ""),
         {{"breaking", "class-removed", false, 11}}},
        {"an interface's item GUID changed",
         Replaced(base, "0000000000A3}", "0000000000A4}"),
         {{"breaking", "interface-guid-changed", true, 16}}},
        {"a class's item GUID changed",
         Replaced(base, "0000000000C1}", "0000000000C2}"),
         {{"breaking", "class-guid-changed", true, 11}}},
        {"a member removed",
         Replaced(base, "member.Slot = text none\n", ""),
         {{"breaking", "member-removed", true, 4}}},
        {"a member moved",
         Replaced(base, "member.Gold = number 0\nmember.Slot = text none\n",
                  "member.Slot = text none\nmember.Gold = number 0\n"),
         {{"breaking", "member-moved", true, 7}, {"breaking", "member-moved", true, 6}}},
        {"a member inserted",
         Replaced(base, "member.Slot", "member.Silver = number 0\nmember.Slot"),
         {{"breaking", "member-moved", true, 8}, {"breaking", "member-inserted", true, 7}}},
        {"a member's kind changed",
         Replaced(base, "member.Gold = number 0", "member.Gold = text 0"),
         {{"breaking", "member-kind-changed", true, 6}}},
        {"a member made private",
         Replaced(base, "member.Gold = number 0", "member.Gold = private number 0"),
         {{"breaking", "member-private-changed", true, 6}}},
        {"an interface removed from a class",
         Replaced(base, "interface.Seal = " + g + "/{7D000000-0000-4000-8000-0000000000A2}\n", ""),
         {{"breaking", "class-interface-removed", true, 11}}},
        {"an interface moved within a class",
         Replaced(base,
                  "interface.Store = " + g +
                      "/{7D000000-0000-4000-8000-0000000000A1}\ninterface.Seal = " + g +
                      "/{7D000000-0000-4000-8000-0000000000A2}\n",
                  "interface.Seal = " + g +
                      "/{7D000000-0000-4000-8000-0000000000A2}\ninterface.Store = " + g +
                      "/{7D000000-0000-4000-8000-0000000000A1}\n"),
         {{"breaking", "class-interface-moved", true, 14},
          {"breaking", "class-interface-moved", true, 13}}},
        {"another interface at a class's position",
         Replaced(base, "interface.Seal = " + g + "/{7D000000-0000-4000-8000-0000000000A2}",
                  "interface.Seal = " + g + "/{7D000000-0000-4000-8000-0000000000A3}"),
         {{"breaking", "class-interface-changed", true, 14}}},
        {"an interface became a class",
         Replaced(base, "Channel Interface Spare", "Channel Class Spare"),
         {{"breaking", "channel-type-changed", true, 16}}},
        {"a named channel's type changed",
         Replaced(base, "Channel TimeSource clock", "Channel Directory clock"),
         {{"breaking", "channel-type-changed", true, 18}}},
        {"a member appended",
         Replaced(base, "member.Slot = text none\n",
                  "member.Slot = text none\nmember.Weight = number 1\n"),
         {{"compatible", "member-appended", true, 8}}},
        {"an interface appended to a class",
         Replaced(base, "value.Store.Gold",
                  "interface.Extra = " + g +
                      "/{7D000000-0000-4000-8000-0000000000A3}\nvalue.Store.Gold"),
         {{"compatible", "class-interface-appended", true, 15}}},
        {"a new interface",
         base + "Channel Interface Hinge\nGuid = {7D000000-0000-4000-8000-0000000000A5}\n",
         {{"compatible", "interface-added", true, 19}}},
        {"a new class",
         base + "Channel Class Box\nGuid = {7D000000-0000-4000-8000-0000000000C5}\n",
         {{"compatible", "class-added", true, 19}}},
        {"an interface renamed under its GUID",
         Replaced(base, "Channel Interface Spare", "Channel Interface Extra"),
         {{"note", "interface-renamed", true, 16}}},
        {"a member renamed in its place",
         Replaced(base, "member.Slot", "member.Slots"),
         {{"note", "member-renamed", true, 7}}},
        {"a position renamed in its place",
         Replaced(base, "interface.Seal", "interface.Lock"),
         {{"note", "class-interface-renamed", true, 14}}},
        {"a member's default changed",
         Replaced(base, "member.Code = number 7", "member.Code = number 8"),
         {{"note", "member-default-changed", true, 10}}},
        {"a class's own value changed",
         Replaced(base, "value.Store.Gold = 5", "value.Store.Gold = 6"),
         {{"note", "class-value-changed", true, 15}}},
        {"the same number written otherwise",
         Replaced(base, "member.Code = number 7", "member.Code = number 7.0"),
         {}},
        {"blank lines and comments",
         "# a comment\n\n" + Replaced(base, "Channel Definition\n", "Channel Definition\n\n"),
         {}},
    };
    // Two cases expect nothing at all: 7 and 7.0 are one number, and comments and blank lines are
    // no change although they shift the lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const ProgramOutcome run = DiffFiles(base, c.after);
        const std::vector<Reported> lines = ReportedLines(run.out);
        // Fatal, since the loop indexes expected by the line. A case that expects nothing demands
        // here that the report is empty.
        ASSERT_EQ(lines.size(), c.expected.size()) << run.out << run.err;
        bool breaking = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Expected& e = c.expected[i];
            EXPECT_EQ(lines[i].changeClass, e.changeClass) << run.out;
            EXPECT_EQ(lines[i].file, e.inNew ? newFile : oldFile) << run.out;
            EXPECT_EQ(lines[i].line, e.line) << run.out;
            // Made a std::string because two const char pointers would be compared by address.
            breaking = breaking || std::string(e.changeClass) == "breaking";
        }
        // Breaking changes alone give status 1; compatible ones and notes leave it 0, as does no
        // change.
        EXPECT_EQ(run.exitCode, breaking ? 1 : 0) << run.err;
        // The rule names itself in JSON, where the text says it in words.
        const ProgramOutcome json = DiffFiles(base, c.after, {"--format", "json"});
        // The false turns exceptions off: a text that is no JSON gives a discarded value, and the
        // next line can show the output.
        const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << json.out;
        ASSERT_EQ(document["changes"].size(), c.expected.size()) << json.out;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(document["changes"][i]["kind"], c.expected[i].kind) << json.out;
            EXPECT_EQ(document["changes"][i]["line"], c.expected[i].line) << json.out;
        }
        EXPECT_EQ(json.exitCode, run.exitCode);
    }
}

TEST_F(VantorDefsDiff, AMovedMemberIsNamedWithWhatCallersNowRead) {
    const std::string base = BaseGroup();
    const ProgramOutcome run =
        DiffFiles(base, Replaced(base, "member.Gold = number 0\nmember.Slot = text none\n",
                                 "member.Slot = text none\nmember.Gold = number 0\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find(newFile + ":7: breaking: Inventory (" + std::string(kG) +
                           "/{7D000000-0000-4000-8000-0000000000A1}): member Gold moved from "
                           "position 0 to 1; callers that hold position 0 now read Slot\n"),
              std::string::npos)
        << run.out;
    // The sum goes to standard error, which keeps standard output to the changes. Both members
    // moved, hence 2.
    EXPECT_NE(run.err.find("2 breaking, 0 compatible, 0 notes"), std::string::npos) << run.err;

    // docs/GROUP_FILES.md shows this line, and takes its allow file example from this case.
    const std::vector<std::string> blocks = DocBlocks();
    ASSERT_GE(blocks.size(), 2u);
    // Drops the page's own file name in front, as the file of this run lies elsewhere; the rest of
    // the block must be in the output word for word.
    const std::string shown = blocks[0].substr(blocks[0].find(":7: breaking: "));
    EXPECT_NE(run.out.find(newFile + shown), std::string::npos) << shown;
    const std::string allow = tree.Write("allow.txt", blocks[1]);
    const ProgramOutcome allowed =
        DiffFiles(BaseGroup(),
                  Replaced(BaseGroup(), "member.Gold = number 0\nmember.Slot = text none\n",
                           "member.Slot = text none\nmember.Gold = number 0\n"),
                  {"--allow", allow});
    // The page's entries allow one of the two moves and hold one that fits no change here. A
    // single move left over is enough for status 1.
    EXPECT_EQ(allowed.exitCode, 1) << "Slot's move is not allowed";
    EXPECT_NE(allowed.err.find("1 breaking (and 1 allowed), 0 compatible, 0 notes, 1 stale"),
              std::string::npos)
        << allowed.err;
}

TEST_F(VantorDefsDiff, AllowedBreaksAreShownWithTheirReasonAndStaleEntriesAreReported) {
    const std::string base = BaseGroup();
    const std::string moved = Replaced(base, "member.Gold = number 0\nmember.Slot = text none\n",
                                       "member.Slot = text none\nmember.Gold = number 0\n");
    // The entry for Slot writes its item GUID in small letters and still has to match.
    std::string lower = "{7d000000-0000-4000-8000-0000000000a1}";
    const std::string allow = tree.Write("allowed.txt",
                                         "# Accepted breaks\n"
                                         "\n"
                                         "member-moved " +
                                             std::string(kG) +
                                             "/{7D000000-0000-4000-8000-0000000000A1}.Gold: "
                                             "swapped on purpose; every caller is rebuilt\r\n"
                                             "member-moved " +
                                             std::string(kG) + "/" + lower +
                                             ".Slot: the same swap\n"
                                             "interface-removed " +
                                             std::string(kG) +
                                             "/{7D000000-0000-4000-8000-0000000000A9}: "
                                             "gone long ago\n");
    ProgramOutcome run = DiffFiles(base, moved, {"--allow", allow});
    EXPECT_EQ(run.exitCode, 0) << "every break is allowed\n" << run.out << run.err;
    const std::vector<Reported> lines = ReportedLines(run.out);
    // Allowed breaks stay in the report, and the stale entry adds a third line that points into
    // the allow file rather than a group file.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0].changeClass, "breaking (allowed)");
    EXPECT_NE(lines[0].rest.find("; allowed: swapped on purpose; every caller is rebuilt"),
              std::string::npos)
        << lines[0].rest;
    EXPECT_EQ(lines[1].changeClass, "breaking (allowed)");
    EXPECT_EQ(lines[2].file, allow);
    EXPECT_EQ(lines[2].line, 5);
    EXPECT_EQ(lines[2].changeClass, "stale");
    // A stale entry is reported but, as the status 0 above shows, does not fail the run.
    EXPECT_NE(run.err.find("1 stale allowance"), std::string::npos) << run.err;

    // An entry must match both the rule and the identity: a moved Gold is no removed Gold.
    const std::string other =
        tree.Write("other.txt", "member-removed " + std::string(kG) +
                                    "/{7D000000-0000-4000-8000-0000000000A1}.Gold: wrong rule\n");
    run = DiffFiles(base, moved, {"--allow", other, "--format", "json"});
    EXPECT_EQ(run.exitCode, 1);
    const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.out;
    EXPECT_EQ(document["summary"]["breaking"], 2);
    EXPECT_EQ(document["summary"]["stale"], 1);
    EXPECT_EQ(document["stale"][0]["line"], 1);

    // A line of another shape, or without its reason, is refused with its place.
    for (const char* text :
         {"member-moved\n", "member-moved {A}/{B}.Gold\n", "member-moved {A}/{B}.Gold:   \n"}) {
        const std::string bad = tree.Write("bad.txt", std::string("# first\n") + text);
        run = DiffFiles(base, moved, {"--allow", bad});
        // An allow file that does not parse ends with 3, as a group file that does not parse
        // would, and not with the 1 of a breaking change.
        EXPECT_EQ(run.exitCode, 3) << text;
        EXPECT_EQ(run.err.rfind(bad + ":2: ", 0), 0u) << run.err;
    }
}

TEST_F(VantorDefsDiff, TreesAreMatchedByGroupGuidWhereverTheFilesLie) {
    const std::string base = BaseGroup();
    const std::string other = Replaced(
        Replaced(base, "Guid " + std::string(kG), "Guid {7F000000-0000-4000-8000-000000000001}"),
        kG, "{7F000000-0000-4000-8000-000000000001}");
    const std::string third = "VantorGroup 1\nGuid {7A000000-0000-4000-8000-000000000001}\n";
    tree.Write("old/Group.CGR", base);
    tree.Write("old/Other.CGR", other);
    tree.Write("old/Gone.CGR", third);
    // Group moves into an Include directory (a host tree); Other changes its GUID in place; Gone
    // goes; a new group comes.
    tree.Write("new/Include/Group.CGR", base);
    // The path stays the same and the GUID does not: the two files are paired by their place, and
    // the result is one changed GUID instead of a group gone and a new one.
    tree.Write("new/Other.CGR", Replaced(other, "Guid {7F000000-0000-4000-8000-000000000001}",
                                         "Guid {7F000000-0000-4000-8000-000000000002}"));
    tree.Write("new/sub/New.CGR", "VantorGroup 1\nGuid {7B000000-0000-4000-8000-000000000001}\n");
    const ProgramOutcome run = Start({"diff", tree.Path("old"), tree.Path("new")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::vector<Reported> lines = ReportedLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    const struct {
        std::string file;
        int line;
        std::string changeClass;
        std::string says;
    } expected[] = {
        {tree.Path("new/Include/Group.CGR"), 2, "note",
         "file moved from Group.CGR to Include/Group.CGR (from the project tree into a host tree)"},
        {tree.Path("old/Gone.CGR"), 2, "breaking", "group gone"},
        {tree.Path("new/Other.CGR"), 2, "breaking",
         "group GUID changed to {7F000000-0000-4000-8000-000000000002}"},
        {tree.Path("new/sub/New.CGR"), 2, "compatible", "new group"},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].file, expected[i].file) << run.out;
        EXPECT_EQ(lines[i].line, expected[i].line) << run.out;
        EXPECT_EQ(lines[i].changeClass, expected[i].changeClass) << run.out;
        EXPECT_NE(lines[i].rest.find(expected[i].says), std::string::npos) << lines[i].rest;
    }
}

TEST_F(VantorDefsDiff, AFileNowShadowedOrWithoutItsTrailerIsSaidSo) {
    const std::string base = BaseGroup();
    std::string error;
    tree.MakeDirectory("old");
    tree.MakeDirectory("new");
    // WriteDefinitionGroupFile writes the text with its trailer, unlike tree.Write, which the
    // later parts use for files without one.
    ASSERT_TRUE(WriteDefinitionGroupFile(tree.Path("old/Group.CGR"), base, GuidOf(kG), error));
    ASSERT_TRUE(WriteDefinitionGroupFile(tree.Path("new/Group.CGR"), base, GuidOf(kG), error));
    // Gives Copy a creation time that is clearly later. Its name sorts before Group, so an order
    // by name would choose the other file.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Created later, with the same GUID: the module keeps the first.
    ASSERT_TRUE(WriteDefinitionGroupFile(tree.Path("new/Copy.CGR"), base, GuidOf(kG), error));
    ProgramOutcome run = Start({"diff", tree.Path("old"), tree.Path("new")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<Reported> lines = ReportedLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].file, tree.Path("new/Copy.CGR"));
    EXPECT_EQ(lines[0].changeClass, "note");
    EXPECT_NE(lines[0].rest.find("now shadowed by " + tree.Path("new/Group.CGR")),
              std::string::npos)
        << lines[0].rest;

    // Unstamped, as in a source tree: a second file with the same Guid line is named too.
    tree.Write("src-old/Group.CGR", base);
    tree.Write("src-new/Group.CGR", base);
    tree.Write("src-new/sub/Pasted.CGR", base);
    run = Start({"diff", tree.Path("src-old"), tree.Path("src-new")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    lines = ReportedLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].file, tree.Path("src-new/sub/Pasted.CGR"));
    EXPECT_EQ(lines[0].line, 2);
    EXPECT_EQ(lines[0].changeClass, "note");
    EXPECT_NE(lines[0].rest.find("has the group GUID of " + tree.Path("src-new/Group.CGR")),
              std::string::npos)
        << lines[0].rest;

    tree.Write("plain/Group.CGR", base);
    // Two files in place of two trees: the text is the same, the old one has a trailer and the new
    // one has none. That loss alone makes the status 1.
    run = Start({"diff", tree.Path("old/Group.CGR"), tree.Path("plain/Group.CGR")});
    EXPECT_EQ(run.exitCode, 1);
    lines = ReportedLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].rest.find("no longer carries its definition trailer"), std::string::npos);
}

TEST_F(VantorDefsDiff, UsageErrorsAndFilesThatDoNotParseHaveTheirOwnExitStatus) {
    const std::string good = tree.Write("a/Good.CGR", BaseGroup());
    const std::string bad = tree.Write(
        "b/Bad.CGR", "VantorGroup 1\nGuid {7D000000-0000-4000-8000-000000000001}\nnonsense here\n");
    const std::string noGuid =
        tree.Write("c/NoGuid.CGR",
                   "VantorGroup 1\nGuid {7D000000-0000-4000-8000-000000000001}\nChannel Interface "
                   "X\nmember.A = number 0\n");
    // Status 2 is for a command that makes no sense as given, 3 for files that cannot be read or
    // parsed, whether OLD or NEW. Neither is the 1 of a breaking change, so a script can tell them
    // apart.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string said;
    } cases[] = {
        {{"diff", good}, 2, "vantor-defs diff: give OLD and NEW"},
        {{"diff", good, tree.Path("a")}, 2, "compare two files or two directories"},
        {{"diff", good, good, "--format", "xml"}, 2, "vantor-defs diff: --format"},
        {{"diff", "--git", "HEAD", good, good}, 2, "with --git, give one PATH"},
        {{"diff", "--git", "-x", good}, 2, "not a revision"},
        {{"diff", good, bad}, 3, bad + ":3: "},
        {{"diff", noGuid, good}, 3, noGuid + ":3: interface X has no Guid setting"},
        {{"diff", good, tree.Path("missing.CGR")},
         3,
         "vantor-defs: cannot read " + tree.Path("missing.CGR")},
    };
    for (const auto& c : cases) {
        const ProgramOutcome run = Start(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing half-reported";
    }
}

TEST_F(VantorDefsDiff, GitComparesATreeWithItsStateAtARevision) {
#if defined(_WIN32)
    GTEST_SKIP() << "no git runs under Wine";
#endif
    const std::string repository = tree.MakeDirectory("repo");
    tree.Write("repo/defs/Group.CGR", BaseGroup());
    tree.Write("repo/defs/notes.txt", "not a group file");
    auto git = [&](std::vector<std::string> arguments) {
        // -C and -c are options of git itself and have to come before the subcommand, hence the
        // insertion at the front. The name and address given here let commit work on a machine
        // with no git identity.
        arguments.insert(arguments.begin(),
                         {"-C", repository, "-c", "user.email=t@example.org", "-c", "user.name=t"});
        return testplatform::RunProgram("/usr/bin/git", arguments, output.Path("o/git-out"),
                                        output.Path("o/git-err"));
    };
    if (!std::filesystem::exists("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
    ASSERT_EQ(git({"init", "-q"}), 0);
    ASSERT_EQ(git({"add", "."}), 0);
    ASSERT_EQ(git({"commit", "-qm", "definitions"}), 0);
    // Changed after the commit and left uncommitted: HEAD holds the member and the working tree
    // does not.
    tree.Write("repo/defs/Group.CGR", Replaced(BaseGroup(), "member.Slot = text none\n", ""));

    // A directory and a single file are both taken as PATH and must give the same one change.
    for (const std::string& path : {tree.Path("repo/defs"), tree.Path("repo/defs/Group.CGR")}) {
        ProgramOutcome run = Start({"diff", "--git", "HEAD", path});
        EXPECT_EQ(run.exitCode, 1) << path << run.err;
        const std::vector<Reported> lines = ReportedLines(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        EXPECT_EQ(lines[0].file, tree.Path("repo/defs/Group.CGR"));
        EXPECT_NE(lines[0].rest.find("member Slot removed"), std::string::npos) << lines[0].rest;
    }
    const ProgramOutcome unknown =
        Start({"diff", "--git", "no-such-branch", tree.Path("repo/defs")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("git knows no commit no-such-branch"), std::string::npos)
        << unknown.err;
}

TEST_F(VantorDefsDiff, ARequestToEndDuringGitEndsTheRunWithItsScratchDirectoryRemoved) {
#if defined(_WIN32)
    GTEST_SKIP() << "no POSIX signals on Windows, and no git under Wine";
#else
    if (!std::filesystem::exists("/usr/bin/git")) GTEST_SKIP() << "git is not installed";
    // A git that takes its time, so that the request to end comes while it runs (SIGTERM: a
    // shell starts background jobs with SIGINT ignored).
    const std::string fake =
        tree.Write("bin/git", "#!/bin/sh\nsleep 0.3\nexec /usr/bin/git \"$@\"\n");
    // A search through PATH passes over a file that may not be executed, and would end at the real
    // git.
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    const std::string repository = tree.MakeDirectory("repo");
    tree.Write("repo/Group.CGR", BaseGroup());
    // The run gets this as TMPDIR, so what it leaves behind can be seen: the directory starts
    // empty and the test puts nothing into it.
    const std::string temporary = tree.MakeDirectory("tmp");
    const std::string commit =
        "cd '" + repository +
        "' && /usr/bin/git init -q && /usr/bin/git add . && "
        "/usr/bin/git -c user.email=t@example.org -c user.name=t commit -qm x";
    ASSERT_EQ(std::system(commit.c_str()), 0);
    // The assignments before the command hold for it alone. bin comes first in PATH, so git means
    // the slow script. The signal comes after 0.1 s, while that script still sleeps its 0.3 s.
    // wait then gives the status of the ended process, which goes to a file because system returns
    // the status of the shell.
    const std::string script = "TMPDIR='" + temporary + "' PATH='" + tree.Path("bin") +
                               "':\"$PATH\" '" + VANTOR_DEFS + "' diff --git HEAD '" + repository +
                               "' >/dev/null 2>&1 & pid=$!; sleep 0.1; "
                               "kill -TERM $pid; wait $pid; echo $? > '" +
                               tree.Path("status") + "'";
    ASSERT_EQ(std::system(script.c_str()), 0);
    // A shell reports a process ended by a signal as 128 plus its number: 128 + 15 for SIGTERM is
    // 143. An ordinary exit with 1 or 2 would show as such.
    EXPECT_EQ(ReadAll(tree.Path("status")), "143\n") << "ended by the request";
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "the scratch directory is gone";
#endif
}

TEST_F(VantorDefsDiff, TheBundledExampleAgainstItselfAndAgainstACopyWithAMemberMoved) {
    const std::string source = std::string(IU_SOURCE_DIR) + "/examples";
    for (const char* part : {"app", "project"}) {
        const ProgramOutcome run = Start({"diff", source + "/" + part, source + "/" + part});
        EXPECT_EQ(run.exitCode, 0) << part << run.out << run.err;
        EXPECT_EQ(run.out, "");
    }
    std::error_code failure;
    // The move is made in a copy, which leaves the source tree untouched. The error code makes a
    // failed copy a test failure with its message instead of an exception.
    std::filesystem::copy(source + "/app", tree.Path("app"),
                          std::filesystem::copy_options::recursive, failure);
    ASSERT_FALSE(failure) << failure.message();
    const std::string geometry = tree.Path("app/Include/Geometry.CGR");
    // The arguments are evaluated first, so the old text is read in full before Write replaces the
    // file.
    tree.Write("app/Include/Geometry.CGR",
               Replaced(ReadAll(geometry), "member.Area = number 1\nmember.Label = text plain\n",
                        "member.Label = text plain\nmember.Area = number 1\n"));
    const ProgramOutcome run = Start({"diff", source + "/app", tree.Path("app")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(
        run.out.find(geometry + ":11: breaking: Shape ({EBA0B8C2-9C26-486D-8069-076569001165}/"
                                "{C9FA7C22-BED3-4303-887F-1081DEAC9185}): member Area "
                                "moved from position 0 to 1; callers that hold position 0 "
                                "now read Label"),
        std::string::npos)
        << run.out;
}

}  // namespace
