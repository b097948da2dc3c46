// MorphTest.cpp - Morphing real instances of the sample object model: the ID and references
// stay, shared values travel, old-only values go and new-only values start at their defaults.
#include <gtest/gtest.h>

#include "MockObjectModel.h"
#include "TileAndCrate.h"

namespace {

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// Checks what changes and what stays when a live instance is handed from one class to another
// under the same ID. Most tests start from the fixture's Tile instance, note a reference or an
// index, morph it, then compare the registry's record, the instance's values and the storage
// counts. The last test replaces the new class by a mock to see the steps inside the registry. A
// morph passes through a forced ID, held in forceNewID_ during adoption and back at -1 afterwards,
// so several tests end by checking that field.
class Morph : public TileAndCrate {};

TEST_F(Morph, KeepsTheIDAndReferencesAndCarriesTheSharedValues) {
    const int reference = registry->GetClassInstanceIDRef(id);
    // Taken before the morph, because the instance gets an index in the new class and the old one
    // is needed below to look into Tile.
    const int tileIndex = instance->GetInstanceIndex();
    EXPECT_TRUE(instance->MorphInto(crate->GetDef()));

    EXPECT_EQ(instance->GetUniqueID(0), id);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, reference));
    EXPECT_EQ(registry->forceNewID_, -1);
    const UniqueCombinationInstanceInfo* record = registry->GetUniqueCombinationInstanceInfo(id);
    ASSERT_NE(record, nullptr);
    // The record must follow the instance to the new class's slot and index, since it is found by
    // ID and would otherwise still lead to Tile.
    EXPECT_EQ(record->classIndex, crate->GetClassSlot());
    EXPECT_EQ(record->instanceIndex, instance->GetInstanceIndex());
    EXPECT_EQ(record->instance, instance);

    EXPECT_EQ(Number("Shape.Area"), 3.5);
    EXPECT_EQ(instance->GetValue("Shape.Label")->GetText(), "fragile");
    EXPECT_TRUE(instance->GetValue("Shape.Area")->IsAssigned()) << "extras travel too";
    EXPECT_EQ(Number("Colour.Hue"), 0.9);
    EXPECT_EQ(Number("Position.X"), 0.0) << "new-only keeps what the adoption gave it";
    EXPECT_FALSE(instance->GetValue("Position.X")->IsAssigned());
    EXPECT_EQ(instance->GetValue("Weight.Kg"), nullptr);

    EXPECT_EQ(tile->GetInstance(tileIndex), nullptr) << "the old class let the instance go";
    EXPECT_EQ(weight->GetStorageCount(), 1) << "only the old class's own storage is left";
    EXPECT_EQ(shape->GetStorageCount(), 3) << "two classes' own and the instance's";
    EXPECT_TRUE(engine->messageSinkB.Messages().empty()) << "the old record was given up first";
    // Member 0 of Shape is Area, so the lookup by ID and interface must reach the very value
    // object that the instance now gives out by name.
    EXPECT_EQ(registry->GetMember(id, shape->GetDef(), 0), instance->GetValue("Shape.Area"));
}

TEST_F(Morph, BackAndForthLosesTheOldOnlyValuesOnly) {
    ASSERT_TRUE(instance->MorphInto(crate->GetDef()));
    ASSERT_TRUE(instance->SetValue("Position.X", "-4", nullptr));
    ASSERT_TRUE(instance->MorphInto(tile->GetDef()));
    // Weight stood at 20 before the first morph. Crate has no Weight, so the way back finds
    // nothing to carry and the value starts again at its default of 10.
    EXPECT_EQ(Number("Weight.Kg"), 10.0) << "Weight was not carried through Crate";
    EXPECT_EQ(Number("Shape.Area"), 3.5);
    EXPECT_EQ(Number("Colour.Hue"), 0.9);
    EXPECT_EQ(instance->GetUniqueID(0), id);
}

TEST_F(Morph, IntoTheSameClassKeepsEveryValue) {
    const int reference = registry->GetClassInstanceIDRef(id);
    EXPECT_TRUE(instance->MorphInto(tile->GetDef()));
    EXPECT_EQ(instance->GetClass(), tile);
    EXPECT_EQ(Number("Shape.Area"), 3.5);
    EXPECT_EQ(Number("Colour.Hue"), 0.9);
    EXPECT_EQ(Number("Weight.Kg"), 20.0);
    EXPECT_EQ(instance->GetUniqueID(0), id);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, reference));
    // One storage is the class's own and one is the instance's. A count of 3 would mean that the
    // storage from before the morph was never released.
    EXPECT_EQ(weight->GetStorageCount(), 2);
}

TEST_F(Morph, IntoAClassWithNoSharedInterfaceStillAdoptsTheInstance) {
    // Position is the one interface here and Tile does not hold it, so there is nothing to carry
    // over, yet the ID, the reference and the forced ID must come out as in any other morph.
    ClassChannel* marker = MakeClass(definitions, 202, {{"Position", position}});
    ASSERT_NE(marker, nullptr);
    const int reference = registry->GetClassInstanceIDRef(id);
    EXPECT_TRUE(instance->MorphInto(marker->GetDef()));
    EXPECT_EQ(instance->GetClass(), marker);
    EXPECT_EQ(Number("Position.X"), 0.0);
    EXPECT_EQ(instance->GetValue("Shape.Area"), nullptr);
    EXPECT_EQ(instance->GetUniqueID(0), id);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, reference));
    EXPECT_EQ(registry->forceNewID_, -1);
}

TEST_F(Morph, IntoAnUnregisteredClassChangesNothing) {
    const int reference = registry->GetClassInstanceIDRef(id);
    // No class is registered under item 999. The morph must fail before the instance leaves Tile,
    // so that its values, ID and reference stay usable.
    EXPECT_FALSE(instance->MorphInto(TestClassDef(1, 999)));
    EXPECT_EQ(instance->GetClass(), tile);
    EXPECT_EQ(Number("Weight.Kg"), 20.0);
    EXPECT_EQ(registry->forceNewID_, -1);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, reference));
    registry->MorphClassInstance(id + 40, crate->GetDef());  // an ID without record
    EXPECT_EQ(instance->GetClass(), tile);
}

TEST_F(Morph, AnInterfaceAtTwoPositionsOfTheNewClassIsWrittenBackAtTheLower) {
    // Tile holds Shape once and the new class holds it at positions 0 and 1. The saved values go
    // to Left, and Right keeps Shape's defaults, 1.0 and "none".
    ClassChannel* pair = MakeClass(definitions, 202, {{"Left", shape}, {"Right", shape}});
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(instance->MorphInto(pair->GetDef()));
    EXPECT_EQ(Number("Left.Area"), 3.5);
    EXPECT_EQ(instance->GetValue("Left.Label")->GetText(), "fragile");
    EXPECT_EQ(Number("Right.Area"), 1.0);
    EXPECT_EQ(instance->GetValue("Right.Label")->GetText(), "none");
}

// A class holding Weight twice: each position's values go to the position of the new class that
// holds Weight as often before it, and a position without such a partner is written nowhere.
TEST_F(Morph, AnInterfaceHeldTwicePairsItsPositionsInOrder) {
    // An empty positions list means that the instance is morphed into its own class, so no new
    // class is made for that case.
    struct Case {
        const char* into;
        std::vector<std::pair<std::string, InterfaceChannel*>> positions;
        std::vector<std::pair<const char*, double>> expected;
    };
    ClassChannel* tree = MakeClass(definitions, 210, {{"Trunk", weight}, {"Canopy", weight}});
    ASSERT_NE(tree, nullptr) << lastError;
    // Trunk is the first Weight and Canopy the second. In the second case Bottom is at position 2
    // but is still the second Weight, so it receives 6.5. In the third case there is no second
    // Weight, so 12 goes to Mass and 6.5 is dropped.
    const std::vector<Case> cases = {
        {"its own class", {}, {{"Trunk.Kg", 12}, {"Canopy.Kg", 6.5}}},
        {"a class holding it twice among others",
         {{"Top", weight}, {"Shape", shape}, {"Bottom", weight}},
         {{"Top.Kg", 12}, {"Bottom.Kg", 6.5}}},
        {"a class holding it once", {{"Mass", weight}}, {{"Mass.Kg", 12}}},
    };
    // Each class made here needs an item number of its own. The first case makes none, so the
    // other two get 211 and 212.
    uint32_t item = 211;
    for (const Case& c : cases) {
        ClassChannel* target =
            c.positions.empty() ? tree : MakeClass(definitions, item++, c.positions);
        ASSERT_NE(target, nullptr) << lastError;
        // A new instance for each case, since the morph of the case before has moved the last one
        // to another class.
        ClassInstanceChannel* grown = NewInstance(tree);
        ASSERT_NE(grown, nullptr);
        ASSERT_TRUE(grown->SetValue("Trunk.Kg", "12", nullptr));
        ASSERT_TRUE(grown->SetValue("Canopy.Kg", "6.5", nullptr));
        EXPECT_TRUE(grown->MorphInto(target->GetDef())) << c.into;
        for (const auto& value : c.expected) {
            EXPECT_EQ(grown->GetValue(value.first)->GetNumber(), value.second)
                << c.into << ": " << value.first;
        }
    }
}

TEST_F(Morph, AnAdoptionThatRegistersNothingEndsWithoutWritingBack) {
    // A foreign class holding the shared interfaces that gives the old registration up and
    // registers nothing: the saved records must all be freed (the sanitizer sees any leak).
    NiceMock<MockClass> sink;
    sink.WithDef(TestClassDef(1, 300));
    ON_CALL(sink, GetClassInterfaceCount()).WillByDefault(Return(2));
    ON_CALL(sink, GetClassInterface(0)).WillByDefault(Return(colour));
    ON_CALL(sink, GetClassInterface(1)).WillByDefault(Return(shape));
    // Neither the idle -1 nor the instance's ID, so the check below also fails if the adoption
    // never ran.
    int forcedDuringAdoption = -2;
    EXPECT_CALL(sink, AdoptInstance(instance)).WillOnce(Invoke([&](ClassInstance*) {
        forcedDuringAdoption = registry->forceNewID_;
        registry->RemoveUniqueCombinationInstanceInfo(id, false);
    }));
    // Writing back would have to ask the new class where the instance's storage lies. With no new
    // record there is no index to ask for.
    EXPECT_CALL(sink, GetInstanceStorageIndex(_, _)).Times(0);
    const int slot = registry->AddInterfaceComb(&sink);
    const int reference = registry->GetClassInstanceIDRef(id);

    registry->MorphClassInstance(id, sink.GetDef());
    EXPECT_EQ(forcedDuringAdoption, id);
    EXPECT_EQ(registry->forceNewID_, -1);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, reference)) << "left valid under the forced ID";
    // The registry keeps only a pointer to the mock, which dies with this test body while the
    // registry lives on in the fixture.
    registry->RemoveInterfaceComb(&sink);
    EXPECT_EQ(registry->GetInterfaceComb(slot), nullptr);
}

}  // namespace
