// VantorHostTestPlatform.cpp - The vantor-host tests' operating-system services on Windows:
// _putenv_s and the process's standard input handle; no pseudo-terminals.
#include "VantorHostTestPlatform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdio>

#include "TestPlatform.h"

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

namespace {

// This process lets the break event pass: it is raised for the started program's group alone.
BOOL WINAPI IgnoreBreak(DWORD) { return TRUE; }

std::string FileText(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, got);
        }
        std::fclose(file);
    }
    return text;
}

}  // namespace

int RunAndRaiseConsoleBreak(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& outPath, const std::string& text, int milliseconds,
                            std::string& error) {
    // Without a console of its own the program gets a new one, which this process then joins
    // to raise the event on it.
    const bool ownConsole = GetConsoleWindow() != nullptr || AttachConsole(ATTACH_PARENT_PROCESS);
    SetConsoleCtrlHandler(IgnoreBreak, TRUE);
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | (ownConsole ? 0 : CREATE_NEW_CONSOLE);
    testplatform::StartedProgram started;
    if (!testplatform::StartProgram(program, arguments, outPath, flags, started)) {
        error = "cannot start " + program;
        return -1;
    }
    PROCESS_INFORMATION process{};
    process.hProcess = started.handle;
    process.dwProcessId = started.id;
    // The new console is there once the program runs: joined as soon as it can be.
    bool joined = ownConsole;
    for (int tries = 0; !joined && tries < 20; ++tries) {
        joined = AttachConsole(process.dwProcessId) != FALSE;
        if (!joined) Sleep(50);
    }
    if (joined) {
        int waited = 0;
        while (FileText(outPath).find(text) == std::string::npos && waited < milliseconds &&
               WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
            waited += 50;
        }
    }
    int status = -1;
    if (!joined) {
        error = "the program's console cannot be joined here";
        TerminateProcess(process.hProcess, 1);
    } else if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)) {
        error = "the break event cannot be raised here";
        TerminateProcess(process.hProcess, 1);
    } else if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(milliseconds)) ==
               WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    if (joined && !ownConsole) FreeConsole();
    CloseHandle(process.hProcess);
    return status;
}

}  // namespace hosttestplatform
