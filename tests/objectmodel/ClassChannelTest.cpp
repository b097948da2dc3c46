// ClassChannelTest.cpp - Classes: settings, resolving and registering, storage indices, removal
// notices, member access and the end of a class that still has instances.
#include <gtest/gtest.h>

#include "ObjectModelFixture.h"

namespace {

class ClassTest : public ObjectModelFixture {
protected:
    void SetUp() override {
        ObjectModelFixture::SetUp();
        MakeShapeAndColour();
    }
};

TEST_F(ClassTest, ClassResolvesItsInterfacesInOrderAndRegisters) {
    ClassChannel* tile = MakeClass(AddGroup(2), 200, {{"Shape", shape}, {"Colour", colour}});
    ASSERT_NE(tile, nullptr) << lastError;
    EXPECT_EQ(tile->GetClassInterfaceCount(), 2);
    EXPECT_EQ(tile->GetClassInterface(0), shape);
    EXPECT_EQ(tile->GetClassInterface(1), colour);
    EXPECT_EQ(tile->GetClassInterface(2), nullptr);
    EXPECT_EQ(tile->GetPositionLabel(1), "Colour");
    EXPECT_EQ(tile->FindPosition("Shape"), 0);
    EXPECT_EQ(tile->FindPosition("Nope"), -1);
    const ClassDef def = tile->GetDef();
    EXPECT_TRUE(GuidEquals(def.groupGuid, TestGuid(2)));
    EXPECT_TRUE(GuidEquals(def.itemGuid, TestGuid(200)));
    ASSERT_GE(tile->GetClassSlot(), 0);
    EXPECT_EQ(registry->GetInterfaceComb(tile->GetClassSlot()), tile);
    EXPECT_EQ(registry->GetInterfaceComb(def), tile);

    const int slot = tile->GetClassSlot();
    engine->RemoveChannelGroup(1);
    EXPECT_EQ(registry->GetInterfaceComb(slot), nullptr);
    EXPECT_TRUE(engine->messageSinkA.Messages().empty()) << "removed exactly once";
}

TEST_F(ClassTest, BadSettingsAreRefusedWithTheirLineAndNothingRegisters) {
    const std::string guid = FormatGuidText(TestGuid(200));
    const std::string shapeDef = FormatDefText(shape->GetDef());
    const std::string missing = FormatDefText(TestInterfaceDef(9, 999));
    struct Case {
        const char* what;
        OwnedChannelSettings settings;
        int line;
    };
    const Case cases[] = {
        {"no Guid", Settings({{"interface.Shape", shapeDef}}), 10},
        {"bad Guid", Settings({{"Guid", "200"}}), 10},
        {"unknown key", Settings({{"Guid", guid}, {"Interfaces", shapeDef}}), 11},
        {"label with a dot", Settings({{"Guid", guid}, {"interface.A.B", shapeDef}}), 11},
        {"identity without a slash", Settings({{"Guid", guid}, {"interface.S", guid + guid}}), 11},
        {"identity with one GUID", Settings({{"Guid", guid}, {"interface.S", guid}}), 11},
        {"interface nowhere to be found",
         Settings({{"Guid", guid}, {"interface.S", shapeDef}, {"interface.M", missing}}), 12},
        {"value for an unknown position",
         Settings({{"Guid", guid}, {"interface.S", shapeDef}, {"value.T.Area", "3"}}), 12},
        {"value for an unknown member",
         Settings({{"Guid", guid}, {"interface.S", shapeDef}, {"value.S.Volume", "3"}}), 12},
        {"value without a member",
         Settings({{"Guid", guid}, {"interface.S", shapeDef}, {"value.S", "3"}}), 12},
        {"value of the wrong kind",
         Settings({{"Guid", guid}, {"interface.S", shapeDef}, {"value.S.Area", "three"}}), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Make<ClassChannel>(definitions, c.settings), nullptr);
        EXPECT_FALSE(lastError.empty());
        EXPECT_EQ(lastErrorLine, c.line) << lastError;
    }
    EXPECT_EQ(registry->GetInterfaceClassCount(), 0);
    EXPECT_EQ(shape->GetStorageCount(), 0) << "a refused class keeps no storage";
}

TEST_F(ClassTest, WithoutARegistryAClassIsRefused) {
    engine->SetRegistryChannel(nullptr);
    EXPECT_EQ(MakeClass(definitions, 200, {}), nullptr);
    EXPECT_NE(lastError.find("registry"), std::string::npos) << lastError;
}

TEST_F(ClassTest, ClassValuesComeFromSettingsAndAreSeparateFromInstanceStorage) {
    ClassChannel* tile = Make<ClassChannel>(
        definitions, Settings({{"Guid", FormatGuidText(TestGuid(200))},
                               {"interface.Shape", FormatDefText(shape->GetDef())},
                               {"interface.Colour", FormatDefText(colour->GetDef())},
                               {"value.Shape.Label", "the class's own"},
                               {"value.Colour.Hue", "0.25"}}));
    ASSERT_NE(tile, nullptr) << lastError;
    EXPECT_EQ(tile->GetClassValue(0, 1)->GetText(), "the class's own");
    EXPECT_EQ(tile->GetClassValue(1, 0)->GetNumber(), 0.25);
    EXPECT_EQ(tile->GetClassValue(0, 0)->GetNumber(), 1.0);
    EXPECT_EQ(tile->GetClassStorageIndex(5), -1);
    EXPECT_EQ(shape->GetStoredMember(tile->GetClassStorageIndex(0), 1), tile->GetClassValue(0, 1));

    ClassInstanceChannel* first = NewInstance(tile);
    ClassInstanceChannel* second = NewInstance(tile);
    ASSERT_TRUE(first && second);
    const int a = tile->GetInstanceStorageIndex(first->GetInstanceIndex(), 0);
    const int b = tile->GetInstanceStorageIndex(second->GetInstanceIndex(), 0);
    EXPECT_NE(a, b);
    EXPECT_NE(a, tile->GetClassStorageIndex(0));
    EXPECT_EQ(first->GetValue("Shape.Label")->GetText(), "none") << "instances start at defaults";
    EXPECT_EQ(tile->GetInstanceStorageIndex(99, 0), -1);
    EXPECT_EQ(tile->GetInstanceStorageIndex(first->GetInstanceIndex(), 2), -1);
}

TEST_F(ClassTest, AnInterfaceAtTwoPositionsKeepsSeparateValuesAndLookupsTakeTheFirst) {
    ClassChannel* pair = MakeClass(definitions, 200, {{"Left", shape}, {"Right", shape}});
    ASSERT_NE(pair, nullptr) << lastError;
    ClassInstanceChannel* instance = NewInstance(pair);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->SetValue("Right.Area", "8", nullptr));
    EXPECT_EQ(instance->GetValue("Left.Area")->GetNumber(), 1.0);
    EXPECT_EQ(pair->GetInstanceMember(shape->GetInterfaceID(), instance->GetInstanceIndex(), 0),
              instance->GetValue("Left.Area"));
    EXPECT_EQ(instance->GetValue(shape->GetDef(), 0), instance->GetValue("Left.Area"));
}

TEST_F(ClassTest, MemberAccessAndResetGoByInterfaceID) {
    ClassChannel* tile = MakeClass(definitions, 200, {{"Shape", shape}, {"Colour", colour}});
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    const int index = instance->GetInstanceIndex();
    auto* hue =
        static_cast<MemberValue*>(tile->GetInstanceMember(colour->GetInterfaceID(), index, 0));
    ASSERT_EQ(hue, instance->GetValue("Colour.Hue"));
    hue->SetNumber(0.9);
    tile->ResetInstanceMember(index, colour->GetInterfaceID(), 0);
    EXPECT_EQ(hue->GetNumber(), 0.5);
    EXPECT_FALSE(hue->IsAssigned());

    EXPECT_EQ(tile->GetInstanceMember(-1, index, 0), nullptr);
    EXPECT_EQ(tile->GetInstanceMember(colour->GetInterfaceID(), index + 5, 0), nullptr);
    EXPECT_EQ(tile->GetInstanceMember(colour->GetInterfaceID(), index, 3), nullptr);
    tile->ResetInstanceMember(index + 5, colour->GetInterfaceID(), 0);  // no such instance: ignored
}

TEST_F(ClassTest, ARemovedInterfaceLeavesNullPositionsAndReleasesItsStorage) {
    StandInChannelGroup* colours = AddGroup(2);
    InterfaceChannel* paint = MakeInterface(colours, 102, {{"Gloss", "number 1"}});
    ClassChannel* tile = MakeClass(definitions, 200, {{"Shape", shape}, {"Paint", paint}});
    ASSERT_NE(tile, nullptr) << lastError;
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    const int paintID = paint->GetInterfaceID();

    engine->RemoveChannelGroup(1);  // paint goes; the registry tells the class
    EXPECT_EQ(tile->GetClassInterface(1), nullptr);
    EXPECT_EQ(tile->GetClassInterfaceCount(), 2) << "positions stay in place";
    EXPECT_EQ(tile->GetClassStorageIndex(1), -1);
    EXPECT_EQ(tile->GetInstanceStorageIndex(instance->GetInstanceIndex(), 1), -1);
    EXPECT_EQ(tile->GetInstanceMember(paintID, instance->GetInstanceIndex(), 0), nullptr);
    EXPECT_EQ(instance->GetValue("Paint.Gloss"), nullptr);
    EXPECT_NE(instance->GetValue("Shape.Area"), nullptr);

    tile->CheckInterfaceRemoval(shape->GetDef());
    EXPECT_EQ(tile->GetClassInterface(0), nullptr);
    EXPECT_EQ(shape->GetStorageCount(), 0) << "class and instance storage released";
}

TEST_F(ClassTest, FreedInstanceIndexesAndStorageAreReusedLowestFirst) {
    ClassChannel* tile = MakeClass(AddGroup(2), 200, {{"Shape", shape}, {"Colour", colour}});
    ASSERT_NE(tile, nullptr);
    ClassInstanceChannel* instances[4];
    for (ClassInstanceChannel*& instance : instances) instance = NewInstance(tile);
    ASSERT_TRUE(instances[0]->SetValue("Shape.Area", "5", nullptr));
    for (int i : {2, 0}) {
        Forget(instances[i]);
        delete instances[i];
    }
    EXPECT_EQ(tile->GetInstance(0), nullptr);
    EXPECT_EQ(shape->GetStorageCount(), 3) << "the class's own and two instances'";
    ClassInstanceChannel* first = NewInstance(tile);
    ClassInstanceChannel* second = NewInstance(tile);
    ClassInstanceChannel* third = NewInstance(tile);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->GetInstanceIndex(), 0);
    EXPECT_EQ(second->GetInstanceIndex(), 2);
    EXPECT_EQ(third->GetInstanceIndex(), 4);
    EXPECT_EQ(tile->GetInstance(2), second);
    EXPECT_EQ(tile->GetInstanceSlotCount(), 5);
    EXPECT_EQ(shape->GetStorageCount(), 6);
    const int storage = tile->GetInstanceStorageIndex(first->GetInstanceIndex(), 0);
    EXPECT_NE(storage, tile->GetInstanceStorageIndex(second->GetInstanceIndex(), 0));
    ASSERT_NE(first->GetValue("Shape.Area"), nullptr);
    EXPECT_EQ(first->GetValue("Shape.Area")->GetNumber(), 1.0) << "reused storage has defaults";
}

TEST_F(ClassTest, ANameGivenTwiceNamesItsFirstPositionAndMember) {
    // Group files refuse a key given twice; settings handed to Configure directly may repeat one.
    InterfaceChannel* twice =
        Make<InterfaceChannel>(definitions, Settings({{"Guid", FormatGuidText(TestGuid(102))},
                                                      {"member.Size", "number 1"},
                                                      {"member.Size", "text second"}}));
    ASSERT_NE(twice, nullptr) << lastError;
    EXPECT_EQ(twice->FindMember("Size"), 0);
    EXPECT_EQ(twice->FindMember("size"), -1);
    ClassChannel* tile = Make<ClassChannel>(
        AddGroup(2), Settings({{"Guid", FormatGuidText(TestGuid(200))},
                               {"interface.Face", FormatDefText(shape->GetDef())},
                               {"interface.Face", FormatDefText(twice->GetDef())},
                               {"value.Face.Area", "4"}}));
    ASSERT_NE(tile, nullptr) << lastError;
    EXPECT_EQ(tile->FindPosition("Face"), 0);
    EXPECT_EQ(tile->GetClassValue(0, 0)->GetNumber(), 4.0);
    EXPECT_EQ(tile->FindPosition("Back"), -1);
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->GetValue("Face.Area"), nullptr);
    EXPECT_EQ(instance->GetValue("Face.Area"), instance->GetValue(0, 0));
}

TEST_F(ClassTest, AClassThatGoesFirstLeavesItsInstancesWithoutAClass) {
    StandInChannelGroup* classes = AddGroup(2);
    ClassChannel* tile = MakeClass(classes, 200, {{"Shape", shape}});
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    engine->RemoveChannelGroup(1);
    EXPECT_EQ(instance->GetClass(), nullptr);
    EXPECT_EQ(instance->GetUniqueID(0), -1);
    EXPECT_EQ(instance->GetValue("Shape.Area"), nullptr);
    EXPECT_EQ(shape->GetStorageCount(), 0);
}

}  // namespace
