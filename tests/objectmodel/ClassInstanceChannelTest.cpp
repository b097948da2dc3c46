// ClassInstanceChannelTest.cpp - Class instances: made by a host program or from settings,
// their values, and refusals that leave nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ObjectModelFixture.h"

namespace {

// Builds a class over two interfaces and checks the instances made from it. SetUp puts the
// interfaces and the class in one group and leaves project as an empty second group for instances.
// Tests get an instance from the host side through NewInstance or from settings through Make,
// where InstanceSettings writes the Class line that the values follow. They reach values by paths
// such as Colour.Hue. Refusals and destruction are checked from the outside, by looking at the
// class's instance slots and at how many storages the interface Shape still holds.
class InstanceTest : public ObjectModelFixture {
protected:
    void SetUp() override {
        // gtest calls just this override, so the base fixture's setup would not run without this
        // line, and the groups and interfaces below need it done first.
        ObjectModelFixture::SetUp();
        definitions = AddGroup(1);
        // Member indexes follow this order: Area is 0, Label 1 and Secret 2. The defaults 1 and
        // "none" are what tests expect for values that nobody set.
        shape = MakeInterface(
            definitions, 100,
            {{"Area", "number 1"}, {"Label", "text none"}, {"Secret", "private number 3"}});
        colour = MakeInterface(definitions, 101, {{"Hue", "number 0.5"}});
        // The order gives the positions their numbers, Shape 0 and Colour 1, so GetValue(1, 0)
        // means Colour.Hue.
        tile = MakeClass(definitions, 200, {{"Shape", shape}, {"Colour", colour}});
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests can use
        // these pointers without checking them again.
        ASSERT_TRUE(shape && colour && tile) << lastError;
        project = AddGroup(5);
    }
    OwnedChannelSettings InstanceSettings(
        std::initializer_list<std::pair<const char*, std::string>> values) {
        OwnedChannelSettings settings{{"Class", FormatDefText(AsInterfaceDef(tile->GetDef())), 3}};
        int line = 4;
        for (const auto& value : values) settings.push_back({value.first, value.second, line++});
        return settings;
    }

    StandInChannelGroup* project = nullptr;
    ClassChannel* tile = nullptr;
};

TEST_F(InstanceTest, HostMadeInstanceJoinsItsClassInTheGroupItIsGiven) {
    ClassInstanceChannel* instance = NewInstance(tile, project);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetClass(), tile);
    // The index an instance reports has to lead back to it through the class.
    EXPECT_EQ(tile->GetInstance(instance->GetInstanceIndex()), instance);
    EXPECT_EQ(instance->GetChannelGroup(), project);
    EXPECT_EQ(project->GetChannelCount(), 0) << "the host keeps it; the group does not";
    EXPECT_TRUE(GuidEquals(instance->GetChannelType().channelTypeGuid, kClassInstanceChannelType));
}

TEST_F(InstanceTest, ValuesAreReachedByPathByIdentityAndByPosition) {
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    MemberValue* hue = instance->GetValue("Colour.Hue");
    ASSERT_NE(hue, nullptr);
    EXPECT_EQ(instance->GetValue(1, 0), hue);
    // The interfaces live in group 1 and no group 42 exists here, yet item 101 still finds the
    // position.
    EXPECT_EQ(instance->GetValue(TestInterfaceDef(42, 101), 0), hue) << "item GUID only";
    // Each path fails for its own reason: no member part, an empty member, an empty position, an
    // unknown position, an unknown member, and text after a complete path.
    for (const char* path :
         {"Colour", "Colour.", ".Hue", "Paint.Hue", "Colour.Tone", "Colour.Hue.x"}) {
        EXPECT_EQ(instance->GetValue(path), nullptr) << path;
    }
    EXPECT_EQ(instance->GetValue(TestInterfaceDef(1, 999), 0), nullptr);
    // Positions 0 and 1 exist, so 2 is the first one past the end.
    EXPECT_EQ(instance->GetValue(2, 0), nullptr);
}

TEST_F(InstanceTest, SettingAndResettingValuesByText) {
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    std::string error;
    // Exponent notation is accepted: -2.5e1 reads as -25.
    EXPECT_TRUE(instance->SetValue("Shape.Area", "-2.5e1", &error)) << error;
    EXPECT_TRUE(instance->SetValue("Shape.Label", "a long label", &error)) << error;
    EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), -25.0);
    EXPECT_EQ(instance->GetValue("Shape.Label")->GetText(), "a long label");
    EXPECT_TRUE(instance->GetValue("Shape.Area")->IsAssigned());

    struct Bad {
        const char* path;
        const char* text;
    };
    // The first three have a good path and text that is not one whole number: a word, nothing, and
    // a number with more behind it. The last two have good text and a path that leads nowhere.
    for (const Bad& bad :
         {Bad{"Shape.Area", "twelve"}, Bad{"Shape.Area", ""}, Bad{"Shape.Area", "1 2"},
          Bad{"Shape.Volume", "1"}, Bad{"Nowhere", "1"}}) {
        // Cleared in each round, so that a message found afterwards must come from this call and
        // not from the round before.
        error.clear();
        EXPECT_FALSE(instance->SetValue(bad.path, bad.text, &error)) << bad.path << " " << bad.text;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), -25.0) << "refusals change nothing";

    // A reset does two things: it brings back the default 1 from the interface's declaration and
    // takes away the assigned mark.
    EXPECT_TRUE(instance->ResetValue("Shape.Area"));
    EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), 1.0);
    EXPECT_FALSE(instance->GetValue("Shape.Area")->IsAssigned());
    EXPECT_FALSE(instance->ResetValue("Shape.Volume"));
}

TEST_F(InstanceTest, NumbersReadBackFromTheirTextExactly) {
    MemberValue value(MemberKind::Number);
    // 0.1 and 1/3 have no exact binary form, so the text must carry enough digits to lead back to
    // the same double; 1e300 tests a large exponent.
    for (double n : {0.1, 1.0 / 3.0, -0.0, 1e300, 2.5, 123456789.125}) {
        ASSERT_TRUE(value.SetNumber(n));
        MemberValue copy(MemberKind::Number);
        ASSERT_TRUE(copy.SetFromText(value.ToText(), nullptr)) << value.ToText();
        EXPECT_EQ(copy.GetNumber(), n) << value.ToText();
    }
    value.SetNumber(0.1);
    // Exactness must not cost readability: the text is the short 0.1, not a 17-digit expansion.
    EXPECT_EQ(value.ToText(), "0.1");
}

TEST_F(InstanceTest, AnInstanceFromSettingsTakesItsInitialValues) {
    auto* instance = Make<ClassInstanceChannel>(
        project,
        InstanceSettings({{"value.Shape.Label", "from file"}, {"value.Colour.Hue", "0.75"}}));
    ASSERT_NE(instance, nullptr) << lastError;
    EXPECT_EQ(instance->GetChannelGroup(), project);
    EXPECT_EQ(instance->GetValue("Shape.Label")->GetText(), "from file");
    EXPECT_EQ(instance->GetValue("Colour.Hue")->GetNumber(), 0.75);
    // Area is not among the settings, so it keeps the interface's default.
    EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), 1.0);
}

TEST_F(InstanceTest, InstancesGivingOtherValuesInTurnEachGetTheirOwn) {
    // Each instance's values at the same places among its settings, but other values each time.
    struct Case {
        std::vector<std::pair<const char*, std::string>> values;
        double area;
        const char* label;
        double hue;
    };
    // The rows swap the order of Label and Hue, swap it back, then give Area alone and at last all
    // three. An instance that took over anything from the one before would show it: the fourth row
    // must read "none" and 0.5 again, not "third".
    const Case cases[] = {
        {{{"value.Shape.Label", "first"}, {"value.Colour.Hue", "0.25"}}, 1.0, "first", 0.25},
        {{{"value.Colour.Hue", "0.75"}, {"value.Shape.Label", "second label"}},
         1.0,
         "second label",
         0.75},
        {{{"value.Shape.Label", "third"}, {"value.Colour.Hue", "0.5"}}, 1.0, "third", 0.5},
        {{{"value.Shape.Area", "4"}}, 4.0, "none", 0.5},
        {{{"value.Shape.Label", "fifth"}, {"value.Colour.Hue", "1"}, {"value.Shape.Area", "5"}},
         5.0,
         "fifth",
         1.0},
    };
    for (const Case& c : cases) {
        // Starts with the Class line alone, because the values are in a vector and
        // InstanceSettings takes an initializer list; the loop then numbers them from 4 as that
        // method would.
        OwnedChannelSettings settings = InstanceSettings({});
        int line = 4;
        for (const auto& value : c.values) settings.push_back({value.first, value.second, line++});
        auto* instance = Make<ClassInstanceChannel>(project, settings);
        ASSERT_NE(instance, nullptr) << lastError;
        EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), c.area);
        EXPECT_EQ(instance->GetValue("Shape.Label")->GetText(), c.label);
        EXPECT_EQ(instance->GetValue("Colour.Hue")->GetNumber(), c.hue);
    }
}

TEST_F(InstanceTest, AValueWhoseInterfaceWentAwayIsRefusedThoughAnInstanceBeforeHadIt) {
    // This first instance shows that the path is good while the class still has Colour.
    ASSERT_NE(Make<ClassInstanceChannel>(project, InstanceSettings({{"value.Colour.Hue", "0.25"}})),
              nullptr)
        << lastError;
    // Takes Colour off the class. The next settings differ from the accepted ones in the number
    // alone, so their refusal must come from the missing interface.
    tile->CheckInterfaceRemoval(colour->GetDef());
    EXPECT_EQ(Make<ClassInstanceChannel>(project, InstanceSettings({{"value.Colour.Hue", "0.5"}})),
              nullptr);
    EXPECT_NE(lastError.find("Colour.Hue"), std::string::npos) << lastError;
    // Shape was not touched, so the class still takes instances that set its values.
    EXPECT_NE(Make<ClassInstanceChannel>(project, InstanceSettings({{"value.Shape.Area", "2"}})),
              nullptr)
        << lastError;
}

TEST_F(InstanceTest, RefusedSettingsLeaveTheClassWithoutTheInstance) {
    const std::string classDef = FormatDefText(AsInterfaceDef(tile->GetDef()));
    struct Case {
        const char* what;
        OwnedChannelSettings settings;
        int line;
    };
    // Settings numbers its lines from 10, so a fault in the second setting is expected at 11 and
    // in the third at 12. A missing Class has no line of its own and is reported at the first
    // setting.
    const Case cases[] = {
        {"no Class", Settings({{"value.Shape.Area", "2"}}), 10},
        {"bad Class text", Settings({{"Class", "tile"}}), 10},
        {"unknown class", Settings({{"Class", FormatDefText(TestInterfaceDef(1, 999))}}), 10},
        {"unknown key", Settings({{"Class", classDef}, {"colour", "red"}}), 11},
        {"unknown value",
         Settings({{"Class", classDef}, {"value.Shape.Area", "2"}, {"value.Shape.Volume", "2"}}),
         12},
        {"value of the wrong kind", Settings({{"Class", classDef}, {"value.Colour.Hue", "red"}}),
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Make<ClassInstanceChannel>(project, c.settings), nullptr);
        EXPECT_FALSE(lastError.empty());
        EXPECT_EQ(lastErrorLine, c.line) << lastError;
    }
    // Slots may exist after the refusals, but they must all be empty.
    for (int i = 0; i < tile->GetInstanceSlotCount(); ++i) EXPECT_EQ(tile->GetInstance(i), nullptr);
    // One case gives a good Shape.Area before the unknown value, so a storage taken for a
    // half-made instance would be counted here.
    EXPECT_EQ(shape->GetStorageCount(), 1) << "only the class's own storage";
}

TEST_F(InstanceTest, HostCreationReportsAMissingClassOrRegistry) {
    std::string error;
    EXPECT_EQ(ClassInstanceChannel::Create(engine, TestClassDef(1, 999), nullptr, &error), nullptr);
    EXPECT_NE(error.find("no class"), std::string::npos) << error;
    // The class itself exists this time, so the missing registry is the one reason left for the
    // refusal.
    engine->SetRegistryChannel(nullptr);
    EXPECT_EQ(ClassInstanceChannel::Create(engine, tile->GetDef(), nullptr, &error), nullptr);
    EXPECT_NE(error.find("registry"), std::string::npos) << error;
    // Put back so that what runs after the test body finds the engine as SetUp left it.
    engine->SetRegistryChannel(registry);
}

TEST_F(InstanceTest, DestroyingAnInstanceReleasesItsStorageAndItsIndex) {
    ClassInstanceChannel* first = NewInstance(tile);
    ClassInstanceChannel* second = NewInstance(tile);
    ASSERT_TRUE(first && second);
    // Read before the delete, since first may not be used afterwards.
    const int index = first->GetInstanceIndex();
    // One storage belongs to the class itself and one to each of the two instances.
    EXPECT_EQ(shape->GetStorageCount(), 3);
    delete first;
    // The test has destroyed the instance itself, so the fixture must let go of the pointer too.
    Forget(first);
    EXPECT_EQ(shape->GetStorageCount(), 2);
    EXPECT_EQ(tile->GetInstance(index), nullptr);
    EXPECT_EQ(NewInstance(tile)->GetInstanceIndex(), index) << "the index is given out again";
}

}  // namespace
