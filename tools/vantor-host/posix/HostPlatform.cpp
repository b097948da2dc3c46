// HostPlatform.cpp - vantor-host's operating-system services on POSIX: /proc/self/exe, mkdtemp,
// symbolic links, SIGPIPE and isatty.
#include "HostPlatform.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string RunningProgramPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

bool MakeScratchDirectory(const std::string& base, const std::string& prefix, std::string& made,
                          std::string& error) {
    // mkdtemp makes the directory exclusively, with mode 0700.
    std::string pattern = (fs::path(base) / (prefix + "XXXXXX")).string();
    if (mkdtemp(&pattern[0]) == nullptr) {
        error = "cannot make a scratch directory from " + pattern;
        return false;
    }
    made = pattern;
    return true;
}

bool ShareForReading(const std::string& original, const std::string& name,
                     std::error_code& failure) {
    fs::create_symlink(fs::absolute(original), name, failure);
    return !failure;
}

void KeepRunningWhenAReaderGoes() { std::signal(SIGPIPE, SIG_IGN); }

bool StandardInputIsATerminal() { return isatty(STDIN_FILENO) != 0; }
