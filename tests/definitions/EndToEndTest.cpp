// EndToEndTest.cpp - Definition loading with the stand-in host's real pieces: group files on a
// temporary tree loaded by the engine, the host's Directory module listing them, the sample
// object model's interfaces and classes registering with a real registry channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DefinitionTestSupport.h"
#include "GuidText.h"
#include "SampleObjectModel.h"
#include "TestGuids.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using Paths = std::vector<std::string>;

std::string GroupHeader(uint32_t group) {
    return "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(group)) + "\n";
}

// A definition group of one interface TestGuid(item) with one number member.
std::string InterfaceGroup(uint32_t group, uint32_t item) {
    return DefinitionFileBytes(TestGuid(group),
                               GroupHeader(group) + "Channel Definition\n" +
                                   "Channel Interface\nGuid = " + FormatGuidText(TestGuid(item)) +
                                   "\nmember.Value = number 1\n");
}

// A definition group of one class TestGuid(item) combining the given interfaces.
std::string ClassGroup(uint32_t group, uint32_t item,
                       const std::vector<std::pair<uint32_t, uint32_t>>& interfaces) {
    std::string text = GroupHeader(group) + "Channel Definition\nChannel Class\nGuid = " +
                       FormatGuidText(TestGuid(item)) + "\n";
    int position = 0;
    for (const auto& def : interfaces) {
        text += "interface.P" + std::to_string(position++) + " = " +
                FormatDefText(TestInterfaceDef(def.first, def.second)) + "\n";
    }
    return DefinitionFileBytes(TestGuid(group), text);
}

class EndToEnd : public DefinitionsFixture {
protected:
    void SetUp() override {
        DefinitionsFixture::SetUp();
        const char* built = std::getenv("IU_APP_DIR");
        ASSERT_NE(built, nullptr) << "IU_APP_DIR names the built application directory";
        // The temporary application directory takes copies of the built channel modules.
        std::error_code copied;
        std::filesystem::copy(JoinPath(built, "channels"), tree.Path({"app", "channels"}),
                              std::filesystem::copy_options::recursive, copied);
        ASSERT_FALSE(copied) << copied.message();
        engine->channelManager = &engine->manager;
        engine->realLoading = true;
        RegisterObjectModelTypes(*engine);
        registry = new Oru_InterfaceUnique();
        engine->SetRegistryChannel(registry);
        registry->OneTimeInitialize();
    }
    void TearDown() override {
        // The object model's channels leave the registry while it still exists.
        for (int i = engine->GetChannelGroupCount() - 1; i >= 0; --i) engine->RemoveChannelGroup(i);
        engine->SetRegistryChannel(nullptr);
        delete registry;
        DefinitionsFixture::TearDown();
    }
    // Loads the project group file (an ordinary group file) and makes it the current project.
    void OpenProject() {
        const std::string file = tree.Write({"proj", "Project.CGR"}, GroupHeader(50));
        Zem_ChannelGroup* project = engine->LoadChannelGroup(file.c_str(), 0);
        ASSERT_NE(project, nullptr) << ::testing::PrintToString(SinkC());
        engine->manager.SetProjectGroupIndex(engine->FindChannelGroupIndex(project));
        engine->loads.clear();
    }
    std::string Host(const std::vector<std::string>& parts, const std::string& bytes) {
        std::vector<std::string> full = {"app", "Include"};
        full.insert(full.end(), parts.begin(), parts.end());
        return tree.Write(full, bytes);
    }
    bool GroupLoaded(uint32_t group) const {
        for (int i = 0; i < engine->GetChannelGroupCount(); ++i) {
            Zem_ChannelGroup* g = engine->GetChannelGroup(i);
            if (g != nullptr && GuidEquals(g->GetGroupGuid(), TestGuid(group))) return true;
        }
        return false;
    }

    Oru_InterfaceUnique* registry = nullptr;
};

TEST_F(EndToEnd, AHostOnlyDefinitionIsCopiedWithItsCompanionAndTheCopyIsLoaded) {
    OpenProject();
    const std::string bytes = InterfaceGroup(1, 10);
    Host({"shapes", "Shapes.CGR"}, bytes);
    Host({"shapes", "Shapes.iGR"}, "companion");
    Interface* shape = registry->GetOrInitInterface(TestInterfaceDef(1, 10));
    ASSERT_NE(shape, nullptr) << ::testing::PrintToString(SinkC());
    const std::string copy = tree.Path({"proj", "Include", "Shapes.CGR"});
    EXPECT_EQ(engine->loads, Paths{copy});
    EXPECT_EQ(ReadWholeFile(copy), bytes);
    EXPECT_EQ(ReadWholeFile(tree.Path({"proj", "Include", "Shapes.iGR"})), "companion");
    ASSERT_NE(shape->GetInterfaceChannel()->GetChannelGroup(), nullptr);
    EXPECT_EQ(std::string(shape->GetInterfaceChannel()->GetChannelGroup()->GetFileName()), copy);
    EXPECT_TRUE(SinkC().empty());
}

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

TEST_F(EndToEnd, HostEventFourStartsTheScansOver) {
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    const std::string late = Host({"Late.CGR"}, InterfaceGroup(1, 10));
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
    EXPECT_EQ(engine->loads, (Paths{tile, tree.Path({"proj", "Include", "Shape.CGR"}), label}));
    EXPECT_NE(registry->GetInterfaceComb(TestClassDef(3, 30)), nullptr);
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());
}

}  // namespace
