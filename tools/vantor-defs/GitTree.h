// GitTree.h - The group files of a path as a git revision holds them, written out as a tree, so
// that diff --git REV PATH compares PATH with its own past.
#pragma once

#include <string>

// Writes every group file (.CGR, any case) that revision holds at path (a file or a directory of
// the working tree) into directory, at the same place below it as below path; when path is a
// file, under its own name; target is the directory written into. False with the reason in error;
// unknownRevision is set when git knows no commit of that name (a usage error).
bool ExtractGitTree(const std::string& revision, const std::string& path, const std::string& target,
                    bool& unknownRevision, std::string& error);
