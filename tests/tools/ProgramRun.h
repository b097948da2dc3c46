// ProgramRun.h - Runs a built program as a child process and collects its exit code and output,
// for the tests of the programs in tools/.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostTestSupport.h"

extern char** environ;

struct ProgramOutcome {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

struct ProgramSetting {
    std::string input = "/dev/null";       // the file the program reads as standard input
    std::vector<std::string> environment;  // NAME=VALUE, replacing what the test has
};

// Runs program with arguments; its standard output and error go to files in outputDirectory
// (which must exist), so the program never writes into a tree it works on.
inline ProgramOutcome RunProgram(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& outputDirectory,
                                 const ProgramSetting& setting = ProgramSetting()) {
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    std::vector<std::string> variables = setting.environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const char* equals = std::strchr(*e, '=');
        const size_t nameLength = equals != nullptr ? static_cast<size_t>(equals - *e) + 1 : 0;
        bool replaced = false;
        for (const std::string& own : setting.environment) {
            replaced =
                replaced || (nameLength > 0 && own.compare(0, nameLength, *e, nameLength) == 0);
        }
        if (!replaced) variables.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(&v[0]);
    envp.push_back(nullptr);

    const std::string out = JoinPath(outputDirectory, "out");
    const std::string err = JoinPath(outputDirectory, "err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, setting.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramOutcome run;
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << program;
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}
