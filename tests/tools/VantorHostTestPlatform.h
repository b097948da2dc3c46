// VantorHostTestPlatform.h - What the vantor-host tests need of the operating system: the
// environment and standard input that the programs they start inherit, and a terminal with text
// typed at it.
//
// posix/VantorHostTestPlatform.cpp and windows/VantorHostTestPlatform.cpp implement it.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace hosttestplatform
