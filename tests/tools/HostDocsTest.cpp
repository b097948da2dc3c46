// HostDocsTest.cpp - docs/HOST_COMMANDS.md, the README's section on running the host and
// docs/APPLICATION_DIRECTORY.md checked against the program: the commands' page holds the
// reference written from the command table, and every example they show runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "CommandReference.h"
#include "CommandTable.h"
#include "VantorHostFixture.h"

namespace fs = std::filesystem;

namespace {

// Checks the documentation by running it. Doc reads a page from the source tree and Blocks takes
// out the fenced code of one language; the tests then write those blocks to scripts, run the host
// on them, and look at exit code and output. One test compares the commands' page with the text
// generated from the command table, and the last hands a page's shell steps to bash. Examples are
// joined in page order, since later ones use what earlier ones made.
std::string Doc(const std::string& relative) {
    return ReadAll((fs::path(IU_SOURCE_DIR) / fs::path(Native(relative))).string());
}

// The bodies of the fenced blocks of one language, in order.
std::vector<std::string> Blocks(const std::string& text, const std::string& language) {
    std::vector<std::string> blocks;
    // [\s\S] is there because a dot does not match a line break, and the lazy *? ends a block at
    // its first closing fence. The line break right after the language keeps "sh" from also taking
    // blocks marked "shell". A body keeps its final line break.
    const std::regex fence("```" + language + "\n([\\s\\S]*?)```");
    for (std::sregex_iterator it(text.begin(), text.end(), fence), end; it != end; ++it) {
        blocks.push_back((*it)[1].str());
    }
    return blocks;
}

class HostDocs : public VantorHost {};

TEST_F(HostDocs, TheCommandsPageHoldsTheReferenceWrittenFromTheCommandTable) {
    const std::string page = Doc("docs/HOST_COMMANDS.md");
    std::string current;
    std::string error;
    // Fatal, because without the generated page there is nothing to compare with.
    ASSERT_TRUE(WithCurrentReference(page, current, error)) << error;
    EXPECT_TRUE(current == page) << "docs/HOST_COMMANDS.md is not current with the command table: "
                                    "cmake --build --preset debug --target host-commands-doc";
    // Every command is there, with the table's example.
    for (const CommandSpec& command : CommandTable()) {
        EXPECT_TRUE(Contains(page, "### `" + UsageOf(command) + "`")) << command.name;
        EXPECT_TRUE(Contains(page, std::string("```vhs\n") + command.example + "\n```"))
            << command.name;
    }
}

TEST_F(HostDocs, EveryExampleOfTheCommandsPageAndTheReadmeRunsOnTheBundledExample) {
    // The examples build on each other in the order they are shown; quit and exit end a run, so
    // they come last.
    std::string script;
    std::vector<std::string> enders;
    for (const std::string& page :
         {std::string("docs/HOST_COMMANDS.md"), std::string("README.md")}) {
        const std::vector<std::string> blocks = Blocks(Doc(page), "vhs");
        EXPECT_FALSE(blocks.empty()) << page;
        for (const std::string& block : blocks) {
            // Only a block holding nothing but the command is set aside. Left in the joined
            // script, it would end the run before the later examples.
            if (block == "quit\n" || block == "exit\n") {
                enders.push_back(block);
            } else {
                script += block;
            }
        }
    }
    Script("checks.vhs", "instances\n");  // what the source example names
    // One quit and one exit over both pages. Each gets a full run of its own, as a single run can
    // end only once.
    ASSERT_EQ(enders.size(), 2u);
    for (const std::string& ender : enders) {
        // A line after the ender that would be refused, had it run.
        const ProgramOutcome run =
            Run({"--script", Script("examples.vhs", script + ender + "frobnicate\n")});
        EXPECT_EQ(run.exitCode, 0) << ender << run.err << run.out;
        EXPECT_EQ(run.err, "") << ender;
    }
}

TEST_F(HostDocs, TheWorkedExampleShowsWhatItsRunShows) {
    const std::string page = Doc("docs/HOST_COMMANDS.md");
    // The page has a single text block, and it shows the output of the last vhs block, so a script
    // added after the worked example would break this pairing.
    const std::vector<std::string> outputs = Blocks(page, "text");
    const std::vector<std::string> scripts = Blocks(page, "vhs");
    ASSERT_EQ(outputs.size(), 1u);
    ASSERT_FALSE(scripts.empty());
    const ProgramOutcome run =
        Run({"--quiet", "--script", Script("morph-check.vhs", scripts.back())});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The run prints an empty line first that the page leaves out.
    EXPECT_EQ(run.out, "\n" + outputs.front());
}

TEST_F(HostDocs, EveryCommandLineOfTheReadmesSectionOnRunningTheHostRuns) {
    const std::string readme = Doc("README.md");
    const std::vector<std::string> shells = Blocks(readme, "sh");
    const std::vector<std::string> scripts = Blocks(readme, "vhs");
    ASSERT_EQ(shells.size(), 1u);
    ASSERT_EQ(scripts.size(), 1u);
    const std::string myScript = Script("my.vhs", scripts.front());
    // The bundled example project, copied: a project the module may write into.
    std::error_code failure;
    fs::copy(IU_EXAMPLE_DIR, work.Path("project"), fs::copy_options::recursive, failure);
    ASSERT_FALSE(failure) << failure.message();
    const std::string project = work.Path("project/Workshop.CGR");
    const std::string app = BuiltCopy();
    std::istringstream lines(shells.front());
    int ran = 0;
    for (std::string line; std::getline(lines, line);) {
        // When a line has no '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> arguments;
        // A command without a redirection reads from the null device, so it meets the end of its
        // input at once and does not wait for a terminal.
        std::string input = hosttestplatform::kNullDevice;
        std::string program;
        words >> program;
        // The program's path is only compared; Run starts the host. A blank line or one with only
        // a comment would fail here, so each line of the block must be a command.
        ASSERT_EQ(program, "build/debug/app/bin/vantor-host") << line;
        // No shell is involved: words are split at white space, "<" is handled here, and the
        // placeholders my.vhs, APP and PROJECT are replaced by real paths. Quotes or pipes in the
        // README would not be understood.
        for (std::string word; words >> word;) {
            if (word == "<") {
                words >> input;
                input = input == "my.vhs" ? myScript : input;
                continue;
            }
            arguments.push_back(word == "my.vhs"    ? myScript
                                : word == "APP"     ? app
                                : word == "PROJECT" ? project
                                                    : word);
        }
        const ProgramOutcome run = Run(arguments, input);
        EXPECT_EQ(run.exitCode, 0) << line << "\n" << run.err;
        ++ran;
    }
    // Pins the number of commands, so that a line added or lost in the README is noticed.
    EXPECT_EQ(ran, 5);
    EXPECT_TRUE(fs::is_empty(scratch.Root()));
}

TEST_F(HostDocs, TheApplicationDirectoryRecipeWorksAsWritten) {
    IU_SKIP_ON_WINDOWS(
        "the recipe's steps are POSIX shell commands; docs/WINDOWS.md lays out "
        "the Windows application directory");
    // The blocks are joined into one script, so variables and the current directory set in one
    // step hold for the next.
    std::string steps;
    for (const std::string& block : Blocks(Doc("docs/APPLICATION_DIRECTORY.md"), "sh")) {
        steps += block;
    }
    ASSERT_FALSE(steps.empty());
    // set -e ends the recipe at the first failing step, and its exit code then reaches the check
    // below. The directory that cd enters is made after this file is written but before the shell
    // starts.
    const std::string recipe =
        work.Write("recipe.sh", "set -e\ncd " + work.Path("recipe") + "\n" + steps);
    work.MakeDirectory("recipe");
    // Set in this process for the shell to inherit, and removed right after the run so that later
    // tests do not see it.
    hosttestplatform::SetVariable("BUILD", IU_BUILD_DIR);
    const ProgramOutcome shell =
        RunProgramToFiles("/bin/bash", {recipe}, work.Path("o/out"), work.Path("o/err"));
    hosttestplatform::RemoveVariable("BUILD");
    EXPECT_EQ(shell.exitCode, 0) << shell.err << shell.out;
    EXPECT_TRUE(Contains(shell.out, Native("new in <project>/Include: Sizes.CGR"))) << shell.out;
    EXPECT_TRUE(Contains(shell.out, "as expected: shelf-1 Board.Unit = \"m\"")) << shell.out;
    // The class's value is no default of its instances.
    EXPECT_TRUE(Contains(shell.out, "as expected: shelf-2 Board.Width = 1\n")) << shell.out;
}

}  // namespace
