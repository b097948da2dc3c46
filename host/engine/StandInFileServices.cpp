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
#include <vector>

#include "ContractServices.h"
#include "FileSaves.h"
#include "FileSystem.h"
#include "vantor/Platform.h"

struct EngineFile {
    hostfs::File file;
    std::string temporaryPath;  // empty while the file has no name (until it is kept)
    std::string targetPath;
    int writeError = 0;  // the system's error code of the first write that failed
};

FileSaveWatch::~FileSaveWatch() = default;
bool FileSaveWatch::Starting(const std::string& /*target*/) { return true; }
void FileSaveWatch::Failed(const std::string& /*target*/, const std::string& /*reason*/) {}

namespace {

FileSaveWatch* saveWatch = nullptr;
bool unnamedFiles = true;

// Tells the watch why the save to target failed, keeping the error code for the caller.
void ReportFailure(const std::string& target) {
    if (saveWatch == nullptr) return;
    const int error = hostfs::ErrorCode();
    saveWatch->Failed(target, hostfs::LastErrorText());
    hostfs::SetErrorCode(error);
}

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

bool IsTailCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

// Mixes the bits of value, so that neighbouring inputs give unrelated tails.
uint64_t Mixed(uint64_t value) {
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

// Gives the file beside target a free temporary name (one of the same length, TemporaryName) by
// make: true once made, false when make failed for another reason than a name taken already
// (then another name is tried).
template <typename Make>
bool NameBeside(const std::string& target, std::string& temporary, Make make) {
    const size_t nameStart = NameStart(target);
    const std::string directory = target.substr(0, nameStart);
    const std::string name = target.substr(nameStart);
    static uint64_t counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        const uint64_t unique = Mixed((static_cast<uint64_t>(hostfs::ProcessNumber()) << 32) ^
                                      ++counter ^ (static_cast<uint64_t>(ticks) << 20));
        const std::string candidate = TemporaryName(name, unique);
        if (SameNameIgnoringCase(candidate, name)) continue;  // a one-character name's own
        temporary = directory + candidate;
        bool exists = false;
        if (make(temporary, exists)) return true;
        if (!exists) return false;
    }
    return false;
}

// Removes from directory the temporary files of saves that no process holds any more: those of
// saves cut short (a process killed, a machine stopped) that would otherwise stay for good.
void RemoveStaleTemporaries(const std::string& directory) {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::string error;
    if (!hostfs::ReadDirectory(directory.empty() ? "." : directory, files, directories, error)) {
        return;
    }
    for (const std::string& name : files) {
        if (IsSaveTemporaryName(name)) hostfs::RemoveUnheld(directory + name);
    }
}

// Opens the file that becomes target, beside it so that the final move stays on one file
// system, and holds it while it is written. Where the system has unnamed files it has no name
// until it is complete (a save cut short leaves nothing); elsewhere it has a temporary name from
// the start (temporary), and the stale ones of earlier saves are removed here.
bool StartFileBeside(const std::string& target, hostfs::File& file, std::string& temporary) {
    const size_t nameStart = NameStart(target);
    if (nameStart == target.size()) {  // a directory, not a file to save
        hostfs::SetInvalidArgument();
        return false;
    }
    const std::string directory = target.substr(0, nameStart);
    RemoveStaleTemporaries(directory);
    temporary.clear();
    if (unnamedFiles && file.CreateUnnamedIn(directory)) return file.Hold();
    return NameBeside(target, temporary,
                      [&](const std::string& path, bool& exists) {
                          return file.CreateNew(path, exists);
                      }) &&
           file.Hold();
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
        started->targetPath = target;
        if ((saveWatch != nullptr && !saveWatch->Starting(started->targetPath)) ||
            !StartFileBeside(started->targetPath, started->file, started->temporaryPath)) {
            ReportFailure(started->targetPath);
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
    if (file.file.WriteAll(data, static_cast<size_t>(size))) return true;
    if (file.writeError == 0) file.writeError = hostfs::ErrorCode();
    return false;
}

namespace {

// Closes and removes the temporary file, the system's error left as the failure set it. Memory
// running out meanwhile leaves the file behind rather than end the program.
void Abandon(EngineFile& file) noexcept {
    try {
        const int savedError = hostfs::ErrorCode();  // callers report why the save failed
        file.file.Close();
        if (!file.temporaryPath.empty()) hostfs::RemoveFile(file.temporaryPath);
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
            // An unnamed file gets its temporary name only now, complete, just before the move.
            if (kept && file->temporaryPath.empty()) {
                hostfs::File& named = file->file;
                kept = NameBeside(file->targetPath, file->temporaryPath,
                                  [&](const std::string& path, bool& exists) {
                                      return named.LinkAs(path, exists);
                                  });
                if (!kept) file->temporaryPath.clear();
            }
            if (kept) kept = file->file.CloseMovingInto(file->temporaryPath, file->targetPath);
        } catch (const std::bad_alloc&) {
            kept = false;
            hostfs::SetOutOfMemory();
        }
    } else if (file->writeError != 0) {
        hostfs::SetErrorCode(file->writeError);  // a save given up for a write that failed
    }
    if (!kept && (keep || file->writeError != 0)) {
        try {
            ReportFailure(file->targetPath);
        } catch (const std::bad_alloc&) {
        }
    }
    if (!kept) Abandon(*file);
    delete file;
    return kept;
}

bool IsSaveTemporaryName(const std::string& name) {
    const size_t length = name.size();
    if (length < 3 || name[0] != '.') return false;
    const size_t tailLength = std::min<size_t>(8, length - 2);
    if (name[length - 1 - tailLength] != '~') return false;
    return std::all_of(name.end() - static_cast<std::ptrdiff_t>(tailLength), name.end(),
                       IsTailCharacter);
}

void SetFileSaveWatch(FileSaveWatch* watch) { saveWatch = watch; }

void UseUnnamedSaveFiles(bool use) { unnamedFiles = use; }
