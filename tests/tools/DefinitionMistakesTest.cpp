// DefinitionMistakesTest.cpp - The mistakes docs/GROUP_FILES.md lists under "Mistakes and their
// messages", each made in a project of its own and run through vantor-host and vantor-defs: every
// line the page shows for a mistake is what the tools say of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "GuidText.h"
#include "TrailerFiles.h"
#include "VantorHostFixture.h"

namespace fs = std::filesystem;

namespace {

// Group GUIDs that appear both on a file's Guid line and in references from other channels,
// written as group GUID, slash, item GUID. The two places must agree or the reference finds
// nothing.
constexpr char kMonstersGuid[] = "{7D000000-0000-4000-8000-000000000001}";
constexpr char kCombatGuid[] = "{7C000000-0000-4000-8000-000000000001}";

// The page's blocks of one section, in order.
std::vector<std::string> MessageBlocks() {
    // The page is read from the source tree when the test runs, so an edit to it counts without a
    // rebuild.
    const std::string page =
        ReadAll((fs::path(IU_SOURCE_DIR) / "docs" / "GROUP_FILES.md").string());
    // The heading must stand on the page exactly like this; if it is missing, substr throws. The
    // search for the next heading starts one character later so as not to find this one again, and
    // when no heading follows, the section runs to the end of the page.
    const size_t from = page.find("\n## Mistakes and their messages\n");
    const size_t to = page.find("\n## ", from + 1);
    const std::string section = page.substr(from, to - from);
    std::vector<std::string> blocks;
    // The lazy match ends at the first closing fence, so neighbouring blocks stay apart. [\s\S] is
    // used because a dot would not match line breaks. Blocks with another language tag are not
    // counted.
    const std::regex fence("```text\n([\\s\\S]*?)```");
    for (std::sregex_iterator it(section.begin(), section.end(), fence), end; it != end; ++it) {
        blocks.push_back((*it)[1].str());
    }
    return blocks;
}

// Gives each test a project under game and an application to run it with. The helpers write
// definition files and the project file Level1.CGR, Host and Check run the two tools on them, and
// AsOnThePage turns what they wrote into the page's wording. The project must be written before
// Host is called, because Host opens Level1.CGR whatever the test is about.
class DefinitionMistakes : public VantorHost {
protected:
    void SetUp() override {
        VantorHost::SetUp();
        app = OwnApplication(kApp + "/channels");
        work.MakeDirectory("game");
    }

    // A definition group file stamped with the GUID of its Guid line.
    std::string Stamped(const std::string& relative, const std::string& guid,
                        const std::string& channels) {
        GUID parsed{};
        EXPECT_TRUE(ParseGuidText(guid, parsed));
        std::string error;
        const std::string path = work.Path(relative);
        // Lets callers name files in directories that do not exist yet, such as game/Old.
        fs::create_directories(fs::path(path).parent_path());
        // A failure is noted with EXPECT because ASSERT cannot be used in a function that returns
        // a value; the path is returned either way.
        EXPECT_TRUE(WriteDefinitionGroupFile(
            path, "VantorGroup 1\nGuid " + guid + "\nChannel Definition\n" + channels, parsed,
            error))
            << error;
        return path;
    }
    // Monsters: a loot interface and an orc class made of it; member is its second member.
    std::string Monsters(const std::string& relative, const std::string& member) {
        // member is a whole line of the file, so a case can put its mistake there, as with "numbr"
        // for "number". The class refers to the interface by this same group's GUID, so the file
        // needs no other.
        return Stamped(relative, kMonstersGuid,
                       "Channel Interface Loot\n"
                       "Guid = {7D000000-0000-4000-8000-0000000000A1}\n"
                       "member.Silver = number 0\n" +
                           member +
                           "\n"
                           "Channel Class Orc\n"
                           "Guid = {7D000000-0000-4000-8000-0000000000C1}\n"
                           "interface.Pocket = " +
                           kMonstersGuid + "/{7D000000-0000-4000-8000-0000000000A1}\n");
    }
    // The project: one instance of class.
    std::string Project(const std::string& classIdentity) {
        // classIdentity is group GUID, slash, item GUID. The file is written plainly, without
        // Stamped, as it is a project and not a definition group.
        return work.Write("game/Level1.CGR",
                          "VantorGroup 1\nGuid {7E000000-0000-4000-8000-000000000001}\n"
                          "Channel ClassInstance it-1\nClass = " +
                              classIdentity + "\n");
    }
    // Runs vantor-defs check with the same application that Host uses, so both tools judge by the
    // same channel types. The files are given relative to the work directory and checked in the
    // order given.
    ProgramOutcome Check(const std::vector<std::string>& files) {
        std::vector<std::string> arguments{"check", "--app", app};
        for (const std::string& file : files) arguments.push_back(work.Path(file));
        // Held in a named variable so that it lasts until the program has finished.
        const ChildSetting setting(hosttestplatform::kNullDevice, scratch.Root());
        return RunProgramToFiles(VANTOR_DEFS, arguments, work.Path("o/out"), work.Path("o/err"));
    }
    // Shop: two interfaces of one identity, the second a copy whose Guid was not changed.
    std::string Shop() {
        // The second Guid is the first one in small letters, so the two clash only when GUIDs are
        // compared by value and not as text.
        return Stamped("game/Shop.CGR", "{7F000000-0000-4000-8000-000000000001}",
                       "Channel Interface Inventory\n"
                       "Guid = {7F000000-0000-4000-8000-0000000000A1}\n"
                       "member.Gold = number 0\n"
                       "Channel Interface Wallet\n"
                       "Guid = {7f000000-0000-4000-8000-0000000000a1}\n"
                       "member.Coins = number 0\n");
    }
    // The script is written to check.vhs, a name that AsOnThePage also replaces, so renaming it
    // means changing both places.
    ProgramOutcome Host(const std::vector<std::string>& options, const std::string& script) {
        std::vector<std::string> arguments{app, work.Path("game/Level1.CGR"), "--script",
                                           Script("check.vhs", script)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return Run(arguments);
    }
    // What a run wrote, with the page's directories for the test's own.
    std::string AsOnThePage(const ProgramOutcome& run) const {
        // Standard output comes first and errors after it, so the order in which the two were
        // written is lost. The page's lines are therefore looked up one by one.
        std::string text = run.out + run.err;
        for (const auto& mapping :
             {std::make_pair(work.Path("app"), std::string("/apps/game")),
              std::make_pair(work.Path("game"), std::string("/projects/game")),
              std::make_pair(work.Path("check.vhs"), std::string("check.vhs"))}) {
            // The search goes on behind the text just put in, so a replacement is never searched
            // again.
            for (size_t at = text.find(mapping.first); at != std::string::npos;
                 at = text.find(mapping.first, at + mapping.second.size())) {
                text.replace(at, mapping.first.size(), mapping.second);
            }
        }
        // The page writes '/' in paths; a backslash elsewhere (\xNN) stays.
        if (kPathSeparator != '/') {
            // Runs after the replacements above, because it finds paths by the page's own roots.
            // From a root it changes separators up to the next blank, colon, line break or quote:
            // /projects/game\Old\Monsters.CGR: becomes /projects/game/Old/Monsters.CGR: and the
            // message after it is untouched.
            for (const char* root : {"/apps/game", "/projects/game", "<app>", "<project>"}) {
                for (size_t at = text.find(root); at != std::string::npos;
                     at = text.find(root, at + 1)) {
                    for (size_t c = at; c < text.size() &&
                                        std::string(" :\n'\"").find(text[c]) == std::string::npos;
                         ++c) {
                        if (text[c] == kPathSeparator) text[c] = '/';
                    }
                }
            }
        }
        return text;
    }

    std::string app;
};

TEST_F(DefinitionMistakes, EachMistakeOfThePageGivesTheMessagesItShows) {
    // Block i on the page belongs to case i below, so the cases must stay in the page's order.
    const std::vector<std::string> blocks = MessageBlocks();
    // Each case makes its mistake in a fresh project and returns what the tools said.
    const std::vector<std::function<std::string()>> cases = {
        // An unstamped definition file, and a name it declares.
        [&] {
            // Written without Stamped, so the file has no trailer.
            work.Write("game/Pets.CGR",
                       "VantorGroup 1\nGuid {7A000000-0000-4000-8000-000000000001}\n"
                       "Channel Definition\nChannel Class Cat\n"
                       "Guid = {7A000000-0000-4000-8000-0000000000C1}\n");
            work.Write("game/Level1.CGR",
                       "VantorGroup 1\nGuid {7E000000-0000-4000-8000-000000000001}\n");
            const ProgramOutcome run = Host({}, "describe Cat\n");
            // The project itself loads and only the script's command fails, which gives 1; a
            // project that cannot be loaded gives 3. The check of the unstamped file still ends
            // with 0.
            EXPECT_EQ(run.exitCode, 1) << run.err;
            const ProgramOutcome check = Check({"game/Pets.CGR"});
            EXPECT_EQ(check.exitCode, 0) << check.err;
            return AsOnThePage(run) + AsOnThePage(check);
        },
        // Text after a trailer, in the file of an interface that a class needs at start-up.
        [&] {
            const std::string combat =
                Stamped("game/Combat.CGR", kCombatGuid,
                        "Channel Interface Attack\nGuid = {7C000000-0000-4000-8000-0000000000A1}\n"
                        "member.Power = number 1\n");
            // The file is stamped first and lengthened afterwards, which leaves its trailer in the
            // middle instead of at the end.
            std::string bytes = ReadAll(combat) + "member.Speed = number 2\n";
            work.Write("game/Combat.CGR", bytes);
            Stamped("game/Knights.CGR", "{7B000000-0000-4000-8000-000000000001}",
                    "Channel Class Knight\nGuid = {7B000000-0000-4000-8000-0000000000C1}\n"
                    "interface.Sword = " +
                        std::string(kCombatGuid) + "/{7C000000-0000-4000-8000-0000000000A1}\n");
            Project(
                "{7B000000-0000-4000-8000-000000000001}/{7B000000-0000-4000-8000-0000000000C1}");
            const ProgramOutcome run = Host({}, "instances\n");
            EXPECT_EQ(run.exitCode, 3) << run.err;
            // Looked for in the raw output, because combat is the real path and not the page's.
            EXPECT_TRUE(Contains(run.err, "\n  note: " + combat + " declares Attack")) << run.err;
            const ProgramOutcome check = Check({"game/Combat.CGR"});
            EXPECT_EQ(check.exitCode, 1) << check.err;
            return AsOnThePage(run) + AsOnThePage(check);
        },
        // A mistake in a file the project needs, with --quiet.
        [&] {
            Monsters("game/Monsters.CGR", "member.Gold = numbr 0");
            Project(std::string(kMonstersGuid) + "/{7D000000-0000-4000-8000-0000000000C1}");
            const ProgramOutcome run = Host({"--quiet"}, "instances\n");
            EXPECT_EQ(run.exitCode, 3) << run.err;
            EXPECT_TRUE(Contains(run.out, "  load <project>")) << "the loads with --quiet too";
            return AsOnThePage(run);
        },
        // A host file edited after the module copied it into the project.
        [&] {
            // This file lies in the application's directory, not the project's; the project gets
            // its copy from the first run below.
            const std::string original =
                Stamped("app/Include/Combat.CGR", kCombatGuid,
                        "Channel Interface Attack\nGuid = {7C000000-0000-4000-8000-0000000000A1}\n"
                        "member.Power = number 1\n");
            work.Write("game/Level1.CGR",
                       "VantorGroup 1\nGuid {7E000000-0000-4000-8000-000000000001}\n");
            // The first run copies it; the edit comes later.
            EXPECT_EQ(Host({}, "load interface Attack\n").exitCode, 0);
            EXPECT_TRUE(fs::exists(work.Path("game/Include/Combat.CGR")));
            // The original's time is set from the copy's, five seconds later, so it is clearly
            // newer however fast the test runs or coarsely the file system keeps time.
            const auto copied = fs::last_write_time(work.Path("game/Include/Combat.CGR"));
            Stamped("app/Include/Combat.CGR", kCombatGuid,
                    "Channel Interface Attack\nGuid = {7C000000-0000-4000-8000-0000000000A1}\n"
                    "member.Power = number 2\n");
            fs::last_write_time(original, copied + std::chrono::seconds(5));
            const ProgramOutcome run = Host({}, "describe Attack\n");
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // The copy still says number 1 while the edited original says number 2, so this line
            // shows which of the two was loaded.
            EXPECT_TRUE(Contains(run.out, "  Power   0      number  1\n")) << "the old copy loads";
            return AsOnThePage(run);
        },
        // Two files of one group GUID in the project tree.
        [&] {
            Monsters("game/Monsters.CGR", "member.Gold = number 0");
            // Created later, so shadowed.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Monsters("game/Old/Monsters.CGR", "member.Gold = number 0");
            Project(std::string(kMonstersGuid) + "/{7D000000-0000-4000-8000-0000000000C1}");
            const ProgramOutcome run = Host({}, "instances\n");
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return AsOnThePage(run);
        },
        // One identity declared twice, through the host and check alike.
        [&] {
            Shop();
            Project(
                "{7F000000-0000-4000-8000-000000000001}/{7F000000-0000-4000-8000-0000000000C1}");
            const ProgramOutcome run = Host({}, "instances\n");
            EXPECT_EQ(run.exitCode, 3) << run.err;
            const ProgramOutcome check = Check({"game/Shop.CGR"});
            EXPECT_EQ(check.exitCode, 1) << check.err;
            // The right side is built from the error output alone, so the two are equal only if
            // check wrote nothing to standard output.
            EXPECT_EQ(AsOnThePage(check), AsOnThePage(ProgramOutcome{0, "", check.err}));
            return AsOnThePage(run) + AsOnThePage(check);
        },
        // Several files checked with the application's channel types.
        [&] {
            // Each of the three files has a different mistake: a misspelt member kind, a misspelt
            // channel type and a byte order mark before the header. One run checks them all and
            // ends with a single exit code.
            Monsters("game/Monsters.CGR", "member.Gold = numbr 0");
            work.Write("game/Combat.CGR", "VantorGroup 1\nGuid " + std::string(kCombatGuid) +
                                              "\nChannel Definition\nChannel Interfce Attack\n"
                                              "Guid = {7C000000-0000-4000-8000-0000000000A1}\n");
            // The escape \xBF ends before the V because V is no hexadecimal digit; a text starting
            // with A to F would be drawn into it.
            work.Write("game/Pets.CGR",
                       "\xEF\xBB\xBFVantorGroup 1\nGuid {7A000000-0000-4000-8000-000000000001}\n");
            const ProgramOutcome check =
                Check({"game/Monsters.CGR", "game/Combat.CGR", "game/Pets.CGR"});
            EXPECT_EQ(check.exitCode, 1) << check.err;
            return AsOnThePage(check);
        },
    };
    // An entry added to the page without a case, or the reverse, stops the test here, before
    // blocks is indexed by the number of a case.
    ASSERT_EQ(blocks.size(), cases.size()) << "one block on the page per mistake";
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(fs::remove_all(work.Path("game")) > 0 || true);
        work.MakeDirectory("game");
        // The application's Include directory is emptied as well as the project, since one case
        // puts a Combat.CGR there and a later one uses the same group GUID in its own file.
        fs::remove_all(work.Path("app/Include"));
        work.MakeDirectory("app/Include");
        const std::string said = cases[i]();
        std::istringstream lines(blocks[i]);
        // Each line of the block must occur somewhere in what the tools said. Their order is not
        // compared, and the tools may say more than the page shows.
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(Contains(said, line)) << "mistake " << i + 1 << ": " << line << "\n"
                                              << said;
        }
    }
}

// Puts each faulty text through both tools: the reason vantor-host gives for refusing the project
// must be, word for word, all that vantor-defs check writes as its error.
TEST_F(DefinitionMistakes, CheckWithTheApplicationSaysWhatTheLoaderSays) {
    const std::string header = "VantorGroup 1\nGuid {7E000000-0000-4000-8000-000000000001}\n";
    const std::string interface =
        "Channel Interface Loot\nGuid = {7D000000-0000-4000-8000-0000000000A1}\n";
    const std::string identity =
        std::string(kMonstersGuid) + "/{7D000000-0000-4000-8000-0000000000A1}";
    // what only labels the case in failure messages; text is the whole project file.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a member kind", header + interface + "member.Gold = numbr 0\n"},
        {"a channel type", header + "Channel Interfce Loot\n"},
        {"a byte order mark", "\xEF\xBB\xBF" + header},
        {"an identity twice",
         header + interface + "Channel Class Orc\nGuid = {7D000000-0000-4000-8000-0000000000A1}\n"},
        {"an interface key", header + interface + "members.Gold = number 0\n"},
        {"an interface without its Guid", header + "Channel Interface Loot\nmember.A = number\n"},
        {"a class key", header + interface +
                            "Channel Class Orc\nGuid = {7D000000-0000-4000-8000-0000000000C1}\n"
                            "interfaces.Pocket = " +
                            identity + "\n"},
        {"a class identity",
         header + "Channel Class Orc\nGuid = {7D000000-0000-4000-8000-0000000000C1}\n"
                  "interface.Pocket = {7D000000}\n"},
        {"a class value of no position",
         header + interface +
             "Channel Class Orc\nGuid = {7D000000-0000-4000-8000-0000000000C1}\n"
             "interface.Pocket = " +
             identity + "\nvalue.Purse.Gold = 1\n"},
        {"an instance without its class", header + "Channel ClassInstance orc-1\nvalue.A.B = 1\n"},
        // The class is found (Monsters.CGR), so that the loader comes to the value too.
        {"an instance value path", header +
                                       "Channel ClassInstance orc-1\nClass = " + kMonstersGuid +
                                       "/{7D000000-0000-4000-8000-0000000000C1}\nvalue.Gold = 1\n"},
        {"settings of a type that takes none", header + "Channel Definition\nkey = 1\n"},
        {"a control byte", header + "Channel Interface Lo\x01ot\n\x02 = 1\n"},
    };
    // Written once, as the project directory is not cleared between these cases; each case
    // overwrites Level1.CGR only.
    Monsters("game/Monsters.CGR", "member.Gold = number 0");
    for (const auto& c : cases) {
        work.Write("game/Level1.CGR", c.text);
        // The loader's first message names the first cause.
        const ProgramOutcome host = Host({"--quiet"}, "instances\n");
        EXPECT_EQ(host.exitCode, 3) << c.what;
        const std::string prefix = "vantor-host: the project could not be loaded: ";
        // Stops the test if the prefix is not there, since the cut below relies on it.
        ASSERT_EQ(host.err.rfind(prefix, 0), 0u) << c.what << ": " << host.err;
        // Takes the rest of the first line after the prefix. The prefix has 46 characters, so with
        // the line break at position 120 the message is the next 74.
        const std::string loader =
            host.err.substr(prefix.size(), host.err.find('\n') - prefix.size());
        const ProgramOutcome check = Check({"game/Level1.CGR"});
        EXPECT_EQ(check.exitCode, 1) << c.what;
        // Comparing the whole error output also shows that check adds no second message for the
        // same file.
        EXPECT_EQ(check.err, loader + "\n") << c.what;
        // 0x01 and 0x02 come from the control byte case, and 0xEF is the first byte of the byte
        // order mark.
        EXPECT_EQ(loader.find_first_of(std::string("\x01\x02\xEF", 3)), std::string::npos)
            << c.what << ": raw bytes are shown escaped: " << loader;
    }
    // Files the loader takes pass, each with its line; one that fails fails the run.
    work.Write("game/Level1.CGR", "VantorGroup 1\nGuid {7E000000-0000-4000-8000-000000000001}\n");
    ProgramOutcome check = Check({"game/Monsters.CGR", "game/Level1.CGR"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
    EXPECT_TRUE(Contains(check.out, work.Path("game/Monsters.CGR") + ": group ")) << check.out;
    EXPECT_TRUE(Contains(check.out, work.Path("game/Level1.CGR") + ": group ")) << check.out;
    // The missing file comes first, so the line for Monsters.CGR shows that check goes on after a
    // failure while the exit code still reports it.
    check = Check({"game/Missing.CGR", "game/Monsters.CGR"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(Contains(check.out, work.Path("game/Monsters.CGR") + ": group ")) << check.out;
}

}  // namespace
