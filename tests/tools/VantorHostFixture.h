// VantorHostFixture.h - What the vantor-host tests share: vantor-host run as a program on a
// scratch directory of the test's own, a session of the command language in process on a scratch
// copy of the bundled example, and helpers to read what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BundledExample.h"
#include "HostCommands.h"
#include "HostPlatform.h"
#include "HostSession.h"
#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "ProgramRun.h"
#include "TestPlatform.h"
#include "VantorHostTestPlatform.h"
#include "vantor/Platform.h"

inline const std::string kApp =
    std::getenv("IU_APP_DIR") != nullptr ? std::getenv("IU_APP_DIR") : "";

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline bool Matches(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

// A regular expression with each '/' matching the platform's path separator.
inline std::string NativePattern(const std::string& pattern) {
    const std::string separator = kPathSeparator == '/' ? "/" : "\\\\";
    std::string native;
    for (char c : pattern) native += c == '/' ? separator : std::string(1, c);
    return native;
}

// Every file under root with its size and modification time, to see that nothing changed.
inline std::string TreeState(const std::string& root) {
    std::ostringstream state;
    std::error_code failure;
    for (std::filesystem::recursive_directory_iterator it(root, failure), end;
         !failure && it != end; it.increment(failure)) {
        std::error_code ignored;
        state << it->path().string() << " " << (it->is_regular_file(ignored) ? it->file_size() : 0)
              << " " << it->last_write_time(ignored).time_since_epoch().count() << "\n";
    }
    return state.str();
}

// The temporary directory is directory while the object lives (TMPDIR, or TMP on Windows), and
// what it was before afterwards.
class TemporaryDirectoryAs {
public:
    explicit TemporaryDirectoryAs(const std::string& directory) {
        const char* before = std::getenv(hosttestplatform::kTemporaryDirectoryVariable);
        hadOne = before != nullptr;
        if (hadOne) saved = before;
        hosttestplatform::SetVariable(hosttestplatform::kTemporaryDirectoryVariable, directory);
    }
    ~TemporaryDirectoryAs() {
        if (hadOne) {
            hosttestplatform::SetVariable(hosttestplatform::kTemporaryDirectoryVariable, saved);
        } else {
            hosttestplatform::RemoveVariable(hosttestplatform::kTemporaryDirectoryVariable);
        }
    }
    TemporaryDirectoryAs(const TemporaryDirectoryAs&) = delete;
    TemporaryDirectoryAs& operator=(const TemporaryDirectoryAs&) = delete;

private:
    bool hadOne = false;
    std::string saved;
};

// For the programs the test starts meanwhile: standard input from a file, and the temporary
// directory.
class ChildSetting {
public:
    ChildSetting(const std::string& input, const std::string& temporary)
        : standardInput(input), temporaryDirectory(temporary) {}

private:
    hosttestplatform::StandardInputFrom standardInput;
    TemporaryDirectoryAs temporaryDirectory;
};

class VantorHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(kApp.empty()) << "IU_APP_DIR names the built application directory";
        ASSERT_TRUE(scratch.Ok() && work.Ok());
        work.MakeDirectory("o");
    }

    // Runs the program with its scratch directories made under `scratch`.
    ProgramOutcome Run(const std::vector<std::string>& arguments,
                       const std::string& input = hosttestplatform::kNullDevice) {
        const ChildSetting setting(input, scratch.Root());
        return RunProgramToFiles(VANTOR_HOST, arguments, work.Path("o/out"), work.Path("o/err"));
    }
    std::string Script(const std::string& name, const std::string& text) {
        return work.Write(name, text);
    }
    // The scratch directory the bundled example was copied into, as the program says.
    static std::string ScratchOf(const ProgramOutcome& run) {
        std::smatch found;
        return std::regex_search(run.out, found, std::regex("copied into (\\S+)")) ? found[1].str()
                                                                                   : std::string();
    }
    // An application directory of the test's own: the modules in channels (linked, or copied on
    // Windows: give them first), and Include files given.
    std::string OwnApplication(const std::string& channels) {
        const std::string app = work.MakeDirectory("app");
        std::error_code failure;
        EXPECT_TRUE(ShareForReading(channels, work.Path("app/channels"), failure))
            << failure.message();
        work.MakeDirectory("app/Include");
        return app;
    }

    // A copy of the built application directory of the test's own, for runs that load from it.
    std::string BuiltCopy() {
        const std::string app = work.Path("built");
        std::string error;
        EXPECT_TRUE(CopyBuiltApplication(app, error)) << error;
        return app;
    }

    TempTree scratch;  // TMPDIR of the program
    TempTree work;     // scripts, output, trees of the test's own
};

// ---- The command language in process ----

class HostCommandLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(kApp.empty());
        const BundledExample bundled{kApp, IU_EXAMPLE_DIR, ""};
        std::string error;
        {
            const TemporaryDirectoryAs temporary(scratch.Root());
            ASSERT_TRUE(MakeScratchCopy(bundled, copy, error)) << error;
        }
        std::ostringstream report;
        ASSERT_TRUE(session.Start(copy.applicationDirectory, copy.projectFile, report, error))
            << error;
        commands.ReportActivity();
    }
    // Everything a command could change, as the listing commands show it.
    std::string State() {
        out.str("");
        std::string error;
        for (const char* listing : {"registries", "instances", "groups", "include", "feedback",
                                    "get crate-1", "get table-1"}) {
            EXPECT_TRUE(commands.Run(listing, error)) << listing << ": " << error;
        }
        return out.str();
    }

    TempTree scratch;
    ScratchCopy copy;
    HostSession session;
    std::ostringstream out;
    HostCommands commands{session, out};
};
