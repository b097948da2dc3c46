// LineInput.h - Where command lines come from: a script file, standard input that is no
// terminal, or a prompt with line editing, history and completion (libedit's readline
// interface where the build has it, plain input otherwise). Reads from standard input end early
// when Ctrl-C is pressed or the program is asked to end.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Longest command line taken, in bytes (the line ending not counted). Of a longer line only a
// little more than this is read and kept, so that it is known to be too long (LineSplitter.h).
inline constexpr size_t kMaximumCommandLine = 4096;

enum class LineRead {
    Line,          // line holds the next line, without its line ending
    End,           // the input ended
    Interrupted,   // Ctrl-C: at a prompt the line typed so far is dropped
    EndRequested,  // the program was asked to end (EndRequest says how)
    Failed,        // the input could not be read on (Failure says why)
};

class LineInput {
public:
    virtual ~LineInput() = default;
    virtual LineRead Read(std::string& line) = 0;
    virtual std::string Failure() const { return std::string(); }
};

// The lines of a stream (a script held in memory), each cut as kMaximumCommandLine says.
std::unique_ptr<LineInput> StreamLines(std::istream& in);

// The lines of a script file, read in blocks. The script must be a regular file: it is opened
// without blocking and checked, and a FIFO, a device or a directory is refused unread. Null, with
// "cannot read the script NAME: reason" in error, when it cannot be read. Between blocks an
// interrupt or a request to end cuts the reading short.
std::unique_ptr<LineInput> ScriptFileLines(const std::string& path, const std::string& name,
                                           std::string& error);

struct PromptSettings {
    std::string prompt;
    std::string historyFile;  // empty: no history kept on disk
    // The words that could complete the line typed so far (up to the cursor).
    std::function<std::vector<std::string>(const std::string& line)> complete;
};

// Standard input. With a prompt: the prompt before each line, and line editing, history and
// completion where the build has them (the prompt goes to out without them). Without one:
// lines as they come.
std::unique_ptr<LineInput> StandardInputLines(const PromptSettings* prompt, std::ostream& out);
