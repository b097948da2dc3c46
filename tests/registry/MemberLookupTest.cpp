// MemberLookupTest.cpp - Member lookup by instance, interface and class, the reset of an
// instance's member, cache links, private access and the current function.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MockObjectModel.h"
#include "RegistryFixture.h"
#include "StandInEngine.h"
#include "TestGuids.h"

namespace {

using ::testing::_;
using ::testing::AnyNumber;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

// Drives the registry's member lookups against mock classes, interfaces and links, checking which
// object is asked and with which numbers. A lookup by instance goes from the instance ID to a
// record holding a class slot and an instance index, then through the class positions to the
// matching interface; lookups by class or interface start further along that path. The fixtures
// build on one another: the base one supplies an interface, an instance and a value, and the
// derived ones register what their lookups need. Registration order matters, because the tests
// count on the first class added taking slot 0 and the second slot 1.
constexpr int kMember = 3;
// Differs from kMember, so an expectation such as GetInstanceMember(42, 6, 3) fails if the
// registry swaps the two indexes.
constexpr int kInstanceIndex = 6;

// Registered identities carry group 1 and lookups ask with group 2, so every match shown here is
// by the item GUID alone.
InterfaceDef Registered(uint32_t item) { return TestInterfaceDef(1, item); }
InterfaceDef Asked(uint32_t item) { return TestInterfaceDef(2, item); }

// Gives a class its interfaces by position, null for a free position.
void Lay(MockClass& combination, const std::vector<Interface*>& positions) {
    // ON_CALL only supplies answers and demands no calls, so a test can lay out a class first and
    // then override single methods with EXPECT_CALL.
    ON_CALL(combination, GetClassInterfaceCount())
        .WillByDefault(Return(static_cast<int>(positions.size())));
    for (size_t p = 0; p < positions.size(); ++p) {
        ON_CALL(combination, GetClassInterface(static_cast<int>(p)))
            .WillByDefault(Return(positions[p]));
    }
}

// Holds the objects that the lookups share. Nothing is registered here: a test decides whether the
// registry learns of item through AddInterface, through a class's positions, or not at all.
class MemberLookupTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        item.WithDef(Registered(10));
        ON_CALL(item, GetInterfaceID()).WillByDefault(Return(42));
    }

    // A class-instance ID whose record names the class slot and kInstanceIndex.
    int InstanceOf(int classSlot) {
        // The slot need not hold a class. Tests use this to make records that lead to an empty
        // slot.
        return registry->GetNewUniqueClassInstanceID(classSlot, kInstanceIndex, &instance);
    }

    NiceMock<MockInterface> item;  // the interface asked for: item GUID 10, interface ID 42
    NiceMock<MockClassInstance> instance;
    MemberInstance value;  // what the object asked for answers; only its address matters
};

// ---- GetMember and GetMemberOfClass ----

// A registered class whose positions are: free, another interface, and the interface asked for
// (item GUID 10, interface ID 42), so that neither position nor order can pass for a match.
class ClassLayoutTest : public MemberLookupTest {
protected:
    // item is reachable only through the class here, since AddInterface is not called for it.
    // InstanceOf(0) relies on combination being the first class added.
    void SetUp() override {
        MemberLookupTest::SetUp();
        other.WithDef(Registered(11));
        combination.WithDef(TestClassDef(1, 20));
        Lay(combination, {nullptr, &other, &item});
        registry->AddInterfaceComb(&combination);
        id = InstanceOf(0);
    }

    NiceMock<MockInterface> other;
    NiceMock<MockClass> combination;
    int id = -1;
};

TEST_F(ClassLayoutTest, GetMemberGivesTheClassTheInterfaceIdNotItsPosition) {
    // The match is at position 2, but the class must be given the interface ID. Passing the
    // position would produce GetInstanceMember(2, 6, 3), which this expectation rejects.
    EXPECT_CALL(combination, GetInstanceMember(42, kInstanceIndex, kMember))
        .WillOnce(Return(&value));
    EXPECT_EQ(registry->GetMember(id, Asked(10), kMember), &value);
}

TEST_F(ClassLayoutTest, GetMemberFindsNothingWithoutRecordClassOrMatchingInterface) {
    NiceMock<MockClass> gone;
    // gone carries the very interface that is asked for, so a lookup that still reached this class
    // would find a match and break the Times(0) below.
    Lay(gone, {&item});
    registry->AddInterfaceComb(&gone);
    // Made while gone occupies slot 1. The removal that follows frees the slot this record names,
    // which leaves an instance without a class.
    const int orphan = InstanceOf(1);
    registry->RemoveInterfaceComb(&gone);
    // A NiceMock answers an unplanned call with null by default, which would look just like the
    // expected result. Times(0) turns such a call into a failure.
    EXPECT_CALL(combination, GetInstanceMember(_, _, _)).Times(0);
    EXPECT_CALL(gone, GetInstanceMember(_, _, _)).Times(0);

    // Relies on no ID handed out so far being id + 5.
    EXPECT_EQ(registry->GetMember(id + 5, Asked(10), kMember), nullptr) << "no record";
    EXPECT_EQ(registry->GetMember(-1, Asked(10), kMember), nullptr) << "no instance";
    EXPECT_EQ(registry->GetMember(orphan, Asked(10), kMember), nullptr) << "class slot freed";
    EXPECT_EQ(registry->GetMember(id, Asked(99), kMember), nullptr) << "no such interface";
}

TEST_F(ClassLayoutTest, GetMemberOfClassAsksForTheStorageIndexOfThePositionFound) {
    // Here the position does matter: position 2 gives storage index 17, and the interface is then
    // asked for member 3 in storage 17. The interface ID 42 plays no part in this path.
    EXPECT_CALL(combination, GetClassStorageIndex(2)).WillOnce(Return(17));
    EXPECT_CALL(item, GetStoredMember(17, kMember)).WillOnce(Return(&value));
    // The class is registered under group 1 and asked for under group 2, so classes too are
    // matched by item GUID alone.
    EXPECT_EQ(registry->GetMemberOfClass(TestClassDef(2, 20), Asked(10), kMember), &value);

    // The reverse case: the group is the registered one but the item is 21 instead of 20, and a
    // shared group is not enough.
    EXPECT_EQ(registry->GetMemberOfClass(TestClassDef(1, 21), Asked(10), kMember), nullptr)
        << "no such class";
    EXPECT_EQ(registry->GetMemberOfClass(TestClassDef(1, 20), Asked(12), kMember), nullptr)
        << "no such interface in the class";
}

TEST_F(ClassLayoutTest, AWalkOverAClassReachesPositionsThatAppearWhileItRuns) {
    // The count must be read again during the walk. With 2, positions 0 (free) and 1 (other) are
    // passed over; the next reading gives 3, so position 2 is reached and matches. A loop that
    // kept the first count would stop early and return null.
    EXPECT_CALL(combination, GetClassInterfaceCount())
        .WillOnce(Return(2))
        .WillRepeatedly(Return(3));
    EXPECT_CALL(combination, GetClassStorageIndex(2)).WillOnce(Return(4));
    EXPECT_CALL(item, GetStoredMember(4, kMember)).WillOnce(Return(&value));
    EXPECT_EQ(registry->GetMemberOfClass(TestClassDef(1, 20), Asked(10), kMember), &value);
}

// Both interfaces match item 10, and neither has the group asked for, so position is all that can
// decide between them.
TEST_F(MemberLookupTest, TheLowerPositionWinsWhenTwoInterfacesShareAnItemGuid) {
    NiceMock<MockInterface> lower, higher;
    lower.WithDef(TestInterfaceDef(1, 10));
    higher.WithDef(TestInterfaceDef(3, 10));
    ON_CALL(lower, GetInterfaceID()).WillByDefault(Return(1));
    ON_CALL(higher, GetInterfaceID()).WillByDefault(Return(2));
    // The search must stop at the first match without even reading the identity at the next
    // position. As this is set before the class is added, registration may not read it either.
    EXPECT_CALL(higher, GetDef()).Times(0);
    EXPECT_CALL(higher, GetStoredMember(_, _)).Times(0);
    NiceMock<MockClass> combination;
    combination.WithDef(TestClassDef(1, 20));
    Lay(combination, {&lower, &higher});
    registry->AddInterfaceComb(&combination);
    const int id = InstanceOf(0);

    // Interface ID 1 belongs to lower; an answer taken from higher would pass 2 here.
    EXPECT_CALL(combination, GetInstanceMember(1, kInstanceIndex, kMember))
        .WillOnce(Return(&value));
    EXPECT_EQ(registry->GetMember(id, Asked(10), kMember), &value);

    // The same choice seen through the class lookup: position 0 gives storage index 8, which goes
    // to lower.
    EXPECT_CALL(combination, GetClassStorageIndex(0)).WillOnce(Return(8));
    EXPECT_CALL(lower, GetStoredMember(8, kMember)).WillOnce(Return(&value));
    EXPECT_EQ(registry->GetMemberOfClass(TestClassDef(2, 20), Asked(10), kMember), &value);
}

// ---- GetMemberOfInterface ----

TEST_F(MemberLookupTest, GetMemberOfInterfaceReturnsTheValueTheMemberDefinitionHolds) {
    // No class or instance record is involved: the interface gives the definition for member 3,
    // and the definition gives the value.
    NiceMock<MockMemberDefinition> member;
    ON_CALL(member, GetMemberInstance()).WillByDefault(Return(&value));
    ON_CALL(item, GetMemberDefinition(kMember)).WillByDefault(Return(&member));
    registry->AddInterface(&item);

    EXPECT_EQ(registry->GetMemberOfInterface(Asked(10), kMember), &value);
    // Index 4 has no answer set on the mock, so the definition comes back null and must not be
    // followed.
    EXPECT_EQ(registry->GetMemberOfInterface(Asked(10), kMember + 1), nullptr)
        << "no member definition";
    EXPECT_EQ(registry->GetMemberOfInterface(Asked(11), kMember), nullptr) << "no interface";
}

// ---- Every lookup by InterfaceDef matches the item GUID and nothing else ----

class ItemGuidMatchTest : public MemberLookupTest {
protected:
    // Makes item reachable both directly and through a class, and gives each method a usable
    // answer, so that a lookup in the table below can fail only because the identity did not
    // match.
    void SetUp() override {
        MemberLookupTest::SetUp();
        ON_CALL(item, GetMemberDefinition(_)).WillByDefault(Return(&member));
        ON_CALL(item, GetStoredMember(_, _)).WillByDefault(Return(&value));
        ON_CALL(item, GetInterfaceChannel()).WillByDefault(Return(&carrier));
        // The cache link calls give the test no result to compare, so these counters record
        // whether they reached the interface.
        ON_CALL(item, AddCacheLink(_, _)).WillByDefault(Invoke([this](auto*, int) { ++added; }));
        ON_CALL(item, RemoveCacheLink(_)).WillByDefault(Invoke([this](auto*) { ++removed; }));
        ON_CALL(member, GetMemberInstance()).WillByDefault(Return(&value));
        // A private member carried by home makes CheckPrivateState refuse elsewhere. That refusal
        // is the sign that the interface was found, since an unregistered one allows access.
        ON_CALL(member, IsPrivate()).WillByDefault(Return(true));
        // SetLinkIndex is not wired to this answer, so the link still reports 1 after a release
        // and does not count as already released.
        ON_CALL(link, GetLinkIndex()).WillByDefault(Return(1));
        combination.WithDef(TestClassDef(1, 20));
        Lay(combination, {&item});
        ON_CALL(combination, GetInstanceMember(_, _, _)).WillByDefault(Return(&value));
        carrier.SetChannelGroup(&home);
        registry->AddInterface(&item);
        registry->AddInterfaceComb(&combination);
        id = InstanceOf(0);
    }

    NiceMock<MockMemberDefinition> member;
    NiceMock<MockClass> combination;
    NiceMock<MockCacheLink> link;
    Zem_Channel carrier;
    StandInChannelGroup home{nullptr, TestGuid(50)};
    StandInChannelGroup elsewhere{nullptr, TestGuid(51)};
    int id = -1;
    int added = 0;
    int removed = 0;
};

TEST_F(ItemGuidMatchTest, EveryLookupFindsTheInterfaceByItemGuidWhateverTheGroupGuid) {
    // Reduces each lookup to one question: did this identity lead to item? A further lookup by
    // InterfaceDef can be covered by adding a row.
    struct Lookup {
        const char* name;
        std::function<bool(const InterfaceDef&)> finds;
    };
    const std::vector<Lookup> lookups = {
        {"GetMember",
         [&](const InterfaceDef& d) { return registry->GetMember(id, d, kMember) == &value; }},
        {"GetMemberOfInterface",
         [&](const InterfaceDef& d) {
             return registry->GetMemberOfInterface(d, kMember) == &value;
         }},
        {"GetMemberOfClass",
         [&](const InterfaceDef& d) {
             // The class identity stays fixed, so only the interface identity varies between the
             // two runs.
             return registry->GetMemberOfClass(TestClassDef(2, 20), d, kMember) == &value;
         }},
        {"InitCacheLink",
         [&](const InterfaceDef& d) {
             // Compares the counter before and after the call, because it keeps its value from
             // earlier rows and runs.
             const int before = added;
             registry->InitCacheLink(d, &link, kMember);
             return added > before;
         }},
        {"ReleaseCacheLink",
         [&](const InterfaceDef& d) {
             const int before = removed;
             registry->ReleaseCacheLink(&link, d);
             return removed > before;
         }},
        {"CheckPrivateState",
         [&](const InterfaceDef& d) {
             // Negated because refusal means found: an identity that matches nothing would yield
             // true from CheckPrivateState.
             return !registry->CheckPrivateState(&elsewhere, d, kMember);
         }},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        EXPECT_TRUE(lookup.finds(Asked(10))) << "same item GUID, other group GUID";
        // Registered(11) only builds an identity; nothing is registered under it. It shares the
        // group half with item, while Asked(10) shares the item half.
        EXPECT_FALSE(lookup.finds(Registered(11))) << "same group GUID, other item GUID";
    }
}

// ---- ResetMemerInstance ----

// A registry whose get-or-load runs `load` first, standing in for a definition file that
// registers its channels while it loads.
class LoadingRegistry : public Oru_InterfaceUnique {
public:
    Interface* GetOrInitInterface(InterfaceDef def) override {
        // Calling an empty std::function throws, so a registry without a load step goes straight
        // to the lookup. A load that is set runs on every call, not just the first.
        if (load) load();
        return GetInterface(def);
    }
    std::function<void()> load;
};

// Resetting takes the interface from the registry rather than from the class's positions, so these
// tests register item on its own and give the class no layout.
class ResetMemberTest : public MemberLookupTest {
protected:
    // Being strict, it also fails the test if adding the class to the registry calls any of its
    // methods.
    StrictMock<MockClass> combination;  // only ResetInstanceMember may be called
};

TEST_F(ResetMemberTest, TheClassResetsTheMemberByInstanceIndexAndInterfaceId) {
    registry->AddInterface(&item);
    registry->AddInterfaceComb(&combination);
    const int id = InstanceOf(0);
    EXPECT_CALL(instance, GetUniqueID(0)).WillOnce(Return(id));
    // The argument order differs from GetInstanceMember: the instance index 6 comes first here and
    // the interface ID 42 second.
    EXPECT_CALL(combination, ResetInstanceMember(kInstanceIndex, 42, kMember));
    registry->ResetMemerInstance(&instance, Asked(10), kMember);
}

// Takes the needed pieces in turn: instance, record, interface, class. The strict class mock fails
// the test if one of these resets reaches it.
TEST_F(ResetMemberTest, ResettingEndsSilentlyWhenAnythingItNeedsIsMissing) {
    registry->AddInterfaceComb(&combination);
    const int id = InstanceOf(0);
    // Only slot 0 is filled, so this record is valid but leads to no class.
    const int classless = InstanceOf(1);

    registry->ResetMemerInstance(nullptr, Asked(10), kMember);

    // gMock tries the newest matching expectation first, so each one below takes over from the
    // last, and each reset must read the ID exactly once.
    EXPECT_CALL(instance, GetUniqueID(0)).WillOnce(Return(id + 5));
    registry->ResetMemerInstance(&instance, Asked(10), kMember);  // no record

    EXPECT_CALL(instance, GetUniqueID(0)).WillOnce(Return(id));
    registry->ResetMemerInstance(&instance, Asked(10), kMember);  // no interface

    // From here the interface is found, which leaves the empty class slot as the only thing that
    // can stop the reset.
    registry->AddInterface(&item);
    EXPECT_CALL(instance, GetUniqueID(0)).WillOnce(Return(classless));
    registry->ResetMemerInstance(&instance, Asked(10), kMember);  // no class in slot 1
    EXPECT_TRUE(engine->messageSinkA.Messages().empty());
}

TEST_F(ResetMemberTest, ResettingLoadsTheInterfaceAndLooksTheClassUpAfterTheLoad) {
    LoadingRegistry loading;
    // The record names slot 0 of a registry that has no class yet; the slot is filled only during
    // the load.
    const int id = loading.GetNewUniqueClassInstanceID(0, kInstanceIndex, &instance);
    // A reset that fetched the class before loading the interface would see slot 0 empty and give
    // up, leaving the expected ResetInstanceMember call unmet.
    loading.load = [&] {
        loading.AddInterface(&item);
        loading.AddInterfaceComb(&combination);
    };
    EXPECT_CALL(instance, GetUniqueID(0)).WillOnce(Return(id));
    EXPECT_CALL(combination, ResetInstanceMember(kInstanceIndex, 42, kMember));
    loading.ResetMemerInstance(&instance, Asked(10), kMember);
}

TEST_F(ResetMemberTest, ARecordRemovedWhileTheInterfaceLoadsIsNotReadAgain) {
    LoadingRegistry loading;
    const int id = loading.GetNewUniqueClassInstanceID(0, kInstanceIndex, &instance);
    loading.AddInterfaceComb(&combination);
    loading.load = [&] {
        // The record disappears in the middle of the reset. Class slot 0 and instance index 6 must
        // therefore be copied out of it before the load, as a pointer to the record may no longer
        // be valid afterwards.
        loading.RemoveUniqueCombinationInstanceInfo(id, false);
        loading.AddInterface(&item);
    };
    EXPECT_CALL(instance, GetUniqueID(0)).WillOnce(Return(id));
    // Losing the record does not cancel the reset: the class is still called, with the index read
    // earlier.
    EXPECT_CALL(combination, ResetInstanceMember(kInstanceIndex, 42, kMember));
    loading.ResetMemerInstance(&instance, Asked(10), kMember);  // the sanitizer build checks reads
}

// ---- Cache links ----

class CacheLinkTest : public MemberLookupTest {
protected:
    void SetUp() override {
        MemberLookupTest::SetUp();
        registry->AddInterface(&item);
    }

    // Any call on the link that a test does not announce is a failure, which is how these tests
    // show that a link was left untouched.
    StrictMock<MockCacheLink> link;
};

TEST_F(CacheLinkTest, InitHandsTheLinkToTheInterfaceAndLeavesTheLinkAlone) {
    // Without Times, gMock expects exactly one call, so the second InitCacheLink below must not
    // reach item.
    EXPECT_CALL(item, AddCacheLink(&link, kMember));
    registry->InitCacheLink(Asked(10), &link, kMember);
    registry->InitCacheLink(Asked(11), &link, kMember);  // no such interface: nothing
}

TEST_F(CacheLinkTest, InitAcceptsAnIdentityWithAZeroGroupGuid) {
    NiceMock<MockInterface> ungrouped;
    // A zero group is a usable identity when a link is set up, whereas ReleaseCacheLink returns
    // early for the same kind of identity.
    const InterfaceDef def{GUID{}, TestGuid(30)};
    ungrouped.WithDef(def);
    registry->AddInterface(&ungrouped);
    EXPECT_CALL(ungrouped, AddCacheLink(&link, kMember));
    registry->InitCacheLink(def, &link, kMember);
}

TEST_F(CacheLinkTest, ReleaseTakesTheLinkBackAndThenMarksItFree) {
    // The order is part of the contract: the index is read first, the interface removes the link
    // while that index is still in place, and only then does -1 overwrite it.
    InSequence order;
    EXPECT_CALL(link, GetLinkIndex()).WillOnce(Return(4));
    EXPECT_CALL(item, RemoveCacheLink(&link));
    EXPECT_CALL(link, SetLinkIndex(-1));
    registry->ReleaseCacheLink(&link, Asked(10));
}

TEST_F(CacheLinkTest, ReleasingTwiceReleasesOnce) {
    // Plays the link's stored state. The first release reads 4, removes the link and stores -1;
    // the second reads -1 and must stop before RemoveCacheLink.
    int index = 4;
    EXPECT_CALL(link, GetLinkIndex()).WillRepeatedly(Invoke([&] { return index; }));
    EXPECT_CALL(link, SetLinkIndex(_)).WillRepeatedly(Invoke([&](int i) { index = i; }));
    EXPECT_CALL(item, RemoveCacheLink(&link)).Times(1);
    registry->ReleaseCacheLink(&link, Asked(10));
    registry->ReleaseCacheLink(&link, Asked(10));
    EXPECT_EQ(index, -1);
}

TEST_F(CacheLinkTest, ReleasingTouchesNoLinkWhenNoInterfaceMatchesOrTheLinkIsNull) {
    EXPECT_CALL(item, RemoveCacheLink(_)).Times(0);
    // The link is strict, so not even its index may be read when no interface matches item 11.
    registry->ReleaseCacheLink(&link, Asked(11));
    // Here the interface does match, so only the null check on the link can end the call.
    registry->ReleaseCacheLink(nullptr, Asked(10));
}

TEST_F(CacheLinkTest, ReleasingWithAnAllZeroHalfOfTheIdentityCallsNothingAtAll) {
    struct Case {
        const char* name;
        InterfaceDef def;
    };
    const std::vector<Case> cases = {
        {"zero group GUID", InterfaceDef{GUID{}, TestGuid(30)}},
        {"zero item GUID", InterfaceDef{TestGuid(1), GUID{}}},
        {"both zero", InterfaceDef{GUID{}, GUID{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered under the very identity, so only the guard keeps the lookup from finding it.
        StrictMock<MockInterface> matching;
        // Both mocks are strict, so even a GetDef or GetLinkIndex call fails the test: the release
        // has to end before the search begins.
        StrictMock<MockCacheLink> untouched;
        // Declared after the mocks, so it is destroyed before the interface it points to, in each
        // round.
        Oru_InterfaceUnique fresh;
        fresh.AddInterface(&matching);
        fresh.ReleaseCacheLink(&untouched, c.def);
    }
}

// ---- CheckPrivateState ----

enum class Asker { CarryingGroup, OtherGroup, NoGroup };
// InNoGroup is a channel whose group was not set, NoChannel an interface that returns a null
// channel. Both count as having no group when the asking group is compared.
enum class Carrier { InGroup, InNoGroup, NoChannel };

// One row of the access table. When registered is false, the interface is not added and the member
// and carrier fields have no effect.
struct PrivacyCase {
    const char* name;
    bool registered;
    bool hasMember;
    bool isPrivate;
    Asker asker;
    Carrier carrier;
    bool allowed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrivacyCase. It makes failures show the case name instead of raw bytes.
void PrintTo(const PrivacyCase& c, std::ostream* os) { *os << c.name; }

class PrivateStateTest : public MemberLookupTest,
                         public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(PrivateStateTest, AnswersWhetherTheMemberMayBeUsed) {
    const PrivacyCase& c = GetParam();
    StandInChannelGroup group{nullptr, TestGuid(50)}, other{nullptr, TestGuid(51)};
    Zem_Channel channel;
    // For the other two carriers the channel stays without a group; whether the interface returns
    // it at all is decided further down.
    if (c.carrier == Carrier::InGroup) channel.SetChannelGroup(&group);
    StrictMock<MockInterface> guarded;
    StrictMock<MockMemberDefinition> member;
    // The number of identity reads is left open because it depends on how the search runs, not on
    // the privacy rule.
    EXPECT_CALL(guarded, GetDef()).Times(AnyNumber()).WillRepeatedly(Return(Registered(10)));
    if (c.registered) {
        registry->AddInterface(&guarded);
        InSequence order;  // the carrying channel is asked before the member is looked at
        EXPECT_CALL(guarded, GetInterfaceChannel())
            .WillOnce(Return(c.carrier == Carrier::NoChannel ? nullptr : &channel));
        EXPECT_CALL(guarded, GetMemberDefinition(kMember))
            .WillOnce(Return(c.hasMember ? &member : nullptr));
        // IsPrivate is asked once if there is a definition. The strict mocks reject further
        // questions, so the answer must follow from these calls and the asking group.
        if (c.hasMember) EXPECT_CALL(member, IsPrivate()).WillOnce(Return(c.isPrivate));
    }
    // For a private member, access needs the asking group to equal the carrier's group, with null
    // equal to null. So group against a carrier without a group is refused, while null against the
    // same carrier is allowed.
    Zem_ChannelGroup* asking = c.asker == Asker::CarryingGroup ? &group
                               : c.asker == Asker::OtherGroup  ? &other
                                                               : nullptr;
    EXPECT_EQ(registry->CheckPrivateState(asking, Asked(10), kMember), c.allowed);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateStateTest,
    ::testing::Values(PrivacyCase{"AnUnregisteredInterfaceAllowsAccess", false, true, true,
                                  Asker::OtherGroup, Carrier::InGroup, true},
                      PrivacyCase{"AMemberIndexWithoutDefinitionAllowsAccess", true, false, true,
                                  Asker::OtherGroup, Carrier::InGroup, true},
                      PrivacyCase{"AMemberThatIsNotPrivateAllowsAccessFromAnotherGroup", true, true,
                                  false, Asker::OtherGroup, Carrier::InGroup, true},
                      PrivacyCase{"APrivateMemberAllowsAccessFromTheCarryingGroup", true, true,
                                  true, Asker::CarryingGroup, Carrier::InGroup, true},
                      PrivacyCase{"APrivateMemberRefusesAccessFromAnotherGroup", true, true, true,
                                  Asker::OtherGroup, Carrier::InGroup, false},
                      PrivacyCase{"APrivateMemberRefusesANullGroupWhenTheCarrierHasAGroup", true,
                                  true, true, Asker::NoGroup, Carrier::InGroup, false},
                      PrivacyCase{"APrivateMemberAllowsANullGroupWhenTheCarrierHasNone", true, true,
                                  true, Asker::NoGroup, Carrier::InNoGroup, true},
                      PrivacyCase{"APrivateMemberRefusesAGroupWhenTheCarrierHasNone", true, true,
                                  true, Asker::CarryingGroup, Carrier::InNoGroup, false},
                      PrivacyCase{"APrivateMemberOfAnInterfaceWithoutChannelAllowsOnlyANullGroup",
                                  true, true, true, Asker::NoGroup, Carrier::NoChannel, true},
                      PrivacyCase{"APrivateMemberOfAnInterfaceWithoutChannelRefusesAGroup", true,
                                  true, true, Asker::CarryingGroup, Carrier::NoChannel, false}),
    [](const ::testing::TestParamInfo<PrivacyCase>& info) { return info.param.name; });

// ---- The current function ----

TEST_F(MemberLookupTest, TheCurrentFunctionAndThisIdAreKeptAsGivenAndRemovalClearsOnlyTheFunction) {
    // An empty implementation is enough, because the test only compares its address.
    class Function : public IItemFunction {
    } function;
    EXPECT_EQ(registry->GetCurrentFunction(), nullptr);
    EXPECT_EQ(registry->GetCurrentThisID(), -1);

    // A null function does not reset the ID: 5 is stored along with it.
    registry->SetCurrentFunctionThisID(nullptr, 5);
    EXPECT_EQ(registry->GetCurrentFunction(), nullptr);
    EXPECT_EQ(registry->GetCurrentThisID(), 5);

    // Negative IDs other than the initial -1 are stored unchanged, and the two calls that follow
    // must leave both values alone.
    registry->SetCurrentFunctionThisID(&function, -3);
    registry->LookupMember();
    registry->CacheMiss();
    EXPECT_EQ(registry->GetCurrentFunction(), &function);
    EXPECT_EQ(registry->GetCurrentThisID(), -3);

    registry->AddInterface(&item);
    registry->SetCurrentFunctionThisID(&function, 5);
    // function was not tied to item in this test, yet removing item clears it. The ID 5 stays, so
    // a this ID that is set does not imply a current function.
    registry->RemoveInterface(&item);
    EXPECT_EQ(registry->GetCurrentFunction(), nullptr);
    EXPECT_EQ(registry->GetCurrentThisID(), 5);
}

}  // namespace
