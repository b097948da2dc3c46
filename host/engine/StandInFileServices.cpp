// StandInFileServices.cpp - The stand-in engine's files for the contract's byte transfer: whole
// reads through hostfs, and saves to a temporary file beside the target that replaces it only
// when finished whole.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "ContractServices.h"
#include "FileSystem.h"
#include "vantor/Platform.h"

struct EngineFile {
    hostfs::File file;
    std::string temporaryPath;
    std::string targetPath;
};

namespace {

// Where the directory part of path ends: after its last separator ('/' is taken too, as the
// Windows file services take it), or 0.
size_t NameStart(const std::string& path) {
    const size_t separator = path.find_last_of(std::string(kPathSeparatorText) + "/");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The name of a temporary file for a target named name: exactly as long as name, so that it
// fits wherever the target fits (a path limit, a name limit), and never taken for the target or
// for a file of its kind: "." + the start of name + "~" + up to 8 characters of a unique tail,
// shortened to "~" + tail or the tail alone for names of two or one character. The tail has
// lower-case letters and digits only: no extension, and names stay apart where case is ignored.
std::string TemporaryName(const std::string& name, uint64_t unique) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const size_t length = name.size();
    const size_t marks = length >= 3 ? 2 : length - 1;  // the "." and the "~" that fit
    const size_t tailLength = std::min<size_t>(8, length - marks);
    std::string temporary;
    if (marks == 2) temporary = "." + name.substr(0, length - 2 - tailLength);
    if (marks >= 1) temporary += "~";
    for (size_t i = 0; i < tailLength; ++i) {
        temporary += kDigits[unique % 36];
        unique /= 36;
    }
    return temporary;
}

// Mixes the bits of value, so that neighbouring inputs give unrelated tails.
uint64_t Mixed(uint64_t value) {
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

// Creates a new file beside target under a temporary name of the same length (TemporaryName) and
// keeps it open in file; temporary is its path. A name taken already is never reused: another
// is tried.
bool CreateTemporaryBeside(const std::string& target, hostfs::File& file, std::string& temporary) {
    const size_t nameStart = NameStart(target);
    const std::string directory = target.substr(0, nameStart);
    const std::string name = target.substr(nameStart);
    if (name.empty()) {  // a directory, not a file to save
        hostfs::SetInvalidArgument();
        return false;
    }
    static uint64_t counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        const uint64_t unique = Mixed((static_cast<uint64_t>(hostfs::ProcessNumber()) << 32) ^
                                      ++counter ^ (static_cast<uint64_t>(ticks) << 20));
        const std::string candidate = TemporaryName(name, unique);
        if (SameNameIgnoringCase(candidate, name)) continue;  // a one-character name's own
        temporary = directory + candidate;
        bool exists = false;
        if (file.CreateNew(temporary, exists)) return true;
        if (!exists) return false;
    }
    return false;
}

}  // namespace

EngineFile* OpenWholeFile(const char* path, int& size) {
    std::unique_ptr<EngineFile> opened(new (std::nothrow) EngineFile());
    if (opened == nullptr) return nullptr;
    std::string error;
    uint64_t fileSize = 0;
    // Only regular files below 2 GiB: sizes are ints throughout the engine.
    if (!opened->file.OpenRegularForReading(path, error) || !opened->file.Size(fileSize) ||
        fileSize > 0x7FFFFFFF) {
        return nullptr;
    }
    size = static_cast<int>(fileSize);
    return opened.release();
}

bool ReadWholeAndClose(EngineFile* file, void* bytes, int size) {
    if (file == nullptr) return false;
    size_t got = 0;
    // Unreadable, or changed meanwhile: fewer bytes than the size taken at the open.
    const bool read = bytes != nullptr &&
                      file->file.ReadAt(0, bytes, static_cast<size_t>(size), got) &&
                      got == static_cast<size_t>(size);
    delete file;
    return read;
}

EngineFile* BeginFileBeside(const char* target) {
    if (target == nullptr || *target == '\0') {
        hostfs::SetInvalidArgument();
        return nullptr;
    }
    // Held so that a name that cannot be built (out of memory) frees it on the way out.
    std::unique_ptr<EngineFile> started(new (std::nothrow) EngineFile());
    if (started == nullptr) {
        hostfs::SetOutOfMemory();
        return nullptr;
    }
    try {
        // The temporary file lies beside the target, so the final move stays on one file system.
        started->targetPath = target;
        if (!CreateTemporaryBeside(started->targetPath, started->file, started->temporaryPath)) {
            const int error = hostfs::ErrorCode();
            started.reset();
            hostfs::SetErrorCode(error);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        started.reset();
        hostfs::SetOutOfMemory();
        return nullptr;
    }
    // A replaced file keeps its permissions.
    started->file.CopyPermissionsFrom(started->targetPath);
    return started.release();
}

bool WriteToFile(EngineFile& file, const void* data, int size) {
    return file.file.WriteAll(data, static_cast<size_t>(size));
}

namespace {

// Closes and removes the temporary file, the system's error left as the failure set it. Memory
// running out meanwhile leaves the file behind rather than end the program.
void Abandon(EngineFile& file) noexcept {
    try {
        const int savedError = hostfs::ErrorCode();  // callers report why the save failed
        file.file.Close();
        hostfs::RemoveFile(file.temporaryPath);
        hostfs::SetErrorCode(savedError);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

// Never throws: it also ends a save from ZemFileSaver's destructor, and the file must be freed
// whatever happens.
bool EndFile(EngineFile* file, bool keep) {
    if (file == nullptr) return false;
    bool kept = false;
    if (keep) {
        try {
            kept = file->file.Flush();
            kept = file->file.Close() && kept;
            if (kept) kept = hostfs::MoveReplacing(file->temporaryPath, file->targetPath);
        } catch (const std::bad_alloc&) {
            kept = false;
            hostfs::SetOutOfMemory();
        }
    }
    if (!kept) Abandon(*file);
    delete file;
    return kept;
}
