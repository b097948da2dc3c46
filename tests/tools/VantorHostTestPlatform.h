// VantorHostTestPlatform.h - What the vantor-host tests need of the operating system: the
// environment and standard input that the programs they start inherit, and a terminal with text
// typed at it.
//
// posix/VantorHostTestPlatform.cpp and windows/VantorHostTestPlatform.cpp implement it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hosttestplatform {

// The variable std::filesystem::temp_directory_path reads first: TMPDIR on POSIX, TMP on Windows.
extern const char kTemporaryDirectoryVariable[];
// A file that reads empty: /dev/null, or NUL on Windows.
extern const char kNullDevice[];

// Sets a variable of this process's environment, which the programs it starts inherit, or takes
// it out.
void SetVariable(const std::string& name, const std::string& value);
void RemoveVariable(const std::string& name);

// Standard input of this process, and so of the programs it starts meanwhile, comes from the file
// at path while the object lives (a failed open is a test failure).
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::string& path);
    ~StandardInputFrom();
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    intptr_t saved;   // standard input before: a descriptor (POSIX) or a HANDLE (Windows)
    intptr_t opened;  // the file's own handle on Windows, kept until it is put back
};

// A pseudo-terminal with text typed at it before any program reads it. POSIX only: on Windows
// it is never ready.
class TypedTerminal {
public:
    explicit TypedTerminal(const std::string& typed);
    ~TypedTerminal();
    TypedTerminal(const TypedTerminal&) = delete;
    TypedTerminal& operator=(const TypedTerminal&) = delete;

    // Empty when the terminal is ready, else the step that failed.
    const std::string& Error() const { return error; }
    // The end a program opens as its terminal.
    const std::string& Path() const { return path; }

private:
    int controller = -1;
    std::string path;
    std::string error;
};

// A program run on a pseudo-terminal of its own, which is its controlling terminal (so that
// Ctrl-C typed at it is SIGINT), with keys typed at it and what it shows read back. POSIX only:
// on Windows it is never ready.
class TerminalProgram {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;
    TerminalProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const Environment& environment);
    // Kills the program (SIGKILL) if it still runs.
    ~TerminalProgram();
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    // Empty when the program runs, else the step that failed.
    const std::string& Error() const { return error; }
    void Type(const std::string& keys);
    // Waits until what the program showed since the last WaitFor that succeeded holds text;
    // false when milliseconds pass first.
    bool WaitFor(const std::string& text, int milliseconds);
    // Everything the program showed.
    const std::string& Output() const { return output; }
    void Signal(int signal);
    // The exit status; -1 when it does not end within milliseconds or a signal ended it.
    int WaitForExit(int milliseconds);

private:
    // Reads what is there within milliseconds; false when nothing came.
    bool ReadSome(int milliseconds);

    int controller = -1;
    intptr_t child = -1;
    std::string output;
    size_t seen = 0;
    std::string error;
};

// Windows only: runs program with arguments in a process group of its own on this process's
// console (one is made when there is none), its output written to outPath, and once that output
// holds text raises the console's break event (Ctrl-Break) for that group alone. The exit status;
// -1 when it did not end within milliseconds, or nothing could be raised (error then says why).
int RunAndRaiseConsoleBreak(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& outPath, const std::string& text, int milliseconds,
                            std::string& error);

}  // namespace hosttestplatform
