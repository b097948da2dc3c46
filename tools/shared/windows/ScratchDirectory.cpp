// ScratchDirectory.cpp (Windows) - Scratch directories made under a random name.
#include "ScratchDirectory.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

// Names tried before giving up; each is taken only when no file or directory has it.
constexpr int kScratchNameAttempts = 100;

}  // namespace

bool MakeScratchDirectory(const std::string& base, const std::string& prefix, std::string& made,
                          std::string& error) {
    // The directory is the user's own through the directory it is made in (the temporary one);
    // exclusive because CreateDirectoryW refuses a name that exists.
    std::random_device random;
    for (int attempt = 0; attempt < kScratchNameAttempts; ++attempt) {
        char tail[16];
        std::snprintf(tail, sizeof tail, "%08X", static_cast<unsigned>(random()));
        const std::filesystem::path candidate = std::filesystem::path(base) / (prefix + tail);
        if (CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
            made = candidate.string();
            return true;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
            error = std::system_category().message(static_cast<int>(code));
            return false;
        }
    }
    error = "every name tried exists";
    return false;
}
