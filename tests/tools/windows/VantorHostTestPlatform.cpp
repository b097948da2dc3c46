// VantorHostTestPlatform.cpp - The vantor-host tests' operating-system services on Windows:
// _putenv_s and the process's standard input handle; no pseudo-terminals.
#include "VantorHostTestPlatform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

namespace hosttestplatform {

const char kTemporaryDirectoryVariable[] = "TMP";
const char kNullDevice[] = "NUL";

// _putenv_s sets the system's environment block too, which GetTempPath and started programs read.
void SetVariable(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
}

// An empty value takes the variable out.
void RemoveVariable(const std::string& name) { _putenv_s(name.c_str(), ""); }

StandardInputFrom::StandardInputFrom(const std::string& path)
    : saved(reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE))) {
    // Inheritable: the programs started meanwhile read it as theirs.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    opened = reinterpret_cast<intptr_t>(file);
    if (file != INVALID_HANDLE_VALUE) SetStdHandle(STD_INPUT_HANDLE, file);
}

StandardInputFrom::~StandardInputFrom() {
    const HANDLE file = reinterpret_cast<HANDLE>(opened);
    if (file == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(saved));
    CloseHandle(file);
}

TypedTerminal::TypedTerminal(const std::string&) : error("Windows has no pseudo-terminals") {}

TypedTerminal::~TypedTerminal() = default;

TerminalProgram::TerminalProgram(const std::string&, const std::vector<std::string>&,
                                 const Environment&)
    : error("Windows has no pseudo-terminals") {}

TerminalProgram::~TerminalProgram() = default;

void TerminalProgram::Type(const std::string&) {}

bool TerminalProgram::WaitFor(const std::string&, int) { return false; }

void TerminalProgram::Signal(int) {}

int TerminalProgram::WaitForExit(int) { return -1; }

bool TerminalProgram::ReadSome(int) { return false; }

}  // namespace hosttestplatform
