// Win32FilePosix.cpp - The Windows file services and tick counter on POSIX, with their documented
// Windows results, behind a call table that tests may replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "Win32FileApi.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// A handle is a heap cell holding the descriptor, so no descriptor value is mistaken for
// INVALID_HANDLE_VALUE, and the handle's file position: SetFilePointer only moves it and ReadFile
// reads at it (pread), so a seek costs no system call.
struct FileHandle {
    int fd;
    int64_t position;
};

FileHandle* HandleOf(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    return static_cast<FileHandle*>(h);
}

int DescriptorOf(HANDLE h) {
    const FileHandle* handle = HandleOf(h);
    return handle != nullptr ? handle->fd : -1;
}

DWORD ErrorFromErrno(int e) {
    switch (e) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

DWORD DefaultGetFileAttributes(LPCSTR fileName) {
    struct stat st;
    if (fileName == nullptr || stat(fileName, &st) != 0) {
        lastError = fileName ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER;
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // FIFOs, sockets and devices: Windows marks such names as devices.
    if (!S_ISREG(st.st_mode)) return FILE_ATTRIBUTE_DEVICE;
    if (access(fileName, W_OK) != 0) return FILE_ATTRIBUTE_READONLY;
    return FILE_ATTRIBUTE_NORMAL;
}

// Only regular files are opened. Directories fail as on Windows; FIFOs, sockets and devices fail
// too, since opening a FIFO for reading would block the caller. The open itself never blocks.
HANDLE DefaultCreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                         LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                         DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    if (fileName == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const bool wantRead = (desiredAccess & GENERIC_READ) != 0;
    const bool wantWrite = (desiredAccess & GENERIC_WRITE) != 0;
    flags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creationDisposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            lastError = ERROR_INVALID_PARAMETER;
            return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (stat(fileName, &st) == 0 && !S_ISREG(st.st_mode)) {
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    const int fd = open(fileName, flags, 0666);
    if (fd < 0) {
        lastError = ErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    // The name may have been replaced between the two looks; check what was opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    // Back to blocking reads: the status flags it was opened with, less O_NONBLOCK (F_SETFL
    // takes no access mode or creation flag, so no F_GETFL is needed first).
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FileHandle* handle = new (std::nothrow) FileHandle{fd, 0};
    if (handle == nullptr) {
        close(fd);
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    lastError = ERROR_SUCCESS;
    return handle;
}

DWORD DefaultGetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    struct stat st;
    const int fd = DescriptorOf(file);
    if (fd < 0 || fstat(fd, &st) != 0) {
        lastError = ERROR_INVALID_HANDLE;
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    lastError = ERROR_SUCCESS;
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// A move before the start of the file fails with ERROR_NEGATIVE_SEEK and keeps the position.
DWORD DefaultSetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                            DWORD moveMethod) {
    FileHandle* handle = HandleOf(file);
    if (handle == nullptr) {
        lastError = ERROR_INVALID_HANDLE;
        return INVALID_SET_FILE_POINTER;
    }
    int64_t distance = distanceToMove;
    if (distanceToMoveHigh != nullptr) {
        distance = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh)) << 32) |
            static_cast<uint32_t>(distanceToMove));
    }
    int64_t base = 0;
    if (moveMethod == FILE_CURRENT) {
        base = handle->position;
    } else if (moveMethod == FILE_END) {
        struct stat st;
        if (fstat(handle->fd, &st) != 0) {
            lastError = ERROR_INVALID_HANDLE;
            return INVALID_SET_FILE_POINTER;
        }
        base = st.st_size;
    } else if (moveMethod != FILE_BEGIN) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_SET_FILE_POINTER;
    }
    // In unsigned arithmetic a sum past the 64-bit range wraps negative instead of overflowing.
    const int64_t target =
        static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(distance));
    if (target < 0) {
        lastError = ERROR_NEGATIVE_SEEK;
        return INVALID_SET_FILE_POINTER;
    }
    handle->position = target;
    if (distanceToMoveHigh != nullptr) *distanceToMoveHigh = static_cast<LONG>(target >> 32);
    lastError = ERROR_SUCCESS;
    return static_cast<DWORD>(target & 0xFFFFFFFF);
}

// Reads at the handle's position until the count is met or the file ends, and moves the position
// past what was read; reaching the end is not an error.
BOOL DefaultReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead,
                     LPDWORD numberOfBytesRead, LPOVERLAPPED /*overlapped*/) {
    FileHandle* handle = HandleOf(file);
    if (numberOfBytesRead != nullptr) *numberOfBytesRead = 0;
    if (handle == nullptr || (buffer == nullptr && numberOfBytesToRead > 0)) {
        lastError = handle == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    DWORD total = 0;
    BOOL result = TRUE;
    lastError = ERROR_SUCCESS;
    while (total < numberOfBytesToRead) {
        const ssize_t got = pread(handle->fd, static_cast<char*>(buffer) + total,
                                  numberOfBytesToRead - total, handle->position + total);
        if (got < 0) {
            if (errno == EINTR) continue;
            lastError = ErrorFromErrno(errno);
            result = FALSE;
            break;
        }
        if (got == 0) break;
        total += static_cast<DWORD>(got);
    }
    handle->position += total;
    if (numberOfBytesRead != nullptr) *numberOfBytesRead = total;
    return result;
}

BOOL DefaultCloseHandle(HANDLE object) {
    const int fd = DescriptorOf(object);
    if (fd < 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    close(fd);
    delete static_cast<FileHandle*>(object);
    return TRUE;
}

// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr uint64_t kEpochDifferenceSeconds = 11644473600ull;

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds) {
    const uint64_t ticks =
        (static_cast<uint64_t>(seconds) + kEpochDifferenceSeconds) * 10000000ull +
        static_cast<uint64_t>(nanoseconds) / 100u;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The creation time is the file's birth time where the file system reports one, else its
// modification time. One statx gives all three times; fstat serves where statx is missing.
BOOL DefaultGetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                        FILETIME* lastWriteTime) {
    const int fd = DescriptorOf(file);
    if (fd < 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    FILETIME created;
    FILETIME accessed;
    FILETIME written;
#if defined(STATX_BTIME)
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & (STATX_ATIME | STATX_MTIME)) == (STATX_ATIME | STATX_MTIME)) {
        accessed = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
        written = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        created = (sx.stx_mask & STATX_BTIME) != 0
                      ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                      : written;
    } else
#endif
    {
        struct stat st;
        if (fstat(fd, &st) != 0) {
            lastError = ERROR_INVALID_HANDLE;
            return FALSE;
        }
        accessed = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        written = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        created = written;
    }
    if (creationTime != nullptr) *creationTime = created;
    if (lastAccessTime != nullptr) *lastAccessTime = accessed;
    if (lastWriteTime != nullptr) *lastWriteTime = written;
    lastError = ERROR_SUCCESS;
    return TRUE;
}

BOOL DefaultCreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES /*security*/) {
    if (pathName == nullptr || mkdir(pathName, 0777) != 0) {
        lastError = pathName ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    lastError = ERROR_SUCCESS;
    return TRUE;
}

// Milliseconds since an arbitrary start, wrapping at 2^32 as the Windows counter does.
DWORD DefaultGetTickCount() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms & 0xFFFFFFFFu);
}

const Win32LayerCalls kDefaults = {
    DefaultGetFileAttributes, DefaultCreateFile,      DefaultGetFileSize,
    DefaultSetFilePointer,    DefaultReadFile,        DefaultCloseHandle,
    DefaultGetFileTime,       DefaultCreateDirectory, DefaultGetTickCount,
};

Win32LayerCalls calls = kDefaults;

}  // namespace

extern "C" {

Win32LayerCalls* Win32Layer_Calls() { return &calls; }
const Win32LayerCalls* Win32Layer_Defaults() { return &kDefaults; }
void Win32Layer_Restore() { calls = kDefaults; }

DWORD GetFileAttributesA(LPCSTR fileName) { return calls.getFileAttributes(fileName); }

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    return calls.createFile(fileName, desiredAccess, shareMode, security, creationDisposition,
                            flagsAndAttributes, templateFile);
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    return calls.getFileSize(file, fileSizeHigh);
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
    return calls.setFilePointer(file, distanceToMove, distanceToMoveHigh, moveMethod);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
              LPOVERLAPPED overlapped) {
    return calls.readFile(file, buffer, numberOfBytesToRead, numberOfBytesRead, overlapped);
}

BOOL CloseHandle(HANDLE object) { return calls.closeHandle(object); }

BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                 FILETIME* lastWriteTime) {
    return calls.getFileTime(file, creationTime, lastAccessTime, lastWriteTime);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    const uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    const uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security) {
    return calls.createDirectory(pathName, security);
}

DWORD GetTickCount() { return calls.getTickCount(); }

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD errorCode) { lastError = errorCode; }

}  // extern "C"
