// LineSplitter.h - Command lines cut out of blocks of input as they are read. A line ends at
// "\n". One longer than a command line may be is handed on as soon as that is known, never read
// to its end first (an endless line cannot hold the reader), and the rest of it is skipped
// before the next line.
#pragma once

#include <cstring>
#include <string>

#include "LineInput.h"

class LineSplitter {
public:
    // Takes bytes from [next, end) into line, which holds what came of the line so far. True when
    // the line is complete: its "\n" was taken (and is not in line), or it was cut, holding
    // kMaximumCommandLine + 2 bytes (too long even without a "\r" that might end it). False when
    // the bytes ran out first.
    bool Take(const char*& next, const char* end, std::string& line) {
        if (skipping) {
            const char* newline = Find(next, end);
            if (newline == nullptr) {
                next = end;
                return false;
            }
            next = newline + 1;
            skipping = false;
        }
        const char* newline = Find(next, end);
        const size_t length = static_cast<size_t>((newline != nullptr ? newline : end) - next);
        const size_t room = kCutLength - std::min(line.size(), kCutLength);
        if (length > room) {
            line.append(next, room);
            next += room;
            skipping = true;
            return true;
        }
        line.append(next, length);
        next = newline != nullptr ? newline + 1 : end;
        return newline != nullptr;
    }

private:
    static constexpr size_t kCutLength = kMaximumCommandLine + 2;
    static const char* Find(const char* next, const char* end) {
        return static_cast<const char*>(std::memchr(next, '\n', static_cast<size_t>(end - next)));
    }

    bool skipping = false;  // the rest of a cut line is still to come
};
