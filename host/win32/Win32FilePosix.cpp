// Win32FilePosix.cpp - The Windows file services and tick counter on POSIX, with their documented
// Windows results, behind a call table that tests may replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "Win32FileApi.h"

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// A handle is a heap cell holding the descriptor, so no descriptor value is mistaken for
// INVALID_HANDLE_VALUE, and the handle's file position: SetFilePointer only moves it and ReadFile
// reads at it (pread), so a seek costs no system call. The open takes the file's size and
// creation time with the one look that checks its type. While the handle denies write sharing no
// other handle may write the file (nor can this one: the layer has no write service), so its
// size and creation time stay as taken and are answered without asking the system again, as
// Windows' own handles answer them. Open handles form a list, so that a new open can be checked
// against the share modes of the others open on the same file, as Windows checks them.
struct FileHandle {
    int fd;
    int64_t position;
    dev_t device;
    ino_t inode;
    DWORD access;      // GENERIC_READ, GENERIC_WRITE and DELETE as asked for
    DWORD share;       // FILE_SHARE_READ, FILE_SHARE_WRITE and FILE_SHARE_DELETE as granted
    int64_t size;      // at the open (after a truncating open, 0)
    FILETIME created;  // at the open
    FileHandle* next;
};

std::mutex openHandlesLock;
FileHandle* openHandles = nullptr;

FileHandle* HandleOf(HANDLE h) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    return static_cast<FileHandle*>(h);
}

// Write sharing denied: no handle may write the file, so its size and creation time as taken at
// the open hold until the close.
bool Unchanging(const FileHandle& handle) { return (handle.share & FILE_SHARE_WRITE) == 0; }

// Whether an open with access and share may join one that is open already. Only reading,
// writing and deleting take part: handles with none of them never conflict.
bool SharesWith(const FileHandle& open, DWORD access, DWORD share) {
    constexpr DWORD kData = GENERIC_READ | GENERIC_WRITE | DELETE;
    if ((open.access & kData) == 0 || (access & kData) == 0) return true;
    const auto allowed = [](DWORD wanted, DWORD granted) {
        return ((wanted & GENERIC_READ) == 0 || (granted & FILE_SHARE_READ) != 0) &&
               ((wanted & GENERIC_WRITE) == 0 || (granted & FILE_SHARE_WRITE) != 0) &&
               ((wanted & DELETE) == 0 || (granted & FILE_SHARE_DELETE) != 0);
    };
    return allowed(access, open.share) && allowed(open.access, share);
}

// Enters handle into the list of open handles unless an open one refuses to share with it.
bool RegisterOpen(FileHandle* handle) {
    std::lock_guard<std::mutex> guard(openHandlesLock);
    for (const FileHandle* open = openHandles; open != nullptr; open = open->next) {
        if (open->device == handle->device && open->inode == handle->inode &&
            !SharesWith(*open, handle->access, handle->share)) {
            return false;
        }
    }
    handle->next = openHandles;
    openHandles = handle;
    return true;
}

void UnregisterOpen(FileHandle* handle) {
    std::lock_guard<std::mutex> guard(openHandlesLock);
    for (FileHandle** link = &openHandles; *link != nullptr; link = &(*link)->next) {
        if (*link == handle) {
            *link = handle->next;
            return;
        }
    }
}

// Windows tells a missing file (ERROR_FILE_NOT_FOUND) from a missing directory on its way
// (ERROR_PATH_NOT_FOUND); POSIX reports both as ENOENT.
DWORD MissingNameError(const char* path) {
    const std::string text = path;
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
    struct stat st;
    const std::string parent = text.substr(0, slash);
    return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND
                                                                   : ERROR_PATH_NOT_FOUND;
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

// The directory that a directory lister of this thread has just listed and holds while the
// names it listed are asked for (a Windows lister holds its find handle the same way). A name of
// that directory is looked up from this handle, not from the root: the file found is the one
// listed, in the directory listed. Only lookups that create nothing use it, and a lookup that
// fails there is made again by the full path, so a directory that was removed meanwhile answers
// as the path does now.
struct ListedDirectory {
    static constexpr size_t kMaxPath = 4096;
    char path[kMaxPath];
    size_t length = 0;
    int fd = -1;
    unsigned hold = 0;  // number of the latest hold; a release names the hold it ends
    void Drop() {
        if (fd >= 0) close(fd);
        fd = -1;
        length = 0;
    }
    ~ListedDirectory() { Drop(); }
};

thread_local ListedDirectory listed;

// Where a lookup of path starts: the held directory and the last name of path when path names
// something directly in it, else the current directory and path itself.
int LookupStart(const char* path, const char*& name) {
    name = path;
    if (listed.fd < 0) return AT_FDCWD;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr || slash[1] == '\0') return AT_FDCWD;
    const size_t length = static_cast<size_t>(slash - path);
    if (length != listed.length || std::memcmp(path, listed.path, length) != 0) return AT_FDCWD;
    name = slash + 1;
    return listed.fd;
}

// Looks at path itself (follow false) or at what it leads to (follow true).
bool LookUpName(LPCSTR fileName, bool follow, struct stat& st) {
    const char* name = nullptr;
    const int start = LookupStart(fileName, name);
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    return fstatat(start, name, &st, flags) == 0 ||
           (start != AT_FDCWD && fstatat(AT_FDCWD, fileName, &st, flags) == 0);
}

// A regular file is an archive file (as every file Windows creates), read-only when nobody may
// write it. FIFOs, sockets and devices are refused as Windows programs see them under Wine. A
// symbolic link answers for what it leads to, marked as a reparse point as Windows marks one.
DWORD DefaultGetFileAttributes(LPCSTR fileName) {
    struct stat st;
    if (fileName == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_FILE_ATTRIBUTES;
    }
    bool link = false;
    if (!LookUpName(fileName, false, st) ||
        ((link = S_ISLNK(st.st_mode)) && !LookUpName(fileName, true, st))) {
        lastError = errno == ENOENT ? MissingNameError(fileName) : ErrorFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    lastError = ERROR_SUCCESS;
    const DWORD linked = link ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | linked;
    if (!S_ISREG(st.st_mode)) {
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_FILE_ATTRIBUTES;
    }
    const bool writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return FILE_ATTRIBUTE_ARCHIVE | linked | (writable ? 0 : FILE_ATTRIBUTE_READONLY);
}

// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr uint64_t kEpochDifferenceSeconds = 11644473600ull;

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds) {
    const uint64_t ticks =
        (static_cast<uint64_t>(seconds) + kEpochDifferenceSeconds) * 10000000ull +
        static_cast<uint64_t>(nanoseconds) / 100u;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// What one look at an open file tells. The creation time is the birth time where the file
// system reports one, else the modification time.
struct FileFacts {
    mode_t mode;
    int64_t size;
    dev_t device;
    ino_t inode;
    FILETIME created;
    FILETIME accessed;
    FILETIME written;
};

// One statx where the system has it (fstat where it has not).
bool LookAt(int fd, FileFacts& facts) {
#if defined(STATX_BTIME)
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        constexpr unsigned kNeeded =
            STATX_TYPE | STATX_SIZE | STATX_INO | STATX_ATIME | STATX_MTIME;
        if ((sx.stx_mask & kNeeded) != kNeeded) return false;
        facts.mode = sx.stx_mode;
        facts.size = static_cast<int64_t>(sx.stx_size);
        facts.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        facts.inode = static_cast<ino_t>(sx.stx_ino);
        facts.accessed = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
        facts.written = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        facts.created = (sx.stx_mask & STATX_BTIME) != 0
                            ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                            : facts.written;
        return true;
    }
    if (errno != ENOSYS) return false;
#endif
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    facts.mode = st.st_mode;
    facts.size = static_cast<int64_t>(st.st_size);
    facts.device = st.st_dev;
    facts.inode = st.st_ino;
    facts.accessed = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    facts.written = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    facts.created = facts.written;
    return true;
}

// Only regular files are opened: one open and one look at what it opened. The open never blocks
// (a FIFO opens at once instead of waiting for a writer) and takes no controlling terminal;
// whatever is not a regular file, a directory among them, is closed again and refused as Windows
// refuses a directory. Callers that must not open a device at all ask for the attributes first,
// as the group scan does. Share modes hold between the handles of this process, as Windows
// enforces them: an open that an open handle does not share with fails with
// ERROR_SHARING_VIOLATION (and truncates nothing). The descriptor keeps O_NONBLOCK, which regular
// files ignore; nothing outside the layer ever sees it.
HANDLE DefaultCreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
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
    bool truncate = false;
    switch (creationDisposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT;
            truncate = true;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            truncate = true;
            break;
        default:
            lastError = ERROR_INVALID_PARAMETER;
            return INVALID_HANDLE_VALUE;
    }
    const char* name = fileName;
    const int start = (flags & O_CREAT) != 0 ? AT_FDCWD : LookupStart(fileName, name);
    int fd = openat(start, name, flags, 0666);
    if (fd < 0 && start != AT_FDCWD) fd = open(fileName, flags, 0666);
    if (fd < 0) {
        // ENXIO: a socket, or a FIFO opened for writing without a reader.
        lastError = errno == ENOENT  ? MissingNameError(fileName)
                    : errno == ENXIO ? ERROR_ACCESS_DENIED
                                     : ErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    FileFacts facts;
    if (!LookAt(fd, facts) || !S_ISREG(facts.mode)) {
        close(fd);
        lastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    FileHandle* handle = new (std::nothrow)
        FileHandle{fd,        0,          facts.device,  facts.inode, desiredAccess,
                   shareMode, facts.size, facts.created, nullptr};
    if (handle == nullptr) {
        close(fd);
        lastError = ERROR_NOT_ENOUGH_MEMORY;
        return INVALID_HANDLE_VALUE;
    }
    if (!RegisterOpen(handle)) {
        close(fd);
        delete handle;
        lastError = ERROR_SHARING_VIOLATION;
        return INVALID_HANDLE_VALUE;
    }
    // A truncated file is looked at again: its modification time, which may stand in for the
    // creation time, has changed with it.
    if (truncate) {
        if (ftruncate(fd, 0) != 0 || !LookAt(fd, facts)) {
            lastError = ErrorFromErrno(errno);
            UnregisterOpen(handle);
            close(fd);
            delete handle;
            return INVALID_HANDLE_VALUE;
        }
        handle->size = facts.size;
        handle->created = facts.created;
    }
    lastError = ERROR_SUCCESS;
    return handle;
}

// The file's size now: as taken at the open while it cannot change, else asked anew.
bool CurrentSize(FileHandle& handle, int64_t& size) {
    if (Unchanging(handle)) {
        size = handle.size;
        return true;
    }
    struct stat st;
    if (fstat(handle.fd, &st) != 0) return false;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

DWORD DefaultGetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    FileHandle* handle = HandleOf(file);
    int64_t size = 0;
    if (handle == nullptr || !CurrentSize(*handle, size)) {
        lastError = ERROR_INVALID_HANDLE;
        return INVALID_FILE_SIZE;
    }
    const uint64_t bytes = static_cast<uint64_t>(size);
    if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(bytes >> 32);
    lastError = ERROR_SUCCESS;
    return static_cast<DWORD>(bytes & 0xFFFFFFFFu);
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
        if (!CurrentSize(*handle, base)) {
            lastError = ERROR_INVALID_HANDLE;
            return INVALID_SET_FILE_POINTER;
        }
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
// past what was read; reaching the end is not an error. Where the size cannot change the read
// stops at it, without a further call to find the end.
BOOL DefaultReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead,
                     LPDWORD numberOfBytesRead, LPOVERLAPPED /*overlapped*/) {
    FileHandle* handle = HandleOf(file);
    if (numberOfBytesRead != nullptr) *numberOfBytesRead = 0;
    if (handle == nullptr || (buffer == nullptr && numberOfBytesToRead > 0)) {
        lastError = handle == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    DWORD wanted = numberOfBytesToRead;
    if (Unchanging(*handle)) {
        const int64_t left = handle->size > handle->position ? handle->size - handle->position : 0;
        if (left < static_cast<int64_t>(wanted)) wanted = static_cast<DWORD>(left);
    }
    DWORD total = 0;
    BOOL result = TRUE;
    lastError = ERROR_SUCCESS;
    while (total < wanted) {
        const ssize_t got = pread(handle->fd, static_cast<char*>(buffer) + total, wanted - total,
                                  handle->position + total);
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

// INVALID_HANDLE_VALUE is also Windows' handle of the current process, which closes as a no-op.
BOOL DefaultCloseHandle(HANDLE object) {
    if (object == INVALID_HANDLE_VALUE) return TRUE;
    FileHandle* handle = HandleOf(object);
    if (handle == nullptr) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    UnregisterOpen(handle);
    close(handle->fd);
    delete handle;
    return TRUE;
}

// The creation time alone comes from the open while the file cannot be written (the birth time
// never changes; where the file system has none, the modification time stands in, and that holds
// too). The other times are asked for anew.
BOOL DefaultGetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                        FILETIME* lastWriteTime) {
    FileHandle* handle = HandleOf(file);
    if (handle == nullptr) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    if (lastAccessTime == nullptr && lastWriteTime == nullptr && Unchanging(*handle)) {
        if (creationTime != nullptr) *creationTime = handle->created;
        lastError = ERROR_SUCCESS;
        return TRUE;
    }
    FileFacts facts;
    if (!LookAt(handle->fd, facts)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    if (creationTime != nullptr) *creationTime = facts.created;
    if (lastAccessTime != nullptr) *lastAccessTime = facts.accessed;
    if (lastWriteTime != nullptr) *lastWriteTime = facts.written;
    lastError = ERROR_SUCCESS;
    return TRUE;
}

// An existing name, file or directory, gives ERROR_ALREADY_EXISTS; a missing parent gives
// ERROR_PATH_NOT_FOUND, as on Windows.
BOOL DefaultCreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES /*security*/) {
    if (pathName == nullptr || mkdir(pathName, 0777) != 0) {
        lastError = pathName == nullptr ? ERROR_INVALID_PARAMETER
                    : errno == ENOENT   ? ERROR_PATH_NOT_FOUND
                                        : ErrorFromErrno(errno);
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

unsigned Win32Layer_HoldListedDirectory(const char* directory) {
    listed.Drop();
    if (directory == nullptr) return 0;
    const size_t length = std::strlen(directory);
    if (length == 0 || length >= ListedDirectory::kMaxPath) return 0;
    const int fd = open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::memcpy(listed.path, directory, length + 1);
    listed.length = length;
    listed.fd = fd;
    if (++listed.hold == 0) ++listed.hold;
    return listed.hold;
}

void Win32Layer_ReleaseListedDirectory(unsigned hold) {
    if (hold != 0 && hold == listed.hold) listed.Drop();
}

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
