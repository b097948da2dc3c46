// MorphCallOrderTest.cpp - What a morph asks of the classes and interfaces, in which order, and
// that each load reads back exactly the bytes its save wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "MockObjectModel.h"
#include "RegistryFixture.h"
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
class MorphCalls : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        oldClass.WithDef(TestClassDef(1, 200));
        newClass.WithDef(TestClassDef(1, 201));
        ON_CALL(oldClass, GetClassInterfaceCount()).WillByDefault(Return(3));
        ON_CALL(oldClass, GetClassInterface(0)).WillByDefault(Return(&a));
        ON_CALL(oldClass, GetClassInterface(2)).WillByDefault(Return(&b));
        ON_CALL(newClass, GetClassInterfaceCount()).WillByDefault(Return(2));
        ON_CALL(newClass, GetClassInterface(0)).WillByDefault(Return(&b));
        ON_CALL(newClass, GetClassInterface(1)).WillByDefault(Return(&a));
        oldSlot = registry->AddInterfaceComb(&oldClass);
        newSlot = registry->AddInterfaceComb(&newClass);
        instance.SetChannelGroup(&group);
        id = registry->GetNewUniqueClassInstanceID(oldSlot, 4, &instance);
    }
    // The adoption the registry relies on: old registration given up, new one made once.
    void AdoptProperly() {
        EXPECT_CALL(newClass, AdoptInstance(&instance)).WillOnce(Invoke([this](ClassInstance*) {
            EXPECT_EQ(registry->forceNewID_, id);
            registry->RemoveUniqueCombinationInstanceInfo(id, false);
            registry->GetNewUniqueClassInstanceID(newSlot, 7, &instance);
        }));
    }
    // Expects one interface's save, writing tag, tag + 1 and tag + 2, from storage.
    static void ExpectSave(MockInterface& item, int storage, int32_t tag) {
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
                    EXPECT_FALSE(loader.ReadInt(more)) << "each interface has a saver of its own";
                }));
        EXPECT_CALL(item, FreeDescription(description));
    }

    StandInChannelGroup group{nullptr, TestGuid(5)};
    NiceMock<MockInterface> a, b;
    NiceMock<MockClass> oldClass, newClass;
    NiceMock<MockClassInstance> instance;
    int oldSlot = -1, newSlot = -1, id = -1;
};

// One interface's part in a morph: the class position it is saved from (old class) or loaded
// into (new class), the storage index the class gives for it, and the tag its save writes first.
struct MorphStep {
    char item;  // 'a' or 'b'
    int position;
    int storage;
    int32_t tag;
};

// A morph's expected calls: the classes' positions (a letter per position, '-' a free one), the
// saves in the order the morph makes them, then the loads in theirs.
struct MorphOrder {
    const char* name;
    const char* oldPositions;
    const char* newPositions;
    std::vector<MorphStep> saves;
    std::vector<MorphStep> loads;
};

const MorphOrder kMorphOrders[] = {
    // Each shared interface goes to its new position; the free old position is passed over.
    {"SavesInOldPositionOrderAdoptsUnderTheForcedIDThenLoadsInTheSameOrder",
     "a-b",
     "ba",
     {{'a', 0, 40, 1000}, {'b', 2, 42, 2000}},
     {{'a', 1, 71, 1000}, {'b', 0, 70, 2000}}},
    // Old 0 goes to new 0, old 2 to new 1; b is not shared and never saved.
    {"PositionsHoldingOneInterfacePairInOrderAndOneWithoutPartnerIsNotSaved",
     "aba",
     "aa",
     {{'a', 0, 40, 1000}, {'a', 2, 42, 3000}},
     {{'a', 0, 70, 1000}, {'a', 1, 71, 3000}}},
    // Both classes have a free position: the free positions are never paired, nor saved.
    {"FreePositionsInBothClassesAreNeverPaired",
     "a-b",
     "b-a",
     {{'a', 0, 40, 1000}, {'b', 2, 42, 2000}},
     {{'a', 2, 72, 1000}, {'b', 0, 70, 2000}}},
};

void PrintTo(const MorphOrder& morph, std::ostream* out) { *out << morph.name; }

class MorphOrders : public MorphCalls, public ::testing::WithParamInterface<MorphOrder> {
protected:
    MockInterface& Item(char letter) { return letter == 'a' ? a : b; }
    void Lay(MockClass& combination, const char* positions) {
        const int count = static_cast<int>(std::strlen(positions));
        ON_CALL(combination, GetClassInterfaceCount()).WillByDefault(Return(count));
        for (int p = 0; p < count; ++p) {
            Interface* item = positions[p] == '-' ? nullptr : &Item(positions[p]);
            ON_CALL(combination, GetClassInterface(p)).WillByDefault(Return(item));
        }
    }
};

TEST_P(MorphOrders, CallsTheClassesAndInterfacesInOrder) {
    const MorphOrder& morph = GetParam();
    Lay(oldClass, morph.oldPositions);
    Lay(newClass, morph.newPositions);
    for (char letter : {'a', 'b'}) {
        const bool saved = std::any_of(morph.saves.begin(), morph.saves.end(),
                                       [&](const MorphStep& step) { return step.item == letter; });
        if (!saved) EXPECT_CALL(Item(letter), SaveDescription(_, _)).Times(0);
    }
    std::vector<int> descriptions(morph.loads.size());  // stand-ins, never read
    {
        InSequence order;
        for (const MorphStep& save : morph.saves) {
            EXPECT_CALL(oldClass, GetInstanceStorageIndex(4, save.position))
                .WillOnce(Return(save.storage));
            ExpectSave(Item(save.item), save.storage, save.tag);
        }
        AdoptProperly();
        for (size_t i = 0; i < morph.loads.size(); ++i) {
            const MorphStep& load = morph.loads[i];
            EXPECT_CALL(newClass, GetInstanceStorageIndex(7, load.position))
                .WillOnce(Return(load.storage));
            ExpectLoad(Item(load.item), load.storage, load.tag,
                       reinterpret_cast<InterfaceDescription*>(&descriptions[i]));
        }
    }
    registry->MorphClassInstance(id, newClass.GetDef());
    EXPECT_EQ(registry->forceNewID_, -1);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->classIndex, newSlot);
    EXPECT_TRUE(engine->messageSinkB.Messages().empty());
}

TEST_F(MorphCalls, AnInterfaceWhoseDescriptionCannotBeLoadedGetsNoValuesOrExtras) {
    ON_CALL(oldClass, GetInstanceStorageIndex(4, _)).WillByDefault(Return(40));
    ON_CALL(newClass, GetInstanceStorageIndex(7, _)).WillByDefault(Return(70));
    AdoptProperly();
    EXPECT_CALL(a, LoadDescription(_, _))
        .WillOnce(Invoke([](ZemFileLoader&, Zem_ChannelGroup*) -> InterfaceDescription* {
            throw std::runtime_error("the description cannot be loaded");
        }));
    EXPECT_CALL(a, LoadInstanceValues(_, _, _, _)).Times(0);
    EXPECT_CALL(a, LoadInstanceExtras(_, _, _, _)).Times(0);
    EXPECT_CALL(b, LoadInstanceValues(_, 70, &group, _));  // the next interface is loaded
    registry->MorphClassInstance(id, newClass.GetDef());
}

INSTANTIATE_TEST_SUITE_P(Cases, MorphOrders, ::testing::ValuesIn(kMorphOrders),
                         [](const ::testing::TestParamInfo<MorphOrder>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MorphCalls, NothingIsAskedWhenEitherClassOrTheRecordIsMissing) {
    StrictMock<MockInterface> untouched;
    ON_CALL(oldClass, GetClassInterface(0)).WillByDefault(Return(&untouched));
    ON_CALL(oldClass, GetClassInterface(2)).WillByDefault(Return(&untouched));
    EXPECT_CALL(oldClass, GetClassInterfaceCount()).Times(0);
    EXPECT_CALL(newClass, AdoptInstance(_)).Times(0);
    EXPECT_CALL(oldClass, AdoptInstance(_)).Times(0);
    EXPECT_CALL(instance, ReleaseUniqueID(_)).Times(0);
    EXPECT_CALL(instance, SetUniqueID(_)).Times(0);

    registry->MorphClassInstance(id, TestClassDef(1, 999));   // new class not registered
    registry->MorphClassInstance(id + 1, newClass.GetDef());  // no record
    registry->MorphClassInstance(-1, newClass.GetDef());
    NiceMock<MockClassInstance> other;
    const int orphan = registry->GetNewUniqueClassInstanceID(33, 0, &other);  // no class slot 33
    registry->MorphClassInstance(orphan, newClass.GetDef());
    EXPECT_EQ(registry->forceNewID_, -1);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->classIndex, oldSlot);
}

}  // namespace
