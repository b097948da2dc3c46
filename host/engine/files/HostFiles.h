// HostFiles.h - File and directory services of the stand-in host, shared by its group loader,
// its directory-listing channel and its tools.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileIdentity.h"
#include "vantor/Export.h"

// Reads a whole regular file (below 2 GiB). Never blocks: a FIFO, a device or a directory is
// refused without being read. On failure error says why, in words, and bytes is empty.
VANTOR_API bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error,
                                FileIdentity* identity = nullptr);

// A regular file read one line at a time in bounded memory: one buffer, and one line of at most
// the given length however long the lines of the file are. Never blocks: a FIFO, a device or a
// directory is refused without being read. Lines end in "\n", a "\r" just before it is dropped,
// and the last line needs no line ending (as group files are read).
class VANTOR_API LineReader {
public:
    explicit LineReader(size_t maxLineLength);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens path; false with the reason in error.
    bool Open(const std::string& path, std::string& error);
    // Size of the open file in bytes.
    uint64_t Size() const;
    // Reads nothing at or after offset end (for a file whose last bytes are no text).
    void StopAt(uint64_t end);
    // The next line, valid until the next call; one longer than the most is cut to it, and cut
    // says so. False at the end, or when a read fails (then Failed() is true).
    bool Next(std::string_view& line, bool& cut);
    bool Failed() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// Replaces path with bytes through ZemFileSaver: the new content appears whole or not at all.
VANTOR_API bool WriteFileReplacing(const std::string& path, const std::string& bytes,
                                   std::string& error);

// directory + separator + name (no separator doubled when directory already ends in one).
VANTOR_API std::string JoinPath(const std::string& directory, const std::string& name);

// One directory's entries, each list sorted by name (byte order), "." and ".." left out.
struct DirectoryListing {
    std::vector<std::string> files;        // regular files, or links to one, with the extension
    std::vector<std::string> directories;  // real directories only, never links to one
};

// True when name ends in "." + extension, letter case ignored; an empty or null extension
// matches every name.
VANTOR_API bool HasExtension(const std::string& name, const char* extension);

// Lists directory. Symbolic links to directories are not subdirectories, so no walk over the
// listing can loop; FIFOs, sockets, devices and dangling links are never listed.
VANTOR_API bool ListDirectory(const std::string& directory, const char* extension,
                              DirectoryListing& listing, std::string& error);
