// HostPlatform.h - What vantor-host needs of the operating system beyond the stand-in host's own
// services: the channel modules of a scratch copy, writes to a closed pipe, terminals, interrupts
// and requests to end, whether a directory is writable, and the user's data directory. (Where
// the program lies and the scratch directory itself come from the tools' shared ProgramPath.h
// and ScratchDirectory.h.)
//
// posix/HostPlatform.cpp and windows/HostPlatform.cpp implement it; the build picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

// Gives name the content of original (a file or a directory) for reading: a symbolic link to it
// on POSIX; a copy on Windows, where links need rights a user may not have. The channel modules
// of a scratch copy come this way; the module and the engine only read them.
bool ShareForReading(const std::string& original, const std::string& name,
                     std::error_code& failure);

// Writes to a reader that has gone away then fail instead of ending the program (POSIX's
// SIGPIPE is ignored; Windows has no such signal).
void KeepRunningWhenAReaderGoes();

// Gives the heap's free memory back to the system where the allocator can (glibc's malloc_trim,
// the C runtime's _heapmin): after a load, whose working data is freed, the session keeps only
// what the loaded project holds.
void ReturnFreedMemory();

// Whether standard input is a terminal (a person typing at a prompt).
bool StandardInputIsATerminal();

// Whether standard output is a terminal.
bool StandardOutputIsATerminal();

// Whether standard error is a terminal (where progress lines go).
bool StandardErrorIsATerminal();

// From now on Ctrl-C (SIGINT; the console's Ctrl-C and Ctrl-Break on Windows) and requests to
// end (SIGTERM and SIGHUP; the console's close, log-off and shut-down) are only noted: the
// program looks at them where it can stop cleanly.
void CatchInterrupts();
// Whether Ctrl-C was pressed since the last ClearInterrupt.
bool InterruptPending();
void ClearInterrupt();
// The signal that asked the program to end (SIGTERM, SIGHUP; SIGTERM for Windows' console
// events), or 0. The program then exits with 128 + it, as a shell reports such an end.
int EndRequest();
// A descriptor that turns readable when an interrupt or a request to end arrives, for waits
// that must not outlast one (POSIX); -1 where there is none (Windows).
int InterruptWakeDescriptor();
// The exit status of a run that Ctrl-C ended: 128 + SIGINT.
inline constexpr int kInterruptedExitStatus = 130;

// A regular file opened for reading without ever blocking: a FIFO, a device or a socket is
// refused unread. -1, with the reason in words in error (kNotARegularFile for one that is no
// regular file), when it cannot be opened or is none.
inline constexpr char kNotARegularFile[] = "Not a regular file";
intptr_t OpenRegularFile(const std::string& path, std::string& error);
// Reads up to size bytes on from where the last read ended: the count, 0 at the end, -1 with the
// reason in error.
long long ReadFromFile(intptr_t file, char* buffer, size_t size, std::string& error);
void CloseFile(intptr_t file);

// Whether this process may create files in the directory.
bool DirectoryIsWritable(const std::string& directory);

// Where the user's programs keep their data: $XDG_DATA_HOME, else ~/.local/share (POSIX);
// %LOCALAPPDATA% (Windows). Empty when the environment names none.
std::string UserDataDirectory();
