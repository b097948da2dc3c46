// RegistryIntegrationTest.cpp - The object model and a real registry together: class-instance
// IDs and references, member lookup, cache links and private state on real channels.
#include <gtest/gtest.h>

#include "ObjectModelFixture.h"

namespace {

// Gives each test two interfaces and a class that has both. Shape has Area at index 0 and the
// private Serial at index 1, and Label has only Tag. The tests rely on these indexes and defaults.
class WithRegistry : public ObjectModelFixture {
protected:
    void SetUp() override {
        ObjectModelFixture::SetUp();
        definitions = AddGroup(1);
        // Each member is given by its name and a text with its kind and its default, so "number 1"
        // is a number that starts at 1. A leading "private" limits it to its own group.
        shape =
            MakeInterface(definitions, 100, {{"Area", "number 1"}, {"Serial", "private number 7"}});
        label = MakeInterface(definitions, 101, {{"Tag", "text none"}});
        // The order counts: Shape is interface 0 of the class and Label is interface 1, which
        // GetClassValue(1, 0) relies on below.
        tile = MakeClass(definitions, 200, {{"Shape", shape}, {"Label", label}});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them.
        ASSERT_TRUE(shape && label && tile) << lastError;
    }

    InterfaceChannel* label = nullptr;
    ClassChannel* tile = nullptr;
};

TEST_F(WithRegistry, InstancesTakeIDsWhoseRecordsNameTheirClassSlotAndIndex) {
    ClassInstanceChannel* first = NewInstance(tile);
    ClassInstanceChannel* second = NewInstance(tile);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetUniqueID(0), 0);
    EXPECT_EQ(second->GetUniqueID(0), 1);
    for (ClassInstanceChannel* instance : {first, second}) {
        // The record is looked up by ID alone and must lead back to the same class slot, index and
        // object that the instance itself reports.
        const UniqueCombinationInstanceInfo* record =
            registry->GetUniqueCombinationInstanceInfo(instance->GetUniqueID(0));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classIndex, tile->GetClassSlot());
        EXPECT_EQ(record->instanceIndex, instance->GetInstanceIndex());
        EXPECT_EQ(record->instance, instance);
    }
}

TEST_F(WithRegistry, DestroyingAnInstanceFreesItsIDAndInvalidatesItsReferences) {
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    // The ID and the reference are read before the delete, as the instance cannot be asked
    // afterwards.
    const int id = instance->GetUniqueID(0);
    const int reference = registry->GetClassInstanceIDRef(id);
    ASSERT_TRUE(registry->GetIfReferenceIsValid(id, reference));
    delete instance;
    Forget(instance);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, reference));
    EXPECT_TRUE(engine->messageSinkB.Messages().empty());
}

TEST_F(WithRegistry, AClassThatGoesFirstGivesUpTheIDsOfItsInstances) {
    // The class gets a group of its own, so removing that group takes the class away while Shape
    // and the instance stay.
    StandInChannelGroup* classes = AddGroup(2);
    ClassChannel* crate = MakeClass(classes, 201, {{"Shape", shape}});
    ClassInstanceChannel* instance = NewInstance(crate);
    ASSERT_NE(instance, nullptr);
    const int id = instance->GetUniqueID(0);
    const int reference = registry->GetClassInstanceIDRef(id);
    engine->RemoveChannelGroup(engine->FindChannelGroupIndex(classes));
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, reference));
    // The instance outlives its class and reports -1, which means it has no ID.
    EXPECT_EQ(instance->GetUniqueID(0), -1);
}

TEST_F(WithRegistry, RegistryMemberLookupsReachTheSameValuesAsTheHostAPI) {
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_NE(instance, nullptr);
    const int id = instance->GetUniqueID(0);
    // The def is built from numbers and not taken from the label, so the lookup must go by the
    // def's value.
    EXPECT_EQ(registry->GetMember(id, TestInterfaceDef(9, 101), 0),
              instance->GetValue("Label.Tag"));
    // GetMember also finds the private Serial, so privacy is not enforced here but asked for
    // through CheckPrivateState. Index 2 is one past Shape's last member and gives null.
    EXPECT_EQ(registry->GetMember(id, shape->GetDef(), 1), instance->GetValue("Shape.Serial"));
    EXPECT_EQ(registry->GetMember(id, shape->GetDef(), 2), nullptr);
    // The same kind of lookup one level up gives the class's own value, and the one below gives
    // the value held by the interface's definition.
    EXPECT_EQ(registry->GetMemberOfClass(tile->GetDef(), label->GetDef(), 0),
              tile->GetClassValue(1, 0));
    EXPECT_EQ(registry->GetMemberOfInterface(shape->GetDef(), 0),
              shape->GetMemberDefinition(0)->GetMemberInstance());

    instance->SetValue("Label.Tag", "changed", nullptr);
    // The reset puts back the default "none" given in SetUp, not an earlier written value.
    registry->ResetMemerInstance(instance, label->GetDef(), 0);
    EXPECT_EQ(instance->GetValue("Label.Tag")->GetText(), "none");
}

TEST_F(WithRegistry, CacheLinksPassThroughTheRegistryToTheInterface) {
    MemberCacheLink link;
    // The link is tied to member 1 of Shape, so GetLinkedMember must answer 1 while it is held.
    registry->InitCacheLink(shape->GetDef(), &link, 1);
    EXPECT_GE(link.GetLinkIndex(), 0);
    EXPECT_EQ(shape->GetLinkedMember(&link), 1);
    registry->ReleaseCacheLink(&link, shape->GetDef());
    EXPECT_EQ(link.GetLinkIndex(), -1);
    // After the release the link must answer -1 and not the member it pointed to before.
    EXPECT_EQ(shape->GetLinkedMember(&link), -1);
}

TEST_F(WithRegistry, APrivateMemberIsRefusedFromAnotherGroupOnly) {
    StandInChannelGroup* project = AddGroup(5);
    EXPECT_FALSE(registry->CheckPrivateState(project, shape->GetDef(), 1));
    // No group at all counts as a foreign one, so the private member is refused.
    EXPECT_FALSE(registry->CheckPrivateState(nullptr, shape->GetDef(), 1));
    EXPECT_TRUE(registry->CheckPrivateState(definitions, shape->GetDef(), 1));
    EXPECT_TRUE(registry->CheckPrivateState(project, shape->GetDef(), 0)) << "not private";
}

TEST_F(WithRegistry, AdoptionOutsideAMorphMovesTheInstanceUnderAFreshRegistration) {
    // The new class has Shape but not Label, so the adopted instance must lose Label.Tag and keep
    // a Shape.Area.
    ClassChannel* crate = MakeClass(AddGroup(2), 201, {{"Shape", shape}});
    ClassInstanceChannel* instance = NewInstance(tile);
    ASSERT_TRUE(crate && instance);
    // 5 differs from the default 1, so the check below can tell new storage from values carried
    // over.
    instance->SetValue("Shape.Area", "5", nullptr);
    const int id = instance->GetUniqueID(0);
    const int reference = registry->GetClassInstanceIDRef(id);
    crate->AdoptInstance(instance);
    EXPECT_EQ(instance->GetClass(), crate);
    EXPECT_EQ(instance->GetValue("Label.Tag"), nullptr);
    EXPECT_EQ(instance->GetValue("Shape.Area")->GetNumber(), 1.0) << "fresh storage";
    const int newID = instance->GetUniqueID(0);
    ASSERT_GE(newID, 0);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(newID)->classIndex, crate->GetClassSlot());
    // The old ID is asked with its old reference, so this must be false even if the new
    // registration was given the same number.
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, reference))
        << "without a forced ID the old registration's references end";
    EXPECT_EQ(tile->GetInstance(0), nullptr);
    // The instance's former storage must be gone. If it were still counted, there would be 4.
    EXPECT_EQ(shape->GetStorageCount(), 3) << "two classes' own storage and the instance's";
}

TEST_F(WithRegistry, AnInstanceOfAnotherModelIsNotAdopted) {
    // Implements the ClassInstance interface without being a ClassInstanceChannel. It counts the
    // calls of SetUniqueID, so any attempt to register it shows in told.
    struct ForeignInstance : ClassInstance {
        void ReleaseUniqueID(int) override {}
        void SetUniqueID(int) override { ++told; }
        int GetUniqueID(int) override { return -1; }
        int told = 0;
    } foreign;
    tile->AdoptInstance(&foreign);
    tile->AdoptInstance(nullptr);
    EXPECT_EQ(foreign.told, 0);
    // No slot was set up either, so both calls were turned away before the class changed.
    EXPECT_EQ(tile->GetInstanceSlotCount(), 0);
}

}  // namespace
