// VantorHostTestPlatform.cpp - The vantor-host tests' operating-system services on POSIX:
// setenv, descriptors and a pseudo-terminal.
#include "VantorHostTestPlatform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace hosttestplatform {

const char kTemporaryDirectoryVariable[] = "TMPDIR";
const char kNullDevice[] = "/dev/null";

void SetVariable(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void RemoveVariable(const std::string& name) { unsetenv(name.c_str()); }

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

TypedTerminal::~TypedTerminal() {
    if (controller >= 0) close(controller);
}

}  // namespace hosttestplatform
