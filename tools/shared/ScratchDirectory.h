// ScratchDirectory.h - A private scratch directory for the tools: made by this call alone, for
// this user alone. posix/ScratchDirectory.cpp and windows/ScratchDirectory.cpp make it; the
// build picks one.
#pragma once

#include <string>

// Makes a new directory in base, named prefix and a unique tail, that this call alone created
// (an existing directory is never taken) and that only this user may enter where the system
// keeps such rights; made is its path. False with the system's reason in error, and nothing
// made.
bool MakeScratchDirectory(const std::string& base, const std::string& prefix, std::string& made,
                          std::string& error);

// MakeScratchDirectory in the system's temporary directory ($TMPDIR, else the system default;
// on Windows %TMP%, %TEMP% or the user's own). False with the reason in error, also when there
// is no temporary directory.
bool MakeTemporaryScratchDirectory(const std::string& prefix, std::string& made,
                                   std::string& error);
