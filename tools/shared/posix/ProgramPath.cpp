// ProgramPath.cpp (POSIX) - The running program's path from /proc/self/exe.
#include "ProgramPath.h"

#include <filesystem>
#include <system_error>

std::string RunningProgramPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}
