// ReliabilityPlatform.h - What the faults-on-disk tests need of the operating system beyond the
// tests' common services: directory trees deeper than any path may be long, device nodes, and a
// limit on the size of the files a child process writes.
//
// posix/ReliabilityPlatform.cpp and windows/ReliabilityPlatform.cpp implement it (with the
// Watchdog); on Windows the POSIX-only services fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace reliabilityplatform {

// Levels of directories of ten-character names that pass every path limit of the platform: on
// POSIX PATH_MAX (4,096); on Windows the 259 characters of the ANSI file functions, within what
// the Unix side of Wine takes.
extern const int kDeepTreeLevels;

// A file to write at a depth of a deep tree: its name and its bytes.
struct DeepFile {
    std::string name;
    std::string bytes;
};

// Makes levels nested directories named name below the directory parent, and in the one at each
// depth of files (1 is the first below parent) that file. Paths of any length; error says what
// failed first.
bool MakeDeepTree(const std::string& parent, const std::string& name, int levels,
                  const std::map<int, DeepFile>& files, std::string& error);

// POSIX only: a character device node at path (the null device's numbers); error says why none
// could be made.
bool MakeDeviceNode(const std::string& path, std::string& error);

// POSIX only: runs body in a child process whose writes past bytes fail (RLIMIT_FSIZE, SIGXFSZ
// ignored) and returns its exit status; -1 when it could not run or did not exit by itself.
int RunUnderFileSizeLimit(uint64_t bytes, const std::function<int()>& body);

// Starts program with arguments (its output thrown away) and, if it still runs after
// microseconds, ends it at once without letting it clean up (SIGKILL; TerminateProcess on
// Windows). killed tells which; the result is its exit status, or -1 when it could not start or
// was ended so.
int RunEndedAfter(const std::string& program, const std::vector<std::string>& arguments,
                  unsigned microseconds, bool& killed);

}  // namespace reliabilityplatform
