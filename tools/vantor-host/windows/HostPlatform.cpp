// HostPlatform.cpp - vantor-host's operating-system services on Windows: copies in place of
// links, the console and its control events, _access and %LOCALAPPDATA%.
#include "HostPlatform.h"

#include <io.h>
#include <malloc.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How long a console that closes gives the program to end in order (Windows ends it after
// about five seconds whatever the handler does).
constexpr DWORD kEndGraceMilliseconds = 4500;

std::atomic<bool> interruptSeen{false};
std::atomic<int> endSignal{0};

bool ConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Runs on a thread of its own: it only notes the event, and for a close waits while the main
// thread ends the run (its exit ends this thread too).
BOOL WINAPI NoteConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        interruptSeen = true;
        return TRUE;
    }
    endSignal = SIGTERM;
    Sleep(kEndGraceMilliseconds);
    return TRUE;
}

}  // namespace

bool ShareForReading(const std::string& original, const std::string& name,
                     std::error_code& failure) {
    fs::copy(original, name, fs::copy_options::recursive, failure);
    return !failure;
}

void KeepRunningWhenAReaderGoes() {}

void ReturnFreedMemory() { _heapmin(); }

namespace {

// The reason in the words the C library uses where it has them, as on POSIX.
std::string SystemErrorText(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::strerror(ENOENT);
        case ERROR_ACCESS_DENIED:
            return std::strerror(EACCES);
        default:
            return std::error_code(static_cast<int>(code), std::system_category()).message();
    }
}

}  // namespace

intptr_t OpenRegularFile(const std::string& path, std::string& error) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::strerror(EISDIR);
        return -1;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError());
        return -1;
    }
    // A disk file is the regular kind; a console, a device (NUL, COM1) or a pipe is refused.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        error = kNotARegularFile;
        return -1;
    }
    return reinterpret_cast<intptr_t>(file);
}

long long ReadFromFile(intptr_t file, char* buffer, size_t size, std::string& error) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, wanted, &got, nullptr)) {
        error = SystemErrorText(GetLastError());
        return -1;
    }
    return got;
}

void CloseFile(intptr_t file) {
    if (file != -1) CloseHandle(reinterpret_cast<HANDLE>(file));
}

bool StandardInputIsATerminal() {
    // _isatty holds for every character device, the null device too; only a console has a mode.
    return _isatty(_fileno(stdin)) != 0 &&
           ConsoleHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin))));
}

bool StandardOutputIsATerminal() {
    return _isatty(_fileno(stdout)) != 0 &&
           ConsoleHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
}

bool StandardErrorIsATerminal() {
    return _isatty(_fileno(stderr)) != 0 &&
           ConsoleHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

void CatchInterrupts() { SetConsoleCtrlHandler(NoteConsoleEvent, TRUE); }

bool InterruptPending() { return interruptSeen; }

void ClearInterrupt() { interruptSeen = false; }

int EndRequest() { return endSignal; }

int InterruptWakeDescriptor() { return -1; }

bool DirectoryIsWritable(const std::string& directory) {
    // Directories' read-only attribute does not stop new files; what the rights allow, _access
    // tells as far as it can.
    return _access(directory.c_str(), 2) == 0;
}

std::string UserDataDirectory() {
    const char* data = std::getenv("LOCALAPPDATA");
    return data != nullptr ? std::string(data) : std::string();
}
