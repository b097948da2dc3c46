// HostFiles.cpp - Whole-file reads, replacing writes and directory listing of the stand-in host.
#include "HostFiles.h"

#include <algorithm>
#include <cstring>

#include "FileSystem.h"
#include "vantor/FileTransfer.h"
#include "vantor/Platform.h"

namespace {

// Reads regular files whole or line by line, replaces files and lists directories, on top of the
// hostfs calls and ZemFileSaver. A LineReader keeps its file, buffer and position in one State:
// Open resets it, StopAt may then lower the end, and Next hands out lines, calling Refill when the
// buffer is used up and gathering a line that spans reads in carried. Failures come back as false
// with the reason in error, except in Next, where Failed() tells a read error from the end.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error,
                     FileIdentity* identity) {
    bytes.clear();
    hostfs::File file;
    uint64_t size = 0;
    if (!hostfs::OpenRegularToRead(path, file, size, error)) return false;
    // Asked of the open file, not of the path, which may name another file by now.
    if (identity != nullptr && !file.Identity(*identity)) {
        error = hostfs::LastErrorText();
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    if (!file.ReadAt(0, &bytes[0], bytes.size(), got)) {
        error = hostfs::LastErrorText();
    } else if (got != bytes.size()) {
        // Fewer bytes than the size taken at opening: the file shrank in between.
        error = "changed while it was read";
    } else {
        return true;
    }
    bytes.clear();
    return false;
}

// ---- LineReader ----

struct LineReader::State {
    explicit State(size_t most) : maxLineLength(most), buffer(kBufferSize) {}

    static constexpr size_t kBufferSize = 64 * 1024;
    const size_t maxLineLength;
    hostfs::File file;
    uint64_t size = 0;
    uint64_t end = 0;     // where reading stops
    uint64_t offset = 0;  // where the next read starts
    std::vector<char> buffer;
    size_t begin = 0;  // the unread part of the buffer
    size_t filled = 0;
    std::string carried;  // a line that spans reads, kept to maxLineLength + 1 bytes
    bool carriedCut = false;
    bool failed = false;

    // Appends part of a line to carried, keeping one byte more than a line may hold (a "\r"
    // that ends it may still be dropped).
    void Carry(const char* data, size_t length) {
        // With a most of 10 and 8 bytes carried, room is 3: of 5 more bytes 3 are kept and
        // carriedCut is set. Ten characters and a "\r" still fit uncut.
        const size_t room = maxLineLength + 1 - std::min(carried.size(), maxLineLength + 1);
        carried.append(data, std::min(length, room));
        carriedCut = carriedCut || length > room;
    }
    // Called only when the buffer is used up, as it overwrites it. False means the end or a failed
    // read; failed tells which.
    bool Refill() {
        begin = filled = 0;
        if (offset >= end) return false;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - offset));
        size_t got = 0;
        if (!file.ReadAt(offset, buffer.data(), wanted, got)) {
            failed = true;
            return false;
        }
        // Advances by what was read, not by what was wanted, so a short read just leaves the rest
        // to the next call.
        offset += got;
        filled = got;
        if (got == 0) end = offset;  // the file became shorter meanwhile
        return got > 0;
    }
    // line, without a "\r" that ends it, cut to the most a line may hold.
    std::string_view Finish(std::string_view line, bool wasCut, bool& cut) const {
        // In a line already cut, the last byte kept is not the line's last, so a "\r" there is
        // content and stays.
        if (!wasCut && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        cut = wasCut || line.size() > maxLineLength;
        return line.substr(0, maxLineLength);
    }
};

LineReader::LineReader(size_t maxLineLength) : state(new State(maxLineLength)) {}

// Defined here, where State is complete, as unique_ptr needs that to delete it.
LineReader::~LineReader() = default;

bool LineReader::Open(const std::string& path, std::string& error) {
    State& s = *state;
    // Reset before opening: end stays 0 when that fails, so Next finds nothing to read.
    s.begin = s.filled = 0;
    s.offset = s.size = s.end = 0;
    s.carried.clear();
    s.carriedCut = s.failed = false;
    if (!hostfs::OpenRegularWithSize(path, s.file, s.size, error)) return false;
    s.end = s.size;
    return true;
}

uint64_t LineReader::Size() const { return state->size; }

// Limits later refills only: bytes already buffered are still handed out, so it has to come before
// the first Next.
void LineReader::StopAt(uint64_t end) { state->end = std::min(end, state->size); }

bool LineReader::Next(std::string_view& line, bool& cut) {
    State& s = *state;
    s.carried.clear();
    s.carriedCut = false;
    bool pending = false;  // part of a line was read before the buffer ran out
    for (;;) {
        if (s.begin == s.filled && !s.Refill()) {
            // Text after the last newline is the last line; a file ending in "\n" gives no empty
            // line more. After a failed read the part gathered so far is dropped.
            if (s.failed || !pending) return false;
            line = s.Finish(s.carried, s.carriedCut, cut);
            return true;
        }
        const char* start = s.buffer.data() + s.begin;
        const size_t available = s.filled - s.begin;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
        if (newline == nullptr) {
            s.Carry(start, available);
            s.begin = s.filled;
            pending = true;
            continue;
        }
        const size_t length = static_cast<size_t>(newline - start);
        s.begin += length + 1;
        // A line that lies whole in the buffer is returned as a view into it, without a copy.
        if (!pending) {
            line = s.Finish(std::string_view(start, length), false, cut);
            return true;
        }
        // length may be 0: when one read ends in "ab\r" and the next starts with "\n", carried is
        // "ab\r" and Finish gives "ab".
        s.Carry(start, length);
        line = s.Finish(s.carried, s.carriedCut, cut);
        return true;
    }
}

bool LineReader::Failed() const { return state->failed; }

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error) {
    // Checked first, as the length is passed on as an int below.
    if (bytes.size() > static_cast<size_t>(hostfs::kMaxReadSize)) {
        error = "is too large to write (2 GiB or more)";
        return false;
    }
    ZemFileSaver saver;
    if (!saver.OpenSaveFile(path.c_str(), false)) {
        error = hostfs::LastErrorText();
        return false;
    }
    // The closing counts too: success is reported only when both calls succeed.
    if (!saver.SaveDataToFile(bytes.data(), static_cast<int>(bytes.size())) ||
        !saver.CloseSaveFile()) {
        error = hostfs::LastErrorText();
        return false;
    }
    return true;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == kPathSeparator) return directory + name;
    return directory + kPathSeparatorText + name;
}

bool HasExtension(const std::string& name, const char* extension) {
    if (extension == nullptr || *extension == '\0') return true;
    const size_t length = std::strlen(extension);
    // Keeps the subtraction below from wrapping. For "a.TXT" and "txt" dot is 5 - 3 - 1 = 1; the
    // extension is given without its dot.
    if (name.size() < length + 1) return false;
    const size_t dot = name.size() - length - 1;
    if (name[dot] != '.') return false;
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(name[dot + 1 + i]) != LowerAscii(extension[i])) return false;
    }
    return true;
}

bool ListDirectory(const std::string& directory, const char* extension, DirectoryListing& listing,
                   std::string& error) {
    listing.files.clear();
    listing.directories.clear();
    // Files go through a local list because only those with the extension are kept; directories
    // are listed whatever their names.
    std::vector<std::string> files;
    if (!hostfs::ReadDirectory(directory, files, listing.directories, error)) {
        listing.directories.clear();
        return false;
    }
    for (std::string& name : files) {
        if (HasExtension(name, extension)) listing.files.push_back(std::move(name));
    }
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.directories.begin(), listing.directories.end());
    return true;
}
