// ScratchDirectory.cpp (POSIX) - Scratch directories by mkdtemp.
#include "ScratchDirectory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

bool MakeScratchDirectory(const std::string& base, const std::string& prefix, std::string& made,
                          std::string& error) {
    // mkdtemp makes the directory exclusively, with mode 0700.
    std::string pattern = (std::filesystem::path(base) / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    made = pattern;
    return true;
}
