// HostExceptionsTest.cpp - Host objects that throw from the calls the registry makes: nothing
// leaves the registry, the operation ends with its failure result, and what must happen whatever
// the host does (an interface or instance going away leaves the registry) still happens.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MockObjectModel.h"
#include "RegistryFixture.h"
#include "TestGuids.h"

namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::Throw;

// Throw copies this object into each action, so one constant serves every test here.
const std::runtime_error kHostFailure("the host failed");

class HostExceptions : public RegistryFixture {};

TEST_F(HostExceptions, ALookupWhoseInterfaceThrowsFindsNothing) {
    NiceMock<MockInterface> failing;
    ON_CALL(failing, GetDef()).WillByDefault(Throw(kHostFailure));
    registry->AddInterface(&failing);
    // Starts out non-null, so the check for nullptr passes only if the lookup really returned and
    // assigned its failure result.
    Interface* found = &failing;
    EXPECT_NO_THROW(found = registry->GetInterface(TestInterfaceDef(1, 10)));
    EXPECT_EQ(found, nullptr);
    // The nested check covers both things in one statement: the call does not throw and it yields
    // nullptr.
    EXPECT_NO_THROW(EXPECT_EQ(registry->GetMemberOfInterface(TestInterfaceDef(1, 10), 0), nullptr));
}

TEST_F(HostExceptions, APrivateStateThatCannotBeToldRefusesAccess) {
    NiceMock<MockInterface> item;
    item.WithDef(TestInterfaceDef(1, 10));
    NiceMock<MockMemberDefinition> member;
    // The interface tells its definition and lends member 0 without trouble, so IsPrivate is the
    // call that fails.
    ON_CALL(item, GetMemberDefinition(0)).WillByDefault(Return(&member));
    ON_CALL(member, IsPrivate()).WillByDefault(Throw(kHostFailure));
    registry->AddInterface(&item);
    // Starts as true, the opposite of the expected refusal, so a call that threw before assigning
    // could not pass.
    bool allowed = true;
    EXPECT_NO_THROW(allowed = registry->CheckPrivateState(nullptr, TestInterfaceDef(1, 10), 0));
    EXPECT_FALSE(allowed);
}

TEST_F(HostExceptions, AnInterfaceLeavesTheRegistryEvenWhenAClassThrowsAtTheNotice) {
    NiceMock<MockInterface> going;
    going.WithDef(TestInterfaceDef(1, 10));
    NiceMock<MockClass> throwing, told;
    EXPECT_CALL(throwing, CheckInterfaceRemoval(_)).WillOnce(Throw(kHostFailure));
    // One class throwing must not cut the others off from the notice: this one still has to hear
    // of the removal exactly once.
    EXPECT_CALL(told, CheckInterfaceRemoval(_)).Times(1);
    registry->AddInterfaceComb(&throwing);
    registry->AddInterfaceComb(&told);
    const int slot = registry->AddInterface(&going);
    EXPECT_NO_THROW(registry->RemoveInterface(&going));
    // Looks the interface up by its slot, which shows that the slot itself was emptied although a
    // class threw.
    EXPECT_EQ(registry->GetInterface(slot), nullptr);
    EXPECT_TRUE(engine->messageSinkA.Messages().empty());
}

TEST_F(HostExceptions, AnInstanceThatThrowsWhenToldItsIdGetsNoneAndTheSlotIsFreeAgain) {
    NiceMock<MockClassInstance> instance;
    EXPECT_CALL(instance, SetUniqueID(0)).WillOnce(Throw(kHostFailure));
    // Starts at 0, the very ID the instance is offered, so the -1 below can only come from the
    // call.
    int id = 0;
    EXPECT_NO_THROW(id = registry->GetNewUniqueClassInstanceID(1, 2, &instance));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
    NiceMock<MockClassInstance> next;
    // Getting 0 again shows that the failed attempt left no record behind to block the slot.
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(1, 3, &next), 0);
}

TEST_F(HostExceptions, AnInstanceThatThrowsWhenToldOfItsRemovalIsRemovedAllTheSame) {
    NiceMock<MockClassInstance> instance;
    const int id = registry->GetNewUniqueClassInstanceID(1, 2, &instance);
    // The reference is taken before the removal, so the last check can show that the removal still
    // invalidated it.
    const int reference = registry->GetClassInstanceIDRef(id);
    EXPECT_CALL(instance, ReleaseUniqueID(id)).WillOnce(Throw(kHostFailure));
    EXPECT_NO_THROW(registry->RemoveUniqueCombinationInstanceInfo(id, true));
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, reference));
}

// An instance of a class holding one interface, morphed into a second class holding it too.
class MorphWithThrowingHost : public HostExceptions {
protected:
    void SetUp() override {
        HostExceptions::SetUp();
        shared.WithDef(TestInterfaceDef(1, 10));
        from.WithDef(TestClassDef(2, 20));
        into.WithDef(TestClassDef(3, 30));
        // Both classes hold the same interface object at index 0, which gives the morph values to
        // save from one class and load into the other.
        for (MockClass* cls : {&from, &into}) {
            ON_CALL(*cls, GetClassInterfaceCount()).WillByDefault(Return(1));
            ON_CALL(*cls, GetClassInterface(0)).WillByDefault(Return(&shared));
        }
        // The slot of the first class goes into the instance's record as its class index, so the
        // morph starts from that class.
        const int slot = registry->AddInterfaceComb(&from);
        registry->AddInterfaceComb(&into);
        id = registry->GetNewUniqueClassInstanceID(slot, 0, &instance);
    }
    // Each morph test runs through here, so wherever the host throws, the forced ID must be back
    // at -1 afterwards. A value left behind would steer the next ID request.
    void Morph() {
        EXPECT_NO_THROW(registry->MorphClassInstance(id, into.GetDef()));
        EXPECT_EQ(registry->forceNewID_, -1);
    }

    NiceMock<MockInterface> shared;
    NiceMock<MockClass> from, into;
    NiceMock<MockClassInstance> instance;
    int id = -1;
};

TEST_F(MorphWithThrowingHost, AnInterfaceThatThrowsWhileSavingEndsTheMorphBeforeAnythingChanged) {
    EXPECT_CALL(shared, SaveInstanceValues(_, _, _)).WillOnce(Throw(kHostFailure));
    EXPECT_CALL(into, AdoptInstance(_)).Times(0);
    Morph();
    // The record still names the instance, because saving comes before the adoption and the
    // failure ended the morph there.
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->instance, &instance);
}

TEST_F(MorphWithThrowingHost, AnAdoptionThatThrowsWritesNothingBack) {
    EXPECT_CALL(into, AdoptInstance(&instance)).WillOnce(Throw(kHostFailure));
    EXPECT_CALL(shared, LoadDescription(_, _)).Times(0);
    Morph();
}

TEST_F(MorphWithThrowingHost, AnInterfaceThatThrowsWhileLoadingStillFreesItsDescription) {
    // This adoption drops the old record without telling the instance and asks for a new ID under
    // class index 1. The check at the end of the test finds that 1 in the record.
    ON_CALL(into, AdoptInstance(&instance)).WillByDefault([&](ClassInstance*) {
        registry->RemoveUniqueCombinationInstanceInfo(id, false);
        registry->GetNewUniqueClassInstanceID(1, 0, &instance);
    });
    // Only the pointer's value matters: the test hands it out and compares it, and never reads
    // through it.
    auto* description = reinterpret_cast<InterfaceDescription*>(&shared);
    ON_CALL(shared, LoadDescription(_, _)).WillByDefault(Return(description));
    EXPECT_CALL(shared, LoadInstanceValues(_, _, _, _)).WillOnce(Throw(kHostFailure));
    // The description handed out must come back exactly once, although the load between the two
    // calls throws.
    EXPECT_CALL(shared, FreeDescription(description)).Times(1);
    Morph();
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->classIndex, 1);
}

}  // namespace
