// GroupFileEndToEndTest.cpp - The object model as a host runs it: channel modules and the
// registry loaded from the application directory, definitions and instances from group files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "EngineFixture.h"
#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "SampleObjectModel.h"
#include "TestGuids.h"
#include "TrailerFiles.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Writes small group files, loads them through the engine and checks how definitions and instances
// meet in the registry. SetUp copies the built application, loads its modules and creates the
// registry, which must come before any group is loaded. WriteDefinitions puts a fixed header and a
// trailer around a body, and WriteTiles uses it for a class that refers to an interface in another
// file. The tests load the files in order of dependence, or leave a dependency out and look for
// the file name and line in the engine's messages. The GUID texts here match the TestGuid numbers
// used in the lookups.
const std::string kGeometry = FormatGuidText(TestGuid(1));
const std::string kTiles = FormatGuidText(TestGuid(2));
const std::string kShape = FormatGuidText(TestGuid(100));
const std::string kTile = FormatGuidText(TestGuid(200));

class GroupFileObjects : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        const std::string app = tree.Path("built");
        std::string error;
        ASSERT_TRUE(CopyBuiltApplication(app, error)) << error;
        // LoadChannelModules searches under this path, so it must be set first.
        engine->SetApplicationPath(app.c_str());
        ASSERT_GE(engine->LoadChannelModules(), 3);
        registry = static_cast<Oru_InterfaceUnique*>(engine->CreateRegistryChannel());
        ASSERT_NE(registry, nullptr);
    }
    // The registry goes with the engine, after every group.

    std::string WriteDefinitions(const std::string& name, uint32_t group, const std::string& body) {
        const std::string path = tree.Path(name);
        std::string error;
        // The group's GUID goes in twice, as text in the header and as the value for the trailer,
        // and both come from the same number. EXPECT is used because the method returns a value.
        EXPECT_TRUE(WriteDefinitionGroupFile(path,
                                             "VantorGroup 1\nGuid " +
                                                 FormatGuidText(TestGuid(group)) +
                                                 "\nChannel Definition\n" + body,
                                             TestGuid(group), error))
            << error;
        return path;
    }
    // Tiles.CGR: the class Tile with one position, Shape = Geometry/Shape, and then extra.
    std::string WriteTiles(const std::string& extra) {
        return WriteDefinitions("Tiles.CGR", 2,
                                "Channel Class Tile\nGuid = " + kTile + "\ninterface.Shape = " +
                                    kGeometry + "/" + kShape + "\n" + extra);
    }
    // Joins the messages into one text, to be searched or printed when a load fails.
    std::string SinkC() const {
        std::string all;
        for (const std::string& line : Lines(engine->messageSinkC)) all += line + "\n";
        return all;
    }

    TempTree tree;
    Oru_InterfaceUnique* registry = nullptr;
};

TEST_F(GroupFileObjects, DefinitionsAndInstancesLoadFromFilesAndMeetInTheRegistry) {
    const std::string geometry = WriteDefinitions("Geometry.CGR", 1,
                                                  "Channel Interface Shape\n"
                                                  "Guid = " +
                                                      kShape +
                                                      "\n"
                                                      "member.Area = number 1\n"
                                                      "member.Serial = private number 7\n");
    // Area is given at three levels: the interface's default is 1, the class sets 4 and the
    // instance below sets 2.5. Three different numbers show which level a later read came from.
    const std::string tiles = WriteTiles("value.Shape.Area = 4\n");
    const std::string project =
        tree.Write("Project.CGR", "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(5)) +
                                      "\n"
                                      "Channel ClassInstance first tile\n"
                                      "Class = " +
                                      kTiles + "/" + kTile +
                                      "\n"
                                      "value.Shape.Area = 2.5\n");
    // The order matters: the class names an interface of the first file, and the instance names
    // the class of the second.
    ASSERT_NE(engine->LoadChannelGroup(geometry.c_str(), 0), nullptr) << SinkC();
    ASSERT_NE(engine->LoadChannelGroup(tiles.c_str(), 0), nullptr) << SinkC();
    Zem_ChannelGroup* projectGroup = engine->LoadChannelGroup(project.c_str(), 0);
    ASSERT_NE(projectGroup, nullptr) << SinkC();

    auto* instance = dynamic_cast<ClassInstanceChannel*>(projectGroup->GetChannel(0));
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->GetChannelName(), "first tile");
    EXPECT_EQ(instance->GetChannelGroup(), projectGroup);
    EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), 2.5);
    const int id = instance->GetUniqueID(0);
    ASSERT_GE(id, 0);

    const InterfaceDef shapeDef{TestGuid(1), TestGuid(100)};
    const ClassDef tileDef{TestGuid(2), TestGuid(200)};
    // Compares pointers, so the registry has to reach the very value the instance holds and not an
    // equal copy.
    EXPECT_EQ(registry->GetMember(id, shapeDef, 0), instance->GetValue("Shape.Area"));
    // The class's own value is still 4, so the instance's 2.5 went into a separate storage.
    EXPECT_EQ(
        static_cast<MemberValue*>(registry->GetMemberOfClass(tileDef, shapeDef, 0))->GetNumber(),
        4.0);
    // Member 1 is the private Serial. The project's group is refused; group 0, the first one
    // loaded and the one that defines Shape, is let through.
    EXPECT_FALSE(registry->CheckPrivateState(projectGroup, shapeDef, 1));
    EXPECT_TRUE(registry->CheckPrivateState(engine->GetChannelGroup(0), shapeDef, 1));
    auto* shape = dynamic_cast<InterfaceChannel*>(registry->GetInterface(shapeDef));
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->GetChannelName(), "Shape");
    EXPECT_TRUE(GuidEquals(shape->GetDef().groupGuid, TestGuid(1))) << "the group file's GUID";
    EXPECT_TRUE(SinkC().empty()) << SinkC();
}

TEST_F(GroupFileObjects, AClassNamingAnInterfaceItsLoadedGroupLacksFailsTheLoadAtItsLine) {
    // An empty body still gives a group with the right GUID, so the load below fails for the
    // missing interface and not for a missing group.
    const std::string geometry = WriteDefinitions("Geometry.CGR", 1, "");
    const std::string tiles = WriteTiles("");
    ASSERT_NE(engine->LoadChannelGroup(geometry.c_str(), 0), nullptr) << SinkC();
    EXPECT_EQ(engine->LoadChannelGroup(tiles.c_str(), 0), nullptr);
    const std::string messages = SinkC();
    EXPECT_NE(messages.find(tiles + ":6"), std::string::npos) << messages;
    EXPECT_NE(messages.find("interface.Shape"), std::string::npos) << messages;
    EXPECT_EQ(registry->GetInterfaceClassCount(), 0) << "the refused class never registered";
}

TEST_F(GroupFileObjects, AnInstanceOfAClassThatIsNowhereFailsItsGroupAndLeavesNoID) {
    // The class is also looked for in the host's Include tree: one of the test's own, with the
    // Directory module to list it. The scan opens the files it finds without sharing, and other
    // tests copy the built application's Include files meanwhile.
    const std::string directory = std::string("Directory") + kDynamicLibraryExtension;
    // A small application tree beside the one from SetUp, whose modules are loaded by now. It has
    // an empty Include and the one module needed to list it.
    tree.MakeDirectory("app/Include");
    tree.MakeDirectory("app/channels");
    std::error_code failure;
    // The source is the built application named by IU_APP_DIR, which must be set in the
    // environment.
    std::filesystem::copy_file(Native(std::getenv("IU_APP_DIR") + ("/channels/" + directory)),
                               tree.Path("app/channels/" + directory), failure);
    ASSERT_FALSE(failure) << failure.message();
    // From here on the search for the class goes to the small tree, so the switch has to come
    // before the load.
    engine->SetApplicationPath(tree.Path("app").c_str());
    const std::string project = tree.Write(
        "Project.CGR", "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(5)) +
                           "\nChannel ClassInstance\nClass = " + FormatGuidText(TestGuid(77)) +
                           "/" + kTile + "\n");
    EXPECT_EQ(engine->LoadChannelGroup(project.c_str(), 0), nullptr);
    EXPECT_NE(SinkC().find(project + ":4"), std::string::npos) << SinkC();
    // No info at ID 0 shows that the refused instance did not keep the ID.
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
}

}  // namespace
