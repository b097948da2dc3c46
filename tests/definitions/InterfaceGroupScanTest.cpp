// InterfaceGroupScanTest.cpp - The definition group scan on real temporary trees: which files are
// listed, in what order, which file of a group stays, how roots are derived, and loading.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "Win32FileApi.h"
#include "definitions/GroupFileEntry.h"
#include "definitions/InterfaceGroupScan.h"

namespace {

using Paths = std::vector<std::string>;

class GroupScan : public DefinitionsFixture {
protected:
    // A path in the project tree "proj" of the temporary tree.
    std::string Project(std::vector<std::string> parts) const {
        parts.insert(parts.begin(), "proj");
        return tree.Path(parts);
    }
    std::string Definition(const std::vector<std::string>& parts, uint32_t group) const {
        return TempTree::WriteAt(Project(parts), DefinitionFileBytes(TestGuid(group)));
    }
    bool ScanProject() { return scan.Rescan(Project({"Project.CGR"}).c_str()); }
    Paths Listed() const { return EntryPaths(scan.entries); }
    std::string Pattern(const std::string& directory) const {
        return directory + kPathSeparatorText + "*.*";
    }

    InterfaceGroupScan scan;
};

TEST_F(GroupScan, ListsOnlyGroupFilesWithADefinitionTrailer) {
    TempTree::WriteAt(Project({"Project.CGR"}), "an ordinary group file, no trailer");
    const std::string a = Definition({"a.CGR"}, 1);
    const std::string b = Definition({"b.cgr"}, 2);
    Definition({"notes.txt"}, 3);
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), (Paths{a, b}));
    EXPECT_EQ(scan.FindEntry(GUID{}), nullptr) << "nothing is listed under the all-zero GUID";
    ASSERT_NE(scan.FindEntry(TestGuid(2)), nullptr);
    EXPECT_EQ(scan.FindEntry(TestGuid(2))->path, b);
    EXPECT_EQ(manager.script.alive, 0) << "every lister is deleted";
}

TEST_F(GroupScan, OffersADirectorysFilesBeforeItsSubdirectoriesAndWalksThemDepthFirst) {
    const std::string z = Definition({"z.CGR"}, 1);
    const std::string y = Definition({"a", "y.CGR"}, 2);
    const std::string x = Definition({"a", "b", "x.CGR"}, 3);
    const std::string w = Definition({"c", "w.CGR"}, 4);
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), (Paths{z, y, x, w}));
    // The listings hold "." and ".." too; neither is ever entered.
    EXPECT_EQ(manager.script.patternsRead,
              (Paths{Pattern(Project({})), Pattern(Project({"a"})), Pattern(Project({"a", "b"})),
                     Pattern(Project({"c"}))}));
}

// Creation ticks of three files of one group (1.CGR and 3.CGR in subdirectories further down) and
// the file that stays; 2.CGR, of another group, is offered between them.
struct RivalCase {
    uint64_t first, third, fourth;
    const char* stays;
};

TEST_F(GroupScan, TheEarliestCreatedFileOfAGroupStaysInTheSlotOfTheFirstOffered) {
    const std::string one = Definition({"1.CGR"}, 1);
    const std::string two = Definition({"2.CGR"}, 2);
    const std::string three = Definition({"sub", "3.CGR"}, 1);
    const std::string four = Definition({"sub", "deeper", "4.CGR"}, 1);
    const std::vector<RivalCase> cases = {
        {10, 20, 30, "1.CGR"}, {30, 20, 10, "4.CGR"}, {20, 10, 30, "3.CGR"},
        {10, 10, 10, "1.CGR"}, {20, 10, 10, "3.CGR"},
    };
    for (const RivalCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.third) + " " +
                     std::to_string(c.fourth));
        ChosenCreationTimes times;
        times.Set(one, c.first);
        times.Set(three, c.third);
        times.Set(four, c.fourth);
        times.Set(two, 1);
        ASSERT_TRUE(ScanProject());
        const std::string stays = c.stays == std::string("1.CGR")   ? one
                                  : c.stays == std::string("3.CGR") ? three
                                                                    : four;
        EXPECT_EQ(Listed(), (Paths{stays, two}));
        ASSERT_NE(scan.FindEntry(TestGuid(1)), nullptr);
        EXPECT_EQ(scan.FindEntry(TestGuid(1))->path, stays);
    }
}

TEST_F(GroupScan, AFileWhoseCreationTimeCannotBeReadIsLeftOut) {
    const std::string one = Definition({"1.CGR"}, 1);
    const std::string two = Definition({"2.CGR"}, 2);
    const std::string three = Definition({"sub", "3.CGR"}, 1);
    ChosenCreationTimes times;
    times.Fail(one);
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), (Paths{two, three}));
}

// The attribute queries made while it is set, by path.
std::map<std::string, int>* askedAttributes = nullptr;

DWORD CountingAttributes(LPCSTR name) {
    if (askedAttributes != nullptr) ++(*askedAttributes)[name];
    return Win32Layer_Defaults()->getFileAttributes(name);
}

TEST_F(GroupScan, AScanAsksEveryFileForItsAttributesOnce) {
    const std::string plain =
        TempTree::WriteAt(Project({"Project.CGR"}), "an ordinary group file, no trailer");
    const std::string a = Definition({"a.CGR"}, 1);
    const std::string b = Definition({"sub", "b.CGR"}, 2);
    std::map<std::string, int> asked;
    askedAttributes = &asked;
    Win32Layer_Calls()->getFileAttributes = CountingAttributes;
    const bool scanned = ScanProject();
    Win32Layer_Restore();
    askedAttributes = nullptr;
    ASSERT_TRUE(scanned);
    EXPECT_EQ(Listed(), (Paths{a, b}));
    EXPECT_EQ(asked, (std::map<std::string, int>{{plain, 1}, {a, 1}, {b, 1}}))
        << "a file whose trailer was read is listed without a second look";
}

TEST_F(GroupScan, AddEntryTakesOnlyFilesItCanOpenAndLeavesTheRestToTheCaller) {
    const std::string file = Definition({"a.CGR"}, 1);
    std::vector<std::string> unopenable = {Project({"missing.CGR"}), Project({})};
    if (testplatform::kHasFifos) {
        unopenable.push_back(Project({"pipe.CGR"}));
        ASSERT_TRUE(testplatform::MakeFifo(unopenable.back()));
    }
    for (const std::string& path : unopenable) {
        SCOPED_TRACE(path);
        GroupFileEntry entry{};
        CopyPathText(entry.path, path.c_str());
        entry.groupGuid = TestGuid(1);
        EXPECT_FALSE(scan.AddEntry(&entry));
    }
    auto* entry = new GroupFileEntry{};
    CopyPathText(entry->path, file.c_str());
    entry->groupGuid = TestGuid(1);
    EXPECT_TRUE(scan.AddEntry(entry));
    EXPECT_EQ(scan.FindEntry(TestGuid(1)), entry);
    scan.Clear();
    EXPECT_EQ(scan.FindEntry(TestGuid(1)), nullptr);
    EXPECT_EQ(scan.entries.GetItemCount(), 0);
}

struct RootCase {
    std::string path;
    bool scanned;
    std::string root;
};

TEST_F(GroupScan, RescanCutsItsPathBackToADirectoryAndScansOnlyRootsOfFiveCharactersOrMore) {
    const std::string sep = kPathSeparatorText;
    const std::string a = Definition({"a.CGR"}, 1);
    const std::vector<RootCase> cases = {
        {"ab" + sep + "x", false, "ab"},
        {"abcd" + sep + "x.CGR", false, "abcd"},
        {"abcde" + sep + "x.CGR", true, "abcde"},
        {"abcdefgh", false, "a"},
        {"", false, ""},
        {Project({}) + sep, true, Project({})},
        {Project({"Project.CGR"}), true, Project({})},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(ScanProject());
        ASSERT_EQ(Listed(), Paths{a});
        manager.modulePaths.clear();
        EXPECT_EQ(scan.Rescan(c.path.c_str()), c.scanned);
        EXPECT_EQ(scan.GetRootDirectory(), c.root);
        EXPECT_EQ(manager.modulePaths.size(), c.scanned ? 1u : 0u) << "a lister per scanned root";
        EXPECT_EQ(Listed(), c.root == Project({}) ? Paths{a} : Paths{});
    }
}

TEST_F(GroupScan, ADriveLetterPathGivesARootOfTwoCharactersAndIsRefused) {
    IU_SKIP_UNLESS_WINDOWS("drive letters");
    Definition({"a.CGR"}, 1);
    ASSERT_TRUE(ScanProject());
    manager.modulePaths.clear();
    EXPECT_FALSE(scan.Rescan("C:\\x"));
    EXPECT_STREQ(scan.GetRootDirectory(), "C:");
    EXPECT_EQ(scan.entries.GetItemCount(), 0);
    EXPECT_TRUE(manager.modulePaths.empty()) << "nothing is scanned";
    // The drive of the tree itself: a root of three characters, refused the same way.
    const std::string drive = tree.Root().substr(0, 3);
    EXPECT_FALSE(scan.Rescan((drive + "Project.CGR").c_str()));
    EXPECT_EQ(scan.GetRootDirectory(), tree.Root().substr(0, 2));
}

// A file that another program holds open without sharing cannot be opened by the scan (which
// itself opens without sharing) and is left out; once it is closed, the next scan lists it.
TEST_F(GroupScan, AFileOpenElsewhereWithoutSharingIsNotListed) {
    const std::string held = Definition({"held.CGR"}, 1);
    const std::string free = Definition({"sub", "free.CGR"}, 2);
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), Paths{free});
    CloseHandle(holder);
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), (Paths{held, free}));
}

TEST_F(GroupScan, RescanOfNullEmptiesTheListAndKeepsTheRoot) {
    Definition({"a.CGR"}, 1);
    ASSERT_TRUE(ScanProject());
    EXPECT_FALSE(scan.Rescan(nullptr));
    EXPECT_EQ(scan.entries.GetItemCount(), 0);
    EXPECT_EQ(scan.GetRootDirectory(), Project({}));
}

TEST_F(GroupScan, PathsThatWouldNotFitArePassedOverNeverCutAndTheRestIsScanned) {
    // A directory whose path is 200 characters long.
    const std::string base = Project({std::string(200 - Project({}).size() - 1, 'p')});
    ASSERT_EQ(base.size(), 200u);
    const std::string sep = kPathSeparatorText;
    auto name = [](char c, size_t length) { return std::string(length - 4, c) + ".CGR"; };
    const std::string fits =
        TempTree::WriteAt(base + sep + name('a', 57), DefinitionFileBytes(TestGuid(1)));
    const std::string tooLong = base + sep + name('b', 58);
    ASSERT_EQ(fits.size(), 258u);
    TempTree::WriteAt(tooLong, DefinitionFileBytes(TestGuid(2)));
    // What a cut of the too-long path would name, a definition file as well.
    TempTree::WriteAt(tooLong.substr(0, 258), DefinitionFileBytes(TestGuid(3)));
    // A subdirectory of 259 characters cannot take its search pattern; one of 261 does not fit.
    TempTree::WriteAt(base + sep + std::string(58, 'd') + sep + "x.CGR",
                      DefinitionFileBytes(TestGuid(4)));
    TempTree::WriteAt(base + sep + std::string(60, 'e') + sep + "y.CGR",
                      DefinitionFileBytes(TestGuid(5)));
    const std::string after =
        TempTree::WriteAt(base + sep + "zz" + sep + "z.CGR", DefinitionFileBytes(TestGuid(6)));
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), (Paths{fits, after}));
    for (const std::string& pattern : manager.script.patternsRead) {
        EXPECT_LE(pattern.size(), 259u) << pattern;
    }
    EXPECT_EQ(manager.script.alive, 0);
}

TEST_F(GroupScan, WithoutADirectoryListerNothingIsScanned) {
    Definition({"a.CGR"}, 1);
    const std::string module =
        JoinPath(JoinPath(engine->GetApplicationPath(), "channels"), "Directory") +
        kDynamicLibraryExtension;
    for (TestChannelManager::Mode mode :
         {TestChannelManager::Mode::Missing, TestChannelManager::Mode::WrongType}) {
        manager.mode = mode;
        manager.modulePaths.clear();
        EXPECT_TRUE(ScanProject());
        EXPECT_EQ(scan.entries.GetItemCount(), 0);
        EXPECT_EQ(manager.modulePaths, Paths{module});
    }
}

TEST_F(GroupScan, NamesThatCannotBeReadAreSkippedAndTheRestOfTheTreeIsScanned) {
    const std::string a = Definition({"a.CGR"}, 1);
    const std::string b = Definition({"sub", "b.CGR"}, 2);
    if (testplatform::kHasFifos) {
        ASSERT_TRUE(testplatform::MakeFifo(Project({"pipe.CGR"})));
    }
    tree.MakeDirectory({"proj", "folder.CGR"});
    // Listed as files although they are none (or gone by now), and a null subdirectory name.
    manager.script.extraFileNames = {"folder.CGR", "vanished.CGR", ""};
    manager.script.nullDirectoryName = true;
    ASSERT_TRUE(ScanProject());
    EXPECT_EQ(Listed(), (Paths{a, b}));
}

// ---- Loading ----

TEST_F(GroupScan, LoadAllLoadsInListOrderEveryGroupThatNoLoadedDefinitionChannelCarries) {
    const std::string a = Definition({"a.CGR"}, 1);
    Definition({"b.CGR"}, 2);
    const std::string c = Definition({"c.CGR"}, 3);
    ASSERT_TRUE(ScanProject());
    engine->RemoveChannelGroup(engine->AddChannelGroup(new StandInChannelGroup("gone", GUID{})));
    engine->AddChannelGroup(new StandInChannelGroup("untyped", GUID{}));
    // Group 2 is loaded; its definition channel is not the first typed channel of its group.
    auto* loaded = new StandInChannelGroup("b loaded", TestGuid(2));
    loaded->AddChannel(new OtherTypedChannel());
    loaded->AddChannel(new TestDefinitionChannel(InterfaceDef{TestGuid(2), TestGuid(99)}));
    engine->AddChannelGroup(loaded);
    scan.LoadAll();
    EXPECT_EQ(engine->loads, (Paths{a, c}));
}

// A group whose typed channels the host cannot count, once.
class UncountableGroup : public StandInChannelGroup {
public:
    UncountableGroup() : StandInChannelGroup("uncountable", GUID{}) {}
    int GetTypedChannelCount() override {
        if (throws-- > 0) throw std::runtime_error("the host cannot tell");
        return StandInChannelGroup::GetTypedChannelCount();
    }
    int throws = 1;
};

TEST_F(GroupScan, LoadAllPassesOverAThrowingLoadAndAnUntellableStateAndGoesOn) {
    const std::string a = Definition({"a.CGR"}, 1);
    const std::string b = Definition({"b.CGR"}, 2);
    ASSERT_TRUE(ScanProject());
    const Paths listed = Listed();
    // The first load throws once its group is in; the walk still loads the next.
    engine->onLoaded = [&](const std::string& path, const GUID&) {
        if (path == listed[0]) throw std::runtime_error("the host failed");
    };
    EXPECT_NO_THROW(scan.LoadAll());
    EXPECT_EQ(engine->loads, listed);

    // Whether the first entry's group is loaded cannot be told: it is passed over, not loaded.
    engine->loads.clear();
    for (int i = engine->GetChannelGroupCount() - 1; i >= 0; --i) engine->RemoveChannelGroup(i);
    engine->onLoaded = nullptr;
    engine->AddChannelGroup(new UncountableGroup());
    EXPECT_NO_THROW(scan.LoadAll());
    EXPECT_EQ(engine->loads, Paths{listed[1]});
}

// Out of memory on either of the two codes Windows has for it (the layer there reports both).
TEST_F(GroupScan, EitherOutOfMemoryCodeOfTheFileLayerCutsTheScanShort) {
    Definition({"a.CGR"}, 1);
    for (const DWORD code : {ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY}) {
        SCOPED_TRACE(code);
        static DWORD failure = 0;
        failure = code;
        Win32Layer_Calls()->createFile = [](LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                            DWORD, HANDLE) -> HANDLE {
            SetLastError(failure);
            return INVALID_HANDLE_VALUE;
        };
        ScanProject();
        EXPECT_TRUE(scan.CutShort());
        Win32Layer_Restore();
        ASSERT_TRUE(ScanProject());
        EXPECT_FALSE(scan.CutShort());
    }
}

// As on Windows, a call that succeeds leaves the last error as it was: a memory failure met
// before a name's attributes were read says nothing of that name.
TEST_F(GroupScan, AnEarlierMemoryErrorDoesNotCutTheScanShortAtANameThatIsNoFile) {
    const std::string device = Definition({"device.CGR"}, 1);
    const std::string below = Definition({"sub", "b.CGR"}, 2);
    static std::string* named = nullptr;
    named = const_cast<std::string*>(&device);
    Win32Layer_Calls()->getFileAttributes = [](LPCSTR path) -> DWORD {
        if (*named == path) return FILE_ATTRIBUTE_DEVICE;
        return Win32Layer_Defaults()->getFileAttributes(path);
    };
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_TRUE(ScanProject());
    EXPECT_FALSE(scan.CutShort());
    EXPECT_EQ(Listed(), Paths{below}) << "a device is no regular file; the walk went on";
}

TEST_F(GroupScan, LoadEntryTellsWhetherTheEngineReturnedAGroup) {
    const std::string a = Definition({"a.CGR"}, 1);
    ASSERT_TRUE(ScanProject());
    EXPECT_FALSE(scan.LoadEntry(TestGuid(5)));
    EXPECT_TRUE(engine->loads.empty()) << "an unknown GUID loads nothing";
    EXPECT_TRUE(scan.LoadEntry(TestGuid(1)));
    engine->loadInstead = [](const char*) -> Zem_ChannelGroup* { return nullptr; };
    EXPECT_FALSE(scan.LoadEntry(TestGuid(1)));
    EXPECT_EQ(engine->loads, (Paths{a, a}));
    EXPECT_EQ(engine->loadFlags, (std::vector<int>{0, 0}));
}

TEST_F(GroupScan, ALoadThatRebuildsTheListBeingWalkedLoadsEveryFileOnce) {
    const std::string a = Definition({"a.CGR"}, 1);
    const std::string b = Definition({"b.CGR"}, 2);
    const std::string c = Definition({"c.CGR"}, 3);
    const std::string d = Project({"d.CGR"});
    ASSERT_TRUE(ScanProject());
    // Loading a adds a file, rescans this very list (deleting every entry) and walks it again.
    engine->onLoaded = [&](const std::string&, const GUID& loaded) {
        if (!GuidEquals(loaded, TestGuid(1))) return;
        TempTree::WriteAt(d, DefinitionFileBytes(TestGuid(4)));
        ASSERT_TRUE(ScanProject());
        scan.LoadAll();
    };
    scan.LoadAll();
    EXPECT_EQ(engine->loads, (Paths{a, b, c, d}));
    EXPECT_EQ(engine->pathsChangedDuringLoad, 0);
}

}  // namespace
