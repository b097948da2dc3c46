// VantorHostTestPlatform.cpp - The vantor-host tests' operating-system services on POSIX:
// setenv, descriptors and a pseudo-terminal.
#include "VantorHostTestPlatform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace hosttestplatform {

const char kTemporaryDirectoryVariable[] = "TMPDIR";
const char kNullDevice[] = "/dev/null";

// The last argument, 1, makes setenv replace a value that is already set.
void SetVariable(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void RemoveVariable(const std::string& name) { unsetenv(name.c_str()); }

// The initializer duplicates the present standard input before the body replaces it. After dup2,
// descriptor 0 refers to the file by itself, so the first descriptor can be closed. When the open
// fails, standard input stays as it was and the destructor's restore changes nothing.
StandardInputFrom::StandardInputFrom(const std::string& path)
    : saved(dup(STDIN_FILENO)), opened(-1) {
    const int file = open(path.c_str(), O_RDONLY);
    EXPECT_GE(file, 0) << path;
    if (file >= 0) {
        dup2(file, STDIN_FILENO);
        close(file);
    }
}

StandardInputFrom::~StandardInputFrom() {
    dup2(static_cast<int>(saved), STDIN_FILENO);
    close(static_cast<int>(saved));
}

// The text goes in at the controlling end, so it waits as terminal input until a program opens
// Path(). O_NOCTTY keeps the terminal from becoming this process's own. A short write counts as a
// failure, and path is set only when every step has worked.
TypedTerminal::TypedTerminal(const std::string& typed) {
    controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0) {
        error = "posix_openpt failed";
    } else if (grantpt(controller) != 0 || unlockpt(controller) != 0) {
        error = "grantpt or unlockpt failed";
    } else if (write(controller, typed.data(), typed.size()) !=
               static_cast<ssize_t>(typed.size())) {
        error = "the typed text was not all written";
    } else {
        const char* name = ptsname(controller);
        if (name != nullptr) {
            path = name;
        } else {
            error = "ptsname failed";
        }
    }
}

// Closing the controlling end hangs up the terminal, so the object must outlive the programs that
// use Path().
TypedTerminal::~TypedTerminal() {
    if (controller >= 0) close(controller);
}

// Every early return leaves child at -1, which turns Signal and WaitForExit into no-ops. Once fork
// has succeeded, a failure in the child does not reach error: it shows as exit status 127.
TerminalProgram::TerminalProgram(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const Environment& environment) {
    controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
        error = "no pseudo-terminal";
        return;
    }
    const char* name = ptsname(controller);
    if (name == nullptr) {
        error = "ptsname failed";
        return;
    }
    // Copied because ptsname returns storage that a later call may overwrite.
    const std::string terminal = name;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here until execv. The null pointer
    // after them ends the list, as execv requires.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        error = "fork failed";
        return;
    }
    if (pid == 0) {
        // The child: a session of its own whose controlling terminal is the pseudo-terminal.
        setsid();
        // Opened after setsid, since only a session leader without a controlling terminal can take
        // one.
        const int side = open(terminal.c_str(), O_RDWR);
        if (side < 0) _exit(127);
        ioctl(side, TIOCSCTTY, 0);
        dup2(side, STDIN_FILENO);
        dup2(side, STDOUT_FILENO);
        dup2(side, STDERR_FILENO);
        // If side is 5, descriptors 0 to 2 are now copies and 5 is spare; if side were itself 2,
        // closing it would take away standard error.
        if (side > STDERR_FILENO) close(side);
        close(controller);
        for (const auto& variable : environment) {
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
        // An ignored signal stays ignored across execv, so without this a Ctrl-C could have no
        // effect in the program.
        signal(SIGINT, SIG_DFL);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child copied from the test process.
        _exit(127);
    }
    child = pid;
}

// The waitpid reaps the killed program so that no zombie is left. After a WaitForExit that saw the
// end, child is -1 and no signal goes to a process ID that may have been reused.
TerminalProgram::~TerminalProgram() {
    if (child > 0) {
        kill(static_cast<pid_t>(child), SIGKILL);
        waitpid(static_cast<pid_t>(child), nullptr, 0);
    }
    if (controller >= 0) close(controller);
}

void TerminalProgram::Type(const std::string& keys) {
    if (controller < 0) return;
    const ssize_t written = write(controller, keys.data(), keys.size());
    EXPECT_EQ(written, static_cast<ssize_t>(keys.size()));
}

// One call takes at most 4096 bytes. A timeout, an error and a closed terminal all give false.
bool TerminalProgram::ReadSome(int milliseconds) {
    pollfd wait{controller, POLLIN, 0};
    if (poll(&wait, 1, milliseconds) <= 0) return false;
    char bytes[4096];
    const ssize_t got = read(controller, bytes, sizeof bytes);
    if (got <= 0) return false;
    output.append(bytes, static_cast<size_t>(got));
    return true;
}

// Searching all output from seen onward finds text that arrived split over several reads. With
// "ready> ready> " shown, a first wait for "ready> " moves seen to 7 and a second to 14. The
// search comes before the time check, so text already read is found even with 0 milliseconds.
bool TerminalProgram::WaitFor(const std::string& text, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const size_t at = output.find(text, seen);
        if (at != std::string::npos) {
            seen = at + text.size();
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || controller < 0) return false;
        ReadSome(static_cast<int>(left));
    }
}

void TerminalProgram::Signal(int signal) {
    if (child > 0) kill(static_cast<pid_t>(child), signal);
}

int TerminalProgram::WaitForExit(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (child > 0 && Clock::now() < until) {
        int status = 0;
        const pid_t done = waitpid(static_cast<pid_t>(child), &status, WNOHANG);
        if (done == static_cast<pid_t>(child)) {
            // Set as soon as waitpid has reaped the process, because its ID is no longer ours to
            // signal.
            child = -1;
            // Collects output still held by the terminal, so that Output() includes the program's
            // last words.
            while (ReadSome(0)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ReadSome(20);  // keeps the terminal drained, so that the program never blocks on it
    }
    // After a timeout child is still set, so the caller may wait again, and the destructor kills
    // the program otherwise.
    return -1;
}

int RunAndRaiseConsoleBreak(const std::string&, const std::vector<std::string>&, const std::string&,
                            const std::string&, int, std::string& error) {
    error = "console control events are Windows'";
    return -1;
}

}  // namespace hosttestplatform
