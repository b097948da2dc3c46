// ScriptRunner.cpp - The loop over command lines: comments, the account lines of a script,
// echoes, refusals with their line numbers, interrupts, nested scripts, and the lines of a
// script file.
#include "ScriptRunner.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "HostCommands.h"
#include "HostPlatform.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAccountMark[] = "#:";
constexpr int kMaximumSourceDepth = 16;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Runs the scripts that source names, each as a script of its own below the one that names it.
class Sourcing {
public:
    Sourcing(HostCommands& commands, std::ostream& out, const std::string& directory)
        : commands(commands), out(out), directories{directory} {}

    bool Run(const std::string& given, std::string& error) {
        if (depth >= kMaximumSourceDepth) {
            tooDeep = given;
            error = DepthRefusal();
            return false;
        }
        fs::path path(given);
        if (path.is_relative() && !directories.back().empty()) {
            path = fs::path(directories.back()) / path;
        }
        const std::unique_ptr<LineInput> lines = ScriptFileLines(path.string(), given, error);
        if (lines == nullptr) return false;
        ++depth;
        directories.push_back(path.parent_path().string());
        std::ostream discard(nullptr);
        // Its lines are named by the path it was found at, so that an editor opens the right
        // file (a name relative to the script that sources it means nothing elsewhere).
        const std::string name = fs::path(path).make_preferred().string();
        const RunOutcome outcome = RunCommands(
            commands, *lines, CommandSource{name, false, directories.back()}, out, discard);
        directories.pop_back();
        --depth;
        if (outcome.status == 1 && !tooDeep.empty()) {
            // One refusal for the whole chain: the outermost line (which the caller's location
            // names), the innermost, and how deep it went between, not every level's location.
            if (innermost.empty()) innermost = outcome.where;
            if (depth == 0) {
                error = DepthRefusal() + ": " + std::to_string(kMaximumSourceDepth) +
                        " scripts down, " + innermost + " sources " + tooDeep + " once more";
                tooDeep.clear();
                innermost.clear();
            } else {
                error = DepthRefusal();
            }
            return false;
        }
        if (outcome.status == 1) {
            error = outcome.refusal;
            return false;
        }
        if (outcome.status != 0) {
            error = given + " was interrupted";
            return false;
        }
        return true;
    }

private:
    static std::string DepthRefusal() {
        return "scripts source each other more than " + std::to_string(kMaximumSourceDepth) +
               " deep";
    }

    HostCommands& commands;
    std::ostream& out;
    std::vector<std::string> directories;  // of the scripts running, the innermost last
    int depth = 0;
    // While a refusal for depth goes up the chain: the script that was one too many, and the
    // line that sourced it.
    std::string tooDeep;
    std::string innermost;
};

}  // namespace

RunOutcome RunCommands(HostCommands& commands, LineInput& input, const CommandSource& source,
                       std::ostream& out, std::ostream& err) {
    // The outermost run sets up source; the scripts it runs share it.
    std::unique_ptr<Sourcing> sourcing;
    if (!commands.ScriptSource()) {
        sourcing = std::make_unique<Sourcing>(commands, out, source.directory);
        Sourcing* running = sourcing.get();
        commands.SetScriptSourcing([running](const std::string& given, std::string& error) {
            return running->Run(given, error);
        });
    }
    struct Unset {
        HostCommands& commands;
        bool owner;
        ~Unset() {
            if (owner) commands.SetScriptSourcing(nullptr);
        }
    } unset{commands, sourcing != nullptr};

    RunOutcome outcome;
    std::string raw;
    int number = 0;
    bool inAccount = false;
    // Output goes out at the prompt after each line, and here: at a refusal, and at every end of
    // the run (the caller's messages on standard error follow it); a script's lines do not
    // flush one by one. What may wait flushes before it waits (the reading of standard input,
    // frames).
    const auto ended = [&out, &outcome]() -> RunOutcome& {
        out << std::flush;
        return outcome;
    };
    const auto refuse = [&](const std::string& where, const std::string& reason) -> RunOutcome& {
        out << std::flush;
        outcome.status = 1;
        outcome.where = where;
        outcome.refusal = where + ": " + reason;
        err << outcome.refusal << "\n";
        return outcome;
    };
    for (;;) {
        // What arrived while the last command ran, or before the first.
        if (EndRequest() != 0) {
            outcome.status = 128 + EndRequest();
            return ended();
        }
        if (!source.interactive && InterruptPending()) {
            outcome.status = kInterruptedExitStatus;
            return ended();
        }
        const LineRead read = input.Read(raw);
        if (read == LineRead::End) break;
        if (read == LineRead::EndRequested) {
            outcome.status = 128 + EndRequest();
            return ended();
        }
        if (read == LineRead::Failed) {
            return refuse(source.name + ":" + std::to_string(number + 1),
                          "cannot read on: " + input.Failure());
        }
        if (read == LineRead::Interrupted) {
            if (!source.interactive) {
                outcome.status = kInterruptedExitStatus;
                return ended();
            }
            ClearInterrupt();
            continue;
        }
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = Trimmed(raw);
        const bool account = line.compare(0, 2, kAccountMark) == 0;
        if (account && !source.interactive) {
            // A paragraph of the account, set off from the step before it.
            if (!inAccount) out << "\n";
            std::string text = line.substr(2);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            out << text << "\n";
        }
        inAccount = account;
        if (line.empty() || line[0] == '#') continue;

        std::string error;
        bool ran = false;
        if (raw.size() > kMaximumCommandLine) {
            error = "the line is longer than " + std::to_string(kMaximumCommandLine) + " bytes";
        } else {
            if (!source.interactive) out << "> " << line << "\n";
            ran = commands.Run(line, error);
            // A refused command may still have had the module look for something.
            commands.ReportActivity();
        }
        if (source.interactive || !ran) out << std::flush;
        if (!ran) {
            if (!source.interactive)
                return refuse(source.name + ":" + std::to_string(number), error);
            err << "error: " << error << "\n";
        }
        // At the prompt Ctrl-C ended the command only; a script ends at the top of the loop.
        if (source.interactive && InterruptPending()) ClearInterrupt();
        if (commands.QuitRequested()) break;
    }
    return ended();
}
