// KilledCopiesTest.cpp - vantor-host ended without warning (SIGKILL, TerminateProcess) at random
// moments while the module copies definitions with their companions into the project: no run
// ever leaves a definition there without its whole companion, and one clean run afterwards
// leaves every definition with its companion and no temporary file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "TrailerFiles.h"
#include "FileSaves.h"
#include "GuidText.h"
#include "HostTestSupport.h"
#include "ReliabilityPlatform.h"
#include "TestGuids.h"
#include "Watchdog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kGroups = 6;
constexpr size_t kDefinitionBytes = 200 * 1024;
constexpr size_t kCompanionBytes = 400 * 1024;
constexpr int kKills = 200;
// The loop ends here even when fewer kills were made (a slow machine, Wine).
constexpr std::chrono::seconds kTimeBound(60);

std::string ClassName(int group) { return "Killed" + std::to_string(group); }

std::string Companion(int group) {
    return std::string(kCompanionBytes, static_cast<char>('a' + group));
}

class KilledCopies : public ::testing::Test {
protected:
    void SetUp() override {
        const char* app = std::getenv("IU_APP_DIR");
        ASSERT_NE(app, nullptr) << "IU_APP_DIR names the built application directory";
        ASSERT_TRUE(tree.Ok());
        std::error_code failure;
        fs::create_directories(tree.Path("app/Include"), failure);
        ASSERT_FALSE(failure) << failure.message();
        fs::copy(JoinPath(app, "channels"), tree.Path("app/channels"), failure);
        ASSERT_FALSE(failure) << failure.message();
        for (int group = 1; group <= kGroups; ++group) {
            std::string text = "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(group)) +
                               "\nChannel Definition\nChannel Class " + ClassName(group) +
                               "\nGuid = " + FormatGuidText(TestGuid(100 + group)) + "\n";
            while (text.size() < kDefinitionBytes) text += "# " + std::string(70, 'p') + "\n";
            std::string error;
            const std::string name = "app/Include/Group" + std::to_string(group);
            ASSERT_TRUE(
                WriteDefinitionGroupFile(tree.Path(name + ".CGR"), text, TestGuid(group), error))
                << error;
            tree.Write(name + ".iGR", Companion(group));
        }
        project = tree.Write("proj/Project.CGR",
                             "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(99)) + "\n");
        std::string lines;
        for (int group = 1; group <= kGroups; ++group)
            lines += "load class " + ClassName(group) + "\n";
        script = tree.Write("load.vhs", lines);
    }

    std::vector<std::string> Arguments() const {
        return {tree.Path("app"), project, "--script", script, "--quiet"};
    }
    std::string Include(const std::string& name) const { return tree.Path("proj/Include/" + name); }

    // What a run left in the project's Include: definitions, companions and temporary files;
    // and the definitions that lack their whole companion there (the fault looked for).
    struct Leftovers {
        int definitions = 0;
        int companions = 0;
        int temporaries = 0;
        std::vector<std::string> withoutCompanion;
    };
    Leftovers Look() const {
        Leftovers found;
        std::error_code failure;
        for (fs::directory_iterator it(tree.Path("proj/Include"), failure), end;
             !failure && it != end; it.increment(failure)) {
            const std::string name = it->path().filename().string();
            if (IsSaveTemporaryName(name)) {
                ++found.temporaries;
            } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".CGR") == 0) {
                ++found.definitions;
                const int group = std::atoi(name.c_str() + 5);
                const std::string stem = name.substr(0, name.size() - 4);
                if (ReadAll(Include(stem + ".iGR")) != Companion(group)) {
                    found.withoutCompanion.push_back(name);
                }
            } else {
                ++found.companions;
            }
        }
        return found;
    }
    // Takes the copies out again, so that the next run copies every group anew (the definitions,
    // or with companions too both files); temporary files stay as the killed run left them.
    void RemoveCopies(bool companionsToo) const {
        for (int group = 1; group <= kGroups; ++group) {
            const std::string stem = "Group" + std::to_string(group);
            std::remove(Include(stem + ".CGR").c_str());
            if (companionsToo) std::remove(Include(stem + ".iGR").c_str());
        }
    }

    TempTree tree;
    std::string project;
    std::string script;
    Watchdog watchdog{240};
};

TEST_F(KilledCopies, NoKilledRunLeavesADefinitionWithoutItsCompanionAndACleanRunCompletesAll) {
    // A whole run's length, so that the kills fall anywhere from start-up to the last copy.
    const auto start = std::chrono::steady_clock::now();
    bool killed = false;
    ASSERT_EQ(reliabilityplatform::RunEndedAfter(VANTOR_HOST, Arguments(), 60000000u, killed), 0);
    const auto runMicroseconds =
        static_cast<unsigned>(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    ASSERT_EQ(Look().definitions, kGroups);

    std::mt19937 random(27);
    std::uniform_int_distribution<unsigned> moment(0, runMicroseconds);
    int kills = 0;
    int finished = 0;
    int withDefinitions = 0;
    int companionsAlone = 0;
    int withTemporaries = 0;
    std::vector<std::string> faults;
    const auto deadline = std::chrono::steady_clock::now() + kTimeBound;
    while (kills < kKills && std::chrono::steady_clock::now() < deadline) {
        RemoveCopies(true);
        const int status =
            reliabilityplatform::RunEndedAfter(VANTOR_HOST, Arguments(), moment(random), killed);
        if (!killed) {
            ASSERT_EQ(status, 0) << "a run not ended early ends well";
            ++finished;
            continue;
        }
        ++kills;
        const Leftovers left = Look();
        if (left.definitions > 0) ++withDefinitions;
        if (left.companions > left.definitions) ++companionsAlone;  // a copy cut short
        if (left.temporaries > 0) ++withTemporaries;
        for (const std::string& name : left.withoutCompanion) {
            faults.push_back("kill " + std::to_string(kills) + ": " + name);
        }
    }
    std::cout << "[ COUNTS   ] " << kills << " runs killed (" << finished
              << " more ended before their kill); after the kill " << withDefinitions
              << " had definitions in place, " << companionsAlone
              << " a companion without its definition, " << withTemporaries
              << " a temporary file; a definition without its companion: " << faults.size() << "\n";
    RecordProperty("kills", kills);
    RecordProperty("withTemporaries", withTemporaries);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_GT(kills, 0);

    RemoveCopies(false);  // so that the clean run copies as every run of the loop did
    ASSERT_EQ(reliabilityplatform::RunEndedAfter(VANTOR_HOST, Arguments(), 60000000u, killed), 0);
    const Leftovers clean = Look();
    EXPECT_EQ(clean.definitions, kGroups);
    EXPECT_EQ(clean.companions, kGroups);
    EXPECT_TRUE(clean.withoutCompanion.empty()) << ::testing::PrintToString(clean.withoutCompanion);
    EXPECT_EQ(clean.temporaries, 0) << "the clean run's copies removed every stale one";
}

}  // namespace
