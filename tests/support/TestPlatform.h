// TestPlatform.h - What tests need of the operating system beyond the host's own services: links,
// FIFOs, sockets, file modes, running a program, and skipping what a platform cannot show.
//
// posix/TestPlatform.cpp and windows/TestPlatform.cpp implement it; on Windows the POSIX-only
// services fail (tests that need them are skipped there first).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
// Skips the running test on Windows, saying why it cannot run there.
#define IU_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << reason
// Skips the running test except on Windows, saying why only Windows shows it.
#define IU_SKIP_UNLESS_WINDOWS(reason)
#else
#define IU_SKIP_ON_WINDOWS(reason)
#define IU_SKIP_UNLESS_WINDOWS(reason) GTEST_SKIP() << "Windows only: " << reason
#endif

namespace testplatform {

// Whether this platform has FIFOs (MakeFifo can succeed).
#if defined(_WIN32)
inline constexpr bool kHasFifos = false;
#else
inline constexpr bool kHasFifos = true;
#endif

// A new, empty directory in the system's temporary directory, named prefix and a unique tail;
// empty when none could be made.
inline std::string MakeTemporaryDirectory(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return "";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / (prefix + std::to_string(random()) + "_" + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate, error)) return candidate.string();
    }
    return "";
}

// Removes path and everything below it however deep, paths longer than the system's limit
// included (trees made to pass it must go as well); symbolic links are removed, never followed.
// True when nothing of it is left.
bool RemoveTree(const std::string& path);

#if defined(_WIN32)
// Windows only: path as a wide "\\?\" path, which the wide file functions take past MAX_PATH
// (path is absolute, with a drive letter; '/' becomes '\').
std::wstring LongPath(const std::string& path);
#endif

// POSIX only: a FIFO, a symbolic link, a bound local socket (its descriptor, or -1, closed with
// CloseSocket), a file's permission bits, the process's umask (SetUmask returns the old one), and
// the largest file it may write (writes beyond fail instead of ending the process; previous
// receives the limit before).
bool MakeFifo(const std::string& path);
bool MakeSymbolicLink(const std::string& target, const std::string& link);
int BindSocket(const std::string& path);
void CloseSocket(int socket);
bool SetFileMode(const std::string& path, unsigned mode);
bool GetFileMode(const std::string& path, unsigned& mode);
unsigned SetUmask(unsigned mask);
bool SetFileSizeLimit(uint64_t bytes, uint64_t& previous);

// A name that is no regular file and must never block a reader: on POSIX a FIFO made at path,
// on Windows the null device (path unused).
std::string MakeSpecialFile(const std::string& path);

// A moment as seconds and nanoseconds since 1970-01-01 UTC.
struct UnixTime {
    int64_t seconds;
    uint32_t nanoseconds;
};

// Sets a file's last access and last write times, on both.
bool SetFileTimes(const std::string& path, UnixTime accessed, UnixTime written);

// A second name for an existing file (a hard link), on both.
bool MakeHardLink(const std::string& existing, const std::string& link);

// A link at link to the directory target: a symbolic link on POSIX, a directory symbolic link
// (a reparse point) on Windows. False when the system makes none (Windows may want a privilege).
bool MakeDirectoryLink(const std::string& target, const std::string& link);

// Sets the system's error code to "no space left on the disk", and that error's text as the
// stand-in host words it, on both.
void SetNoSpaceError();
std::string NoSpaceErrorText();

// Windows only (POSIX: false): starts program with arguments without waiting for it, standard
// input from the null device, standard output and error to outPath (the null device when
// empty), with the process creation flags given. started receives the process's handle (to
// wait for and end; the caller closes it) and id.
struct StartedProgram {
    void* handle = nullptr;
    unsigned long id = 0;
};
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& outPath, unsigned long flags, StartedProgram& started);

// Runs program with arguments, its standard output and error written to the two files. The
// exit code, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outPath, const std::string& errPath);

}  // namespace testplatform
