// VantorHost.cpp - vantor-host: the stand-in host program. It runs the InterfaceUnique module on
// an application directory and a project, driven by a command script, standard input or a
// prompt; without APP and PROJECT it works on a scratch copy of the bundled example.
//
// Exit codes: 0 the commands ran, 1 a script line was refused, 2 usage error, 3 start-up
// failed, 130 Ctrl-C ended a script, 128 + the signal a request to end (SIGTERM 143, SIGHUP 129).
#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "BundledExample.h"
#include "HostCommands.h"
#include "HostPlatform.h"
#include "HostSession.h"
#include "ProgramPath.h"
#include "ScriptRunner.h"

#ifndef VANTOR_HOST_VERSION
#define VANTOR_HOST_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace {

constexpr char kProgram[] = "vantor-host";
constexpr int kExitUsage = 2;
constexpr int kExitStartUp = 3;
constexpr char kStandardInput[] = "-";
constexpr char kPrompt[] = "vantor> ";

int Fail(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
    return kExitStartUp;
}

struct Options {
    std::string application;
    std::string project;
    std::string script;
    bool demo = false;
    bool keep = false;
    bool quiet = false;
    OutputFormat format = OutputFormat::Text;
};

// Where the prompt's history is kept: <user data>/vantor-host/history; empty when there is no
// such directory and none can be made.
std::string HistoryFile() {
    const std::string data = UserDataDirectory();
    if (data.empty()) return std::string();
    const fs::path directory = fs::path(data) / kProgram;
    std::error_code failure;
    fs::create_directories(directory, failure);
    if (failure || !fs::is_directory(directory, failure)) return std::string();
    return (directory / "history").string();
}

// What ended the run, said on standard error before the host ends in order.
void SayWhyTheRunEnded(int status) {
    if (status == kInterruptedExitStatus) {
        std::cerr << kProgram << ": interrupted (Ctrl-C); the host ends in order\n";
    } else if (status > 128) {
        std::cerr << kProgram << ": asked to end (signal " << status - 128
                  << "); the host ends in order\n";
    }
}

// Starts the host, runs the commands, ends the host; the exit code.
// completer is the command language while it runs, for completion at the prompt.
int RunHost(const Options& options, const std::string& application, const std::string& project,
            LineInput& input, const CommandSource& source, HostCommands*& completer) {
    HostSession session;
    HostCommands commands(session, std::cout);
    commands.SetFormat(options.format);
    // Progress lines only where a person watches them.
    if (StandardErrorIsATerminal()) commands.SetProgressOutput(&std::cerr);
    std::ostringstream account;
    std::string error;
    if (!session.Start(application, project, account, error)) {
        // What the session would have shown of the cause, the loads and the sinks' messages,
        // in every mode: --quiet hides the account of a start-up that worked, not the cause of
        // one that failed.
        std::ostringstream shown;
        HostCommands(session, shown).ReportActivity();
        if (!shown.str().empty()) {
            std::cout << "Start-up\n" << account.str() << shown.str() << std::flush;
        }
        std::ostream discard(nullptr);
        session.End(discard);
        // The notes name files the module passed over, often the cause itself: beside the
        // reason too.
        std::istringstream lines(shown.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, 8, "  note: ") == 0) error += "\n" + line;
        }
        return Fail(error);
    }
    if (options.quiet) {
        // No account of the start-up; what the sinks received, and the notes, are still shown.
        std::ostringstream hidden;
        HostCommands(session, hidden).ReportActivity();
        std::istringstream lines(hidden.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, 7, "  sink ") == 0 || line.compare(0, 8, "  note: ") == 0) {
                std::cout << line << "\n";
            }
        }
    } else {
        std::cout << "Start-up\n" << account.str();
        commands.ReportActivity();
    }
    completer = &commands;
    const RunOutcome outcome = RunCommands(commands, input, source, std::cout, std::cerr);
    completer = nullptr;
    SayWhyTheRunEnded(outcome.status);
    std::ostream discard(nullptr);
    std::ostream& report = options.quiet ? discard : std::cout;
    report << "\nEnd\n";
    session.End(report);
    std::cout << std::flush;
    return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that stops early (| head) must not end the program before it removes its scratch
    // copy: writes to a closed pipe then just fail. Ctrl-C and requests to end are taken in
    // order, so that the scratch copy goes in every case but SIGKILL.
    KeepRunningWhenAReaderGoes();
    CatchInterrupts();
    CLI::App app{
        "The stand-in host: runs the InterfaceUnique module on an application directory and a "
        "project, driven by a command script, standard input or an interactive prompt. Without "
        "APP and PROJECT it works on the bundled example, copied into a fresh scratch "
        "directory."};
    app.name(kProgram);
    Options options;
    app.add_option("APP", options.application,
                   "Application directory: channels/ holds the modules, Include/ the host's "
                   "definitions");
    app.add_option("PROJECT", options.project, "The project group file");
    app.add_option("-s,--script", options.script,
                   "Commands to run; - reads standard input. Default: standard input when it is "
                   "not a terminal; on a terminal the prompt, or the bundled demo for the bundled "
                   "example");
    app.add_flag("--demo", options.demo, "Run the bundled demo script on the bundled example");
    app.add_flag("-k,--keep", options.keep, "Keep the scratch copy of the bundled example");
    app.add_flag("-q,--quiet", options.quiet,
                 "No account of the start-up and the end: only the commands' answers");
    std::string format = "text";
    app.add_option("--format", format,
                   "How tables are written: text (aligned, the default), tsv (a header line, then "
                   "tab-separated rows) or json (JSON Lines: one object a row)")
        ->check(CLI::IsMember({"text", "tsv", "json"}));
    app.set_version_flag("--version", std::string(kProgram) + " " + VANTOR_HOST_VERSION);
    app.footer(
        "A script stops at its first refused line. Exit status: 0 the commands ran, 1 a script "
        "line was refused, 2 usage error, 3 start-up failed (a missing directory, file or "
        "module, a script that cannot be read, or a project that does not load), 130 Ctrl-C "
        "ended a script, 128 + N signal N (SIGTERM, SIGHUP) ended the run. docs/HOST_COMMANDS.md "
        "describes every command.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << kProgram << ": " << e.what() << "\n"
                  << kProgram << ": --help lists the options\n";
        return kExitUsage;
    }
    ParseOutputFormat(format, options.format);
    if (options.application.empty() != options.project.empty()) {
        std::cerr << kProgram << ": give both APP and PROJECT, or neither (--help says more)\n";
        return kExitUsage;
    }
    const bool bundled = options.application.empty();
    if (options.demo && (!bundled || !options.script.empty())) {
        std::cerr << kProgram
                  << ": --demo runs the bundled demo on the bundled example; it takes neither "
                     "APP and PROJECT nor --script\n";
        return kExitUsage;
    }

    BundledExample example;
    std::string error;
    if (bundled && !FindBundledExample(RunningProgramPath(), example, error)) return Fail(error);
    const bool terminal = StandardInputIsATerminal();
    std::string script = options.script;
    std::string scriptName = script;
    if (options.demo || (bundled && script.empty() && terminal)) {
        script = example.script;
        scriptName = fs::path(script).filename().string();
    }

    std::unique_ptr<LineInput> input;
    CommandSource source{"standard input", false, std::string()};
    PromptSettings prompt;
    HostCommands* completer = nullptr;
    prompt.complete = [&completer](const std::string& line) {
        return completer != nullptr ? completer->Complete(line) : std::vector<std::string>();
    };
    if (script.empty() || script == kStandardInput) {
        source.interactive = terminal;
        // The prompt, and line editing, only where a person sees it: no prompt text in output
        // that goes to a file or a pipe.
        const bool shown = terminal && StandardOutputIsATerminal();
        if (shown) {
            prompt.prompt = kPrompt;
            prompt.historyFile = HistoryFile();
        }
        input = StandardInputLines(shown ? &prompt : nullptr, std::cout);
    } else {
        input = ScriptFileLines(script, scriptName, error);
        if (input == nullptr) return Fail(error);
        source.name = scriptName;
        source.directory = fs::path(script).parent_path().string();
    }
    if (!bundled) {
        return RunHost(options, options.application, options.project, *input, source, completer);
    }
    ScratchCopy copy;
    if (!MakeScratchCopy(example, copy, error)) return Fail(error);
    if (!options.quiet) {
        std::cout << kProgram << ": the bundled example, copied into " << copy.root
                  << (options.keep ? " (kept at the end)"
                                   : " (removed at the end; --keep keeps it)")
                  << "\n";
    }
    const int result =
        RunHost(options, copy.applicationDirectory, copy.projectFile, *input, source, completer);
    if (options.keep) {
        if (!options.quiet) std::cout << "  scratch   kept: " << copy.root << "\n";
    } else if (RemoveScratch(copy.root, error)) {
        if (!options.quiet) std::cout << "  scratch   removed\n";
    } else {
        if (!options.quiet) std::cout << "  scratch   not all removed: " << copy.root << "\n";
        std::cerr << kProgram << ": cannot remove the scratch copy " << copy.root << ": " << error
                  << "\n";
    }
    return result;
}
