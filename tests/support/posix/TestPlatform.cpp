// TestPlatform.cpp - The tests' operating-system services on POSIX.
#include "TestPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

// Carries out each request with direct POSIX calls and reports failure through the return value.
// Trees are removed through directory descriptors: RemoveTree opens the parent, RemoveBelow
// empties and removes what hangs under it, and a last look at the name decides the answer.
// RunProgram starts a child with this process's environment and waits for it, while StartProgram
// refuses at once. SetUmask and SetFileSizeLimit change the whole test process, so a caller has to
// put the old value back.
extern char** environ;

namespace testplatform {

namespace {

// Removes name below the open directory parent, whatever its depth: every step is relative to
// an open directory, so no path is ever composed.
void RemoveBelow(int parent, const char* name) {
    // O_NOFOLLOW and O_DIRECTORY make the open fail for a symbolic link or a plain file, which
    // sends both to the unlinkat below, so a link goes and its target stays.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parent, name, 0);
        return;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    // The names are gathered before anything is removed, because deleting entries while readdir
    // walks the directory may change what it still reports.
    std::vector<std::string> names;
    while (const dirent* item = readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            names.push_back(item->d_name);
        }
    }
    // dir has to stay open through this loop, since the children are removed relative to its
    // descriptor.
    for (const std::string& child : names) RemoveBelow(dirfd(dir), child.c_str());
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

bool RemoveTree(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Without a parent directory path cannot exist either, which counts as removed; other errors
    // leave the question open and give false.
    if (fd < 0) return errno == ENOENT;
    RemoveBelow(fd, name.c_str());
    struct stat st;
    // RemoveBelow reports nothing, so the outcome is read here. Links are not followed, so a
    // dangling link still counts as present, and errno is read before close can change it.
    const bool gone = fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    close(fd);
    return gone;
}

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

std::string MakeSpecialFile(const std::string& path) {
    EXPECT_TRUE(MakeFifo(path)) << path;
    return path;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    return symlink(target.c_str(), link.c_str()) == 0;
}

int BindSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating null too: where sun_path holds 108 bytes, 107 is the
    // longest that fits.
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseSocket(int socket) {
    if (socket >= 0) close(socket);
}

bool SetFileMode(const std::string& path, unsigned mode) {
    return chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool GetFileMode(const std::string& path, unsigned& mode) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    mode = static_cast<unsigned>(st.st_mode & 07777);
    return true;
}

unsigned SetUmask(unsigned mask) { return static_cast<unsigned>(umask(static_cast<mode_t>(mask))); }

bool SetFileSizeLimit(uint64_t bytes, uint64_t& previous) {
    // With the signal ignored, a write past the limit fails with EFBIG. Only the soft limit is
    // changed, so a second call with previous as bytes restores it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    previous = static_cast<uint64_t>(limit.rlim_cur);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool SetFileTimes(const std::string& path, UnixTime accessed, UnixTime written) {
    const timespec times[2] = {
        {static_cast<time_t>(accessed.seconds), static_cast<long>(accessed.nanoseconds)},
        {static_cast<time_t>(written.seconds), static_cast<long>(written.nanoseconds)}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
    return ::link(existing.c_str(), link.c_str()) == 0;
}

bool MakeDirectoryLink(const std::string& target, const std::string& link) {
    return MakeSymbolicLink(target, link);
}

bool StartProgram(const std::string&, const std::vector<std::string>&, const std::string&,
                  unsigned long, StartedProgram&) {
    return false;
}

void SetNoSpaceError() { errno = ENOSPC; }

std::string NoSpaceErrorText() { return std::strerror(ENOSPC); }

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outPath, const std::string& errPath) {
    std::vector<std::string> copies;
    copies.push_back(program);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into copies, which must not grow or change from here until the spawn.
    for (std::string& a : copies) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid is reached only when a child was started; one ended by a signal gives -1.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace testplatform
