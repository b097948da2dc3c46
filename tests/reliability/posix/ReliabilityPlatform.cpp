// ReliabilityPlatform.cpp - The faults-on-disk tests' operating-system services on POSIX: trees
// built level by level with mkdirat and openat, mknod, a forked child under RLIMIT_FSIZE, and
// the watchdog as an alarm.
#include "ReliabilityPlatform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "Watchdog.h"

extern char** environ;

Watchdog::Watchdog(unsigned seconds) { alarm(seconds); }

Watchdog::~Watchdog() { alarm(0); }

namespace reliabilityplatform {

// 380 levels: the deepest path is over 4,100 characters long.
const int kDeepTreeLevels = 380;

namespace {

// Writes bytes to name in the open directory dir.
bool WriteAt(int dir, const char* name, const std::string& bytes) {
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return written;
}

}  // namespace

bool MakeDeepTree(const std::string& parent, const std::string& name, int levels,
                  const std::map<int, DeepFile>& files, std::string& error) {
    int level = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 1; depth <= levels && level >= 0; ++depth) {
        if (mkdirat(level, name.c_str(), 0755) != 0) {
            error = "mkdirat at depth " + std::to_string(depth) + ": " + std::strerror(errno);
            close(level);
            return false;
        }
        const int next = openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(level);
        level = next;
        const auto file = files.find(depth);
        if (level >= 0 && file != files.end() &&
            !WriteAt(level, file->second.name.c_str(), file->second.bytes)) {
            error = "writing at depth " + std::to_string(depth) + ": " + std::strerror(errno);
            close(level);
            return false;
        }
    }
    if (level < 0) {
        error = std::string("open: ") + std::strerror(errno);
        return false;
    }
    close(level);
    return true;
}

bool MakeDeviceNode(const std::string& path, std::string& error) {
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) return true;
    error = std::strerror(errno);
    return false;
}

int RunUnderFileSizeLimit(uint64_t bytes, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // What the child leaves on disk is what counts; the parent keeps its own limits.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        _exit(setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : 125);
    }
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunEndedAfter(const std::string& program, const std::vector<std::string>& arguments,
                  unsigned microseconds, bool& killed) {
    killed = false;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    // Asked every 100 microseconds whether it ended by itself, until the moment comes.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t end = now.tv_sec * 1000000000LL + now.tv_nsec + microseconds * 1000LL;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0) return -1;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t left = end - (now.tv_sec * 1000000000LL + now.tv_nsec);
        if (left <= 0) break;
        const timespec step{0, static_cast<long>(left < 100000 ? left : 100000)};
        nanosleep(&step, nullptr);
    }
    killed = kill(pid, SIGKILL) == 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // It may have ended by itself just before the signal came.
    killed = killed && WIFSIGNALED(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace reliabilityplatform
