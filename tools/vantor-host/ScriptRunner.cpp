// ScriptRunner.cpp - The loop over command lines: comments, the account lines of a script,
// echoes, refusals with their line numbers, and the prompt.
#include "ScriptRunner.h"

#include "HostCommands.h"

namespace {

constexpr char kPrompt[] = "vantor> ";
constexpr char kAccountMark[] = "#:";

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

int RunCommands(HostCommands& commands, std::istream& in, const CommandSource& source,
                std::ostream& out, std::ostream& err) {
    std::string raw;
    int number = 0;
    bool inAccount = false;
    for (;;) {
        if (source.interactive) out << kPrompt << std::flush;
        if (!std::getline(in, raw)) {
            if (source.interactive) out << "\n";  // the shell's prompt on a line of its own
            break;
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
        if (!ran) {
            out << std::flush;
            if (!source.interactive) {
                err << source.name << ":" << number << ": " << error << "\n";
                return 1;
            }
            err << "error: " << error << "\n";
        }
        if (commands.QuitRequested()) break;
    }
    return 0;
}
