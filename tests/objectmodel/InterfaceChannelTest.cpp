// InterfaceChannelTest.cpp - Interfaces: settings, registration, members, storage, cache links
// and the saved forms that morphing carries.
#include <gtest/gtest.h>

#include "ObjectModelFixture.h"

namespace {

using InterfaceTest = ObjectModelFixture;

// The GUID that MakeInterface gives for item number 100, as text for the settings that tests write
// out by hand.
const std::string kGuid = FormatGuidText(TestGuid(100));

TEST_F(InterfaceTest, ConfiguredInterfaceRegistersWithItsGroupsGuidAndLeavesWhenDestroyed) {
    StandInChannelGroup* group = AddGroup(1);
    InterfaceChannel* shape = MakeInterface(group, 100, {{"Area", "number 2.5"}});
    ASSERT_NE(shape, nullptr) << lastError;
    const InterfaceDef def = shape->GetDef();
    EXPECT_TRUE(GuidEquals(def.groupGuid, TestGuid(1)));
    EXPECT_TRUE(GuidEquals(def.itemGuid, TestGuid(100)));
    EXPECT_EQ(shape->GetInterfaceChannel(), shape);
    ASSERT_GE(shape->GetInterfaceID(), 0);
    EXPECT_EQ(registry->GetInterface(shape->GetInterfaceID()), shape);
    // No group 77 is loaded, so the interface is found by its item GUID alone.
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(77, 100)), shape);

    // Kept in a local because removing the group destroys shape, and the slot must still be asked
    // for afterwards.
    const int slot = shape->GetInterfaceID();
    engine->RemoveChannelGroup(0);
    EXPECT_EQ(registry->GetInterface(slot), nullptr);
    EXPECT_TRUE(engine->messageSinkA.Messages().empty()) << "removed exactly once";
}

TEST_F(InterfaceTest, WithoutARegistryAnInterfaceStillWorksButRegistersNowhere) {
    // Taken away before the interface is configured, since that is when it would register. The
    // registry object itself lives on and can be asked below whether anything arrived.
    engine->SetRegistryChannel(nullptr);
    InterfaceChannel* shape = MakeInterface(AddGroup(1), 100, {{"Area", "number 1"}});
    ASSERT_NE(shape, nullptr) << lastError;
    EXPECT_EQ(shape->GetInterfaceID(), -1);
    EXPECT_EQ(registry->GetInterfaceCount(), 0);
    // Storage belongs to the interface, so it works without an ID.
    EXPECT_NE(shape->GetStoredMember(shape->AllocateStorage(), 0), nullptr);
}

TEST_F(InterfaceTest, MembersFollowSettingOrderWithKindsDefaultsAndPrivacy) {
    // A setting reads as an optional "private", a kind and an optional default. Blanks around a
    // text default are dropped, so "  a square  " becomes "a square"; with no default a number
    // starts at 0 and a text empty.
    InterfaceChannel* shape = MakeInterface(AddGroup(1), 100,
                                            {{"Area", "number 2.5"},
                                             {"Label", "text  a square  "},
                                             {"Secret", "private text hidden"},
                                             {"Count", "private number"},
                                             {"Empty", "text"}});
    ASSERT_NE(shape, nullptr) << lastError;
    ASSERT_EQ(shape->GetMemberCount(), 5);
    EXPECT_EQ(shape->FindMember("Secret"), 2);
    EXPECT_EQ(shape->FindMember("Nope"), -1);
    struct Expected {
        const char* name;
        MemberKind kind;
        bool isPrivate;
        const char* text;
    };
    // Rows are in the order of the settings above, because the loop uses the row number as the
    // member index.
    const Expected expected[] = {{"Area", MemberKind::Number, false, "2.5"},
                                 {"Label", MemberKind::Text, false, "a square"},
                                 {"Secret", MemberKind::Text, true, "hidden"},
                                 {"Count", MemberKind::Number, true, "0"},
                                 {"Empty", MemberKind::Text, false, ""}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        const MemberDeclaration* declaration = shape->GetDeclaration(i);
        ASSERT_NE(declaration, nullptr);
        EXPECT_EQ(declaration->name, expected[i].name);
        EXPECT_EQ(declaration->kind, expected[i].kind);
        MemberDefinition* definition = shape->GetMemberDefinition(i);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->IsPrivate(), expected[i].isPrivate);
        // The definition has a value of its own that holds the default. A default does not count
        // as assigned.
        auto* own = static_cast<MemberValue*>(definition->GetMemberInstance());
        EXPECT_EQ(own->ToText(), expected[i].text);
        EXPECT_FALSE(own->IsAssigned());
    }
    // Five members have the indexes 0 to 4, so 5 and -1 are the nearest misses on either side.
    EXPECT_EQ(shape->GetMemberDefinition(5), nullptr);
    EXPECT_EQ(shape->GetMemberDefinition(-1), nullptr);
}

TEST_F(InterfaceTest, BadSettingsAreRefusedWithTheirLineAndNothingRegisters) {
    struct Case {
        const char* what;
        OwnedChannelSettings settings;
        int line;
    };
    // Lines count from 10, so a fault in the Guid is at 10 and one in the member after it at 11. A
    // missing Guid is reported at the first setting, or at 0 when there is none. Taking 36
    // characters from position 1 strips just the two braces. 1e999 is beyond the range of a
    // double, and nan parses as a double but is not finite.
    const Case cases[] = {
        {"no Guid", Settings({{"member.A", "number"}}), 10},
        {"no settings at all", {}, 0},
        {"zero Guid", Settings({{"Guid", "{00000000-0000-0000-0000-000000000000}"}}), 10},
        {"Guid without braces", Settings({{"Guid", kGuid.substr(1, 36)}}), 10},
        {"Guid with a bad digit", Settings({{"Guid", "{3B8F2D41-6C0A-4E57-9D13-52A7E0F4C96G}"}}),
         10},
        {"unknown key", Settings({{"Guid", kGuid}, {"colour", "red"}}), 11},
        {"member name with a dot", Settings({{"Guid", kGuid}, {"member.A.B", "number"}}), 11},
        {"unknown kind", Settings({{"Guid", kGuid}, {"member.A", "integer 3"}}), 11},
        {"no kind", Settings({{"Guid", kGuid}, {"member.A", ""}}), 11},
        {"private without kind", Settings({{"Guid", kGuid}, {"member.A", "private"}}), 11},
        {"number default that is no number", Settings({{"Guid", kGuid}, {"member.A", "number 3x"}}),
         11},
        {"number default out of range", Settings({{"Guid", kGuid}, {"member.A", "number 1e999"}}),
         11},
        {"number default that is not finite",
         Settings({{"Guid", kGuid}, {"member.A", "number nan"}}), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a group of its own, so none depends on what an earlier one left behind.
        EXPECT_EQ(Make<InterfaceChannel>(AddGroup(1), c.settings), nullptr);
        EXPECT_FALSE(lastError.empty());
        EXPECT_EQ(lastErrorLine, c.line) << lastError;
    }
    EXPECT_EQ(registry->GetInterfaceCount(), 0);
}

TEST_F(InterfaceTest, ASecondConfigureIsRefusedAndChangesNothing) {
    InterfaceChannel* shape = MakeInterface(AddGroup(1), 100, {{"Area", "number"}});
    ASSERT_NE(shape, nullptr);
    std::string error;
    int line = 0;
    // The settings would be good for a new interface, so the refusal must come from shape being
    // configured already.
    EXPECT_FALSE(
        shape->Configure(Settings({{"Guid", FormatGuidText(TestGuid(101))}}), error, line));
    EXPECT_TRUE(GuidEquals(shape->GetDef().itemGuid, TestGuid(100)));
    EXPECT_EQ(registry->GetInterfaceCount(), 1);
}

TEST_F(InterfaceTest, StorageStartsAtTheDefaultsIsSeparatePerIndexAndIsReused) {
    InterfaceChannel* shape =
        MakeInterface(AddGroup(1), 100, {{"Area", "number 2"}, {"Label", "text box"}});
    ASSERT_NE(shape, nullptr);
    const int a = shape->AllocateStorage();
    const int b = shape->AllocateStorage();
    ASSERT_NE(a, b);
    auto* areaA = static_cast<MemberValue*>(shape->GetStoredMember(a, 0));
    auto* areaB = static_cast<MemberValue*>(shape->GetStoredMember(b, 0));
    ASSERT_TRUE(areaA && areaB);
    // A new storage starts with the declared default, not with zero.
    EXPECT_EQ(areaA->GetNumber(), 2.0);
    EXPECT_TRUE(areaA->SetNumber(9));
    EXPECT_EQ(areaB->GetNumber(), 2.0) << "storages are separate";
    // The kind is fixed by the declaration; the refused call leaves the 9 in place until the reset
    // below.
    EXPECT_FALSE(areaA->SetText("no")) << "a number refuses a text";
    EXPECT_EQ(
        static_cast<MemberValue*>(shape->GetMemberDefinition(0)->GetMemberInstance())->GetNumber(),
        2.0)
        << "the interface's own value is separate too";

    EXPECT_TRUE(shape->ResetStoredMember(a, 0));
    // The pointer taken before the reset is read again: a reset changes the value in place and
    // does not replace it.
    EXPECT_EQ(areaA->GetNumber(), 2.0);
    EXPECT_FALSE(areaA->IsAssigned());

    // The interface has members 0 and 1, so 2 is the first index past the end. An unknown storage
    // gives null or false as well, without an error.
    EXPECT_EQ(shape->GetStoredMember(a, 2), nullptr);
    EXPECT_EQ(shape->GetStoredMember(-1, 0), nullptr);
    EXPECT_EQ(shape->GetStoredMember(99, 0), nullptr);
    EXPECT_FALSE(shape->ResetStoredMember(99, 0));

    shape->ReleaseStorage(a);
    shape->ReleaseStorage(a);  // twice is harmless
    shape->ReleaseStorage(-3);
    EXPECT_EQ(shape->GetStoredMember(a, 0), nullptr);
    // Two storages were made and one released. The repeated release and the one of -3 must not
    // lower the count further.
    EXPECT_EQ(shape->GetStorageCount(), 1);
    // Indexes are reused, so an index kept after its release may later mean another owner's
    // storage.
    EXPECT_EQ(shape->AllocateStorage(), a) << "a freed index is given out again";
}

TEST_F(InterfaceTest, AStoredValueStaysWhereItIsWhileOtherStoragesComeAndGo) {
    InterfaceChannel* shape =
        MakeInterface(AddGroup(1), 100, {{"Area", "number 2"}, {"Label", "text box"}});
    ASSERT_NE(shape, nullptr);
    // Callers hold plain pointers to stored values. If growth moved the values, those pointers
    // would dangle, and this test would see different addresses.
    const int kept = shape->AllocateStorage();
    MemberInstance* area = shape->GetStoredMember(kept, 0);
    MemberInstance* label = shape->GetStoredMember(kept, 1);
    ASSERT_TRUE(static_cast<MemberValue*>(label)->SetText("kept"));
    std::vector<int> others;
    // Enough storages to make any growing container grow many times while kept is in use.
    for (int i = 0; i < 5000; ++i) others.push_back(shape->AllocateStorage());
    // Releases every second one, 2500 of 5000, which leaves gaps all through the range. The kept
    // storage is not in this list.
    for (size_t i = 0; i < others.size(); i += 2) shape->ReleaseStorage(others[i]);
    for (int i = 0; i < 1000; ++i) shape->AllocateStorage();
    EXPECT_EQ(shape->GetStoredMember(kept, 0), area);
    EXPECT_EQ(shape->GetStoredMember(kept, 1), label);
    EXPECT_EQ(static_cast<MemberValue*>(label)->GetText(), "kept");
    // The kept storage, the 2500 that were not released and the 1000 made afterwards: 3501.
    EXPECT_EQ(shape->GetStorageCount(), 1 + 2500 + 1000);
}

TEST_F(InterfaceTest, CacheLinksGetAnIndexAreGivenUpAndAreClearedWhenTheInterfaceGoes) {
    InterfaceChannel* shape =
        MakeInterface(AddGroup(1), 100, {{"Area", "number"}, {"Label", "text"}});
    ASSERT_NE(shape, nullptr);
    MemberCacheLink first, second, refused;
    // The second argument is the member and not the slot: first gets slot 0 although it stands for
    // member 1.
    shape->AddCacheLink(&first, 1);
    shape->AddCacheLink(&second, 0);
    // Members 0 and 1 exist, so this link is turned down and its index stays at -1, which means
    // not linked.
    shape->AddCacheLink(&refused, 2);
    shape->AddCacheLink(nullptr, 0);
    EXPECT_EQ(first.GetLinkIndex(), 0);
    EXPECT_EQ(second.GetLinkIndex(), 1);
    EXPECT_EQ(refused.GetLinkIndex(), -1) << "no member 2";
    EXPECT_EQ(shape->GetLinkedMember(&first), 1);
    EXPECT_EQ(shape->GetLinkedMember(&refused), -1);

    // Adding a link that is already held changes its member, here from 1 to 0, and takes no second
    // slot.
    shape->AddCacheLink(&first, 0);
    EXPECT_EQ(first.GetLinkIndex(), 0) << "a held link keeps its slot";
    EXPECT_EQ(shape->GetLinkedMember(&first), 0);

    shape->RemoveCacheLink(&first);
    EXPECT_EQ(first.GetLinkIndex(), -1);
    EXPECT_EQ(shape->GetLinkedMember(&first), -1);
    shape->RemoveCacheLink(&first);  // not held any more: nothing happens
    // Slot 1 still belongs to second, so the free slot 0 goes to the link that was refused before.
    shape->AddCacheLink(&refused, 1);
    EXPECT_EQ(refused.GetLinkIndex(), 0) << "the freed slot is reused";

    // Destroying the interface sets the links it still holds back to -1. It writes into them, so a
    // link must outlive the interface or be removed first.
    engine->RemoveChannelGroup(0);
    EXPECT_EQ(second.GetLinkIndex(), -1);
    EXPECT_EQ(refused.GetLinkIndex(), -1);
}

TEST_F(InterfaceTest, FreedCacheLinkSlotsAreReusedLowestFirst) {
    InterfaceChannel* shape = MakeInterface(AddGroup(1), 100, {{"Area", "number"}});
    ASSERT_NE(shape, nullptr);
    MemberCacheLink links[6];
    for (int i = 0; i < 4; ++i) shape->AddCacheLink(&links[i], 0);
    // Slots 0 to 3 are taken. Freeing 2 and then 0 lets the next two links get 0 and then 2; after
    // that nothing is free and links[0] gets the new slot 4.
    shape->RemoveCacheLink(&links[2]);
    shape->RemoveCacheLink(&links[0]);
    shape->AddCacheLink(&links[4], 0);
    shape->AddCacheLink(&links[5], 0);
    EXPECT_EQ(links[4].GetLinkIndex(), 0);
    EXPECT_EQ(links[5].GetLinkIndex(), 2);
    shape->AddCacheLink(&links[0], 0);
    EXPECT_EQ(links[0].GetLinkIndex(), 4) << "no slot free: a new one";
    // The links are locals and end with the test body, before the fixture is torn down. An
    // interface that was still alive then would hold pointers to links that are gone.
    engine->RemoveChannelGroup(0);  // while the links are there to be told
}

TEST_F(InterfaceTest, AHeldCacheLinkIsFoundWhateverIndexItCarries) {
    StandInChannelGroup* group = AddGroup(1);
    InterfaceChannel* shape = MakeInterface(group, 100, {{"Area", "number"}, {"Label", "text"}});
    InterfaceChannel* colour = MakeInterface(group, 101, {{"Hue", "number"}});
    ASSERT_TRUE(shape && colour);
    MemberCacheLink other, shared;
    // Takes slot 0 at colour, so that shared gets slot 1 there while it has slot 0 at shape. With
    // equal slots the test would prove nothing.
    colour->AddCacheLink(&other, 0);
    shape->AddCacheLink(&shared, 1);
    colour->AddCacheLink(&shared, 0);  // now carries colour's slot 1, shape holds it at 0
    EXPECT_EQ(shared.GetLinkIndex(), 1);
    EXPECT_EQ(shape->GetLinkedMember(&shared), 1);
    // The link now carries 1, which is colour's slot. To find its own entry shape has to look for
    // the link itself; relying on the carried index would give it a second slot.
    shape->AddCacheLink(&shared, 0);
    EXPECT_EQ(shared.GetLinkIndex(), 0) << "the slot it holds at shape, not a second one";
    shape->RemoveCacheLink(&shared);
    EXPECT_EQ(shape->GetLinkedMember(&shared), -1);
    // Removal at one interface must not touch the entry at the other, even though both share the
    // one index in the link.
    EXPECT_EQ(colour->GetLinkedMember(&shared), 0) << "colour still holds it";
    MemberCacheLink next;
    shape->AddCacheLink(&next, 0);
    // Slot 0 is free again, so shape had no second entry for shared left behind.
    EXPECT_EQ(next.GetLinkIndex(), 0);
    engine->RemoveChannelGroup(0);  // while the links are there to be told
}

// Saving one storage and loading into another, as a morph does.
class InterfaceTransferTest : public ObjectModelFixture {
protected:
    void SetUp() override {
        ObjectModelFixture::SetUp();
        shape = MakeInterface(AddGroup(1), 100,
                              {{"Area", "number 1"}, {"Label", "text none"}, {"Side", "number 4"}});
        ASSERT_NE(shape, nullptr);
        source = shape->AllocateStorage();
        target = shape->AllocateStorage();
        // Area and Label are set and Side is left alone, so the saved data has both assigned and
        // unassigned members.
        Value(source, 0)->SetNumber(12.25);
        // The length 17 is given because the text has a zero character inside; without it the
        // string would stop there.
        Value(source, 1)->SetText(std::string("multi\nline \0 text", 17));
    }
    // Gives null for a storage or member that does not exist, so callers pass indexes known to be
    // good.
    MemberValue* Value(int storage, int member) {
        return static_cast<MemberValue*>(shape->GetStoredMember(storage, member));
    }
    void SaveAll(ZemFileSaver& saver, int storage) {
        // Saving to memory must be opened before anything is written. The three blocks then go out
        // as description, values and extras, the order in which LoadAll reads them back.
        saver.OpenSaveMemory();
        shape->SaveDescription(saver, 0);
        shape->SaveInstanceValues(saver, storage, 0);
        shape->SaveInstanceExtras(saver, storage);
    }
    // Loads bytes into target as a morph does; the description is freed again.
    void LoadAll(void* bytes, int size) {
        ZemFileLoader loader;
        loader.SetBuffer(bytes, size, false);
        // The result may be null when the bytes hold no whole description. It is passed on even
        // so, and the loads below are then expected to leave target as it was.
        InterfaceDescription* description = shape->LoadDescription(loader, nullptr);
        shape->LoadInstanceValues(loader, target, nullptr, description);
        shape->LoadInstanceExtras(loader, target, nullptr, description);
        // Freed last, because both loads above still read it.
        shape->FreeDescription(description);
    }

    InterfaceChannel* shape = nullptr;
    // -1 is no storage; SetUp puts the real indexes in.
    int source = -1;
    int target = -1;
};

TEST_F(InterfaceTransferTest, ValuesAndAssignedMarksRoundTripThroughMemory) {
    ZemFileSaver saver;
    SaveAll(saver, source);
    LoadAll(saver.GetSaveMemory(), saver.GetSaveMemorySize());
    EXPECT_EQ(Value(target, 0)->GetNumber(), 12.25);
    EXPECT_EQ(Value(target, 1)->GetText(), std::string("multi\nline \0 text", 17));
    // Side was saved at its default and without a mark. Its value and its mark both have to arrive
    // unchanged.
    EXPECT_EQ(Value(target, 2)->GetNumber(), 4.0);
    EXPECT_TRUE(Value(target, 0)->IsAssigned());
    EXPECT_TRUE(Value(target, 1)->IsAssigned());
    EXPECT_FALSE(Value(target, 2)->IsAssigned());
}

TEST_F(InterfaceTransferTest, EveryTruncationLoadsEachBlockWholeOrNotAtAll) {
    ZemFileSaver saver;
    SaveAll(saver, source);
    const int size = saver.GetSaveMemorySize();
    const auto* bytes = static_cast<const uint8_t*>(saver.GetSaveMemory());
    // Runs from no bytes at all to one byte short of the whole, so the cut falls inside each of
    // the three blocks and between them.
    for (int cut = 0; cut < size; ++cut) {
        SCOPED_TRACE(cut);
        // An earlier cut may have loaded the values already, so both go back to their defaults
        // before the next one.
        shape->ResetStoredMember(target, 0);
        shape->ResetStoredMember(target, 1);
        // The copy holds just the bytes before the cut, so the rest of the saved data is not there
        // to be read by accident.
        std::vector<uint8_t> copy(bytes, bytes + cut);
        LoadAll(copy.empty() ? nullptr : copy.data(), cut);
        // 12.25 was saved and the default is 1, so this number alone tells whether the values
        // arrived. Label must then agree: both new or both at their defaults.
        const bool areaLoaded = Value(target, 0)->GetNumber() == 12.25;
        EXPECT_EQ(areaLoaded, Value(target, 1)->GetText() != "none") << "values come as a block";
        if (!areaLoaded) {
            EXPECT_EQ(Value(target, 0)->GetNumber(), 1.0);
        }
        // The extras are written last and carry the assigned marks, so each of these cuts takes
        // away at least their final byte.
        EXPECT_FALSE(Value(target, 0)->IsAssigned()) << "extras are complete only untruncated";
        EXPECT_EQ(Value(target, 2)->GetNumber(), 4.0);
    }
}

TEST_F(InterfaceTransferTest, BlocksOfAnotherShapeOrAnUnknownStorageLoadNothing) {
    // Another group, another GUID and one member fewer, but Area and Label have the same names and
    // kinds as in shape.
    InterfaceChannel* other =
        MakeInterface(AddGroup(2), 101, {{"Area", "number 7"}, {"Label", "text x"}});
    ASSERT_NE(other, nullptr);
    const int otherStorage = other->AllocateStorage();
    ZemFileSaver saver;
    saver.OpenSaveMemory();
    other->SaveDescription(saver, 0);
    other->SaveInstanceValues(saver, otherStorage, 0);
    other->SaveInstanceExtras(saver, otherStorage);
    // Saved from two members: matched by name, and the missing third stays as it was.
    LoadAll(saver.GetSaveMemory(), saver.GetSaveMemorySize());
    EXPECT_EQ(Value(target, 0)->GetNumber(), 7.0);
    EXPECT_EQ(Value(target, 1)->GetText(), "x");
    EXPECT_EQ(Value(target, 2)->GetNumber(), 4.0);

    // A storage that does not exist saves an empty block that loads nothing.
    ZemFileSaver empty;
    // Storage 99 was not allocated, so the description is good while there are no values to go
    // with it.
    SaveAll(empty, 99);
    // Area still has the 7 from the load above; after this reset a 1 shows that nothing was
    // loaded.
    shape->ResetStoredMember(target, 0);
    LoadAll(empty.GetSaveMemory(), empty.GetSaveMemorySize());
    EXPECT_EQ(Value(target, 0)->GetNumber(), 1.0);

    // Bytes that are no description at all.
    int32_t junk[4] = {1, 2, 3, 4};
    ZemFileLoader loader;
    // Sixteen bytes are enough to be read as something, so the refusal has to come from their
    // content and not from an empty buffer.
    loader.SetBuffer(junk, sizeof junk, false);
    EXPECT_EQ(shape->LoadDescription(loader, nullptr), nullptr);
}

}  // namespace
