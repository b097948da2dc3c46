// FileTransfer.cpp - Byte-exact file and memory transfer for the stand-in engine.
#include "vantor/FileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vantor/Platform.h"

namespace {

char* DuplicateText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Longest file name most file systems take; the temporary name is kept within it.
constexpr size_t kMaxNameLength = 255;

// Creates a new file beside target, named "." + target's name + ".part-" + a unique tail, and
// returns its descriptor (or -1, errno set) and its path. O_EXCL with mode 0666 lets the umask
// decide the permissions, as for any newly created file.
int CreateTemporaryBeside(const char* target, std::string& temporary) {
    const char* slash = std::strrchr(target, kPathSeparator);
    const std::string directory = slash ? std::string(target, slash + 1) : std::string();
    std::string name = slash ? slash + 1 : target;
    static unsigned counter = 0;
    const size_t tailRoom = 1 + 6 + 2 * 8 + 1;  // ".", ".part-", two hex words, "-"
    if (name.size() + tailRoom > kMaxNameLength) name.resize(kMaxNameLength - tailRoom);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        char tail[2 * 8 + 2];
        std::snprintf(tail, sizeof tail, "%08x-%08x", static_cast<unsigned>(getpid()),
                      static_cast<unsigned>(ticks) ^ (++counter * 0x9E3779B9u));
        temporary = directory + "." + name + ".part-" + tail;
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Makes a rename in the target's directory durable; a failure here loses nothing already renamed.
void SyncDirectoryOf(const char* target) {
    const char* slash = std::strrchr(target, kPathSeparator);
    const std::string directory =
        slash ? std::string(target, slash == target ? 1 : slash - target) : std::string(".");
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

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
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // Only regular files below 2 GiB: sizes are ints throughout the engine.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const size_t size = static_cast<size_t>(st.st_size);
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (data == nullptr) {
        close(fd);
        return false;
    }
    size_t total = 0;
    while (total < size) {
        const ssize_t got = read(fd, data + total, size - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<size_t>(got);
    }
    close(fd);
    if (total != size) {  // the file changed while it was read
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
    : fileDescriptor(-1),
      failed(false),
      toMemory(false),
      targetPath(nullptr),
      temporaryPath(nullptr),
      memory(nullptr),
      memorySize(0),
      memoryCapacity(0) {}

ZemFileSaver::~ZemFileSaver() {
    AbandonFile();
    std::free(memory);
}

void ZemFileSaver::AbandonFile() {
    const int savedErrno = errno;  // callers report why the save failed, not the clean-up
    if (fileDescriptor >= 0) close(fileDescriptor);
    if (temporaryPath != nullptr) unlink(temporaryPath);
    fileDescriptor = -1;
    std::free(targetPath);
    std::free(temporaryPath);
    targetPath = nullptr;
    temporaryPath = nullptr;
    errno = savedErrno;
}

bool ZemFileSaver::OpenSaveFile(const char* path, bool /*flag*/) {
    AbandonFile();
    toMemory = false;
    failed = false;
    if (path == nullptr || *path == '\0') {
        errno = EINVAL;
        return false;
    }
    // The temporary file lies beside the target, so the final rename stays on one file system.
    std::string temporary;
    const int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) return false;
    fileDescriptor = fd;
    temporaryPath = DuplicateText(temporary.c_str());
    targetPath = DuplicateText(path);
    if (temporaryPath == nullptr || targetPath == nullptr) {
        if (temporaryPath == nullptr) unlink(temporary.c_str());
        AbandonFile();
        errno = ENOMEM;
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fileDescriptor, st.st_mode & 07777);
    return true;
}

bool ZemFileSaver::SaveDataToFile(const void* data, int size) {
    if (size < 0 || (size > 0 && data == nullptr)) {
        // Bytes a file save was meant to hold are missing: the file must not replace its target.
        failed = failed || (!toMemory && fileDescriptor >= 0);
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
    if (fileDescriptor < 0) return false;
    if (!WriteAll(fileDescriptor, static_cast<const uint8_t*>(data), static_cast<size_t>(size))) {
        failed = true;
        return false;
    }
    return true;
}

bool ZemFileSaver::CloseSaveFile() {
    if (fileDescriptor < 0) return false;
    bool ok = !failed && fsync(fileDescriptor) == 0;
    ok = (close(fileDescriptor) == 0) && ok;
    fileDescriptor = -1;
    if (ok) ok = rename(temporaryPath, targetPath) == 0;
    if (ok) {
        std::free(temporaryPath);
        temporaryPath = nullptr;
        SyncDirectoryOf(targetPath);
    }
    AbandonFile();  // removes the temporary file when anything failed
    return ok;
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
