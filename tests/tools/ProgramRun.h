// ProgramRun.h - A program of tools/ run by its tests: the exit code, and what it wrote to its
// standard output and error, with line ends in either form read as "\n".
#pragma once

#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "TestPlatform.h"

struct ProgramOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// text with each CR LF as LF (Windows programs write CR LF).
inline std::string UnixLines(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// Runs program with arguments, its output and errors written to the two files and read back.
inline ProgramOutcome RunProgramToFiles(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const std::string& outPath, const std::string& errPath) {
    ProgramOutcome run;
    run.exitCode = testplatform::RunProgram(program, arguments, outPath, errPath);
    run.out = UnixLines(ReadAll(outPath));
    run.err = UnixLines(ReadAll(errPath));
    return run;
}
