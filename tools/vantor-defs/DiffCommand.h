// DiffCommand.h - vantor-defs diff: two group files, or two trees of them matched by group GUID,
// compared for changes that break callers, with an allow file of accepted breaks.
#pragma once

#include <string>

// Exit statuses of diff.
constexpr int kDiffNothingBreaking = 0;
constexpr int kDiffBreaking = 1;    // a breaking change that the allow file does not accept
constexpr int kDiffUnreadable = 3;  // a file does not parse or cannot be read (FILE:LINE:)

struct DiffOptions {
    std::string oldPath;  // empty with gitRevision: newPath at that revision
    std::string newPath;
    std::string allowFile;    // empty: none
    std::string gitRevision;  // empty: none
    bool json = false;
};

// Prints every change, one line each (or one JSON document), and returns the exit status; usage
// errors (a file beside a directory, an unknown revision) return kExitUsage.
int RunDiff(const DiffOptions& options);
