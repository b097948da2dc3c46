// HostPlatform.cpp - vantor-host's operating-system services on Windows: GetModuleFileNameA,
// directories made under a random name, copies in place of links, and the console.
#include "HostPlatform.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Names tried before giving up; each is taken only when no file or directory has it.
constexpr int kScratchNameAttempts = 100;

}  // namespace

std::string RunningProgramPath() {
    // The call cuts the path to the buffer and then returns the buffer's size: grow until it fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<char> buffer(size);
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (length == 0) return std::string();
        if (length < size) return std::string(buffer.data(), length);
    }
    return std::string();
}

bool MakeScratchDirectory(const std::string& base, const std::string& prefix, std::string& made,
                          std::string& error) {
    // The directory is the user's own through the temporary directory it is made in; exclusive
    // because CreateDirectoryA refuses a name that exists.
    std::random_device random;
    for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
        char tail[16];
        std::snprintf(tail, sizeof tail, "%08X", static_cast<unsigned>(random()));
        const std::string candidate = (fs::path(base) / (prefix + tail)).string();
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            made = candidate;
            return true;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
            error = "cannot make a scratch directory in " + base + ": " +
                    std::system_category().message(static_cast<int>(code));
            return false;
        }
    }
    error = "cannot make a scratch directory in " + base + ": every name tried exists";
    return false;
}

bool ShareForReading(const std::string& original, const std::string& name,
                     std::error_code& failure) {
    fs::copy(original, name, fs::copy_options::recursive, failure);
    return !failure;
}

void KeepRunningWhenAReaderGoes() {}

bool StandardInputIsATerminal() {
    // _isatty holds for every character device, the null device too; only a console has a mode.
    DWORD mode = 0;
    return _isatty(_fileno(stdin)) != 0 &&
           GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin))), &mode) != 0;
}
