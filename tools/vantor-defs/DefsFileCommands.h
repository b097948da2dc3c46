// DefsFileCommands.h - The vantor-defs commands that work on one group file (show, stamp, strip,
// check), their exit statuses, and the one way the program reports a failure.
#pragma once

#include <string>
#include <vector>

// Exit statuses of vantor-defs.
constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;  // a file could not be read or written, or was refused
constexpr int kExitUsage = 2;
constexpr int kExitNoTrailer = 3;  // show: the file carries no definition trailer

// "vantor-defs: cannot <what> <path>: <why>" on standard error.
void Complain(const std::string& what, const std::string& path, const std::string& why);

// Prints the GUID of the file's trailer; kExitNoTrailer, saying so, when it has none.
int ShowTrailer(const std::string& path);

// Gives the file the trailer of guidText, or of its own Guid line when guidText is empty. A GUID
// that differs from the Guid line is refused unless force is set; a file with an old trailer
// inside it is refused, and so is one that ends in an accepted tail that is no trailer as
// written here unless force is set (the trailer then follows that tail; nothing is cut). A link
// is followed: its target is stamped, the link stays.
int StampFile(const std::string& path, const std::string& guidText, bool force);

// Removes the file's trailer and every old trailer inside it; a file without one is left alone.
// An accepted tail that is no trailer as written here is refused, or with force cut as well.
int StripFile(const std::string& path, bool force);

// Parses each file as the host's loader does; FILE:LINE: reason on standard error for each one
// that fails, kExitFailure when any does. With an application directory, channel types are
// looked up in its channel modules and settings checked as the loader checks them.
int CheckFiles(const std::vector<std::string>& paths, const std::string& application);
