// FileSystem.h - The few operating-system file services the stand-in host is built on; the
// portable code above them (HostFiles, FileTransfer, DefinitionTrailer) calls nothing else.
//
// posix/FileSystem.cpp and windows/FileSystem.cpp implement them; the build picks one. Every
// failure leaves the system's error code set (errno, or GetLastError on Windows), so that
// LastErrorText can say what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FileIdentity.h"

namespace hostfs {

// One open file: a regular file read from, or a new file written to. Closed with the object.
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a regular file for reading without ever blocking: a FIFO, a device or a directory is
    // refused without being read (error in words).
    bool OpenRegularForReading(const std::string& path, std::string& error);
    // Creates path for writing; fails when a file of that name exists already, and then
    // exists is true.
    bool CreateNew(const std::string& path, bool& exists);
    // Creates a file without a name in directory for writing, where the system can (Linux's
    // O_TMPFILE); false elsewhere. A process that ends before LinkAs leaves nothing behind.
    bool CreateUnnamedIn(const std::string& directory);
    // Gives the unnamed file the name path (which must not exist yet; exists tells when it does).
    bool LinkAs(const std::string& path, bool& exists);
    // Marks the open file as in use by this process, so that RemoveUnheld in another leaves it
    // alone (on Windows the open's own share mode does that).
    bool Hold();

    bool IsOpen() const { return handle != kClosed; }
    // Size in bytes of the open file, and which file it is.
    bool Size(uint64_t& size) const;
    bool Identity(FileIdentity& identity) const;
    // Reads up to size bytes from offset; got is what was read (fewer at the end of the file).
    bool ReadAt(uint64_t offset, void* buffer, size_t size, size_t& got) const;
    bool WriteAll(const void* data, size_t size);
    // Makes everything written so far durable.
    bool Flush();
    // Gives the new file the permissions of the regular file at path, when there is one.
    void CopyPermissionsFrom(const std::string& path);
    // False when the close reported an error (such as data that could not be written).
    bool Close();
    // Replaces target by source, this file's name in target's directory, makes the move durable
    // and closes the file; the file stays held until its name is gone (on Windows, where an open
    // file cannot be moved, it is closed first).
    bool CloseMovingInto(const std::string& source, const std::string& target);

private:
    static constexpr intptr_t kClosed = -1;
    intptr_t handle = kClosed;  // descriptor (POSIX) or HANDLE (Windows)
};

// Replaces target by source (a file of the same directory), and makes the move durable.
bool MoveReplacing(const std::string& source, const std::string& target);
bool RemoveFile(const std::string& path);
// Removes the regular file at path unless an open file of some process holds it (File::Hold).
bool RemoveUnheld(const std::string& path);

// Every entry of directory by kind: regular files (and links to one), and real directories
// (never links to one). Other kinds and "." and ".." are left out; the order is the system's.
bool ReadDirectory(const std::string& directory, std::vector<std::string>& files,
                   std::vector<std::string>& directories, std::string& error);

// A number that tells this process apart from others running at the same time.
unsigned ProcessNumber();

// The system's error code, to keep it across clean-up work, and its text.
int ErrorCode();
void SetErrorCode(int code);
// Sets the error code meaning "invalid argument" or "out of memory".
void SetInvalidArgument();
void SetOutOfMemory();
std::string LastErrorText();

// Opens the regular file at path for reading and takes its size; false with the reason in words
// (and the file closed) when either fails.
inline bool OpenRegularWithSize(const std::string& path, File& file, uint64_t& size,
                                std::string& error) {
    if (!file.OpenRegularForReading(path, error)) return false;
    if (file.Size(size)) return true;
    error = LastErrorText();
    file.Close();
    return false;
}

// The most a file read whole (or in pieces into one buffer) or written whole may hold.
inline constexpr uint64_t kMaxReadSize = 0x7FFFFFFF;

// OpenRegularWithSize for a file that is read whole: also refused, in words, when it holds more
// than kMaxReadSize bytes.
inline bool OpenRegularToRead(const std::string& path, File& file, uint64_t& size,
                              std::string& error) {
    if (!OpenRegularWithSize(path, file, size, error)) return false;
    if (size <= kMaxReadSize) return true;
    error = "is too large (2 GiB or more)";
    file.Close();
    return false;
}

}  // namespace hostfs
