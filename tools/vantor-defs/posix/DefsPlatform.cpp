// DefsPlatform.cpp (POSIX) - Programs run through posix_spawnp with a pipe for their output;
// interrupts held back by the signal mask.
#include "DefsPlatform.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// gets this program's environment.
extern char** environ;

bool RunProgram(const std::vector<std::string>& arguments, std::string& output, int& status,
                std::string& error) {
    output.clear();
    int pipeEnds[2];
    // Close-on-exec keeps the child from holding the original pipe ends; the adddup2 copy on its
    // standard output does not carry the flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // A child that reads its input meets end of file at once instead of waiting for the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child starts with no signal held back, whatever this program defers.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The read loop ends only when every write end is closed, so keeping this one open would make
    // it wait forever.
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        // posix_spawnp returns the error number itself, so errno is not consulted.
        error = std::strerror(started);
        return false;
    }
    char buffer[65536];
    for (;;) {
        // The output is drained before waitpid; a child facing a full pipe would otherwise block
        // while this program waited for it.
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int waited = 0;
    while (waitpid(child, &waited, 0) < 0) {
        if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
    // An exit with 3 gives 3; an end by SIGINT, signal 2, gives 130, as shells report it.
    status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
    return true;
}

namespace {
// The mask before the outermost DeferredInterrupts (one thread: no other changes it).
sigset_t maskBefore;
bool deferring = false;
}  // namespace

DeferredInterrupts::DeferredInterrupts() {
    // A nested object leaves maskBefore alone, so it keeps the outermost mask.
    if (deferring) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    // Both flags become true only if the mask was really changed.
    held = deferring = sigprocmask(SIG_BLOCK, &ending, &maskBefore) == 0;
}

DeferredInterrupts::~DeferredInterrupts() {
    if (!held) return;
    deferring = false;
    // A signal that arrived meanwhile is still pending and is delivered once this unblocks it.
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
}
