// HostCommandsTest.cpp - The command language in process on a scratch copy of the bundled
// example: what ref release and morph answer, names matched by one rule, the new commands
// (describe, expect, source, delete, types), texts shown as typed, completion from the
// patterns, and the morph pairing rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "MorphPairing.h"
#include "ScriptRunner.h"
#include "VantorHostFixture.h"

namespace {

// Drives the host's command language in process and checks what it answers, mostly as exact text.
// Answer empties the fixture's output stream, runs one line that must succeed and hands back what
// that line wrote; Refusal runs a line that must fail and hands back its error text. RunScript
// goes the longer way through RunCommands, so its refusals carry a script name and line number.
// GoogleTest builds the fixture anew for each TEST_F, but inside one test the lines share a
// session, so their order matters: references, IDs and messages come from earlier lines. The
// pairing rule and the command table are checked without a host.
class HostCommandsRun : public HostCommandLanguage {
protected:
    // The answer of one line that must run.
    std::string Answer(const std::string& line) {
        // The commands write into this one stream, so without emptying it the answer would also
        // hold the output of earlier lines. It also means that out.str() in a failure message
        // shows only the latest answer and what was written after it.
        out.str("");
        std::string error;
        // An EXPECT, since the fatal ASSERT macros can't be used in a function that returns a
        // value. A line that is refused fails the test with its reason, and the test goes on with
        // whatever was written.
        EXPECT_TRUE(commands.Run(line, error)) << line << ": " << error;
        return out.str();
    }
    // Runs a script's text; what it refused for, or empty.
    std::string RunScript(const std::string& text) {
        // Declared before the reader made from it, so it is destroyed after it.
        std::istringstream script(text);
        const std::unique_ptr<LineInput> lines = StreamLines(script);
        std::ostringstream err;
        // The refusal starts with the source name given here and the line number, as in "s.vhs:1:
        // ". What goes to err is not looked at.
        return RunCommands(commands, *lines, CommandSource{"s.vhs", false, ""}, out, err).refusal;
    }
    // The reason one line is refused for.
    std::string Refusal(const std::string& line) {
        std::string error;
        // Refusal does not empty the output stream; only the next Answer does.
        EXPECT_FALSE(commands.Run(line, error)) << line;
        return error;
    }
};

TEST_F(HostCommandsRun, RefReleaseSaysWhetherTheReferenceWasReleasedNowAlreadyOrNeverTaken) {
    EXPECT_EQ(Answer("ref take crate-1"), "reference 0 to crate-1 (ID 0)\n");
    // Reference 5 is asked for while the list holds only reference 0. The command still succeeds:
    // releasing something never taken is an answer, not a refusal.
    EXPECT_EQ(Answer("ref release crate-1 5"),
              "reference 5 to crate-1 (ID 0) was never taken; nothing released\n");
    EXPECT_EQ(Answer("ref release crate-1 0"), "reference 0 to crate-1 (ID 0) released\n");
    EXPECT_EQ(Answer("ref release crate-1 0"),
              "reference 0 to crate-1 (ID 0) was released already; nothing changed\n");
    // No instance has the ID 7, yet a release by number is answered in the same way, with the ID
    // in place of a name.
    EXPECT_EQ(Answer("ref release #7 0"),
              "reference 0 to ID 7 was never taken; nothing released\n");
    // A release past the end of the list leaves it as it was: the next reference is 0 again.
    EXPECT_EQ(Answer("ref take crate-1"), "reference 0 to crate-1 (ID 0)\n");
}

TEST_F(HostCommandsRun, MorphNamesPerPositionWhatWasCarriedWhereAndWhatWasDropped) {
    // "0 of 0" because this test takes no reference first. The Label that is dropped is a position
    // of its own and not the member Shape.Label, which goes along with Shape.
    EXPECT_EQ(Answer("morph crate-1 Table"),
              "crate-1: Crate -> Table, ID 0 kept, 0 of 0 references valid\n"
              "  position        interface  values\n"
              "  Shape           Shape      carried to Shape\n"
              "  Label           Label      dropped\n"
              "  Colour          Colour     carried to Colour\n"
              "  (new) Position  Position   defaults\n");
}

// PairPositions answers with one entry for each old position: the index of the new position that
// gets its values, or -1 when they are dropped. New positions that no entry names keep their
// defaults. For {A, A} to {C, A, B, A}, the first A takes index 1 and the second takes index 3,
// giving {1, 3}.
TEST(MorphPairing, TheKthPositionOfAnInterfaceGoesToItsKthPositionInTheNewClass) {
    // Only the addresses are used, as three distinct interface identities; the values of the ints
    // play no part.
    int a = 0, b = 0, c = 0;
    const void* A = &a;
    const void* B = &b;
    const void* C = &c;
    const struct {
        std::vector<const void*> from;
        std::vector<const void*> to;
        std::vector<int> pairs;
    } cases[] = {
        {{A, B}, {B, A}, {1, 0}},
        {{A, A, B}, {A, B}, {0, -1, 1}},  // the second A has no partner: dropped
        {{A, B}, {A, A, B}, {0, 2}},      // the second A of the new class keeps defaults
        {{A, A}, {C, A, B, A}, {1, 3}},   // in order of occurrence
        {{A, nullptr, C}, {C, nullptr}, {-1, -1, 0}},  // no interface: nothing to carry
        {{}, {A}, {}},
    };
    // This c is the table row and hides the int c above. The last row shows that the result is as
    // long as the old list: with no old positions it is empty, whatever the new class has.
    for (const auto& c : cases) EXPECT_EQ(PairPositions(c.from, c.to), c.pairs);
}

TEST_F(HostCommandsRun, OneRuleMatchesNamesOfGroupsClassesInterfacesAndInstances) {
    // Exact spelling, or any letter case when nothing is spelled so.
    EXPECT_TRUE(Contains(Answer("get CRATE-1 Shape.Area"), "crate-1 Shape.Area = 2.5"));
    // The listed class is spelled Table. The lower-case name finds it only because nothing is
    // spelled "table".
    EXPECT_TRUE(Contains(Answer("load class table"), "class Table: slot 1"));
    EXPECT_TRUE(Contains(Answer("load interface SHAPE"), "interface Shape: slot 1"));
    // A group by bare name, file name, slot and GUID, in either case.
    for (const char* group : {"Workshop", "workshop", "Workshop.CGR", "WORKSHOP.cgr", "0",
                              "{B62E31FA-5664-412D-9D50-B6B289DC3326}"}) {
        // Each spelling must lead to the same group 0. The refused access to the private member is
        // what the command reports, so the line itself succeeds and Answer is the right helper.
        EXPECT_TRUE(Contains(Answer(std::string("private ") + group + " Shape Serial"),
                             "asked from group 0 Workshop: refused"))
            << group;
    }
    // The match in either case also guards creation: Crate-1 counts as a duplicate of crate-1, or
    // one name could later mean two instances.
    EXPECT_TRUE(Contains(Refusal("create Crate-1 Crate"), "exists already"));
    // A name of the wrong kind is told apart from an unknown one, and the text names the describe
    // line that shows it.
    EXPECT_EQ(Refusal("load interface Table"),
              "'Table' is a class, not an interface (describe Table shows it)");
    EXPECT_EQ(Refusal("create x Shape"),
              "'Shape' is an interface, not a class (describe Shape shows it)");
}

TEST_F(HostCommandsRun, InstancesAreFoundByIdAndNewOnesAtOnce) {
    // The example starts with crate-1 as ID 0 and table-1 as ID 1, so the new instance gets ID 2
    // and ID 3 is the first one free.
    Answer("create crate-2 Crate");
    EXPECT_TRUE(Contains(Answer("get #2 Shape.Area"), "crate-2 Shape.Area = "));
    EXPECT_TRUE(Contains(Answer("get #0 Shape.Area"), "crate-1 Shape.Area = 2.5"));
    EXPECT_EQ(Refusal("get #3 Shape.Area"), "no class instance has the ID 3");
}

TEST_F(HostCommandsRun, TextsAreShownAsTheyWouldBeTyped) {
    EXPECT_EQ(Answer("set crate-1 Label.Tag \"say \\\"hi\\\" \\\\ there\""),
              "crate-1 Label.Tag = \"say \\\"hi\\\" \\\\ there\"\n");
    EXPECT_EQ(Answer("get crate-1 Label.Tag"),
              "crate-1 Label.Tag = \"say \\\"hi\\\" \\\\ there\"\n");
}

TEST_F(HostCommandsRun, DescribeShowsPositionsMembersDefaultsOwnValuesAndTheGroup) {
    const std::string crate = Answer("describe Crate");
    // The slot is followed by a pair of GUIDs. The pattern takes any text between the braces, so
    // the test does not depend on their values.
    EXPECT_TRUE(Matches(crate,
                        "^class Crate: slot 0, \\{[^}]+\\}/\\{[^}]+\\}, defined in group 1 "
                        "Parts, "))
        << crate;
    EXPECT_TRUE(Contains(crate, Native("<project>/Parts.CGR, 3 positions\n"))) << crate;
    // The last two columns are the interface's default and the class's own value. Area has the
    // default 1 and a dash, since Crate gives no value of its own; the 2.5 that crate-1 answers
    // elsewhere belongs to the instance.
    EXPECT_TRUE(Matches(crate, "Shape +Shape +Area +number +1 +-\n")) << crate;
    EXPECT_TRUE(Matches(crate, "Serial +number, private")) << crate;
    const std::string table = Answer("describe class Table");
    // Here both columns are filled: "plain" is the default and "table" is what the class sets
    // instead.
    EXPECT_TRUE(Matches(table, "Label +text +\"plain\" +\"table\"\n"))
        << "its own value: " << table;
    const std::string shape = Answer("describe interface Shape");
    EXPECT_TRUE(Matches(shape, "^interface Shape: slot 1, [^\n]*Geometry[^\n]*, 3 members\n"))
        << shape;
    // With two words the first must be a kind, so "thing" is refused before the name counts. A
    // single word is taken as a name and refused because nothing has it.
    EXPECT_TRUE(Contains(Refusal("describe thing Shape"), "describe takes class or interface"));
    EXPECT_TRUE(Contains(Refusal("describe Nothing"), "no class named Nothing"));
}

TEST_F(HostCommandsRun, ExpectPassesQuietlyOrRefusesWithWhatItExpectedAndWhatItGot) {
    // Takes reference 0, which the rows below rely on: reference 0 is valid, while reference 1 was
    // never taken and counts as invalid.
    Answer("ref take crate-1");
    // Numbers are compared by value, so 2.50 holds against 2.5. The row that expects a message
    // must run before the load further down, which raises that very message.
    const struct {
        const char* line;
        const char* failure;  // null: the expectation holds
    } cases[] = {
        {"expect value crate-1 Shape.Area 2.50", nullptr},
        {"expect value crate-1 Shape.Area 3", "expected crate-1 Shape.Area = 3, got 2.5"},
        {"expect value crate-1 Shape.Label crate", nullptr},
        {"expect value crate-1 Shape.Label \"a b\"",
         "expected crate-1 Shape.Label = \"a b\", got \"crate\""},
        {"expect class crate-1 Crate", nullptr},
        {"expect class crate-1 Table", "expected crate-1 to be a Table, got a Crate"},
        {"expect ref crate-1 0 valid", nullptr},
        {"expect ref crate-1 1 valid", "expected reference 1 to crate-1 valid, got invalid"},
        {"expect message \"supposed to have\"",
         "expected a message holding \"supposed to have\", got none"},
        {"expect value crate-1 Shape.Area", "usage: expect value INSTANCE LABEL.MEMBER VALUE"},
        {"expect ref crate-1 0 maybe", "expect ref takes valid or invalid"},
        {"expect colour crate-1",
         "expect takes value, class, ref, message or feedback, not 'colour'"},
        {"expect class crate-1 Crate more", "usage: expect class INSTANCE CLASS"},
        {"expect feedback crate-1 calls", "to hold \"calls\", got none written"},
        {"expect feedback 0:99 calls", "no channel is at 0:99"},
        {"expect feedback nobody calls", "no channel of a loaded group is named 'nobody'"},
    };
    for (const auto& c : cases) {
        std::string error;
        const bool held = commands.Run(c.line, error);
        EXPECT_EQ(held, c.failure == nullptr) << c.line << ": " << error;
        // The failure is looked for as a part of the error, so a row may give only the piece that
        // matters, as the first feedback row does.
        if (c.failure != nullptr) {
            EXPECT_TRUE(Contains(error, c.failure)) << c.line << ": " << error;
        }
    }
    // Loading a pair of GUIDs that no group offers still succeeds as a command; the complaint
    // arrives as a message. Answer empties the output before the next line runs, so expect message
    // must find it in a record kept apart from that output.
    Answer(
        "load interface {F41F9BC0-750A-4BB7-9DE5-9852BDF4FEEA}/"
        "{DD22557F-3CE9-4886-A692-D23BC2E5B41D}");
    EXPECT_TRUE(Contains(Answer("expect message \"supposed to have an interface\""),
                         "as expected: sink C: Error group loaded"));
}

TEST_F(HostCommandsRun, DeleteEndsTheInstanceItsReferencesAndFunctionsAndKeepsTheOthersPlaces) {
    Answer("ref take crate-1");
    // This is the one script function that the delete below counts as dropped.
    Answer("function crate-1 Shape.Area 1 0");
    EXPECT_EQ(Answer("delete crate-1"),
              "crate-1: deleted from 0:0; the ID 0 and its references are no longer valid, 1 "
              "script function dropped\n");
    // The name is gone with the instance, so the dead reference can only be asked for by ID.
    EXPECT_TRUE(Contains(Answer("expect ref #0 0 invalid"), "reference 0 to ID 0 invalid"));
    EXPECT_TRUE(Contains(Refusal("get crate-1"), "no class instance is named 'crate-1'"));
    EXPECT_TRUE(Contains(Refusal("delete crate-1"), "no class instance is named 'crate-1'"));
    // table-1 keeps its place, and the functions' and the profiler's keys with it.
    EXPECT_TRUE(Contains(Answer("instances"), "table-1   0:1"));
    // Runs a profiled frame while place 0:0 is empty, so the frame has to pass over the gap and
    // reach table-1 at 0:1.
    Answer("profile on");
    Answer("frames 1");
    EXPECT_TRUE(Contains(Answer("delete #1"), "table-1: deleted from 0:1"));
    EXPECT_TRUE(Contains(Answer("instances"), "no class instances")) << out.str();
}

TEST_F(HostCommandsRun, TypesListsEachTypeWithItsModuleAndWarnsOfANameTwoTypesShare) {
    const std::string listed = Answer("types");
    EXPECT_TRUE(Contains(listed,
                         "TimeSource       {F9388FDD-EEEA-459F-9246-E7AC017E0062}  "
                         "(built in)"))
        << listed;
    EXPECT_TRUE(Contains(listed, Native("<app>/channels/Class")));
    // The bundled example has no shared names, so the warnings below come from the types
    // registered here.
    EXPECT_FALSE(Contains(listed, "warning"));
    ChannelType lamp{};
    std::snprintf(lamp.channelName, sizeof lamp.channelName, "Lamp");
    for (const char* module : {"A", "B"}) {
        // The module's letter becomes the first field of the GUID: 'A' is 0x41, giving
        // {00000041-...}, and 'B' gives {00000042-...}. The two types share the name Lamp but not
        // the GUID. After the loop lamp still holds B's GUID, which the later registration from C
        // relies on.
        lamp.channelTypeGuid.Data1 = static_cast<uint32_t>(module[0]);
        session.Engine().RegisterChannelType(lamp, nullptr,
                                             session.Engine().ChannelModulePath(module));
    }
    EXPECT_TRUE(Contains(
        Answer("types"),
        "warning: 2 types are named 'Lamp': {00000041-0000-0000-0000-000000000000} "
        "from " +
            Native("<app>/channels/A") + kDynamicLibraryExtension +
            " and {00000042-0000-0000-0000-000000000000} from " + Native("<app>/channels/B") +
            kDynamicLibraryExtension + "; a Channel line naming it gets the first"))
        << out.str();
    // A second module of one GUID takes the first one's place, and says so.
    session.Engine().RegisterChannelType(lamp, nullptr, session.Engine().ChannelModulePath("C"));
    // The two clashes are settled in opposite ways: for a shared name the first type wins, for a
    // shared GUID the later module does.
    EXPECT_TRUE(Contains(Answer("types"),
                         "warning: " + Native("<app>/channels/C") + kDynamicLibraryExtension +
                             " registers {00000042-0000-0000-0000-000000000000} "
                             "again, in the place of " +
                             Native("<app>/channels/B") + kDynamicLibraryExtension +
                             "; channels of that GUID come from the later"))
        << out.str();
}

TEST_F(HostCommandsRun, SourceRunsAScriptBesideTheOneThatNamesItAndStopsAtItsRefusal) {
    TempTree scripts;
    scripts.MakeDirectory("lib");
    // Inner is named relative to the outer script's directory, while inner names deeper.vhs
    // without lib/. That is found only if each script's own directory is the base for the names in
    // it.
    const std::string outer = scripts.Write("outer.vhs", "source lib/inner.vhs\ninstances\n");
    scripts.Write("lib/inner.vhs", "source deeper.vhs\n");
    scripts.Write("lib/deeper.vhs", "#: from deeper\nget crate-1 Shape.Area\nget nobody\n");
    std::ifstream file(outer);
    const std::unique_ptr<LineInput> lines = StreamLines(file);
    std::ostringstream err;
    // The last member of the source is the directory that lib/inner.vhs is looked up in. The outer
    // script is read from a stream here, so its directory has to be given.
    const RunOutcome outcome =
        RunCommands(commands, *lines, CommandSource{"outer.vhs", false, scripts.Root()}, out, err);
    EXPECT_EQ(outcome.status, 1);
    // Each script by the path it was found at.
    EXPECT_EQ(outcome.refusal,
              "outer.vhs:1: " + scripts.Path("lib/inner.vhs") +
                  ":1: " + scripts.Path("lib/deeper.vhs") +
                  ":3: no class instance is named 'nobody' (instances lists them)");
    // A line starting with "#:" puts its text into the output, and each command is echoed after ">
    // " before its answer.
    EXPECT_TRUE(
        Contains(out.str(), "from deeper\n> get crate-1 Shape.Area\ncrate-1 Shape.Area = 2.5"));
    EXPECT_FALSE(Contains(out.str(), "> instances")) << "the outer script stops there too";

    // Too deep: the outermost line, the innermost and the depth between, each once; the same
    // again on a second run.
    scripts.Write("self.vhs", "# sources itself\nsource self.vhs\n");
    // The second run must give the same text and the same depth. If the first refusal left the
    // nesting count raised, the second run would be refused earlier.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunScript("source " + scripts.Path("self.vhs")),
                  "s.vhs:1: scripts source each other more than 16 deep: 16 scripts down, " +
                      scripts.Path("self.vhs") + ":2 sources self.vhs once more");
    }
    // The name exists but is a directory, so it must be refused as unreadable and not run as an
    // empty script.
    EXPECT_EQ(RunScript("source " + scripts.Path("lib")),
              "s.vhs:1: cannot read the script " + scripts.Path("lib") + ": Is a directory");
}

TEST_F(HostCommandsRun, CompletionOffersCommandsThenWhatEachArgumentNames) {
    using Names = std::vector<std::string>;
    // A last word still being typed is completed; after a trailing space the next argument is
    // offered instead, as in "load " below.
    EXPECT_EQ(commands.Complete("ex"), (Names{"exit", "expect"}));
    EXPECT_EQ(commands.Complete("get cr"), (Names{"crate-1"}));
    EXPECT_EQ(commands.Complete("get CR"), (Names{"crate-1"})) << "names match in either case";
    EXPECT_EQ(commands.Complete("get table-1 Pos"), (Names{"Position.X", "Position.Y"}));
    EXPECT_EQ(commands.Complete("load "), (Names{"class", "interface"}));
    EXPECT_EQ(commands.Complete("load class St"), (Names{"Stool"}));
    EXPECT_EQ(commands.Complete("load interface S"), (Names{"Shape"}));
    EXPECT_EQ(commands.Complete("private Geo"), (Names{"Geometry"}));
    // Without a kind both are offered, the interface Shape and the class Stool; after "describe
    // class" only Stool is left.
    EXPECT_EQ(commands.Complete("describe S"), (Names{"Shape", "Stool"}));
    EXPECT_EQ(commands.Complete("describe cl"), (Names{"class"})) << "the optional word";
    EXPECT_EQ(commands.Complete("describe class S"), (Names{"Stool"}));
    EXPECT_EQ(commands.Complete("private Workshop Shape S"), (Names{"Serial"}));
    EXPECT_EQ(commands.Complete("expect "),
              (Names{"class", "feedback", "message", "ref", "value"}));
    EXPECT_EQ(commands.Complete("expect class cr"), (Names{"crate-1"}));
    EXPECT_EQ(commands.Complete("expect ref crate-1 0 "), (Names{"invalid", "valid"}));
    // An argument of free text has no names to offer, so the list is empty. An unknown command, as
    // in the last line, gives an empty list too.
    EXPECT_EQ(commands.Complete("expect message "), Names{});
    EXPECT_EQ(commands.Complete("expect feedback table"), (Names{"Table", "table-1"}));
    EXPECT_EQ(commands.Complete("help mo"), (Names{"morph"}));
    EXPECT_EQ(commands.Complete("frames 1 "), Names{});
    EXPECT_EQ(commands.Complete("nothing "), Names{});
}

TEST(CommandTable, EveryCommandHasItsTextsAndAnExampleOfItselfThatItsPatternTakes) {
    for (const CommandSpec& command : CommandTable()) {
        // Compares addresses, which is why the loop takes each command by reference. If a second
        // entry had the same name, the lookup could return only one of the two and the other would
        // fail here.
        EXPECT_EQ(FindCommand(command.name), &command) << command.name << " is listed once";
        EXPECT_NE(std::string(command.summary), "") << command.name;
        EXPECT_NE(std::string(command.details), "") << command.name;
        const std::string example = command.example;
        // rfind from position 0 tests for a prefix only. The added space keeps a longer word that
        // merely begins with the command's name from passing.
        EXPECT_TRUE(example == command.name ||
                    example.rfind(std::string(command.name) + " ", 0) == 0)
            << command.name << ": " << example;
        // The example is a line the command's pattern takes.
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(SplitWords(example, words, error));
        // The pattern covers the arguments alone, so the first word, the command's name, is left
        // off.
        EXPECT_NE(MatchForm(command, Words(words.begin() + 1, words.end()), error), nullptr)
            << example << ": " << error;
    }
}

}  // namespace
