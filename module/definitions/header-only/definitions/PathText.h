// PathText.h - Fixed path texts of 260 characters, of which at most 258 are used, and the few
// rules that copy, compose, cut and compare them.
//
// Every rule here uses the host's separator constant, never a separator literal.
#pragma once

#include <stddef.h>

#include "base/Bytes.h"
#include "vantor/Platform.h"

inline constexpr int kPathTextSize = 260;       // buffer size, ending zero included
inline constexpr int kPathTextMaxLength = 258;  // characters a path text holds at most
// Characters a composed path (search pattern, a listed file's or subdirectory's path) may use.
inline constexpr int kComposedPathMaxLength = kPathTextSize - 1;

using PathText = char[kPathTextSize];

// The search pattern a directory is listed with, after the directory and a separator.
inline constexpr char kAllNamesPattern[] = "*.*";

// Bounded copy: a longer source keeps its first kPathTextMaxLength characters; null gives "".
inline void CopyPathText(PathText& target, const char* source) {
    size_t length = 0;
    if (source != nullptr) {
        while (length < static_cast<size_t>(kPathTextMaxLength) && source[length] != '\0') {
            ++length;
        }
        MoveBytes(target, source, length);
    }
    target[length] = '\0';
}

// True when the whole of text fits a path text. A path that does not fit is never cut for use:
// cut inside a folder name, it names that folder's parent.
inline bool FitsPathText(const char* text) {
    return TextLength(text) <= static_cast<size_t>(kPathTextMaxLength);
}

// Copies source whole, or "" when it does not fit: a path is never kept cut.
inline void CopyWholePathText(PathText& target, const char* source) {
    CopyPathText(target, FitsPathText(source) ? source : "");
}

// Joins the parts into target when the whole fits in maxLength characters; otherwise target is
// "" and the result is false. Composed paths are never cut: a cut path names another file or
// directory (even an ancestor of the one meant).
template <size_t PartCount>
bool ComposePath(PathText& target, const char* const (&parts)[PartCount],
                 int maxLength = kPathTextMaxLength) {
    size_t length = 0;
    for (const char* part : parts) {
        if (part == nullptr) continue;
        const size_t partLength = TextLength(part);
        if (partLength > static_cast<size_t>(maxLength) - length) {
            target[0] = '\0';
            return false;
        }
        CopyBytes(target + length, part, partLength);
        length += partLength;
    }
    target[length] = '\0';
    return true;
}

// The fewest characters a scan's root directory has: a shorter root (a drive or the file system's
// root, or no directory at all) is never scanned.
inline constexpr int kMinimumScanRootLength = 5;

// What a scan of a directory tree reaches, one rule for the module's scan and vantor-defs: a
// directory whose search pattern fits a composed path, in it a subdirectory whose path fits a
// composed path and a file whose whole path fits a path text. Each composes that path and is false
// (target "") for what lies out of reach, a directory with its whole subtree: cut, its path would
// name another file or directory.
inline bool ComposeSearchPattern(PathText& pattern, const char* directory) {
    return ComposePath(pattern, {directory, kPathSeparatorText, kAllNamesPattern},
                       kComposedPathMaxLength);
}
inline bool ComposeListedFilePath(PathText& path, const char* directory, const char* name) {
    return ComposePath(path, {directory, kPathSeparatorText, name});
}
inline bool ComposeListedDirectoryPath(PathText& path, const char* directory, const char* name) {
    return ComposePath(path, {directory, kPathSeparatorText, name}, kComposedPathMaxLength);
}

// Cuts a path back to its directory: from the last character back to the second, the first
// separator met ends the text, and every character passed is cleared. The first character is
// never examined, so a text without a separator after it keeps only that character; a path that
// ends in a separator loses just that separator.
inline void CutBackToDirectory(char* text) {
    for (size_t i = TextLength(text); i > 1; --i) {
        const bool separator = text[i - 1] == kPathSeparator;
        text[i - 1] = '\0';
        if (separator) return;
    }
}

// Equality of two texts without regard to the case of ASCII letters (no locale involved).
inline bool SameTextIgnoringCase(const char* a, const char* b) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (;; ++a, ++b) {
        if (lower(*a) != lower(*b)) return false;
        if (*a == '\0') return true;
    }
}
