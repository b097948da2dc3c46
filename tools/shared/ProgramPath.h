// ProgramPath.h - Where the running tool lies, and the application directory it belongs to.
// posix/ProgramPath.cpp and windows/ProgramPath.cpp find the program; the build picks one.
#pragma once

#include <string>

// The running program's own path, or empty when the system does not say.
std::string RunningProgramPath();

// The application directory of a program in its bin/ folder: the parent of that folder. Empty
// for an empty path.
std::string ApplicationDirectoryOf(const std::string& programPath);
