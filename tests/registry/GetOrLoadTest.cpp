// GetOrLoadTest.cpp - Get-or-load through the registry channel: registered items, loaded groups
// that lack the item, loading from disk (nested too), and the calls passed on to the definition
// file management.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "MockObjectModel.h"
#include "RegistryFixture.h"
#include "TestGuids.h"
#include "definitions/InterfaceManagement.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using ::testing::NiceMock;
using Paths = std::vector<std::string>;

// The messages are compared letter by letter, with the blank at the end. A missing interface gives
// two messages, kInterfaceMissing and then kInterfaceGroup, each with a group's file as its second
// text; a missing class gives just kClassMissing.
constexpr char kInterfaceMissing[] =
    "Error group loaded supposed to have an interface but it was not found ";
constexpr char kInterfaceGroup[] = "interfaceCreation->GetChannelGroup()";
constexpr char kClassMissing[] =
    "Error group loaded supposed to have a class but it was not found ";

// A loaded group that counts how often get-or-load looks at its typed channels.
class WatchedGroup : public StandInChannelGroup {
public:
    using StandInChannelGroup::StandInChannelGroup;
    // Counts and then passes the call on, so the group still behaves like a normal one.
    int GetTypedChannelCount() override {
        ++looks;
        return StandInChannelGroup::GetTypedChannelCount();
    }
    int looks = 0;
};

// Get-or-load goes through three places in turn. An item already registered is returned at once.
// Otherwise a loaded group with a matching definition channel ends the search with messages and
// null, and only without such a group is a file looked for on disk, loaded, and the registered
// items searched again. The tests tell these paths apart by the messages in sink C and by the
// engine's list of loads.
class GetOrLoad : public WithRegistry<DefinitionsFixture> {
protected:
    void SetUp() override {
        WithRegistry::SetUp();
        projectFile = tree.Write({"proj", "Project.CGR"}, "the project's own group file");
        // The project is known to the manager as the index of a loaded group, whose file path
        // leads to the proj folder. Its GUID number 50 keeps clear of the small numbers the tests
        // use.
        manager.projectIndex =
            engine->AddChannelGroup(new StandInChannelGroup(projectFile.c_str(), TestGuid(50)));
    }
    // A loaded group holding a definition channel of groupGuid; returns its slot.
    int AddLoadedDefinition(const char* fileName, const GUID& groupGuid) {
        return engine->AddChannelGroup(DefinitionGroup(fileName, groupGuid));
    }
    // Puts a definition file for that group into the project folder and returns its path. Nothing
    // is loaded yet.
    std::string ProjectDefinition(const std::string& name, uint32_t group) {
        return tree.Write({"proj", name}, DefinitionFileBytes(TestGuid(group)));
    }
    // The two-text messages of sink C as (text, file) pairs.
    std::vector<std::pair<std::string, std::string>> MessagesC() const {
        std::vector<std::pair<std::string, std::string>> messages;
        for (const DebugMessage& m : engine->messageSinkC.Messages()) {
            // Checked here so that a message of another form fails the test and does not pass with
            // an empty second text.
            EXPECT_EQ(m.form, DebugMessage::TwoTexts);
            messages.emplace_back(m.text, m.secondText);
        }
        return messages;
    }
    bool DiskUntouched() const { return engine->loads.empty() && manager.modulePaths.empty(); }

    std::string projectFile;
};

using Messages = std::vector<std::pair<std::string, std::string>>;

TEST_F(GetOrLoad, ARegisteredItemIsReturnedAtOnceWhateverGroupItNames) {
    NiceMock<MockInterface> interface;
    NiceMock<MockClass> combination;
    // The items are registered under group 1 but asked for below under group 2, with the same item
    // number. The match goes by the item alone.
    interface.WithDef(TestInterfaceDef(1, 10));
    combination.WithDef(TestClassDef(1, 20));
    registry->AddInterface(&interface);
    registry->AddInterfaceComb(&combination);
    auto* group = new WatchedGroup("loaded", TestGuid(2));
    // Group 2 is loaded and lacks both items, so reaching this step would count a look and send a
    // message.
    group->AddChannel(new TestDefinitionChannel(InterfaceDef{TestGuid(2), GUID{}}));
    engine->AddChannelGroup(group);

    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(2, 10)), &interface);
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(2, 20)), &combination);
    EXPECT_EQ(group->looks, 0);
    EXPECT_TRUE(MessagesC().empty());
    EXPECT_TRUE(DiskUntouched());
}

TEST_F(GetOrLoad, ALoadedGroupThatLacksTheItemGivesTheMessagesAndTheDiskIsNotTried) {
    // Both files could supply group 1, one in the project and one in the host's Include tree. The
    // empty load list at the end shows that a loaded group ends the search before either is tried.
    ProjectDefinition("one.CGR", 1);
    tree.Write({"app", "Include", "one.CGR"}, DefinitionFileBytes(TestGuid(1)));
    const std::string loaded = tree.Path({"loaded", "one.CGR"});
    AddLoadedDefinition(loaded.c_str(), TestGuid(1));

    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kInterfaceMissing, loaded}, {kInterfaceGroup, loaded}}));
    // Cleared so that the class lookup's messages stand alone.
    engine->messageSinkC.Clear();
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(1, 20)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kClassMissing, loaded}}));
    EXPECT_TRUE(DiskUntouched());
}

TEST_F(GetOrLoad, AGroupFromNoFileIsNamedAsAnEmptyText) {
    // A group without a file name has a null path; the message must carry an empty text in its
    // place.
    AddLoadedDefinition(nullptr, TestGuid(1));
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kInterfaceMissing, ""}, {kInterfaceGroup, ""}}));
    engine->messageSinkC.Clear();
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(1, 20)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kClassMissing, ""}}));
}

TEST_F(GetOrLoad, TheFirstMatchingGroupIsNamedAndGroupsWithoutADefinitionChannelArePassedOver) {
    // This group and the next have GUID 1 themselves, but neither holds a definition channel. What
    // counts is the group GUID in a definition channel, so the first match is the group named
    // first.
    engine->AddChannelGroup(new StandInChannelGroup("untyped", TestGuid(1)));
    auto* otherTyped = new StandInChannelGroup("other typed", TestGuid(1));
    otherTyped->AddChannel(new OtherTypedChannel());
    engine->AddChannelGroup(otherTyped);
    engine->RemoveChannelGroup(engine->AddChannelGroup(new StandInChannelGroup("gone", GUID{})));
    AddLoadedDefinition("first", TestGuid(1));
    AddLoadedDefinition("second", TestGuid(1));
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kInterfaceMissing, "first"}, {kInterfaceGroup, "first"}}));
}

TEST_F(GetOrLoad, TheSecondMessageNamesTheGroupTheDefinitionChannelBelongsTo) {
    StandInChannelGroup* found = DefinitionGroup("found", TestGuid(1));
    engine->AddChannelGroup(found);
    StandInChannelGroup owner("owner", TestGuid(2));
    // The channel normally belongs to the group it was found in. Pointing it elsewhere shows where
    // each name comes from: the first message takes the group the search found, the second asks
    // the channel for its own.
    found->GetTypedChannel(0)->SetChannelGroup(&owner);
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kInterfaceMissing, "found"}, {kInterfaceGroup, "owner"}}));
}

TEST_F(GetOrLoad, ADefinitionChannelOfNoGroupGivesOnlyTheFirstMessage) {
    StandInChannelGroup* group = DefinitionGroup("loaded", TestGuid(1));
    engine->AddChannelGroup(group);
    // With no group to ask for a file name, the second message is left out, and the lookup still
    // returns null.
    group->GetTypedChannel(0)->SetChannelGroup(nullptr);
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(MessagesC(), (Messages{{kInterfaceMissing, "loaded"}}));
}

TEST_F(GetOrLoad, AnItemFoundNowhereOrNotInItsFileGivesNullAndNoMessage) {
    const std::string file = ProjectDefinition("one.CGR", 1);
    // No file defines group 7, so there is nothing to load. For the class below a file is found
    // and loaded, but nothing registers; that ends in null as well, without the messages for a
    // group that was loaded before the call.
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(7, 10)), nullptr);
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(1, 20)), nullptr);
    EXPECT_EQ(engine->loads, Paths{file}) << "the file was loaded but defines no such class";
    EXPECT_TRUE(MessagesC().empty());
}

TEST_F(GetOrLoad, AnItemOnDiskIsLoadedAndFoundByTheSecondLookup) {
    const std::string file = ProjectDefinition("one.CGR", 1);
    NiceMock<MockInterface> interface;
    NiceMock<MockClass> combination;
    interface.WithDef(TestInterfaceDef(1, 10));
    combination.WithDef(TestClassDef(1, 20));
    // Stands in for the channels of a loaded file, which register their items during the load.
    // Without this the second lookup would find nothing.
    engine->onLoaded = [&](const std::string&, const GUID&) {
        registry->AddInterface(&interface);
        registry->AddInterfaceComb(&combination);
    };
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), &interface);
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(1, 20)), &combination);
    EXPECT_EQ(engine->loads, Paths{file}) << "the class was registered by the first load";
    EXPECT_TRUE(MessagesC().empty());
}

// Loading a group can itself call get-or-load, so the registry and the manager must stand being
// entered again in the middle of a load.
TEST_F(GetOrLoad, AClassWhoseInterfacesLieInOtherGroupsLoadsThemAllNested) {
    const std::string classFile = ProjectDefinition("Class.CGR", 1);
    const std::string aFile = ProjectDefinition("A.CGR", 2);
    tree.Write({"app", "Include", "lib", "B.CGR"}, DefinitionFileBytes(TestGuid(3)));
    NiceMock<MockClass> combination;
    NiceMock<MockInterface> a, b;
    combination.WithDef(TestClassDef(1, 20));
    a.WithDef(TestInterfaceDef(2, 21));
    b.WithDef(TestInterfaceDef(3, 22));
    std::vector<Interface*> found;
    // Runs after each load, the nested ones too. Groups 2 and 3 only register their interface;
    // group 1 goes on to ask for both, which starts the nested loads.
    engine->onLoaded = [&](const std::string&, const GUID& group) {
        if (GuidEquals(group, TestGuid(2))) registry->AddInterface(&a);
        if (GuidEquals(group, TestGuid(3))) registry->AddInterface(&b);
        if (!GuidEquals(group, TestGuid(1))) return;
        // The class channel asks for its interfaces while its group loads, then registers.
        found.push_back(registry->GetOrInitInterface(TestInterfaceDef(2, 21)));
        found.push_back(registry->GetOrInitInterface(TestInterfaceDef(3, 22)));
        registry->AddInterfaceComb(&combination);
    };
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(1, 20)), &combination);
    EXPECT_EQ(found, (std::vector<Interface*>{&a, &b}));
    // The outer load is listed before the ones it sets off. B lies in a subfolder of the host's
    // Include tree but is loaded from the project's own Include folder, with the lib level
    // dropped.
    EXPECT_EQ(engine->loads, (Paths{classFile, aFile, tree.Path({"proj", "Include", "B.CGR"})}));
    EXPECT_TRUE(MessagesC().empty());
}

TEST_F(GetOrLoad, SetLoadingGroupPassesOnThePathAndTheGuidHasNoEffect) {
    registry->SetLoadingGroup(projectFile.c_str(), TestGuid(1));
    EXPECT_EQ(std::string(registry->interfaceManagement->loadingGroupPath), projectFile);
    registry->SetLoadingGroup(projectFile.c_str(), TestGuid(2));
    EXPECT_EQ(std::string(registry->interfaceManagement->loadingGroupPath), projectFile);
    // A null path is ignored and the one set before stays.
    registry->SetLoadingGroup(nullptr, TestGuid(3));
    EXPECT_EQ(std::string(registry->interfaceManagement->loadingGroupPath), projectFile);
}

TEST_F(GetOrLoad, LoadAllProjectFilesLoadsTheProjectsDefinitions) {
    const std::string a = ProjectDefinition("a.CGR", 1);
    const std::string b = ProjectDefinition("b.CGR", 2);
    registry->LoadAllProjectFiles();
    // The project's own group file lies in the same folder with the same ending, yet it is not
    // loaded again.
    EXPECT_EQ(engine->loads, (Paths{a, b}));
}

TEST_F(GetOrLoad, WithoutADefinitionManagerOnlyRegisteredItemsAreFound) {
    ProjectDefinition("a.CGR", 1);
    delete registry->interfaceManagement;
    // Set to null after the delete, so that each call that passes work on can see there is no
    // manager. The definition file written above shows that the disk is left alone.
    registry->interfaceManagement = nullptr;
    registry->SetLoadingGroup(projectFile.c_str(), TestGuid(1));
    registry->LoadAllProjectFiles();
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(1, 20)), nullptr);
    EXPECT_TRUE(DiskUntouched());
}

TEST_F(GetOrLoad, HostEventFourStartsTheScansOver) {
    registry->OneTimeInitialize();
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(5, 10)), nullptr);
    // Written after the first lookup has already scanned the host tree, so the next lookup works
    // from the old result and misses it.
    tree.Write({"app", "Include", "Late.CGR"}, DefinitionFileBytes(TestGuid(5)));
    EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(5, 10)), nullptr);
    EXPECT_TRUE(engine->loads.empty()) << "the host tree is scanned once per manager";
    engine->SendEvent(4, 0);
    // The new manager has not scanned yet and finds the late file. The returned item is not
    // checked, since nothing here registers one; only the load matters.
    registry->GetOrInitInterface(TestInterfaceDef(5, 10));
    EXPECT_EQ(engine->loads, Paths{tree.Path({"proj", "Include", "Late.CGR"})});
}

}  // namespace

TEST_F(GetOrLoad, HostEventFourDuringALoadRenewsTheManagerOnlyAfterTheOutermostCallReturns) {
    const std::string a = ProjectDefinition("a.CGR", 1);
    const std::string b = ProjectDefinition("b.CGR", 2);
    registry->OneTimeInitialize();
    // Kept to see whether the manager is exchanged while a walk still uses it.
    InterfaceManagement* before = registry->interfaceManagement;
    int events = 0;
    engine->onLoaded = [&](const std::string&, const GUID& group) {
        if (!GuidEquals(group, TestGuid(1))) return;
        // A channel of the first group makes the host renew, nested twice, mid-walk.
        engine->SendEvent(4, 0);
        engine->SendEvent(4, 0);
        ++events;
        EXPECT_EQ(registry->interfaceManagement, before) << "still in use by the walk";
        // This lookup starts and ends inside the running walk. Its return must not set off the
        // renewal, because the outer call still needs the manager to get to the second file.
        EXPECT_EQ(registry->GetOrInitInterface(TestInterfaceDef(9, 10)), nullptr);
    };
    registry->LoadAllProjectFiles();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(engine->loads, (Paths{a, b})) << "the walk finished on the old manager's list";
    ASSERT_NE(registry->interfaceManagement, nullptr);
    // The fields are checked, not the address, because a new object may be placed where the old
    // one was. The old manager had scanned the project for the walk, so false here means a new
    // one.
    EXPECT_FALSE(registry->interfaceManagement->projectScanned) << "a fresh manager took over";
    // No call is counted as running and no renewal is left waiting, so the next lookup does not
    // replace the manager once more.
    EXPECT_EQ(registry->interfaceManagement->activeCalls, 0);
    EXPECT_FALSE(registry->interfaceManagement->renewalPending);
}
