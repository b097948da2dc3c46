// RegistryChannelTest.cpp - The registry channel's life (construction, events, destruction) and
// its interface and class registries.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "MockObjectModel.h"
#include "RegistryFixture.h"
#include "TestGuids.h"
#include "definitions/InterfaceManagement.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::StrictMock;

class RegistryTest : public RegistryFixture {
protected:
    // A message of text and number comes out as one line, so the count that a removal reports is
    // the last word of the string.
    std::vector<std::string> SinkA() const { return Lines(engine->messageSinkA); }
};

// A function item only ever compared by pointer.
class DummyFunction : public IItemFunction {};

TEST_F(RegistryTest, StartsEmptyAndNamedWithNoForcedIdAndProfilingOff) {
    EXPECT_STREQ(registry->GetChannelName(), "InterfaceUnique");
    EXPECT_EQ(registry->GetInterfaceCount(), 0);
    EXPECT_EQ(registry->GetInterfaceClassCount(), 0);
    EXPECT_EQ(registry->instanceInfos.GetItemCount(), 0);
    EXPECT_EQ(registry->referenceLists.GetItemCount(), 0);
    EXPECT_EQ(registry->currentFunction, nullptr);
    EXPECT_EQ(registry->currentThisID, -1);
    EXPECT_EQ(registry->forceNewID_, -1);
    EXPECT_FALSE(registry->enableProfiling);
    EXPECT_NE(registry->interfaceManagement, nullptr);
    EXPECT_NE(registry->profiler, nullptr);
    // Subscribing is left to OneTimeInitialize, so a registry that was only constructed receives
    // none of these events.
    EXPECT_EQ(
        engine->GetListenerCount(2) + engine->GetListenerCount(3) + engine->GetListenerCount(4), 0)
        << "construction subscribes to nothing";
}

TEST_F(RegistryTest, AddingARegisteredInterfaceReturnsItsSlotAndAddsNothing) {
    NiceMock<MockInterface> a, b;
    a.WithDef(TestInterfaceDef(1, 10));
    b.WithDef(TestInterfaceDef(1, 11));
    EXPECT_EQ(registry->AddInterface(&a), 0);
    EXPECT_EQ(registry->AddInterface(&b), 1);
    // Adding is idempotent by pointer: the second call for the same object finds it in slot 0 and
    // must not open slot 2.
    EXPECT_EQ(registry->AddInterface(&a), 0);
    EXPECT_EQ(registry->GetInterfaceCount(), 2);
    registry->RemoveInterface(&a);
    registry->RemoveInterface(&b);
    EXPECT_TRUE(SinkA().empty());
}

TEST_F(RegistryTest, RemovalFreesTheSlotKeepsTheCountAndTheSlotIsReused) {
    NiceMock<MockInterface> a, b, c;
    a.WithDef(TestInterfaceDef(1, 10));
    b.WithDef(TestInterfaceDef(1, 11));
    c.WithDef(TestInterfaceDef(1, 12));
    registry->AddInterface(&a);
    registry->AddInterface(&b);
    registry->RemoveInterface(&a);
    EXPECT_EQ(registry->GetInterface(0), nullptr);
    EXPECT_EQ(registry->GetInterface(1), &b);
    // The count is one of slots, not of live entries. After a is removed slot 0 is null and b
    // still answers at slot 1, so code that walks up to the count has to expect null.
    EXPECT_EQ(registry->GetInterfaceCount(), 2);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(registry->AddInterface(&c), 0);
    EXPECT_TRUE(SinkA().empty());
}

TEST_F(RegistryTest, LookupBySlotOutsideTheRangeIsNull) {
    NiceMock<MockInterface> a;
    NiceMock<MockClass> k;
    registry->AddInterface(&a);
    registry->AddInterfaceComb(&k);
    // With one entry in each table only slot 0 is valid. The values tried are just below the
    // range, just past its end and far beyond it.
    for (int slot : {-1, 1, 1000}) {
        EXPECT_EQ(registry->GetInterface(slot), nullptr) << slot;
        EXPECT_EQ(registry->GetInterfaceComb(slot), nullptr) << slot;
    }
}

TEST_F(RegistryTest, LookupByIdentityComparesTheItemGuidOnlyAndTheLowerSlotWins) {
    NiceMock<MockInterface> first, second;
    first.WithDef(TestInterfaceDef(1, 10));
    second.WithDef(TestInterfaceDef(2, 10));  // same item, other group
    registry->AddInterface(&first);
    registry->AddInterface(&second);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 10)), &first);
    // Asks with the identity that second itself reports and still gets first: the group is
    // ignored, both match on item 10, and slot 0 comes before slot 1.
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(2, 10)), &first);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(99, 10)), &first);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 11)), nullptr);

    NiceMock<MockClass> k1, k2;
    k1.WithDef(TestClassDef(3, 20));
    k2.WithDef(TestClassDef(4, 20));
    registry->AddInterfaceComb(&k1);
    registry->AddInterfaceComb(&k2);
    EXPECT_EQ(registry->GetInterfaceComb(TestClassDef(4, 20)), &k1);
    EXPECT_EQ(registry->GetInterfaceComb(TestClassDef(4, 21)), nullptr);
}

TEST_F(RegistryTest, LookupByIdentityComparesAllSixteenBytesOfTheItemGuid) {
    const InterfaceDef asked = TestInterfaceDef(1, 10);
    // Identities that differ from the one asked for in the first byte only, and the last only.
    InterfaceDef firstByte = asked;
    InterfaceDef lastByte = asked;
    // Flipping one bit is sure to change the byte, whatever the test GUID holds. A comparison that
    // stopped short of the last byte would take lastByte for a match.
    reinterpret_cast<uint8_t*>(&firstByte.itemGuid)[0] ^= 1;
    reinterpret_cast<uint8_t*>(&lastByte.itemGuid)[15] ^= 1;
    NiceMock<MockInterface> first, last, exact;
    first.WithDef(firstByte);
    last.WithDef(lastByte);
    exact.WithDef(asked);
    registry->AddInterface(&first);
    registry->AddInterface(&last);
    EXPECT_EQ(registry->GetInterface(asked), nullptr);
    // Entered after the two near misses, so it has the highest slot. Either of them would win the
    // lookup if it were wrongly taken as equal.
    registry->AddInterface(&exact);
    EXPECT_EQ(registry->GetInterface(asked), &exact);
}

TEST_F(RegistryTest, LookupByIdentityAsksEachEntryAtTheTimeOfTheLookup) {
    NiceMock<MockInterface> a;
    a.WithDef(TestInterfaceDef(1, 10));
    registry->AddInterface(&a);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 10)), &a);
    a.WithDef(TestInterfaceDef(1, 77));  // the registry keeps no copy of the identity
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 10)), nullptr);
    EXPECT_EQ(registry->GetInterface(TestInterfaceDef(1, 77)), &a);
}

TEST_F(RegistryTest, RemovingAnInterfaceNotifiesEveryClassWithItsIdentity) {
    NiceMock<MockInterface> item;
    const InterfaceDef def = TestInterfaceDef(1, 10);
    item.WithDef(def);
    StrictMock<MockClass> k1, k2;
    registry->AddInterfaceComb(&k1);
    registry->AddInterfaceComb(&k2);
    registry->AddInterface(&item);
    auto sameDef = [def](InterfaceDef got) { return std::memcmp(&got, &def, sizeof def) == 0; };
    {
        // The sequence ties the two notices to slot order, k1 before k2. The strict mocks also
        // fail on a second notice or on any other call.
        InSequence order;
        EXPECT_CALL(k1, CheckInterfaceRemoval(::testing::Truly(sameDef)));
        EXPECT_CALL(k2, CheckInterfaceRemoval(::testing::Truly(sameDef)));
    }
    registry->RemoveInterface(&item);
    EXPECT_TRUE(SinkA().empty());
}

// Freeing no slot does not end the removal early: the report carries 0, and the current function
// is still cleared and the class still told.
TEST_F(RegistryTest, RemovingAnUnregisteredInterfaceStillClearsTheFunctionAndNotifies) {
    DummyFunction function;
    registry->currentFunction = &function;
    NiceMock<MockInterface> item;
    StrictMock<MockClass> k;
    registry->AddInterfaceComb(&k);
    EXPECT_CALL(k, CheckInterfaceRemoval(_));
    registry->RemoveInterface(&item);
    EXPECT_EQ(registry->currentFunction, nullptr);
    EXPECT_EQ(SinkA(), std::vector<std::string>{"Error instance not unique!! 0"});
    ASSERT_EQ(engine->messageSinkA.Messages().size(), 1u);
    EXPECT_EQ(engine->messageSinkA.Messages()[0].form, DebugMessage::TextAndInt);
}

TEST_F(RegistryTest, RemovingFromAnEmptyRegistryNeverAsksTheInterface) {
    // The identity is needed for the notice to classes. Here there is no class and no entry to
    // compare, so the object must not be touched.
    StrictMock<MockInterface> item;  // any call, GetDef included, fails the test
    registry->RemoveInterface(&item);
    EXPECT_EQ(SinkA(), std::vector<std::string>{"Error instance not unique!! 0"});
}

TEST_F(RegistryTest, RemovalThatFreesTwoSlotsReportsTheCount) {
    NiceMock<MockInterface> item;
    // Put straight into the list, because AddInterface would return slot 0 for the second call and
    // never store the pointer twice.
    registry->interfaces.AddItem(&item);  // a pointer held twice, as only a faulty caller does
    registry->interfaces.AddItem(&item);
    registry->RemoveInterface(&item);
    EXPECT_EQ(registry->GetInterface(0), nullptr);
    EXPECT_EQ(registry->GetInterface(1), nullptr);
    EXPECT_EQ(SinkA(), std::vector<std::string>{"Error instance not unique!! 2"});
}

TEST_F(RegistryTest, RemovingAClassFreesItsSlotAndLeavesTheCurrentFunction) {
    DummyFunction function;
    registry->currentFunction = &function;
    NiceMock<MockClass> k, stranger;
    registry->AddInterfaceComb(&k);
    registry->RemoveInterfaceComb(&k);
    EXPECT_EQ(registry->GetInterfaceComb(0), nullptr);
    // As with interfaces, the emptied slot still counts.
    EXPECT_EQ(registry->GetInterfaceClassCount(), 1);
    EXPECT_TRUE(SinkA().empty());
    registry->RemoveInterfaceComb(&stranger);
    EXPECT_EQ(SinkA(), std::vector<std::string>{"Error instance not unique!! 0"});
    // Holds after both removals, the successful one and the one of the unknown class. Only the
    // removal of an interface resets this pointer.
    EXPECT_EQ(registry->currentFunction, &function);
}

TEST_F(RegistryTest, ClassesAddedDuringARemovalNoticeAreNotifiedToo) {
    NiceMock<MockInterface> item;
    NiceMock<MockClass> late;
    StrictMock<MockClass> first, appended;
    registry->AddInterface(&item);
    registry->AddInterfaceComb(&first);
    // The walk is at slot 0 when first removes itself. Late takes slot 0, which is already behind
    // the walk, and appended opens slot 1. The walk must read the class count anew at each step to
    // reach slot 1, since the count was 1 when it began.
    EXPECT_CALL(first, CheckInterfaceRemoval(_)).WillOnce(Invoke([&](InterfaceDef) {
        registry->RemoveInterfaceComb(&first);
        EXPECT_EQ(registry->AddInterfaceComb(&late), 0);  // the freed slot the walk has passed
        EXPECT_EQ(registry->AddInterfaceComb(&appended), 1);
    }));
    EXPECT_CALL(late, CheckInterfaceRemoval(_)).Times(0);
    EXPECT_CALL(appended, CheckInterfaceRemoval(_));
    registry->RemoveInterface(&item);
    EXPECT_TRUE(SinkA().empty());
}

// Records the order of subscriptions, on top of the real engine.
class SubscriptionEngine : public StandInEngine {
public:
    void AddEventListener(Zem_Channel* channel, int event) override {
        calls.emplace_back('+', event);
        StandInEngine::AddEventListener(channel, event);
    }
    void RemoveEventListener(Zem_Channel* channel, int event) override {
        calls.emplace_back('-', event);
        StandInEngine::RemoveEventListener(channel, event);
    }
    std::vector<std::pair<char, int>> calls;
};

TEST(RegistryEvents, SubscribesToTwoThreeFourAndUnsubscribesInTheSameOrder) {
    SubscriptionEngine engine;
    engine.SetEcho(false);
    globalEngine = &engine;
    auto* registry = new Oru_InterfaceUnique();
    EXPECT_EQ(registry->engine, &engine);
    registry->OneTimeInitialize();
    // Deleted before the comparison, as the destructor makes the three removals that the expected
    // list ends with.
    delete registry;
    const std::vector<std::pair<char, int>> expected = {{'+', 2}, {'+', 3}, {'+', 4},
                                                        {'-', 2}, {'-', 3}, {'-', 4}};
    EXPECT_EQ(engine.calls, expected);
    // The engine is a local of this test, so the global pointer must not outlive it.
    globalEngine = nullptr;
}

// An engine that refuses the second subscription it is asked for.
class RefusingSecondSubscription : public StandInEngine {
public:
    void AddEventListener(Zem_Channel* channel, int event) override {
        // The refused request is counted too, and it is thrown out before the base class sees it,
        // so no listener is entered for it.
        if (++asked == 2) throw std::runtime_error("no more listeners");
        StandInEngine::AddEventListener(channel, event);
    }
    int asked = 0;
};

TEST(RegistryEvents, ASubscriptionRefusedHalfWayLeavesNoEventSubscribed) {
    RefusingSecondSubscription engine;
    engine.SetEcho(false);
    globalEngine = &engine;
    auto* registry = new Oru_InterfaceUnique();
    // Event 2 is subscribed, event 3 is refused and event 4 is never asked for, which is why asked
    // stays at 2. The exception must not leave this call, and the subscription to event 2 has to
    // be taken back.
    registry->OneTimeInitialize();
    EXPECT_EQ(engine.asked, 2);
    for (const int event : {2, 3, 4}) EXPECT_EQ(engine.GetListenerCount(event), 0) << event;
    delete registry;
    globalEngine = nullptr;
}

TEST_F(RegistryTest, EventFourRenewsTheDefinitionManagerAndTouchesNothingElse) {
    NiceMock<MockInterface> item;
    registry->AddInterface(&item);
    registry->OneTimeInitialize();
    // Marks the present manager, so that finding the flag false again shows a new one. Comparing
    // pointers would prove less, since a new object can be given the address of a freed one.
    registry->interfaceManagement->includeScanned = true;
    registry->interfaceManagement->SetLoadingGroup("somewhere");
    DummyFunction function;
    registry->currentFunction = &function;
    registry->currentThisID = 5;
    registry->enableProfiling = true;

    // Sent through the engine, so it arrives only because OneTimeInitialize has subscribed the
    // registry.
    engine->SendEvent(4, 0);
    ASSERT_NE(registry->interfaceManagement, nullptr);
    EXPECT_FALSE(registry->interfaceManagement->includeScanned);
    EXPECT_NE(registry->profiler, nullptr);
    EXPECT_EQ(registry->GetInterface(0), &item);
    EXPECT_EQ(registry->currentFunction, &function);
    EXPECT_EQ(registry->currentThisID, 5);
    EXPECT_EQ(registry->forceNewID_, -1);
    EXPECT_TRUE(registry->enableProfiling);
    registry->RemoveInterface(&item);
}

TEST_F(RegistryTest, OtherEventNumbersChangeNothing) {
    InterfaceManagement* management = registry->interfaceManagement;
    management->includeScanned = true;
    // Calls the handler directly, since the engine would not deliver events without a
    // subscription. 1 and 5 lie on either side of the handled numbers.
    for (int event : {-1, 0, 1, 5, 1000}) registry->DoEvent(event, 0);
    EXPECT_EQ(registry->interfaceManagement, management);
    EXPECT_TRUE(management->includeScanned);
}

TEST_F(RegistryTest, DestructionFreesReferenceListsAndRecordsButNoRegisteredObject) {
    // Registered objects are the test's own: were the registry to delete one, this would fail.
    StrictMock<MockInterface> item;
    StrictMock<MockClass> k;
    registry->AddInterface(&item);
    registry->AddInterfaceComb(&k);
    // Index 3 here and index 1 below are set with nothing put in the lower places, so destruction
    // also has to cope with gaps.
    registry->referenceLists.SetItem(new Zem_List(), 3);
    registry->instanceInfos.SetItem(new UniqueCombinationInstanceInfo(), 1);
    // Destroyed here and not in TearDown, while the strict mocks are still alive to fail on any
    // call the destructor makes to them.
    registry.reset();  // the sanitizer build reports anything left behind
}

}  // namespace
