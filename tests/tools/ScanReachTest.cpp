// ScanReachTest.cpp - vantor-defs scan and the module's own scan of one real tree whose deeper
// paths are too long to be scanned: both keep the same files.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DefinitionTestSupport.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "definitions/InterfaceGroupScan.h"

namespace {

// The tab-separated rows vantor-defs scan prints: path, GUID, creation time, status.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

class ScanReach : public RealHostFixture {};

TEST_F(ScanReach, VantorDefsListsWhatTheModuleCannotReachAsOutOfReachAndKeepsWhatItKeeps) {
#if defined(_WIN32)
    GTEST_SKIP() << "vantor-defs and the module reach files through the ANSI file services, "
                    "which take no path longer than 259 characters";
#endif
    // A folder whose path, with a separator and "*.*", is one character too long to be listed,
    // and beside it a file whose path is one character too long to be listed.
    const std::string root = tree.Path({"proj"});
    const std::string deep(256 - root.size() - 1, 'd');
    const std::string longName(259 - root.size() - 1 - 4, 'n');
    const std::string sep = kPathSeparatorText;
    // The files out of reach are made first, so that by creation time they would win.
    const std::string hidden =
        TempTree::WriteAt(root + sep + deep + sep + "Early.CGR", DefinitionFileBytes(TestGuid(1)));
    const std::string tooLong =
        TempTree::WriteAt(root + sep + longName + ".CGR", DefinitionFileBytes(TestGuid(2)));
    if (!Exists(hidden) || !Exists(tooLong)) {
        GTEST_SKIP() << "the file system takes no path of this length";
    }
    ASSERT_EQ((root + sep + deep).size(), 256u);
    ASSERT_EQ(tooLong.size(), 259u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::string one = tree.Write({"proj", "One.CGR"}, DefinitionFileBytes(TestGuid(1)));
    const std::string two = tree.Write({"proj", "Two.CGR"}, DefinitionFileBytes(TestGuid(2)));
    const std::string project = tree.Write({"proj", "Project.CGR"}, GroupHeader(50));

    InterfaceGroupScan scan;
    ASSERT_TRUE(scan.Rescan(project.c_str()));
    const std::vector<std::string> moduleKeeps = EntryPaths(scan.entries);
    EXPECT_EQ(std::set<std::string>(moduleKeeps.begin(), moduleKeeps.end()),
              (std::set<std::string>{one, two}));

    const std::string out = tree.Path({"out"});
    const std::string err = tree.Path({"err"});
    ASSERT_EQ(testplatform::RunProgram(VANTOR_DEFS, {"scan", root}, out, err), 0)
        << ReadWholeFile(err);
    std::set<std::string> defsKeeps;
    for (const auto& row : Rows(ReadWholeFile(out))) {
        ASSERT_EQ(row.size(), 4u) << ::testing::PrintToString(row);
        if (row[0] == hidden || row[0] == tooLong) {
            EXPECT_EQ(row[3], "out of reach") << row[0];
        }
        EXPECT_EQ(row[3].find(hidden), std::string::npos) << "nothing is shadowed by it";
        EXPECT_EQ(row[3].find(tooLong), std::string::npos) << "nothing is shadowed by it";
        if (row[3] == "kept") defsKeeps.insert(row[0]);
    }
    EXPECT_EQ(defsKeeps, std::set<std::string>(moduleKeeps.begin(), moduleKeeps.end()));
}

}  // namespace
