// DefsPlatform.cpp (Windows) - Programs run through CreateProcessW with a pipe for their output,
// each argument quoted as the C runtime splits a command line.
#include "DefsPlatform.h"

#include <windows.h>

namespace {

std::wstring Wide(const std::string& text) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return std::wstring();
    // The first call only measures. As the length is passed in, no terminating null is counted.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    // An empty argument has to be written as a pair of quotes, or it would vanish from the command
    // line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Backslashes are counted and written later, because their meaning depends on what follows:
    // they are literal unless a quote comes next.
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3: two for the backslash itself, one to
        // escape the quote.
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled to keep it from
    // being read as escaped.
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::string LastErrorText() { return "system error " + std::to_string(GetLastError()); }

}  // namespace

bool RunProgram(const std::vector<std::string>& arguments, std::string& output, int& status,
                std::string& error) {
    output.clear();
    std::wstring line;
    for (const std::string& argument : arguments) AppendQuoted(line, Wide(argument));
    // TRUE makes both pipe ends inheritable; the read end is taken out again below, as the child
    // needs only the write end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        error = LastErrorText();
        return false;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. Handles must be
    // inherited for the child to receive its standard output.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // With this copy closed, ReadFile fails once the last writer is gone, which ends the loop
    // below.
    CloseHandle(writeEnd);
    if (!started) {
        error = LastErrorText();
        CloseHandle(readEnd);
        return false;
    }
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        output.append(buffer, got);
    }
    CloseHandle(readEnd);
    // Waiting comes after the output is drained, since a child blocked on a full pipe would not
    // end.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    status = static_cast<int>(code);
    return true;
}

// The console's Ctrl-C ends the program at once; nothing is held back here.
DeferredInterrupts::DeferredInterrupts() = default;
DeferredInterrupts::~DeferredInterrupts() = default;
