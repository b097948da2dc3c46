// ReentrancyTest.cpp - Calls that come back into the registry while it is inside a call of its
// own: instances that take a forced ID again from inside its callbacks, the registry channel
// deleted by the host in the middle of a load, and a group whose failed load deletes channels
// that had registered, all inside a walk over the project's definitions. Nothing freed is read
// (the sanitizer and valgrind runs check it) and every walk ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "MockObjectModel.h"
#include "ObjectModelGroupFiles.h"
#include "RegistryFixture.h"
#include "SampleObjectModel.h"
#include "TestGuids.h"
#include "Watchdog.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using Paths = std::vector<std::string>;

constexpr char kForcedSlotTaken[] = "Major error forceNewID_";

class ForcedIdCallbacks : public RegistryFixture {
protected:
    Watchdog watchdog;
};

TEST_F(ForcedIdCallbacks, AnInstanceReregisteringWhileItsRemovalTellsItKeepsOnlyTheNewRecord) {
    NiceMock<MockClassInstance> instance;
    const int id = registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    ASSERT_EQ(registry->GetClassInstanceIDRef(id), 0);
    int renewed = -1;
    {
        InSequence order;
        // Told that its ID goes, it registers again under the forced ID, which is its own: the
        // record being released is replaced while the removal still holds it.
        EXPECT_CALL(instance, ReleaseUniqueID(id)).WillOnce(Invoke([&](int) {
            renewed = registry->GetNewUniqueClassInstanceID(3, 4, &instance);
        }));
        EXPECT_CALL(instance, ReleaseUniqueID(id));  // the forced ID's own release
        EXPECT_CALL(instance, SetUniqueID(id));
    }
    registry->forceNewID_ = id;
    registry->RemoveUniqueCombinationInstanceInfo(id, true);  // a double free would abort here
    registry->forceNewID_ = -1;
    EXPECT_EQ(renewed, id);
    const UniqueCombinationInstanceInfo* record = registry->GetUniqueCombinationInstanceInfo(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classIndex, 3);
    EXPECT_EQ(record->instanceIndex, 4);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, 0)) << "a removal under a forced ID keeps them";
    ASSERT_EQ(engine->messageSinkB.Messages().size(), 1u);
    EXPECT_EQ(engine->messageSinkB.Messages()[0].text, kForcedSlotTaken);
}

TEST_F(ForcedIdCallbacks, AnInstanceTakingTheForcedIdAgainWhenToldItKeepsTheLastRecord) {
    NiceMock<MockClassInstance> instance;
    int told = 0;
    EXPECT_CALL(instance, SetUniqueID(6)).WillRepeatedly(Invoke([&](int) {
        // The first time it is told, it registers again: the record just stored is replaced.
        if (told++ == 0) {
            EXPECT_EQ(registry->GetNewUniqueClassInstanceID(2, 9, &instance), 6);
        }
    }));
    registry->forceNewID_ = 6;
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(1, 1, &instance), 6);
    registry->forceNewID_ = -1;
    EXPECT_EQ(told, 2);
    const UniqueCombinationInstanceInfo* record = registry->GetUniqueCombinationInstanceInfo(6);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classIndex, 2);
    EXPECT_EQ(record->instanceIndex, 9);
    EXPECT_EQ(engine->messageSinkB.Messages().size(), 1u);
}

// ---- Loads that delete channels ----

class LoadsThatDelete : public RealHostFixture {
protected:
    void SetUp() override {
        RealHostFixture::SetUp();
        RegisterObjectModelTypes(*engine);
        // A channel type whose creation makes the host end the registry channel.
        ChannelType ender;
        std::strncpy(ender.channelName, "RegistryEnder", sizeof ender.channelName - 1);
        ender.channelTypeGuid = TestGuid(777);
        engine->RegisterChannelType(ender, [this]() -> Zem_Channel* {
            if (registry != nullptr) {
                engine->SetRegistryChannel(nullptr);
                delete registry;
                registry = nullptr;
            }
            return new Zem_Channel();
        });
    }
    std::string Definition(const std::string& name, uint32_t group,
                           const std::string& channels = "") {
        return tree.Write(
            {"proj", name},
            DefinitionFileBytes(TestGuid(group),
                                GroupHeader(group) + "Channel Definition\n" + channels));
    }
    Watchdog watchdog;
};

TEST_F(LoadsThatDelete, TheRegistryChannelEndedDuringLoadAllLetsTheWalkFinish) {
    OpenProject();
    const std::string a = Definition("A.CGR", 1, "Channel RegistryEnder\n");
    const std::string b = Definition("B.CGR", 2);
    Oru_InterfaceUnique* channel = registry;
    channel->LoadAllProjectFiles();  // returns into a channel that is gone: it must not look
    EXPECT_EQ(registry, nullptr);
    EXPECT_EQ(engine->loads, (Paths{a, b}));
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());
}

TEST_F(LoadsThatDelete, TheRegistryChannelEndedDuringGetOrLoadFindsNothing) {
    OpenProject();
    const std::string a = Definition("A.CGR", 1, "Channel RegistryEnder\n");
    Oru_InterfaceUnique* channel = registry;
    EXPECT_EQ(channel->GetOrInitInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(registry, nullptr);
    EXPECT_EQ(engine->loads, Paths{a});
}

TEST_F(LoadsThatDelete,
       AGroupFailingInsideLoadAllTakesItsRegisteredInterfaceAlongAndTheWalkGoesOn) {
    OpenProject();
    // In list order: a class whose interface lies further down the list (loaded nested), a group
    // whose second interface refuses its settings after the first has registered, and the
    // interface the class needed.
    const std::string tile = tree.Write({"proj", "A_Tile.CGR"}, ClassGroup(2, 20, {{3, 30}}));
    const std::string broken =
        Definition("B_Broken.CGR", 1,
                   "Channel Interface\nGuid = " + FormatGuidText(TestGuid(10)) +
                       "\nmember.Value = number 1\n"
                       "Channel Interface\nGuid = not a GUID\n");
    const std::string shape = tree.Write({"proj", "C_Shape.CGR"}, InterfaceGroup(3, 30));
    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{tile, shape, broken}));
    EXPECT_NE(registry->GetInterfaceComb(TestClassDef(2, 20)), nullptr);
    EXPECT_NE(registry->GetInterface(TestInterfaceDef(3, 30)), nullptr);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 10)), nullptr) << "deleted with its group";
    EXPECT_FALSE(GroupLoaded(1));
    const Paths messages = SinkC();
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
    EXPECT_EQ(messages[0].rfind(broken + ":", 0), 0u) << messages[0];
    EXPECT_TRUE(engine->messageSinkA.Messages().empty()) << "each interface left exactly once";
}

}  // namespace
