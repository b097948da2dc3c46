// TestPlatform.cpp - The tests' operating-system services on Windows: hard links and programs;
// the POSIX-only services fail.
#include "TestPlatform.h"

#include <windows.h>

#include <cstdio>

namespace testplatform {

namespace {

// One argument as the C runtime of the started program splits it again: quoted, with the
// backslashes before a quote doubled.
std::string Quoted(const std::string& argument) {
    // An empty argument must be quoted or it would vanish from the command line. Backslashes alone
    // need no quoting, as they are special only before a quote.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. Before a quote,
        // one backslash becomes 2 * 1 + 1 = 3: two that read as one, and one that escapes the
        // quote. Before another character they are written as they were.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes at the end come before the closing quote, so they are doubled to keep them from
    // escaping it.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// Removes path, a "\\?\" path, with everything below it; links are removed, not followed.
bool RemoveLongPath(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A name that is not there counts as removed.
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return DeleteFileW(path.c_str()) != FALSE;
    // A directory that is a reparse point is not searched, so the removal below takes the link and
    // leaves its target's content alone.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // The result for a child can be ignored: if one stays, its directory is not empty,
                // RemoveDirectoryW fails, and the failure climbs to the caller.
                if (name != L"." && name != L"..") RemoveLongPath(path + L"\\" + name);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    return RemoveDirectoryW(path.c_str()) != FALSE;
}

// Opens path for a child's output, emptying a file that exists. The handle is marked inheritable,
// without which the child could not write to it; the caller checks it for INVALID_HANDLE_VALUE and
// closes it.
HANDLE InheritableOutput(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::wstring LongPath(const std::string& path) {
    // Windows takes a path with this prefix literally and does not turn '/' into '\' itself.
    std::string native = path;
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    // Given -1, the call counts the terminating null too: C:\a gives 5, and the resize below cuts
    // the null off to leave 4. A failed conversion gives 0, and a one-character buffer is cut to
    // nothing, so only the prefix is returned.
    const int length = MultiByteToWideChar(CP_ACP, 0, native.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 1 ? static_cast<size_t>(length) : 1, L'\0');
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, native.c_str(), -1, &wide[0], length);
    wide.resize(wide.size() - 1);
    return L"\\\\?\\" + wide;
}

bool RemoveTree(const std::string& path) { return RemoveLongPath(LongPath(path)); }

bool MakeFifo(const std::string&) { return false; }
bool MakeSymbolicLink(const std::string&, const std::string&) { return false; }
int BindSocket(const std::string&) { return -1; }
void CloseSocket(int) {}
bool SetFileMode(const std::string&, unsigned) { return false; }
bool GetFileMode(const std::string&, unsigned&) { return false; }
unsigned SetUmask(unsigned) { return 0; }
bool SetFileSizeLimit(uint64_t, uint64_t&) { return false; }

std::string MakeSpecialFile(const std::string&) { return "\\\\.\\NUL"; }

bool MakeDirectoryLink(const std::string& target, const std::string& link) {
    // Without the privilege, where developer mode allows it (the flag's value, 0x2, spelled out
    // for headers that lack its name).
    constexpr DWORD kAllowUnprivileged = 0x2;
    if (!CreateSymbolicLinkA(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivileged)) {
        return false;
    }
    // Some versions of Wine answer success and make nothing.
    const DWORD attributes = GetFileAttributesA(link.c_str());
    // The attributes are those of the link, not of the directory it leads to, so the reparse flag
    // shows that a link was really made.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& outPath, unsigned long flags, StartedProgram& started) {
    // The program's name leads the command line because the child takes the first item as its
    // argv[0].
    std::string commandLine = Quoted(program);
    for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = outPath.empty()
                           ? CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr)
                           : InheritableOutput(outPath);
    const HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // This flag makes the three handles below count, and the child can use them only because
    // CreateProcessA is told to let it inherit handles.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    const bool made = out != INVALID_HANDLE_VALUE &&
                      CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                     flags, nullptr, nullptr, &startup, &process);
    // The child has its own inherited copies by now, so these are closed whether or not it
    // started.
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (!made) return false;
    // Only the process handle passes to the caller. When nothing was started, started keeps what
    // it held.
    CloseHandle(process.hThread);
    started.handle = process.hProcess;
    started.id = process.dwProcessId;
    return true;
}

void SetNoSpaceError() { SetLastError(ERROR_DISK_FULL); }

// The system's message without its closing full stop and line break, as the host words it.
std::string NoSpaceErrorText() {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, ERROR_DISK_FULL, 0, text, sizeof text, nullptr);
    // Cuts from the end, so that "full.\r\n" would become "full". A failed call gives length 0 and
    // so an empty text.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == '.' || text[length - 1] == ' ')) {
        --length;
    }
    return std::string(text, length);
}

bool SetFileTimes(const std::string& path, UnixTime accessed, UnixTime written) {
    // FILETIME counts 100-nanosecond steps from 1601-01-01 UTC.
    auto fileTime = [](UnixTime time) {
        // 11644473600 is the number of seconds from 1601 to 1970. Second 0 with 250 nanoseconds
        // gives 116444736000000000 + 2 ticks; the remaining 50 nanoseconds are dropped.
        const uint64_t ticks =
            static_cast<uint64_t>(time.seconds + 11644473600) * 10000000u + time.nanoseconds / 100u;
        return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    };
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const FILETIME accessedTime = fileTime(accessed), writtenTime = fileTime(written);
    // The null leaves the creation time as it is.
    const bool set = SetFileTime(file, nullptr, &accessedTime, &writtenTime) != FALSE;
    CloseHandle(file);
    return set;
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
    // The system call takes the new name first, the reverse of this function's order.
    return CreateHardLinkA(link.c_str(), existing.c_str(), nullptr) != FALSE;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outPath, const std::string& errPath) {
    std::string commandLine = Quoted(program);
    for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);
    const HANDLE out = InheritableOutput(outPath);
    const HANDLE err = InheritableOutput(errPath);
    // Stays -1 unless the files open, the program starts and its exit code can be read.
    int exitCode = -1;
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        // Said on the test's own error output, for the test that finds -1.
        std::fprintf(stderr, "cannot open the output files of %s: error %lu\n", program.c_str(),
                     GetLastError());
    } else {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        // Unlike in StartProgram, the child reads the test's own standard input.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                           nullptr, &startup, &process)) {
            DWORD code = 0;
            // The wait has no time limit and must come before the exit code is read, since a
            // running process reports only that it is still active.
            WaitForSingleObject(process.hProcess, INFINITE);
            if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        } else {
            std::fprintf(stderr, "cannot start %s: error %lu\n", program.c_str(), GetLastError());
        }
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return exitCode;
}

}  // namespace testplatform
