// EndToEndTest.cpp - Definition loading with the stand-in host's real pieces: group files on a
// temporary tree loaded by the engine, the host's Directory module listing them, the sample
// object model's interfaces and classes registering with a real registry channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DefinitionTestSupport.h"
#include "ObjectModelGroupFiles.h"
#include "SampleObjectModel.h"
#include "TestGuids.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using Paths = std::vector<std::string>;

// Runs whole lookups against a real registry: a test lays out project and host trees, asks for an
// interface or class, then compares the load paths the engine recorded, the files on disk and the
// messages in the sink. The numbers given to the file builders and to the matching lookups are the
// group first, the item second. SetUp registers the object model's types after the base has run,
// because it needs the base fixture's engine. Tests clear the recorded loads where earlier ones
// would blur the check.
class EndToEnd : public RealHostFixture {
protected:
    void SetUp() override {
        RealHostFixture::SetUp();
        RegisterObjectModelTypes(*engine);
    }
};

TEST_F(EndToEnd, AHostOnlyDefinitionIsCopiedWithItsCompanionAndTheCopyIsLoaded) {
    OpenProject();
    const std::string bytes = InterfaceGroup(1, 10);
    Host({"shapes", "Shapes.CGR"}, bytes);
    Host({"shapes", "Shapes.iGR"}, "companion");
    Interface* shape = registry->GetOrInitInterface(TestInterfaceDef(1, 10));
    ASSERT_NE(shape, nullptr) << ::testing::PrintToString(SinkC());
    const std::string copy = tree.Path({"proj", "Include", "Shapes.CGR"});
    // Only the copy may be loaded; the host's own path in this list would mean that the original
    // was loaded too.
    EXPECT_EQ(engine->loads, Paths{copy});
    EXPECT_EQ(ReadWholeFile(copy), bytes);
    EXPECT_EQ(ReadWholeFile(tree.Path({"proj", "Include", "Shapes.iGR"})), "companion");
    ASSERT_NE(shape->GetInterfaceChannel()->GetChannelGroup(), nullptr);
    EXPECT_EQ(std::string(shape->GetInterfaceChannel()->GetChannelGroup()->GetFileName()), copy);
    EXPECT_TRUE(SinkC().empty());
}

// No project is opened here, so there is no Include directory to copy into, and the host's own
// path must be the one loaded.
TEST_F(EndToEnd, WithoutAProjectTheHostFileIsLoadedInPlaceAndNothingIsCopied) {
    const std::string host = Host({"shapes", "Shapes.CGR"}, InterfaceGroup(1, 10));
    EXPECT_NE(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(engine->loads, Paths{host});
    EXPECT_FALSE(Exists(tree.Path({"proj", "Include"})));
}

TEST_F(EndToEnd, ALoadedGroupWithoutTheInterfaceGivesTheMessagesAndLoadsNothing) {
    OpenProject();
    const std::string file = tree.Write({"proj", "Shapes.CGR"}, InterfaceGroup(1, 10));
    ASSERT_NE(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    engine->loads.clear();
    // Group 1 is loaded by now but holds item 10, not 11. The lookup must report that instead of
    // loading the same file again, which the list cleared above would show.
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 11)), nullptr);
    EXPECT_EQ(
        SinkC(),
        (Paths{"Error group loaded supposed to have an interface but it was not found  " + file,
               "interfaceCreation->GetChannelGroup() " + file}));
    EXPECT_TRUE(engine->loads.empty());
}

TEST_F(EndToEnd, AClassWhoseInterfacesLieInOtherGroupsLoadsThemAllNested) {
    OpenProject();
    const std::string classFile =
        tree.Write({"proj", "Tile.CGR"}, ClassGroup(3, 30, {{1, 10}, {2, 20}}));
    const std::string shapeFile = tree.Write({"proj", "lib", "Shape.CGR"}, InterfaceGroup(1, 10));
    Host({"Label.CGR"}, InterfaceGroup(2, 20));
    InterfaceCombination* tile = registry->GetOrInitInterfaceComb(TestClassDef(3, 30));
    ASSERT_NE(tile, nullptr) << ::testing::PrintToString(SinkC());
    ASSERT_EQ(tile->GetClassInterfaceCount(), 2);
    EXPECT_NE(tile->GetClassInterface(0), nullptr);
    EXPECT_NE(tile->GetClassInterface(1), nullptr);
    // The class file comes first, then its interfaces in the order the class names them: group 1
    // from a project subdirectory, group 2 as the copy made from the host tree.
    EXPECT_EQ(engine->loads,
              (Paths{classFile, shapeFile, tree.Path({"proj", "Include", "Label.CGR"})}));
    EXPECT_TRUE(SinkC().empty());
}

TEST_F(EndToEnd, LoadAllProjectFilesLoadsEveryProjectDefinitionAndNothingOfTheHostTree) {
    OpenProject();
    const std::string a = tree.Write({"proj", "A.CGR"}, InterfaceGroup(1, 10));
    const std::string b = tree.Write({"proj", "sub", "B.CGR"}, InterfaceGroup(2, 20));
    Host({"C.CGR"}, InterfaceGroup(3, 30));
    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{a, b}));
    EXPECT_FALSE(GroupLoaded(3));
    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{a, b})) << "loaded groups are not loaded again";
}

// Everything under a directory, to see that nothing there changed.
Paths TreeEntries(const std::string& root) {
    Paths entries;
    // With an error code in place of exceptions, a failure ends the walk, so a root that does not
    // exist gives an empty list.
    std::error_code ignored;
    for (std::filesystem::recursive_directory_iterator it(root, ignored), end; it != end;
         it.increment(ignored)) {
        entries.push_back(it->path().string());
    }
    // Directory iteration has no fixed order, so two snapshots can be compared only once sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST_F(EndToEnd, AProjectPathThatDoesNotFitLeavesItsParentUntouchedAndLoadsTheHostFileInPlace) {
    // The project's folder name is so long that a cut to 258 characters falls inside it: the
    // cut path would name the parent, where a sibling holds a file of the same group.
#if defined(_WIN32)
    GTEST_SKIP() << "the host and the module reach files through the ANSI file services, which "
                    "take no path longer than 259 characters";
#endif
    TempTree outer;
    // 250 letters stay below the 255-byte limit that common file systems set for one name, while
    // the whole path passes 258. With a root of 15 characters the directory is 15 + 1 + 250 = 266
    // long, and a cut at 258 would keep 242 of the letters.
    const std::string folder(250, 'f');
    const std::string project =
        TempTree::WriteAt(outer.Path({folder, "Project.CGR"}), GroupHeader(50));
    if (!Exists(project)) GTEST_SKIP() << "the file system takes no path of this length";
    ASSERT_GT(outer.Path({folder}).size(), 258u) << "a cut falls inside the folder name";
    // If the cut path were taken back to its parent and scanned, this file would answer for group
    // 1 and its path would show up in the loads instead of the host's.
    outer.Write({"sibling", "Shapes.CGR"}, InterfaceGroup(1, 10));
    const std::string host = Host({"Shapes.CGR"}, InterfaceGroup(1, 10));
    Zem_ChannelGroup* group = engine->LoadChannelGroup(project.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(SinkC());
    // This project lies outside the fixture's own tree, so it is loaded and marked as the project
    // by hand; its own load is then cleared from the record.
    engine->manager.SetProjectGroupIndex(engine->FindChannelGroupIndex(group));
    engine->loads.clear();
    const Paths before = TreeEntries(outer.Root());

    EXPECT_NE(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(engine->loads, Paths{host});
    EXPECT_EQ(TreeEntries(outer.Root()), before) << "nothing is written above or in the project";
}

TEST_F(EndToEnd, TheHostsListingFindsDefinitionFilesWhateverTheCaseOfTheirExtension) {
    OpenProject();
    const std::string lower = tree.Write({"proj", "a.cgr"}, InterfaceGroup(1, 10));
    const std::string mixed = tree.Write({"proj", "b.CgR"}, InterfaceGroup(2, 20));
    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{lower, mixed}));
}

TEST_F(EndToEnd, HostEventFourStartsTheScansOver) {
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    const std::string late = Host({"Late.CGR"}, InterfaceGroup(1, 10));
    // Still a miss although the file now exists: the lookup before it has already scanned the
    // tree, and that result stays in use until the event drops it. Without that earlier lookup the
    // file would be found here.
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    engine->SendEvent(4, 0);
    EXPECT_NE(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(engine->loads, Paths{late});
}

TEST_F(EndToEnd, ANestedLoadThatCopiesAndRescansTheListLoadAllWalksLoadsEachGroupOnce) {
    OpenProject();
    // Tile is listed first; loading it asks for Shape (only in the host tree: copied, and the
    // project list that LoadAll walks is rebuilt) and for Label (further down the same list).
    const std::string tile =
        tree.Write({"proj", "A_Tile.CGR"}, ClassGroup(3, 30, {{1, 10}, {2, 20}}));
    const std::string label = tree.Write({"proj", "B_Label.CGR"}, InterfaceGroup(2, 20));
    Host({"Shape.CGR"}, InterfaceGroup(1, 10));
    registry->LoadAllProjectFiles();
    // Label is loaded from within Tile's load, before the walk reaches its entry, and Shape's copy
    // joins the rebuilt list under Include. Neither may appear a second time.
    EXPECT_EQ(engine->loads, (Paths{tile, tree.Path({"proj", "Include", "Shape.CGR"}), label}));
    EXPECT_NE(registry->GetInterfaceComb(TestClassDef(3, 30)), nullptr);
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());
}

}  // namespace
