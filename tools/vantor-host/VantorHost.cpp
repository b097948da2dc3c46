// VantorHost.cpp - vantor-host: the stand-in host program. It runs the InterfaceUnique module on
// an application directory and a project, driven by a command script or a prompt; without
// arguments it runs the bundled demo on a scratch copy of the bundled example.
//
// Exit codes: 0 the commands ran, 1 a script line was refused (RunCommands), 2 usage error,
// 3 start-up failed.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "BundledExample.h"
#include "HostCommands.h"
#include "HostPlatform.h"
#include "HostSession.h"
#include "ScriptRunner.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitStartUp = 3;
constexpr char kStandardInput[] = "-";

int Fail(const std::string& message) {
    std::cerr << "vantor-host: " << message << "\n";
    return kExitStartUp;
}

// Starts the host, runs the commands, ends the host; the exit code.
int RunHost(const std::string& application, const std::string& project, std::istream& in,
            const CommandSource& source) {
    HostSession session;
    HostCommands commands(session, std::cout);
    std::cout << "Start-up\n";
    std::string error;
    if (!session.Start(application, project, std::cout, error)) {
        session.End(std::cout);
        return Fail(error);
    }
    commands.ReportActivity();
    const int result = RunCommands(commands, in, source, std::cout, std::cerr);
    std::cout << "\nEnd\n";
    session.End(std::cout);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that stops early (| head) must not end the program before it removes its scratch
    // copy: writes to a closed pipe then just fail.
    KeepRunningWhenAReaderGoes();
    CLI::App app{
        "The stand-in host: runs the InterfaceUnique module on an application directory and a "
        "project, driven by a command script or an interactive prompt. Without APP and PROJECT "
        "it runs the bundled example, copied into a fresh scratch directory."};
    app.name("vantor-host");
    std::string application;
    std::string project;
    std::string script;
    bool keep = false;
    app.add_option("APP", application,
                   "Application directory: channels/ holds the modules, Include/ the host's "
                   "definitions");
    app.add_option("PROJECT", project, "The project group file");
    app.add_option("-s,--script", script,
                   "Commands to run; - reads standard input (a prompt on a terminal). Default: "
                   "the bundled demo for the bundled example, standard input otherwise");
    app.add_flag("-k,--keep", keep, "Keep the scratch copy of the bundled example");
    app.footer(
        "A script stops at its first refused line. Exit status: 0 the commands ran, 1 a script "
        "line was refused, 2 usage error, 3 start-up failed (a missing directory, file or "
        "module, or a project that does not load).");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : kExitUsage;
    }
    if (application.empty() != project.empty()) {
        std::cerr << "vantor-host: give both APP and PROJECT, or neither (--help says more)\n";
        return kExitUsage;
    }

    const bool bundled = application.empty();
    BundledExample example;
    std::string error;
    if (bundled) {
        if (!FindBundledExample(RunningProgramPath(), example, error)) return Fail(error);
        if (script.empty()) script = example.script;
    }
    std::ifstream file;
    CommandSource source{"standard input", false};
    const bool fromStandardInput = script.empty() || script == kStandardInput;
    if (fromStandardInput) {
        source.interactive = StandardInputIsATerminal();
    } else {
        file.open(script);
        if (!file) return Fail("cannot read the script " + script);
        source.name = std::filesystem::path(script).filename().string();
    }
    std::istream& in = fromStandardInput ? std::cin : file;

    if (!bundled) return RunHost(application, project, in, source);

    ScratchCopy copy;
    if (!MakeScratchCopy(example, copy, error)) return Fail(error);
    std::cout << "vantor-host: the bundled example, copied into " << copy.root
              << (keep ? " (kept at the end)" : " (removed at the end; --keep keeps it)") << "\n";
    const int result = RunHost(copy.applicationDirectory, copy.projectFile, in, source);
    if (keep) {
        std::cout << "  scratch   kept: " << copy.root << "\n";
    } else if (RemoveScratch(copy.root, error)) {
        std::cout << "  scratch   removed\n";
    } else {
        std::cout << "  scratch   not all removed: " << copy.root << "\n";
        std::cerr << "vantor-host: cannot remove the scratch copy " << copy.root << ": " << error
                  << "\n";
    }
    return result;
}
