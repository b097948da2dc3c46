// ScriptRunner.h - Runs command lines from a LineInput: a script, which stops at its first
// refused line, or an interactive prompt, which reports the refusal and goes on. Ctrl-C stops
// the command that runs; at the prompt the session then goes on, a script ends there. A request
// to end (SIGTERM, SIGHUP) ends either.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "LineInput.h"

class HostCommands;

struct CommandSource {
    std::string name;  // how messages name it: the script as it was given, or "standard input"
    bool interactive;  // no echo; refused lines do not stop the run
    // Where a relative path given to source is found: the script's own directory; empty for the
    // current directory.
    std::string directory;
};

struct RunOutcome {
    // 0 the run reached its end (or quit), 1 a script line was refused, kInterruptedExitStatus
    // Ctrl-C ended a script, 128 + the signal a request to end.
    int status = 0;
    std::string refusal;  // NAME:LINE: reason, for status 1
    std::string where;    // NAME:LINE of the refused line, for status 1
};

// Runs every line. Blank lines and lines starting with # are skipped; a script prints lines
// starting with #: as the account of what follows, and echoes each command before its answer.
// A refusal goes to err (NAME:LINE: reason for a script, error: reason at the prompt). source
// runs nested scripts, 16 deep, through the same loop.
RunOutcome RunCommands(HostCommands& commands, LineInput& input, const CommandSource& source,
                       std::ostream& out, std::ostream& err);
