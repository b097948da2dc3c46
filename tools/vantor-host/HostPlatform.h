// HostPlatform.h - What vantor-host needs of the operating system beyond the stand-in host's own
// services: where the program lies, a private scratch directory, the channel modules of a scratch
// copy, writes to a closed pipe, and whether standard input is a terminal.
//
// posix/HostPlatform.cpp and windows/HostPlatform.cpp implement it; the build picks one.
#pragma once

#include <string>
#include <system_error>

// The running program's own path, or empty when the system does not say.
std::string RunningProgramPath();

// Makes a new directory in base, named prefix and a unique tail, that this call alone created
// (an existing directory is never taken) and that only this user may enter where the system
// keeps such rights; made is its path. False with the reason in error, and nothing made.
bool MakeScratchDirectory(const std::string& base, const std::string& prefix, std::string& made,
                          std::string& error);

// Gives name the content of original (a file or a directory) for reading: a symbolic link to it
// on POSIX; a copy on Windows, where links need rights a user may not have. The channel modules
// of a scratch copy come this way; the module and the engine only read them.
bool ShareForReading(const std::string& original, const std::string& name,
                     std::error_code& failure);

// Writes to a reader that has gone away then fail instead of ending the program (POSIX's
// SIGPIPE is ignored; Windows has no such signal).
void KeepRunningWhenAReaderGoes();

// Whether standard input is a terminal (a person typing at a prompt).
bool StandardInputIsATerminal();
