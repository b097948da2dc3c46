// DefsPlatform.h - What vantor-defs needs of the operating system beyond the stand-in host's
// file services: running another program (git, Graphviz's dot) without a shell, and interrupts
// held back while scratch files exist (the scratch directory itself comes from the tools' shared
// ScratchDirectory.h). posix/DefsPlatform.cpp and windows/DefsPlatform.cpp implement it.
#pragma once

#include <string>
#include <vector>

// Runs arguments[0], found on PATH, with the other arguments as they are (no shell sees them),
// its standard error the program's own. Its standard output is returned in output. False with
// the reason in error when it cannot be started; otherwise status is its exit status (128 + N
// for a program ended by signal N).
bool RunProgram(const std::vector<std::string>& arguments, std::string& output, int& status,
                std::string& error);

// While an object lives, Ctrl-C and requests to end (SIGINT, SIGTERM, SIGHUP) wait: they take
// effect when it goes, after the scratch files made meanwhile are removed (POSIX; on Windows
// nothing is held back). Programs run meanwhile get them at once.
class DeferredInterrupts {
public:
    DeferredInterrupts();
    ~DeferredInterrupts();
    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

private:
    bool held = false;  // the outermost one, which restores the mask it found
};

// The name vantor-defs' scratch directories start with (ScratchDirectory.h makes them).
inline constexpr char kScratchPrefix[] = "vantor-defs-";
