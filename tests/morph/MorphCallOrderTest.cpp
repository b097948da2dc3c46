// MorphCallOrderTest.cpp - What a morph asks of the classes and interfaces, in which order, and
// that each load reads back exactly the bytes its save wrote.
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineFixture.h"
#include "MockObjectModel.h"
#include "StandInEngine.h"
#include "TestGuids.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

// Old class positions [a, null, b], new class positions [b, a]; the instance is number 4 of the
// old class and becomes number 7 of the new one.
class MorphCalls : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registry = new Oru_InterfaceUnique();
        oldClass.WithDef(TestClassDef(1, 200));
        newClass.WithDef(TestClassDef(1, 201));
        // Position 1 of the old class gets no action, so the mock falls back to a null pointer:
        // that is the free position.
        ON_CALL(oldClass, GetClassInterfaceCount()).WillByDefault(Return(3));
        ON_CALL(oldClass, GetClassInterface(0)).WillByDefault(Return(&a));
        ON_CALL(oldClass, GetClassInterface(2)).WillByDefault(Return(&b));
        ON_CALL(newClass, GetClassInterfaceCount()).WillByDefault(Return(2));
        ON_CALL(newClass, GetClassInterface(0)).WillByDefault(Return(&b));
        ON_CALL(newClass, GetClassInterface(1)).WillByDefault(Return(&a));
        // Only the classes are registered. The interfaces a and b are reached through them and are
        // never added to the registry.
        oldSlot = registry->AddInterfaceComb(&oldClass);
        newSlot = registry->AddInterfaceComb(&newClass);
        // ExpectLoad later demands this same group as the argument of each load.
        instance.SetChannelGroup(&group);
        // The 4 is the instance number that the GetInstanceStorageIndex expectations for the old
        // class repeat.
        id = registry->GetNewUniqueClassInstanceID(oldSlot, 4, &instance);
    }
    void TearDown() override {
        // The registry goes first, while the engine and the mocks it holds pointers to are still
        // alive.
        delete registry;
        EngineFixture::TearDown();
    }
    // The adoption the registry relies on: old registration given up, new one made once.
    void AdoptProperly() {
        // Stands in for the new class taking over the instance. During the call the registry must
        // hold the instance's ID as the forced one, so that the registration made here lands under
        // the same ID. Instance number 7 is what the later storage queries on the new class must
        // carry.
        EXPECT_CALL(newClass, AdoptInstance(&instance)).WillOnce(Invoke([this](ClassInstance*) {
            EXPECT_EQ(registry->forceNewID_, id);
            // The old record has to go first, so that its ID is free when the next line registers
            // under it.
            registry->RemoveUniqueCombinationInstanceInfo(id, false);
            registry->GetNewUniqueClassInstanceID(newSlot, 7, &instance);
        }));
    }
    // Expects one interface's save, writing tag, tag + 1 and tag + 2, from storage.
    static void ExpectSave(MockInterface& item, int storage, int32_t tag) {
        // With tag 1000 the three calls write 1000, 1001 and 1002, so a value read back tells
        // which interface and which step wrote it. The tag is captured by value because the
        // actions run during the morph, long after this function has returned.
        EXPECT_CALL(item, SaveDescription(_, 0)).WillOnce(Invoke([tag](ZemFileSaver& s, int) {
            s.SaveInt(tag);
        }));
        EXPECT_CALL(item, SaveInstanceValues(_, storage, 0))
            .WillOnce(Invoke([tag](ZemFileSaver& s, int, int) { s.SaveInt(tag + 1); }));
        EXPECT_CALL(item, SaveInstanceExtras(_, storage))
            .WillOnce(Invoke([tag](ZemFileSaver& s, int) { s.SaveInt(tag + 2); }));
    }
    // Expects the matching loads into storage, each reading what its save wrote.
    void ExpectLoad(MockInterface& item, int storage, int32_t tag,
                    InterfaceDescription* description) {
        // Fails both when the loader has run out and when the value is another one. The actions
        // below copy this lambda, since they outlive the local.
        auto reads = [](ZemFileLoader& loader, int32_t expected) {
            int32_t value = 0;
            EXPECT_TRUE(loader.ReadInt(value));
            EXPECT_EQ(value, expected);
        };
        EXPECT_CALL(item, LoadDescription(_, &group))
            .WillOnce(Invoke([=](ZemFileLoader& loader, Zem_ChannelGroup*) {
                reads(loader, tag);
                return description;
            }));
        EXPECT_CALL(item, LoadInstanceValues(_, storage, &group, description))
            .WillOnce(Invoke([=](ZemFileLoader& loader, int, Zem_ChannelGroup*,
                                 InterfaceDescription*) { reads(loader, tag + 1); }));
        EXPECT_CALL(item, LoadInstanceExtras(_, storage, &group, description))
            .WillOnce(
                Invoke([=](ZemFileLoader& loader, int, Zem_ChannelGroup*, InterfaceDescription*) {
                    reads(loader, tag + 2);
                    int32_t more = 0;
                    // Three integers were saved, so a fourth read must find the end. If the
                    // interfaces shared one saver, it would find the next one's data instead.
                    EXPECT_FALSE(loader.ReadInt(more)) << "each interface has a saver of its own";
                }));
        // Expected exactly once with the same pointer, and after the extras when the caller holds
        // a sequence.
        EXPECT_CALL(item, FreeDescription(description));
    }

    Oru_InterfaceUnique* registry = nullptr;
    StandInChannelGroup group{nullptr, TestGuid(5)};
    // A nice mock answers calls without an expectation quietly with its defaults, so a test spells
    // out only the calls it cares about.
    NiceMock<MockInterface> a, b;
    NiceMock<MockClass> oldClass, newClass;
    NiceMock<MockClassInstance> instance;
    int oldSlot = -1, newSlot = -1, id = -1;
    int tokenA = 0, tokenB = 0;  // stand-ins for the descriptions, never read
};

TEST_F(MorphCalls, SavesInOldPositionOrderAdoptsUnderTheForcedIDThenLoadsInTheSameOrder) {
    auto* descriptionA = reinterpret_cast<InterfaceDescription*>(&tokenA);
    auto* descriptionB = reinterpret_cast<InterfaceDescription*>(&tokenB);
    {
        // The sequence also takes in the expectations set by the helpers called in this scope, so
        // it spans saves, adoption and loads as one strict order.
        InSequence order;
        // Old position 0 holds a and is stored at 40. Position 1 is free and passed over, and
        // position 2 holds b, stored at 42.
        EXPECT_CALL(oldClass, GetInstanceStorageIndex(4, 0)).WillOnce(Return(40));
        ExpectSave(a, 40, 1000);
        EXPECT_CALL(oldClass, GetInstanceStorageIndex(4, 2)).WillOnce(Return(42));
        ExpectSave(b, 42, 2000);
        AdoptProperly();
        // Loading follows the old order, not the new one: a comes first although it sits at new
        // position 1, and b follows from new position 0.
        EXPECT_CALL(newClass, GetInstanceStorageIndex(7, 1)).WillOnce(Return(71));
        ExpectLoad(a, 71, 1000, descriptionA);
        EXPECT_CALL(newClass, GetInstanceStorageIndex(7, 0)).WillOnce(Return(70));
        ExpectLoad(b, 70, 2000, descriptionB);
    }
    registry->MorphClassInstance(id, newClass.GetDef());
    // Back at -1, no ID is forced any more. A value left behind would impose the old ID on the
    // next registration.
    EXPECT_EQ(registry->forceNewID_, -1);
    // The same ID now leads to the new class, which shows that the adoption reused it.
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->classIndex, newSlot);
    EXPECT_TRUE(engine->messageSinkB.Messages().empty());
}

TEST_F(MorphCalls, PositionsHoldingOneInterfacePairInOrderAndOneWithoutPartnerIsNotSaved) {
    // Old positions [a, b, a], new positions [a, a]: old 0 goes to new 0, old 2 to new 1; b is
    // not shared.
    ON_CALL(oldClass, GetClassInterface(1)).WillByDefault(Return(&b));
    // A later ON_CALL takes precedence over the one from SetUp. New position 1 keeps the a it got
    // there, which completes [a, a].
    ON_CALL(oldClass, GetClassInterface(2)).WillByDefault(Return(&a));
    ON_CALL(newClass, GetClassInterface(0)).WillByDefault(Return(&a));
    auto* first = reinterpret_cast<InterfaceDescription*>(&tokenA);
    auto* second = reinterpret_cast<InterfaceDescription*>(&tokenB);
    // b has no place in the new class, so nothing could read back what it saved.
    EXPECT_CALL(b, SaveDescription(_, _)).Times(0);
    {
        InSequence order;
        EXPECT_CALL(oldClass, GetInstanceStorageIndex(4, 0)).WillOnce(Return(40));
        ExpectSave(a, 40, 1000);
        EXPECT_CALL(oldClass, GetInstanceStorageIndex(4, 2)).WillOnce(Return(42));
        // Both saves expect the same SaveDescription call on a, and only the sequence tells them
        // apart. The tags 1000 and 3000 would expose positions paired crosswise.
        ExpectSave(a, 42, 3000);
        AdoptProperly();
        EXPECT_CALL(newClass, GetInstanceStorageIndex(7, 0)).WillOnce(Return(70));
        ExpectLoad(a, 70, 1000, first);
        EXPECT_CALL(newClass, GetInstanceStorageIndex(7, 1)).WillOnce(Return(71));
        ExpectLoad(a, 71, 3000, second);
    }
    registry->MorphClassInstance(id, newClass.GetDef());
}

TEST_F(MorphCalls, FreePositionsInBothClassesAreNeverPaired) {
    // New positions [b, null, a]: the old class's free position 1 meets a free one.
    ON_CALL(newClass, GetClassInterfaceCount()).WillByDefault(Return(3));
    ON_CALL(newClass, GetClassInterface(1)).WillByDefault(Return(nullptr));
    ON_CALL(newClass, GetClassInterface(2)).WillByDefault(Return(&a));
    // Newer expectations are tried first, so a query for position 1 hits the ban below and all
    // others fall back to this one. Pairing null with null would ask for exactly that position.
    EXPECT_CALL(oldClass, GetInstanceStorageIndex(_, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(oldClass, GetInstanceStorageIndex(4, 1)).Times(0);
    AdoptProperly();
    registry->MorphClassInstance(id, newClass.GetDef());
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->classIndex, newSlot);
}

TEST_F(MorphCalls, AnInterfaceWhoseDescriptionCannotBeLoadedGetsNoValuesOrExtras) {
    // All positions share one storage number here, as this test is about which calls are made and
    // not where the values go.
    ON_CALL(oldClass, GetInstanceStorageIndex(4, _)).WillByDefault(Return(40));
    ON_CALL(newClass, GetInstanceStorageIndex(7, _)).WillByDefault(Return(70));
    AdoptProperly();
    // The exception must not leave MorphClassInstance, or the test itself would fail with it.
    EXPECT_CALL(a, LoadDescription(_, _))
        .WillOnce(Invoke([](ZemFileLoader&, Zem_ChannelGroup*) -> InterfaceDescription* {
            throw std::runtime_error("the description cannot be loaded");
        }));
    EXPECT_CALL(a, LoadInstanceValues(_, _, _, _)).Times(0);
    EXPECT_CALL(a, LoadInstanceExtras(_, _, _, _)).Times(0);
    // a sits at old position 0 and so fails before b gets its turn. The last argument is left
    // open.
    EXPECT_CALL(b, LoadInstanceValues(_, 70, &group, _));  // the next interface is loaded
    registry->MorphClassInstance(id, newClass.GetDef());
}

TEST_F(MorphCalls, NothingIsAskedWhenEitherClassOrTheRecordIsMissing) {
    // A strict mock fails on any call without an expectation, so this proves that no interface is
    // touched at all.
    StrictMock<MockInterface> untouched;
    ON_CALL(oldClass, GetClassInterface(0)).WillByDefault(Return(&untouched));
    ON_CALL(oldClass, GetClassInterface(2)).WillByDefault(Return(&untouched));
    // Even the number of positions must not be asked: the checks for the classes and the record
    // come before any work.
    EXPECT_CALL(oldClass, GetClassInterfaceCount()).Times(0);
    EXPECT_CALL(newClass, AdoptInstance(_)).Times(0);
    EXPECT_CALL(oldClass, AdoptInstance(_)).Times(0);
    EXPECT_CALL(instance, ReleaseUniqueID(_)).Times(0);
    EXPECT_CALL(instance, SetUniqueID(_)).Times(0);

    registry->MorphClassInstance(id, TestClassDef(1, 999));   // new class not registered
    registry->MorphClassInstance(id + 1, newClass.GetDef());  // no record
    registry->MorphClassInstance(-1, newClass.GetDef());
    NiceMock<MockClassInstance> other;
    // Registration accepts a class slot that holds nothing, which gives a record whose old class
    // cannot be found.
    const int orphan = registry->GetNewUniqueClassInstanceID(33, 0, &other);  // no class slot 33
    registry->MorphClassInstance(orphan, newClass.GetDef());
    EXPECT_EQ(registry->forceNewID_, -1);
    // None of the four refused morphs may have altered the valid record.
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->classIndex, oldSlot);
}

}  // namespace
