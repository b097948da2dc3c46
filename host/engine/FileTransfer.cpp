// FileTransfer.cpp - Byte-exact file and memory transfer for the stand-in engine.
#include "vantor/FileTransfer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "FileSaves.h"
#include "FileSystem.h"
#include "vantor/Platform.h"

struct ZemFileSaver::PendingFile {
    hostfs::File file;
    std::string temporaryPath;  // empty while the file has no name (until CloseSaveFile)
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

// Gives the file under its temporary name, beside target, the name a free temporary name (one of
// the same length, TemporaryName) by make: true once made, false when make failed for another
// reason than a name taken already (then another name is tried).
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

// ---- ZemFileLoader ----

ZemFileLoader::ZemFileLoader()
    : buffer(nullptr), bufferSize(0), readPosition(0), ownsBuffer(false) {}

ZemFileLoader::~ZemFileLoader() { Reset(); }

void ZemFileLoader::Reset() {
    if (ownsBuffer) std::free(buffer);
    buffer = nullptr;
    bufferSize = 0;
    readPosition = 0;
    ownsBuffer = false;
}

bool ZemFileLoader::LoadFile(const char* path) {
    Reset();
    if (path == nullptr) return false;
    hostfs::File file;
    std::string error;
    uint64_t fileSize = 0;
    // Only regular files below 2 GiB: sizes are ints throughout the engine.
    if (!file.OpenRegularForReading(path, error) || !file.Size(fileSize) || fileSize > 0x7FFFFFFF) {
        return false;
    }
    const size_t size = static_cast<size_t>(fileSize);
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (data == nullptr) return false;
    size_t got = 0;
    if (!file.ReadAt(0, data, size, got) || got != size) {  // unreadable, or changed meanwhile
        std::free(data);
        return false;
    }
    buffer = data;
    bufferSize = static_cast<int>(size);
    ownsBuffer = true;
    return true;
}

void ZemFileLoader::SetBuffer(void* data, int size, bool takeOwnership) {
    Reset();
    buffer = static_cast<uint8_t*>(data);
    bufferSize = (data != nullptr && size > 0) ? size : 0;
    ownsBuffer = takeOwnership && data != nullptr;
}

bool ZemFileLoader::ReadData(void* out, int size) {
    if (size < 0 || size > bufferSize - readPosition || (out == nullptr && size > 0)) return false;
    if (size > 0) std::memcpy(out, buffer + readPosition, static_cast<size_t>(size));
    readPosition += size;
    return true;
}

bool ZemFileLoader::ReadInt(int32_t& value) { return ReadData(&value, sizeof value); }

bool ZemFileLoader::ReadDouble(double& value) { return ReadData(&value, sizeof value); }

bool ZemFileLoader::ReadText(char* out, int outSize) {
    const int start = readPosition;
    int32_t length = 0;
    if (!ReadInt(length) || length < 0 || length > bufferSize - readPosition) {
        readPosition = start;
        return false;
    }
    if (out != nullptr && outSize > 0) {
        const int kept = length < outSize - 1 ? length : outSize - 1;
        std::memcpy(out, buffer + readPosition, static_cast<size_t>(kept));
        out[kept] = '\0';
    }
    readPosition += length;
    return true;
}

// ---- ZemFileSaver ----

ZemFileSaver::ZemFileSaver()
    : pending(nullptr),
      failed(false),
      toMemory(false),
      memory(nullptr),
      memorySize(0),
      memoryCapacity(0) {}

ZemFileSaver::~ZemFileSaver() {
    AbandonFile();
    std::free(memory);
}

void ZemFileSaver::AbandonFile() {
    if (pending == nullptr) return;
    const int savedError = hostfs::ErrorCode();  // callers report why the save failed
    pending->file.Close();
    if (!pending->temporaryPath.empty()) hostfs::RemoveFile(pending->temporaryPath);
    delete pending;
    pending = nullptr;
    hostfs::SetErrorCode(savedError);
}

bool ZemFileSaver::OpenSaveFile(const char* path, bool /*flag*/) {
    AbandonFile();
    toMemory = false;
    failed = false;
    if (path == nullptr || *path == '\0') {
        hostfs::SetInvalidArgument();
        return false;
    }
    // Held so that a name that cannot be built (out of memory) frees it on the way out.
    std::unique_ptr<PendingFile> started(new (std::nothrow) PendingFile());
    if (started == nullptr) {
        hostfs::SetOutOfMemory();
        return false;
    }
    started->targetPath = path;
    if ((saveWatch != nullptr && !saveWatch->Starting(started->targetPath)) ||
        !StartFileBeside(started->targetPath, started->file, started->temporaryPath)) {
        ReportFailure(started->targetPath);
        const int error = hostfs::ErrorCode();
        started.reset();
        hostfs::SetErrorCode(error);
        return false;
    }
    pending = started.release();
    // A replaced file keeps its permissions.
    pending->file.CopyPermissionsFrom(pending->targetPath);
    return true;
}

bool ZemFileSaver::SaveDataToFile(const void* data, int size) {
    if (size < 0 || (size > 0 && data == nullptr)) {
        // Bytes a file save was meant to hold are missing: the file must not replace its target.
        failed = failed || (!toMemory && pending != nullptr);
        return false;
    }
    if (toMemory) {
        if (size > 0x7FFFFFFF - memorySize) return false;
        if (memorySize + size > memoryCapacity) {
            int capacity = memoryCapacity > 0 ? memoryCapacity : 256;
            while (capacity < memorySize + size) {
                capacity = capacity > 0x3FFFFFFF ? 0x7FFFFFFF : capacity * 2;
            }
            uint8_t* grown =
                static_cast<uint8_t*>(std::realloc(memory, static_cast<size_t>(capacity)));
            if (grown == nullptr) return false;
            memory = grown;
            memoryCapacity = capacity;
        }
        if (size > 0) std::memcpy(memory + memorySize, data, static_cast<size_t>(size));
        memorySize += size;
        return true;
    }
    if (pending == nullptr) return false;
    if (!pending->file.WriteAll(data, static_cast<size_t>(size))) {
        if (!failed) pending->writeError = hostfs::ErrorCode();
        failed = true;
        return false;
    }
    return true;
}

bool ZemFileSaver::CloseSaveFile() {
    if (pending == nullptr) return false;
    bool ok = !failed && pending->file.Flush();
    // An unnamed file gets its temporary name only now, complete, just before the move.
    if (ok && pending->temporaryPath.empty()) {
        hostfs::File& file = pending->file;
        ok = NameBeside(
            pending->targetPath, pending->temporaryPath,
            [&](const std::string& path, bool& exists) { return file.LinkAs(path, exists); });
        if (!ok) pending->temporaryPath.clear();
    }
    if (ok) {
        ok = pending->file.CloseMovingInto(pending->temporaryPath, pending->targetPath);
    } else if (failed && pending->writeError != 0) {
        hostfs::SetErrorCode(pending->writeError);
    }
    if (ok) {
        delete pending;
        pending = nullptr;
        return true;
    }
    ReportFailure(pending->targetPath);
    AbandonFile();  // removes the temporary file
    return false;
}

void ZemFileSaver::OpenSaveMemory() {
    AbandonFile();
    toMemory = true;
    memorySize = 0;
}

void* ZemFileSaver::GetSaveMemory() const { return memory; }

int ZemFileSaver::GetSaveMemorySize() const { return memorySize; }

bool ZemFileSaver::SaveInt(int32_t value) { return SaveDataToFile(&value, sizeof value); }

bool ZemFileSaver::SaveDouble(double value) { return SaveDataToFile(&value, sizeof value); }

bool ZemFileSaver::SaveText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    if (length > 0x7FFFFFF0u) return false;
    return SaveInt(static_cast<int32_t>(length)) && SaveDataToFile(text, static_cast<int>(length));
}

// ---- Zem_String ----

char* Zem_String::MakeFULLName(char* path) {
    if (path == nullptr) return nullptr;
    const char* name = std::strrchr(path, kPathSeparator);
    if (name != nullptr) std::memmove(path, name + 1, std::strlen(name + 1) + 1);
    return path;
}
