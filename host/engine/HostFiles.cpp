// HostFiles.cpp - Whole-file reads, replacing writes and directory listing on POSIX.
#include "HostFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vantor/FileTransfer.h"
#include "vantor/Platform.h"

namespace {

constexpr off_t kMaxFileSize = 0x7FFFFFFF;

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

int OpenRegularFile(const std::string& path, std::string& error, size_t& size,
                    FileIdentity* identity) {
    // O_NONBLOCK keeps a FIFO from stalling the open; what is not a regular file is refused.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = ErrorText(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = ErrorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
    } else if (st.st_size > kMaxFileSize) {
        error = "is too large (2 GiB or more)";
    } else {
        size = static_cast<size_t>(st.st_size);
        if (identity != nullptr) *identity = FileIdentity{st.st_dev, st.st_ino};
        return fd;
    }
    close(fd);
    return -1;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error,
                     FileIdentity* identity) {
    bytes.clear();
    size_t size = 0;
    const int fd = OpenRegularFile(path, error, size, identity);
    if (fd < 0) return false;
    bytes.resize(size);
    size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t got = read(fd, &bytes[total], bytes.size() - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = ErrorText(errno);
            break;
        }
        if (got == 0) {
            error = "changed while it was read";
            break;
        }
        total += static_cast<size_t>(got);
    }
    close(fd);
    if (total != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error) {
    if (bytes.size() > static_cast<size_t>(kMaxFileSize)) {
        error = "is too large to write (2 GiB or more)";
        return false;
    }
    ZemFileSaver saver;
    if (!saver.OpenSaveFile(path.c_str(), false)) {
        error = ErrorText(errno);
        return false;
    }
    if (!saver.SaveDataToFile(bytes.data(), static_cast<int>(bytes.size())) ||
        !saver.CloseSaveFile()) {
        error = ErrorText(errno);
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
    if (name.size() < length + 1) return false;
    const size_t dot = name.size() - length - 1;
    return name[dot] == '.' && strcasecmp(name.c_str() + dot + 1, extension) == 0;
}

bool ListDirectory(const std::string& directory, const char* extension, DirectoryListing& listing,
                   std::string& error) {
    listing.files.clear();
    listing.directories.clear();
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        error = ErrorText(errno);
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
            listing.directories.push_back(name);
            continue;
        }
        // A link counts as a file when it leads to a regular file; a link to a directory is
        // never a subdirectory, so every walk over the listing ends.
        if (isLink) {
            if (fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
            isRegular = S_ISREG(st.st_mode);
        }
        if (isRegular && HasExtension(name, extension)) listing.files.push_back(name);
    }
    closedir(dir);
    if (readError != 0) {
        listing.files.clear();
        listing.directories.clear();
        error = ErrorText(readError);
        return false;
    }
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.directories.begin(), listing.directories.end());
    return true;
}
