// ProgramPath.cpp - The application directory from the program's path, the same on every system.
#include "ProgramPath.h"

#include <filesystem>

std::string ApplicationDirectoryOf(const std::string& programPath) {
    if (programPath.empty()) return std::string();
    return std::filesystem::path(programPath).parent_path().parent_path().string();
}
