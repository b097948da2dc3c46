// FileSystem.cpp - The stand-in host's file services on POSIX: descriptors, rename, fsync.
#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace hostfs {

namespace {

int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

// Makes a rename in path's directory durable; a failure here loses nothing already renamed.
void SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool File::OpenRegularForReading(const std::string& path, std::string& error) {
    Close();
    // O_NONBLOCK keeps a FIFO from stalling the open; what is not a regular file is refused.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = LastErrorText();
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = LastErrorText();
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
    } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        handle = fd;
        return true;
    }
    close(fd);
    return false;
}

bool File::CreateNew(const std::string& path, bool& exists) {
    Close();
    // Mode 0666 lets the umask decide the permissions, as for any newly created file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) return false;
    handle = fd;
    return true;
}

bool File::CreateUnnamedIn(const std::string& directory) {
    Close();
#if defined(O_TMPFILE)
    // Without /proc (see LinkAs) such a file could never be given its name.
    static const bool linkable = access("/proc/self/fd", X_OK) == 0;
    if (!linkable) {
        errno = EOPNOTSUPP;
        return false;
    }
    const int fd =
        open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle = fd;
    return true;
#else
    (void)directory;
    errno = EOPNOTSUPP;
    return false;
#endif
}

bool File::LinkAs(const std::string& path, bool& exists) {
    // Through the descriptor's entry under /proc: linking the descriptor itself (AT_EMPTY_PATH)
    // needs a privilege that this does not.
    const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(handle));
    const bool linked =
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    exists = !linked && errno == EEXIST;
    return linked;
}

bool File::Hold() { return flock(Descriptor(handle), LOCK_EX | LOCK_NB) == 0; }

bool File::Size(uint64_t& size) const {
    struct stat st;
    if (fstat(Descriptor(handle), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool File::Identity(FileIdentity& identity) const {
    struct stat st;
    if (fstat(Descriptor(handle), &st) != 0) return false;
    identity = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t size, size_t& got) const {
    got = 0;
    while (got < size) {
        const ssize_t n = pread(Descriptor(handle), static_cast<char*>(buffer) + got, size - got,
                                static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool File::WriteAll(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(Descriptor(handle), bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool File::Flush() { return fsync(Descriptor(handle)) == 0; }

void File::CopyPermissionsFrom(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(Descriptor(handle), st.st_mode & 07777);
    }
}

bool File::Close() {
    if (handle == kClosed) return true;
    const bool ok = close(Descriptor(handle)) == 0;
    handle = kClosed;
    return ok;
}

bool File::CloseMovingInto(const std::string& source, const std::string& target) {
    const bool moved = MoveReplacing(source, target);
    return Close() && moved;
}

bool MoveReplacing(const std::string& source, const std::string& target) {
    if (rename(source.c_str(), target.c_str()) != 0) return false;
    SyncDirectoryOf(target);
    return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveUnheld(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    // Held while it is removed, so that no save takes it meanwhile.
    const bool removed = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0;
    close(fd);
    return removed;
}

bool ReadDirectory(const std::string& directory, std::vector<std::string>& files,
                   std::vector<std::string>& directories, std::string& error) {
    // Closed however the listing ends, also when a name cannot be kept for lack of memory.
    const std::unique_ptr<DIR, int (*)(DIR*)> open(opendir(directory.c_str()), closedir);
    DIR* dir = open.get();
    if (dir == nullptr) {
        error = LastErrorText();
        return false;
    }
    const int dirFd = dirfd(dir);
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            readError = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The entry's own type, as the directory reports it (no system call); asked of the file
        // itself only where the file system does not report it.
        bool isDirectory = entry->d_type == DT_DIR;
        bool isRegular = entry->d_type == DT_REG;
        bool isLink = entry->d_type == DT_LNK;
        struct stat st;
        if (entry->d_type == DT_UNKNOWN) {
            if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            isDirectory = S_ISDIR(st.st_mode);
            isRegular = S_ISREG(st.st_mode);
            isLink = S_ISLNK(st.st_mode);
        }
        if (isDirectory) {
            directories.push_back(name);
            continue;
        }
        // A link counts as a file when it leads to a regular file; a link to a directory is
        // never a subdirectory, so every walk over the listing ends.
        if (isLink) {
            if (fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
            isRegular = S_ISREG(st.st_mode);
        }
        if (isRegular) files.push_back(name);
    }
    if (readError != 0) {
        error = std::strerror(readError);
        return false;
    }
    return true;
}

unsigned ProcessNumber() { return static_cast<unsigned>(getpid()); }

int ErrorCode() { return errno; }
void SetErrorCode(int code) { errno = code; }
void SetInvalidArgument() { errno = EINVAL; }
void SetOutOfMemory() { errno = ENOMEM; }
std::string LastErrorText() { return std::strerror(errno); }

}  // namespace hostfs
