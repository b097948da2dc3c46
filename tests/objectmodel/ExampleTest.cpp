// ExampleTest.cpp - The bundled example as the build stamps it: every definition file carries
// its group's GUID, and the project's instances load, morph and keep their private members.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "EngineFixture.h"
#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "SampleObjectModel.h"
#include "TrailerFiles.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Runs the bundled example project against the built application, with both copied into a
// temporary tree so that loading works on copies. SetUp loads the channel modules and creates the
// registry; the test then loads the definition groups before the project group whose instances use
// them. LoadDefinitions compares the GUID in a file's trailer with that of the loaded group. After
// that the test morphs one instance into another class and checks its values, its ID and the
// access to a private member. Guid records a test failure for text it cannot parse but still
// returns.
GUID Guid(const char* text) {
    GUID guid{};
    EXPECT_TRUE(ParseGuidText(text, guid)) << text;
    return guid;
}

class BundledExample : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        const std::string app = tree.Path("app");
        std::string error;
        ASSERT_TRUE(CopyBuiltApplication(app, error)) << error;
        // Ends in a slash because the tests append file names directly.
        include = app + "/Include/";
        std::error_code failure;
        // With an error_code the copy reports failure instead of throwing, so the assertion below
        // can print the reason.
        std::filesystem::copy(IU_EXAMPLE_DIR, tree.Path("example"),
                              std::filesystem::copy_options::recursive, failure);
        ASSERT_FALSE(failure) << failure.message();
        project = tree.Path("example") + "/";
        // The path has to be set before the modules are loaded, because they come from the
        // application copied above.
        engine->SetApplicationPath(app.c_str());
        ASSERT_GE(engine->LoadChannelModules(), 3);
        registry = static_cast<Oru_InterfaceUnique*>(engine->CreateRegistryChannel());
        ASSERT_NE(registry, nullptr);
    }
    // Loads a definition file and checks that its trailer names the group it loads as.
    Zem_ChannelGroup* LoadDefinitions(const std::string& path) {
        bool hasTrailer = false;
        GUID trailerGuid{};
        std::string error;
        // The trailer is read from the file on its own, so the comparison below has a GUID that
        // does not come from the loaded group.
        EXPECT_TRUE(ReadFileDefinitionTrailer(path, hasTrailer, trailerGuid, error)) << error;
        EXPECT_TRUE(hasTrailer) << path;
        Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
        EXPECT_NE(group, nullptr) << path;
        // The EXPECT above does not leave the method, and an ASSERT cannot be used where a value
        // is returned, so null has to be kept out here.
        if (group != nullptr) {
            EXPECT_TRUE(GuidEquals(group->GetGroupGuid(), trailerGuid)) << path;
        }
        return group;
    }

    TempTree tree;
    std::string include;
    std::string project;  // a copy of the bundled example project
    Oru_InterfaceUnique* registry = nullptr;
};

TEST_F(BundledExample, LoadsMorphsAndGuardsItsPrivateMemberAsTheReadmeSays) {
    // In dependency order, as the module's own loading would bring them in.
    Zem_ChannelGroup* geometry = LoadDefinitions(include + "Geometry.CGR");
    LoadDefinitions(include + "Furniture.CGR");
    LoadDefinitions(include + "Decor/Decor.CGR");
    Zem_ChannelGroup* parts = LoadDefinitions(project + "Parts.CGR");
    // Loaded directly and not through LoadDefinitions, since this file holds instances and no
    // trailer is asked of it.
    Zem_ChannelGroup* workshop = engine->LoadChannelGroup((project + "Workshop.CGR").c_str(), 0);
    ASSERT_TRUE(geometry && parts && workshop);
    EXPECT_EQ(registry->GetInterfaceCount(), 5);
    EXPECT_EQ(registry->GetInterfaceClassCount(), 4);

    auto* crate = dynamic_cast<ClassInstanceChannel*>(workshop->GetChannel(0));
    auto* table = dynamic_cast<ClassInstanceChannel*>(workshop->GetChannel(1));
    ASSERT_TRUE(crate && table);
    EXPECT_STREQ(crate->GetChannelName(), "crate-1");
    EXPECT_EQ(crate->GetValue("Label.Tag")->GetText(), "fragile");
    EXPECT_EQ(table->GetValue("Position.X")->GetNumber(), 3.0);

    const ClassDef tableClass{Guid("{048676DB-CA30-40F6-937D-4D241082DB32}"),
                              Guid("{6209C4C3-5F61-46B4-8684-FC090A2C82E5}")};
    // ID and reference are taken before the morph, so the checks after it show that references
    // held elsewhere outlive the change of class.
    const int id = crate->GetUniqueID(0);
    const int reference = registry->GetClassInstanceIDRef(id);
    ASSERT_TRUE(crate->MorphInto(tableClass));
    EXPECT_EQ(crate->GetUniqueID(0), id);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, reference));
    // Area and Label come through the morph. Position.X reads 0 and not the 3 of the other table,
    // so the crate has a value of its own, and Label.Tag is gone because the new class has no such
    // position.
    EXPECT_EQ(crate->GetValue("Shape.Area")->GetNumber(), 2.5);
    EXPECT_EQ(crate->GetValue("Shape.Label")->GetText(), "crate");
    EXPECT_EQ(crate->GetValue("Colour.Hue")->GetNumber(), 0.1);
    EXPECT_EQ(crate->GetValue("Position.X")->GetNumber(), 0.0);
    EXPECT_EQ(crate->GetValue("Label.Tag"), nullptr);

    const InterfaceDef shape{Guid("{EBA0B8C2-9C26-486D-8069-076569001165}"),
                             Guid("{C9FA7C22-BED3-4303-887F-1081DEAC9185}")};
    // Member 2 is private: the project's group is refused, while the group that defines the
    // interface may reach it.
    EXPECT_FALSE(registry->CheckPrivateState(workshop, shape, 2)) << "Shape.Serial";
    EXPECT_TRUE(registry->CheckPrivateState(geometry, shape, 2));

    const InterfaceDef handle{parts->GetGroupGuid(),
                              Guid("{DD22557F-3CE9-4886-A692-D23BC2E5B41D}")};
    EXPECT_EQ(registry->GetInterface(handle), nullptr) << "Parts lacks a Handle";
    // Checked last, so it covers the loads, the morph and the lookup that found nothing.
    EXPECT_TRUE(engine->messageSinkC.Messages().empty());
}

}  // namespace
