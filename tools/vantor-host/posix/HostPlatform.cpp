// HostPlatform.cpp - vantor-host's operating-system services on POSIX: symbolic links, signals,
// isatty, access and the XDG data directory.
#include "HostPlatform.h"

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t interruptSeen = 0;
volatile sig_atomic_t endSignal = 0;
int wakePipe[2] = {-1, -1};

// Only notes the signal and wakes a waiting reader: everything else happens in order.
extern "C" void NoteSignal(int signal) {
    const int saved = errno;
    if (signal == SIGINT) {
        interruptSeen = 1;
    } else {
        endSignal = signal;
    }
    if (wakePipe[1] >= 0) {
        const char byte = 1;
        const ssize_t ignored = write(wakePipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

void DrainWakePipe() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

bool ShareForReading(const std::string& original, const std::string& name,
                     std::error_code& failure) {
    fs::create_symlink(fs::absolute(original), name, failure);
    return !failure;
}

void KeepRunningWhenAReaderGoes() { std::signal(SIGPIPE, SIG_IGN); }

intptr_t OpenRegularFile(const std::string& path, std::string& error) {
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; what is no regular file is
    // refused before anything is read from it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        error = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        error = kNotARegularFile;
    } else {
        return fd;  // a regular file's reads never wait, O_NONBLOCK or not
    }
    close(fd);
    return -1;
}

long long ReadFromFile(intptr_t file, char* buffer, size_t size, std::string& error) {
    for (;;) {
        const ssize_t got = read(static_cast<int>(file), buffer, size);
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    }
}

void CloseFile(intptr_t file) {
    if (file >= 0) close(static_cast<int>(file));
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool StandardInputIsATerminal() { return isatty(STDIN_FILENO) != 0; }

bool StandardOutputIsATerminal() { return isatty(STDOUT_FILENO) != 0; }

bool StandardErrorIsATerminal() { return isatty(STDERR_FILENO) != 0; }

void CatchInterrupts() {
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
        for (int end : wakePipe) {
            fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
            fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // Calls that can wait for long are restarted; the waits for input poll, which a signal ends.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool InterruptPending() { return interruptSeen != 0; }

void ClearInterrupt() {
    interruptSeen = 0;
    DrainWakePipe();
}

int EndRequest() { return endSignal; }

int InterruptWakeDescriptor() { return wakePipe[0]; }

bool DirectoryIsWritable(const std::string& directory) {
    return access(directory.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return data;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::string();
    return (fs::path(home) / ".local" / "share").string();
}
