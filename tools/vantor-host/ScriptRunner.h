// ScriptRunner.h - Reads command lines from a stream and runs them: a script, which stops at its
// first refused line, or an interactive prompt, which reports the refusal and goes on.
#pragma once

#include <istream>
#include <ostream>
#include <string>

class HostCommands;

// Longest command line taken, in bytes (the line ending not counted).
inline constexpr size_t kMaximumCommandLine = 4096;

struct CommandSource {
    std::string name;  // how messages name it: the script's file name, or "standard input"
    bool interactive;  // a prompt before each line; refused lines do not stop the run
};

// Runs every line of in. Blank lines and lines starting with # are skipped; a script prints
// lines starting with #: as the account of what follows, and echoes each command before its
// answer. Returns 0 when the run reached the end (or quit), 1 when a script line was refused;
// the refusal goes to err as NAME:LINE: reason.
int RunCommands(HostCommands& commands, std::istream& in, const CommandSource& source,
                std::ostream& out, std::ostream& err);
