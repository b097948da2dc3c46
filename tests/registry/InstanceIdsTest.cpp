// InstanceIdsTest.cpp - Class-instance IDs and their records, forced IDs, reference IDs and their
// markers, the order of calls into an instance, and instances that call back while being told.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MockObjectModel.h"
#include "RegistryFixture.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::StrictMock;
using Record = UniqueCombinationInstanceInfo;

// The tests compare these texts whole, so any change of wording in the registry fails them. This
// one is expected in messageSinkB, the two below in messageSinkA.
constexpr char kForcedSlotTaken[] = "Major error forceNewID_";
constexpr char kInvalidInstance[] =
    "While a new or existing reference ID for a class instance was created the instance to ask "
    "one for was invalid!";
constexpr char kCheckRoutines[] =
    "Check your Set Add or Insert reference routines for invalid instances.";

// The texts a sink received in the text-only form; any other form shows up as a wrong entry.
std::vector<std::string> Texts(const ShowDebugMessage& sink) {
    std::vector<std::string> texts;
    for (const DebugMessage& m : sink.Messages()) {
        texts.push_back(m.form == DebugMessage::Text ? m.text : "(not text-only) " + m.ToString());
    }
    return texts;
}

class InstanceIdsTest : public RegistryFixture {
protected:
    // The raw marker of a reference slot, read through the list the registry lends out.
    intptr_t Marker(int id, int referenceID) {
        const auto* list = static_cast<Zem_List*>(registry->GetReferenceLists()->GetItem(id));
        // An ID without a list reads as 0, the same as a free slot, so a 0 from here does not
        // prove that the list exists.
        return list == nullptr ? 0 : reinterpret_cast<intptr_t>(list->GetItem(referenceID));
    }
    // The pointer is borrowed from the registry and is null for an ID without a list. Take a
    // reference for the ID before using the result.
    Zem_List* References(int id) {
        return static_cast<Zem_List*>(registry->GetReferenceLists()->GetItem(id));
    }
    // While a value of 0 or more is set, a new ID takes that slot and a removal leaves the
    // references live. EndForcedId puts back -1, which forces nothing, so call it before checking
    // normal behaviour again.
    void ForceNextId(int id) { registry->forceNewID_ = id; }
    void EndForcedId() { registry->forceNewID_ = -1; }
};

TEST_F(InstanceIdsTest, IdsStartAtZeroAndAFreedIdIsHandedOutAgain) {
    NiceMock<MockClassInstance> a, b, c;
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(0, 0, &a), 0);
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(0, 1, &b), 1);
    registry->RemoveUniqueCombinationInstanceInfo(0, false);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
    // ID 1 is still held by b, so getting 0 and not 2 shows that a gap is filled before the list
    // grows.
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(0, 2, &c), 0);
}

TEST_F(InstanceIdsTest, TheRecordHoldsTheClassSlotTheInstanceIndexAndTheInstance) {
    NiceMock<MockClassInstance> instance;
    // This test registers no class at slot 3: the numbers are stored as given. They differ so that
    // a mix-up of the two fields would show.
    const int id = registry->GetNewUniqueClassInstanceID(3, 9, &instance);
    const Record* record = registry->GetUniqueCombinationInstanceInfo(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classIndex, 3);
    EXPECT_EQ(record->instanceIndex, 9);
    EXPECT_EQ(record->instance, &instance);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id + 1), nullptr);
}

TEST_F(InstanceIdsTest, ANewIdIsToldToItsInstanceOnceAndNothingElseIsCalled) {
    // A strict mock fails on any call without an expectation, which is what proves that nothing
    // else is called.
    StrictMock<MockClassInstance> instance;
    EXPECT_CALL(instance, SetUniqueID(0));
    registry->GetNewUniqueClassInstanceID(0, 0, &instance);
}

TEST_F(InstanceIdsTest, RemovingWithoutTellingCallsNothingOnTheInstance) {
    StrictMock<MockClassInstance> instance;
    EXPECT_CALL(instance, SetUniqueID(0));
    registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    // With false as the second argument the instance must not hear of the removal; the strict mock
    // would fail on a ReleaseUniqueID.
    registry->RemoveUniqueCombinationInstanceInfo(0, false);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
}

TEST_F(InstanceIdsTest, RemovingWithTellingReleasesTheIdOnce) {
    StrictMock<MockClassInstance> instance;
    InSequence order;
    EXPECT_CALL(instance, SetUniqueID(0));
    EXPECT_CALL(instance, ReleaseUniqueID(0));
    registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    registry->RemoveUniqueCombinationInstanceInfo(0, true);
}

TEST_F(InstanceIdsTest, AnInstanceOfNullGetsAnIdAndIsNeverCalled) {
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(1, 2, nullptr), 0);
    ASSERT_NE(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0)->instance, nullptr);
    // The second argument asks for the instance to be told, but with a null instance there is
    // nobody to call, and the record must still go.
    registry->RemoveUniqueCombinationInstanceInfo(0, true);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0), nullptr);

    // The forced path makes a release call as well as a set call, so it has to cope with a null
    // instance separately from the normal path.
    ForceNextId(4);
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(1, 2, nullptr), 4);
    EndForcedId();
}

TEST_F(InstanceIdsTest, RemovingAnIdPastTheEndLeavesTheRecordListAsItWas) {
    NiceMock<MockClassInstance> instance;
    registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    // 1 << 30 is 1073741824. Growing the list to reach that slot would take over a billion
    // entries, so the count must stay at 1.
    registry->RemoveUniqueCombinationInstanceInfo(1 << 30, true);
    EXPECT_EQ(registry->instanceInfos.GetItemCount(), 1);
    EXPECT_NE(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
}

// ---- Forced IDs ----

TEST_F(InstanceIdsTest, AForcedIdIsHandedOutWhateverIsFreeAndReleasedBeforeItIsSet) {
    NiceMock<MockClassInstance> first;
    registry->GetNewUniqueClassInstanceID(0, 0, &first);
    registry->RemoveUniqueCombinationInstanceInfo(0, false);  // slot 0 is free now

    // Strict and in sequence: exactly one release and then one set are allowed, both with the
    // forced ID.
    StrictMock<MockClassInstance> morphed;
    {
        InSequence order;
        EXPECT_CALL(morphed, ReleaseUniqueID(7));
        EXPECT_CALL(morphed, SetUniqueID(7));
    }
    // Slot 0 is free and would be the normal choice, yet 7 must win, although it lies past the end
    // of the list. Slot 0 is checked to be still empty afterwards.
    ForceNextId(7);
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(2, 5, &morphed), 7);
    EndForcedId();

    const Record* record = registry->GetUniqueCombinationInstanceInfo(7);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classIndex, 2);
    EXPECT_EQ(record->instanceIndex, 5);
    EXPECT_EQ(record->instance, &morphed);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
    EXPECT_TRUE(engine->messageSinkB.Messages().empty());
}

TEST_F(InstanceIdsTest, AForcedIdWhoseSlotIsTakenReportsOnceAndStoresTheNewRecord) {
    StrictMock<MockClassInstance> old;  // the replaced record's instance hears nothing
    EXPECT_CALL(old, SetUniqueID(0));
    registry->GetNewUniqueClassInstanceID(0, 0, &old);

    NiceMock<MockClassInstance> morphed;
    EXPECT_CALL(morphed, SetUniqueID(0));
    ForceNextId(0);
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(4, 1, &morphed), 0);
    EndForcedId();

    // Comparing the whole list of texts proves that the message came exactly once and that nothing
    // else was reported along with it.
    EXPECT_EQ(Texts(engine->messageSinkB), std::vector<std::string>{kForcedSlotTaken});
    EXPECT_TRUE(engine->messageSinkA.Messages().empty());
    ASSERT_NE(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(0)->instance, &morphed);
    // The replaced record is freed (the leak checks of the sanitizer and valgrind runs see it).
}

TEST_F(InstanceIdsTest, ANegativeForcedValueOtherThanMinusOneForcesNothing) {
    NiceMock<MockClassInstance> instance;
    EXPECT_CALL(instance, ReleaseUniqueID(_)).Times(0);
    // The value is left at -3 for the rest of the test, so the removal below also runs under it.
    ForceNextId(-3);
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(0, 0, &instance), 0);
    ASSERT_EQ(registry->GetClassInstanceIDRef(0), 0);
    // A removal under a real forced ID would leave the reference live. The reference turning
    // invalid here shows that -3 does not count as forcing.
    registry->RemoveUniqueCombinationInstanceInfo(0, false);
    EXPECT_FALSE(registry->GetIfReferenceIsValid(0, 0)) << "removal invalidates as usual";
    EXPECT_TRUE(engine->messageSinkB.Messages().empty());
}

// ---- The life cycle of a class-instance ID, case by case ----

enum class IdStart { NeverUsed, InUse, Freed };
enum class IdEvent { NewId, ForcedNewId, Removal, RemovalDuringAForcedId };
enum class RecordAfter { None, New };

// One row of the table: a start state and an event, then what must hold for ID 0. For example,
// InUse with ForcedNewId expects a new record, reference 0 still valid and one message, while
// Freed with ForcedNewId expects a new record, an invalid reference and no message.
struct IdTransition {
    const char* name;
    IdStart start;  // of ID 0, which has had one reference taken since it reached that state
    IdEvent event;
    RecordAfter record;
    // Concerns reference 0 of ID 0, the one taken before the event.
    bool referenceValid;
    // The number of messages expected in messageSinkB, where a forced ID that meets a taken slot
    // is reported.
    int forcedSlotMessages;
};

// GoogleTest finds this overload by argument type and prints the row's name in its output instead
// of the raw bytes of the struct.
void PrintTo(const IdTransition& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring that base class in a second time.
class IdLifeCycle : public InstanceIdsTest, public ::testing::WithParamInterface<IdTransition> {};

TEST_P(IdLifeCycle, FollowsTheStateTable) {
    const IdTransition& c = GetParam();
    NiceMock<MockClassInstance> before, neighbour, next;
    if (c.start != IdStart::NeverUsed) {
        registry->GetNewUniqueClassInstanceID(0, 0, &before);
        registry->GetNewUniqueClassInstanceID(0, 1, &neighbour);  // ID 1 keeps slot 1 taken
    }
    // References need no record, so this yields 0 even for an ID that was never used.
    ASSERT_EQ(registry->GetClassInstanceIDRef(0), 0);
    // The reference was taken while the ID was still in use, so this removal invalidates it. That
    // is why both rows starting from Freed expect an invalid reference even after a new record has
    // moved in.
    if (c.start == IdStart::Freed) registry->RemoveUniqueCombinationInstanceInfo(0, false);

    switch (c.event) {
        case IdEvent::NewId:
            EXPECT_EQ(registry->GetNewUniqueClassInstanceID(5, 5, &next), 0);
            break;
        case IdEvent::ForcedNewId:
            ForceNextId(0);
            EXPECT_EQ(registry->GetNewUniqueClassInstanceID(5, 5, &next), 0);
            EndForcedId();
            break;
        case IdEvent::Removal:
            // In the row for an ID never used there is no record and no instance to tell, but the
            // reference list exists and must still be invalidated.
            registry->RemoveUniqueCombinationInstanceInfo(0, true);
            break;
        case IdEvent::RemovalDuringAForcedId:
            // The forced ID is 6 while ID 0 is the one removed: that any ID is being forced is
            // enough to keep the references live, it need not be the same one.
            ForceNextId(6);
            registry->RemoveUniqueCombinationInstanceInfo(0, true);
            EndForcedId();
            break;
    }

    const Record* record = registry->GetUniqueCombinationInstanceInfo(0);
    if (c.record == RecordAfter::None) {
        EXPECT_EQ(record, nullptr);
    } else {
        ASSERT_NE(record, nullptr);
        // Comparing with the instance of the event tells the new record from the one that the
        // start state may have left in slot 0.
        EXPECT_EQ(record->instance, &next);
    }
    EXPECT_EQ(registry->GetIfReferenceIsValid(0, 0), c.referenceValid);
    EXPECT_EQ(static_cast<int>(engine->messageSinkB.Messages().size()), c.forcedSlotMessages);
}

// The last argument makes each row's name part of the test name, so names must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdLifeCycle,
    ::testing::Values(IdTransition{"AFreeIdIsTakenByTheNextNewId", IdStart::Freed, IdEvent::NewId,
                                   RecordAfter::New, false, 0},
                      IdTransition{"AnIdNeverUsedIsTakenByTheFirstNewIdWithItsReferencesLive",
                                   IdStart::NeverUsed, IdEvent::NewId, RecordAfter::New, true, 0},
                      IdTransition{"AFreeIdIsTakenByAForcedIdWithoutAMessage", IdStart::Freed,
                                   IdEvent::ForcedNewId, RecordAfter::New, false, 0},
                      IdTransition{"AnIdInUseIsFreedByItsRemovalAndItsReferencesTurnInvalid",
                                   IdStart::InUse, IdEvent::Removal, RecordAfter::None, false, 0},
                      IdTransition{"AnIdInUseRemovedDuringAForcedIdKeepsItsReferencesLive",
                                   IdStart::InUse, IdEvent::RemovalDuringAForcedId,
                                   RecordAfter::None, true, 0},
                      IdTransition{"AnIdInUseTakesTheForcedIdsNewRecordAndReportsIt",
                                   IdStart::InUse, IdEvent::ForcedNewId, RecordAfter::New, true, 1},
                      IdTransition{"RemovingAnIdWithoutRecordStillInvalidatesItsReferences",
                                   IdStart::NeverUsed, IdEvent::Removal, RecordAfter::None, false,
                                   0}),
    [](const ::testing::TestParamInfo<IdTransition>& info) { return info.param.name; });

// ---- The life cycle of a reference slot, case by case ----

enum class SlotStart { Free, PastTheEnd, Live, Invalidated };
// Invalidate works on the whole list of an ID at once, whereas Release names a single slot and
// Take lets the registry choose one.
enum class SlotEvent { Take, Invalidate, Release };

// A row gives the start state, one event and the raw marker expected afterwards. A markerAfter of
// 0 means free, and it is also what a slot past the end reads as.
struct SlotTransition {
    const char* name;
    SlotStart start;
    SlotEvent event;
    intptr_t markerAfter;
};

void PrintTo(const SlotTransition& c, std::ostream* os) { *os << c.name; }

class ReferenceSlotLifeCycle : public InstanceIdsTest,
                               public ::testing::WithParamInterface<SlotTransition> {};

// The slot under test is reference ID `slot` of class-instance ID 3, which has no record: the
// references do not depend on one.
TEST_P(ReferenceSlotLifeCycle, FollowsTheStateTable) {
    const SlotTransition& c = GetParam();
    const int id = 3;
    int slot = 0;
    switch (c.start) {
        case SlotStart::Free:
            // Two references fill slots 0 and 1, then slot 0 is given back. Slot 1 stays live, so
            // the list keeps two entries with a gap at the front, and a Take must return 0 and not
            // 2.
            registry->GetClassInstanceIDRef(id);
            registry->GetClassInstanceIDRef(id);
            registry->ReleaseClassInstanceIDRef(id, 0);
            break;
        case SlotStart::PastTheEnd:
            registry->GetClassInstanceIDRef(id);
            // The single reference sits in slot 0, so index 1 is the first one past the end.
            slot = 1;
            break;
        case SlotStart::Live:
            registry->GetClassInstanceIDRef(id);
            break;
        case SlotStart::Invalidated:
            registry->GetClassInstanceIDRef(id);
            registry->InvalidateClassInstanceIDRefs(id);
            break;
    }
    // The list cannot be null here, because each start state takes at least one reference for the
    // ID.
    const int countBefore = References(id)->GetItemCount();

    switch (c.event) {
        case SlotEvent::Take:
            // The registry picks the slot itself, so the returned ID must match: 0 for the gap at
            // the front, 1 for the slot past the end.
            EXPECT_EQ(registry->GetClassInstanceIDRef(id), slot);
            break;
        case SlotEvent::Invalidate:
            registry->InvalidateClassInstanceIDRefs(id);
            break;
        case SlotEvent::Release:
            registry->ReleaseClassInstanceIDRef(id, slot);
            break;
    }

    EXPECT_EQ(Marker(id, slot), c.markerAfter);
    // Validity follows from the marker: of the three values used in the table only the live one
    // counts as valid, so free and invalidated slots are both refused.
    EXPECT_EQ(registry->GetIfReferenceIsValid(id, slot), c.markerAfter == kReferenceLive);
    // Take is left out because it may grow the list: from PastTheEnd the count goes from 1 to 2.
    // Neither of the other events may add an entry, not even a release past the end.
    if (c.event != SlotEvent::Take) {
        EXPECT_EQ(References(id)->GetItemCount(), countBefore) << "the list does not grow";
    }
    EXPECT_TRUE(engine->messageSinkA.Messages().empty());
}

// In these rows an invalidated slot becomes free only through Release. That a Take passes such a
// slot by is shown in the test that follows the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceSlotLifeCycle,
    ::testing::Values(
        SlotTransition{"AReleasedSlotIsTakenLive", SlotStart::Free, SlotEvent::Take,
                       kReferenceLive},
        SlotTransition{"ASlotPastTheEndIsTakenLive", SlotStart::PastTheEnd, SlotEvent::Take,
                       kReferenceLive},
        SlotTransition{"ALiveSlotIsInvalidated", SlotStart::Live, SlotEvent::Invalidate,
                       kReferenceInvalidated},
        SlotTransition{"ALiveSlotIsReleasedToFree", SlotStart::Live, SlotEvent::Release, 0},
        SlotTransition{"AnInvalidatedSlotIsReleasedToFree", SlotStart::Invalidated,
                       SlotEvent::Release, 0},
        SlotTransition{"AFreeSlotStaysFreeWhenInvalidated", SlotStart::Free, SlotEvent::Invalidate,
                       0},
        SlotTransition{"AnInvalidatedSlotStaysInvalidatedWhenInvalidatedAgain",
                       SlotStart::Invalidated, SlotEvent::Invalidate, kReferenceInvalidated},
        SlotTransition{"ReleasingASlotPastTheEndLeavesItFreeAndTheListAsItWas",
                       SlotStart::PastTheEnd, SlotEvent::Release, 0}),
    [](const ::testing::TestParamInfo<SlotTransition>& info) { return info.param.name; });

TEST_F(InstanceIdsTest, AStaleReferenceStaysInvalidWhenItsIdPassesToANewInstance) {
    NiceMock<MockClassInstance> first, second;
    const int id = registry->GetNewUniqueClassInstanceID(0, 0, &first);
    ASSERT_EQ(registry->GetClassInstanceIDRef(id), 0);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, 0));
    registry->RemoveUniqueCombinationInstanceInfo(id, true);
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, 0));

    // The first instance's slot is the only one and has been freed, so the second instance gets
    // the same ID. That is the situation in which an old reference could be mistaken for a new
    // one.
    ASSERT_EQ(registry->GetNewUniqueClassInstanceID(0, 1, &second), id);
    // If slot 0 were handed out again now, the holder of the old reference would find it valid and
    // reach the second instance. The slot therefore stays blocked until that holder releases it.
    EXPECT_EQ(registry->GetClassInstanceIDRef(id), 1) << "the invalidated slot is not reused";
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, 1));
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, 0));

    // The old holder gives its reference up, the marker goes back to free, and the next request
    // may fill slot 0 again.
    registry->ReleaseClassInstanceIDRef(id, 0);
    EXPECT_EQ(registry->GetClassInstanceIDRef(id), 0);
    EXPECT_TRUE(registry->GetIfReferenceIsValid(id, 0));
}

TEST_F(InstanceIdsTest, AReferenceIsInvalidForAnIdWithoutListAndPastTheEndOfAList) {
    // No reference was ever taken for ID 2, so there is no list to look in.
    EXPECT_FALSE(registry->GetIfReferenceIsValid(2, 0));
    ASSERT_EQ(registry->GetClassInstanceIDRef(2), 0);
    // The list holds one entry, so index 1 is just past its end; the check after it tries an index
    // far beyond.
    EXPECT_FALSE(registry->GetIfReferenceIsValid(2, 1));
    EXPECT_FALSE(registry->GetIfReferenceIsValid(2, 1 << 30));
}

TEST_F(InstanceIdsTest, AReferenceListIsStoredAtItsIdFarPastTheEndAndLent) {
    // What is lent is the registry's own list and not a copy, so a write through it changes what
    // the registry sees.
    EXPECT_EQ(registry->GetReferenceLists(), &registry->referenceLists);
    ASSERT_EQ(registry->GetClassInstanceIDRef(500), 0);
    // Storing at index 500 makes 501 entries, 0 to 500. The ones skipped on the way stay null and
    // get no list of their own.
    EXPECT_EQ(registry->referenceLists.GetItemCount(), 501);
    EXPECT_NE(References(500), nullptr);
    EXPECT_EQ(References(499), nullptr);
}

// Callers may write any value through the lent list: validity reads the slot as a signed 64-bit
// value, invalidation recognises the live marker by the slot's low 32 bits.
TEST_F(InstanceIdsTest, ValidityReadsSixtyFourBitsAndInvalidationMatchesTheLowThirtyTwo) {
    struct Case {
        intptr_t value;
        bool valid;
        intptr_t afterInvalidation;
    };
    // 2 to the power of 32, that is 4294967296. Adding or subtracting it changes a value without
    // touching its low 32 bits; this needs an intptr_t of 64 bits.
    const intptr_t high = intptr_t{1} << 32;
    // The pair 40001 and 40000 marks the border: a value is valid when it is greater than 40000.
    // With the live marker at 50000, high + 50000 is 4295017296, which is valid, and 50000 - high
    // is -4294917296, which is not. Both have 50000 in their low 32 bits, so invalidation turns
    // both into 20000. For 40001 and -50000 the low bits differ from the marker, and they stay as
    // they are.
    const std::vector<Case> cases = {
        {kReferenceLive, true, kReferenceInvalidated},
        {40001, true, 40001},
        {40000, false, 40000},
        {kReferenceInvalidated, false, kReferenceInvalidated},
        {-kReferenceLive, false, -kReferenceLive},
        {high + kReferenceLive, true, kReferenceInvalidated},
        {kReferenceLive - high, false, kReferenceInvalidated},
    };
    // Taken only so that the list exists; the loop below overwrites its slot 0 with the first
    // case.
    registry->GetClassInstanceIDRef(0);
    Zem_List* list = References(0);
    for (size_t i = 0; i < cases.size(); ++i) {
        list->SetItem(reinterpret_cast<void*>(cases[i].value), static_cast<int>(i));
    }
    // Validity is checked for all values before the invalidation, because that single call works
    // on every slot of the list.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(registry->GetIfReferenceIsValid(0, static_cast<int>(i)), cases[i].valid)
            << "value " << cases[i].value;
    }
    registry->InvalidateClassInstanceIDRefs(0);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Marker(0, static_cast<int>(i)), cases[i].afterInvalidation)
            << "value " << cases[i].value;
    }
}

// The numbers are written out on purpose in place of the constants: changing a constant would
// carry the other tests along with it, but not this one.
TEST_F(InstanceIdsTest, TheMarkersOtherModulesReadAreTheNumbers50000And20000) {
    const int reference = registry->GetClassInstanceIDRef(3);
    EXPECT_EQ(Marker(3, reference), 50000);
    registry->InvalidateClassInstanceIDRefs(3);
    EXPECT_EQ(Marker(3, reference), 20000);
}

TEST_F(InstanceIdsTest, AReferenceForTheNoInstanceIdIsRefusedWithTwoMessagesInOrder) {
    EXPECT_EQ(registry->GetClassInstanceIDRef(-1), -1);
    EXPECT_EQ(Texts(engine->messageSinkA),
              (std::vector<std::string>{kInvalidInstance, kCheckRoutines}));
    // The refusal comes before any list is made, so the request leaves no trace in the reference
    // lists.
    EXPECT_EQ(registry->referenceLists.GetItemCount(), 0);
    EXPECT_TRUE(engine->messageSinkB.Messages().empty());
}

// ---- Negative IDs: no record, no reference list, nothing changes ----

TEST_F(InstanceIdsTest, NegativeIdsAndReferenceIdsReadAsNothingAndChangeNothing) {
    // Some cases below ask for the instance to be told of a removal. The strict mock fails if a
    // negative ID ever reaches the instance of ID 0.
    StrictMock<MockClassInstance> instance;
    EXPECT_CALL(instance, SetUniqueID(0));
    registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    ASSERT_EQ(registry->GetClassInstanceIDRef(0), 0);
    // Starts the sink empty, so that a message found in the loop must come from the calls made
    // there.
    engine->messageSinkA.Clear();

    struct Case {
        const char* name;
        std::function<void(Oru_InterfaceUnique&)> call;
    };
    // A reference for -2 is refused with -1 like one for -1, but silently: only -1 puts the two
    // messages into messageSinkA. The request for -1 therefore has its own test and is not among
    // these cases.
    const std::vector<Case> cases = {
        {"record of -1",
         [](auto& r) { EXPECT_EQ(r.GetUniqueCombinationInstanceInfo(-1), nullptr); }},
        {"record of -2",
         [](auto& r) { EXPECT_EQ(r.GetUniqueCombinationInstanceInfo(-2), nullptr); }},
        {"removal of -1", [](auto& r) { r.RemoveUniqueCombinationInstanceInfo(-1, true); }},
        {"removal of -7", [](auto& r) { r.RemoveUniqueCombinationInstanceInfo(-7, true); }},
        {"reference for -2", [](auto& r) { EXPECT_EQ(r.GetClassInstanceIDRef(-2), -1); }},
        {"validity for -1", [](auto& r) { EXPECT_FALSE(r.GetIfReferenceIsValid(-1, 0)); }},
        {"validity of reference -1", [](auto& r) { EXPECT_FALSE(r.GetIfReferenceIsValid(0, -1)); }},
        {"release for -1", [](auto& r) { r.ReleaseClassInstanceIDRef(-1, 0); }},
        {"release of reference -1", [](auto& r) { r.ReleaseClassInstanceIDRef(0, -1); }},
        {"invalidation of -1", [](auto& r) { r.InvalidateClassInstanceIDRefs(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(*registry);
        // The cases share one registry, so these checks run after each of them, and the trace
        // names the call that did the damage.
        EXPECT_EQ(registry->instanceInfos.GetItemCount(), 1);
        EXPECT_NE(registry->GetUniqueCombinationInstanceInfo(0), nullptr);
        EXPECT_EQ(registry->referenceLists.GetItemCount(), 1);
        EXPECT_EQ(References(0)->GetItemCount(), 1);
        EXPECT_TRUE(registry->GetIfReferenceIsValid(0, 0));
        EXPECT_TRUE(engine->messageSinkA.Messages().empty());
    }
}

// ---- Instances that call back into the registry while they are told ----

TEST_F(InstanceIdsTest, DuringSetUniqueIdTheNewRecordIsAlreadyStored) {
    // Runs both ways of getting an ID through the same checks; setting -1 forces nothing and so
    // gives the normal one.
    for (const int forced : {-1, 3}) {
        SCOPED_TRACE(forced == -1 ? "normal ID" : "forced ID");
        NiceMock<MockClassInstance> instance;
        const Record* seen = nullptr;
        EXPECT_CALL(instance, SetUniqueID(_)).WillOnce(Invoke([&](int id) {
            seen = registry->GetUniqueCombinationInstanceInfo(id);
        }));
        ForceNextId(forced);
        const int id = registry->GetNewUniqueClassInstanceID(8, 2, &instance);
        EndForcedId();
        ASSERT_NE(seen, nullptr);
        // The same pointer before and after: the record seen during the call is the final one and
        // was not replaced once the instance had been told.
        EXPECT_EQ(seen, registry->GetUniqueCombinationInstanceInfo(id));
        EXPECT_EQ(seen->instance, &instance);
        EXPECT_EQ(seen->classIndex, 8);
    }
}

TEST_F(InstanceIdsTest, DuringAForcedReleaseTheSlotStillHoldsWhatItHeld) {
    NiceMock<MockClassInstance> old, morphed;
    registry->GetNewUniqueClassInstanceID(0, 0, &old);

    // Slot 5 holds nothing and slot 0 holds the record of the old instance, so both a free and a
    // taken slot are covered.
    for (const int forced : {5, 0}) {
        SCOPED_TRACE("forced ID " + std::to_string(forced));
        const Record* held = registry->GetUniqueCombinationInstanceInfo(forced);
        // A list and not a single pointer, because for slot 5 the expected value is null. An empty
        // list means the callback never ran, a list with one null means it ran and saw an empty
        // slot.
        std::vector<const Record*> seen;
        EXPECT_CALL(morphed, ReleaseUniqueID(forced)).WillOnce(Invoke([&](int id) {
            seen.push_back(registry->GetUniqueCombinationInstanceInfo(id));
        }));
        ForceNextId(forced);
        registry->GetNewUniqueClassInstanceID(1, 1, &morphed);
        EndForcedId();
        EXPECT_EQ(seen, std::vector<const Record*>{held});
    }
}

TEST_F(InstanceIdsTest, DuringTheReleaseOfARemovalTheOldRecordIsStillInPlace) {
    NiceMock<MockClassInstance> instance;
    const int id = registry->GetNewUniqueClassInstanceID(4, 6, &instance);
    EXPECT_CALL(instance, ReleaseUniqueID(id)).WillOnce(Invoke([&](int released) {
        const Record* record = registry->GetUniqueCombinationInstanceInfo(released);
        // A failing ASSERT leaves only this lambda, so the removal around it still runs to its
        // end.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classIndex, 4);  // read while in place: the sanitizer build checks it
        EXPECT_EQ(record->instanceIndex, 6);
        EXPECT_EQ(record->instance, &instance);
    }));
    registry->RemoveUniqueCombinationInstanceInfo(id, true);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
}

TEST_F(InstanceIdsTest, AnInstanceThatRemovesItsOwnIdWhileBeingReleasedFreesTheRecordOnce) {
    NiceMock<MockClassInstance> instance;
    const int id = registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    ASSERT_EQ(registry->GetClassInstanceIDRef(id), 0);
    EXPECT_CALL(instance, ReleaseUniqueID(id)).WillOnce(Invoke([&](int released) {
        // Passing false keeps the inner removal from telling the instance again, which would call
        // back into this lambda. When the outer removal resumes, its record is already gone and it
        // must not free it a second time.
        registry->RemoveUniqueCombinationInstanceInfo(released, false);
        EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(released), nullptr);
    }));
    registry->RemoveUniqueCombinationInstanceInfo(id, true);  // a double free would abort here
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
    EXPECT_FALSE(registry->GetIfReferenceIsValid(id, 0));
}

TEST_F(InstanceIdsTest, AnInstanceThatTakesANewIdWhileBeingReleasedKeepsItsNewRecord) {
    NiceMock<MockClassInstance> instance;
    const int id = registry->GetNewUniqueClassInstanceID(0, 0, &instance);
    // Stays at -1 if the callback never runs, so the comparison with id below would fail.
    int renewed = -1;
    EXPECT_CALL(instance, ReleaseUniqueID(id)).WillOnce(Invoke([&](int released) {
        registry->RemoveUniqueCombinationInstanceInfo(released, false);
        // The class index and instance index differ from the first record's 0 and 0, so the checks
        // at the end can tell which of the two records is in the slot.
        renewed = registry->GetNewUniqueClassInstanceID(2, 3, &instance);
    }));
    // When the outer removal resumes after the callback, the slot holds a different record from
    // the one it set out to remove. It has to notice that, since emptying the slot blindly would
    // destroy the new record.
    registry->RemoveUniqueCombinationInstanceInfo(id, true);
    ASSERT_EQ(renewed, id) << "the only free slot is the one just given up";
    const Record* record = registry->GetUniqueCombinationInstanceInfo(renewed);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classIndex, 2);
    EXPECT_EQ(record->instanceIndex, 3);
}

}  // namespace
