// ListGrowthTest.cpp - Slot rows that cannot grow, for an index no row may reach or for lack of
// memory: the row stays as it was, nothing throws, and the registry, the profiler and the scan
// each give up the one operation cleanly (no ID, no reference, no record, nothing leaked).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FailingAllocations.h"
#include "RegistryFixture.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "definitions/InterfaceGroupScan.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"
#include "vantor/Zem_List.h"

namespace {

void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

const std::vector<int> kUnreachable = {Zem_List::kMaxItemCount, Zem_List::kMaxItemCount + 1,
                                       INT_MAX};

std::vector<void*> Items(const Zem_List& list) {
    std::vector<void*> items;
    for (int i = 0; i < list.GetItemCount(); ++i) items.push_back(list.GetItem(i));
    return items;
}

// A row of exactly four slots filled, with no room left: the next append must allocate.
void FillFour(Zem_List& list) {
    for (intptr_t n = 1; n <= 4; ++n) list.AddItem(P(n));
}

#define SKIP_WITHOUT_FAILING_ALLOCATIONS()                                                  \
    if (!FailingAllocations::Available()) {                                                 \
        GTEST_SKIP() << "this program's allocation functions are bypassed (under valgrind " \
                        "without --soname-synonyms=somalloc=nouserintercepts)";             \
    }

TEST(SlotRowGrowth, AnIndexNoRowMayReachWritesNothingAndTheRowStaysAsItWas) {
    Zem_List list;
    list.AddItem(P(1));
    list.AddItem(nullptr);
    list.AddItem(P(3));
    for (const int index : kUnreachable) {
        SCOPED_TRACE(index);
        EXPECT_NO_THROW(list.SetItem(P(9), index));
        EXPECT_NO_THROW(list.SetItem(nullptr, index));
        EXPECT_EQ(Items(list), (std::vector<void*>{P(1), nullptr, P(3)}));
    }
    EXPECT_EQ(list.AddItemOrNULL(P(4)), 1) << "the free slot is still known";
}

TEST(SlotRowGrowth, GrowthThatMemoryCannotTakeChangesNothingAndNeverThrows) {
    SKIP_WITHOUT_FAILING_ALLOCATIONS();
    Zem_List list;
    FillFour(list);
    int appended = 0, filled = 0, refused = 0;
    {
        // Nothing in here may allocate but the row: the checks come after.
        FailingAllocations noMemory(1);
        appended = list.AddItem(P(5));
        filled = list.AddItemOrNULL(P(5));  // no free slot, and no room to append
        list.SetItem(P(5), 10);
        // Freeing a slot needs no room: it is freed even when its note cannot be kept.
        list.SetItem(nullptr, 1);
        refused = noMemory.Refused();
    }
    EXPECT_EQ(appended, -1);
    EXPECT_EQ(filled, -1);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Items(list), (std::vector<void*>{P(1), nullptr, P(3), P(4)}));
    EXPECT_EQ(list.AddItem(P(5)), 4) << "with memory back the row grows again";
}

// ---- The registry at the limit ----

class RegistryAtTheLimit : public RegistryFixture {
protected:
    bool SinksQuiet() const {
        return engine->messageSinkA.Messages().empty() && engine->messageSinkB.Messages().empty();
    }
};

// Counts what the registry tells it, without allocating (it is called while allocations fail).
class CountingInstance : public ClassInstance {
public:
    void ReleaseUniqueID(int id) override { released.push_back(id); }
    void SetUniqueID(int) override { ++told; }
    int GetUniqueID(int) override { return -1; }
    std::vector<int> released;
    int told = 0;
};

TEST_F(RegistryAtTheLimit, IdsNoListMayReachGetNoReferenceAndNoForcedRecord) {
    for (const int id : kUnreachable) {
        SCOPED_TRACE(id);
        EXPECT_EQ(registry->GetClassInstanceIDRef(id), -1);
        EXPECT_FALSE(registry->GetIfReferenceIsValid(id, 0));
        registry->ReleaseClassInstanceIDRef(id, 0);
        registry->InvalidateClassInstanceIDRefs(id);
        registry->RemoveUniqueCombinationInstanceInfo(id, true);

        CountingInstance instance;
        registry->forceNewID_ = id;
        EXPECT_EQ(registry->GetNewUniqueClassInstanceID(0, 0, &instance), -1);
        registry->forceNewID_ = -1;
        EXPECT_EQ(instance.released, std::vector<int>{id}) << "told before the slot was tried";
        EXPECT_EQ(instance.told, 0) << "no ID was handed out";
    }
    EXPECT_EQ(registry->GetReferenceLists()->GetItemCount(), 0);
    EXPECT_EQ(registry->instanceInfos.GetItemCount(), 0);
    EXPECT_TRUE(SinksQuiet());
}

TEST_F(RegistryAtTheLimit, FunctionTimesAtIndexesNoListMayReachAreNotRecorded) {
    registry->SetEnableProfiling(true);
    const InterfaceDef def = TestInterfaceDef(1, 2);
    for (const int index : kUnreachable) {
        registry->AddFunctionTime(0.5, index, 0, def, 0);
        registry->AddFunctionTime(0.5, 0, index, def, 0);
    }
    const ProfileOO* profiler = registry->GetProfiler();
    ASSERT_NE(profiler, nullptr);
    EXPECT_EQ(profiler->records.GetItemCount(), 0);
    EXPECT_LE(profiler->groupLists.GetItemCount(), 1) << "at most group 0's empty list";
    registry->AddFunctionTime(0.5, 1, 2, def, 0);
    EXPECT_EQ(profiler->records.GetItemCount(), 1);
}

TEST_F(RegistryAtTheLimit, WithoutMemoryToGrowNoIdSlotOrReferenceIsHandedOut) {
    SKIP_WITHOUT_FAILING_ALLOCATIONS();
    // The interfaces are markers only: adding one asks nothing of it.
    for (int i = 0; i < 4; ++i) {
        registry->GetNewUniqueClassInstanceID(0, i, nullptr);
        registry->AddInterface(static_cast<Interface*>(P(100 + i)));
        registry->GetClassInstanceIDRef(0);
    }
    CountingInstance instance;
    int id = 0, slot = 0, reference = 0, refused = 0;
    {
        // Records and reference lists are smaller than this; the rows' next growth is not.
        FailingAllocations noMemory(64);
        id = registry->GetNewUniqueClassInstanceID(0, 4, &instance);
        slot = registry->AddInterface(static_cast<Interface*>(P(104)));
        reference = registry->GetClassInstanceIDRef(0);
        refused = noMemory.Refused();
    }
    EXPECT_EQ(id, -1);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(reference, -1);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(instance.told, 0);
    EXPECT_EQ(registry->instanceInfos.GetItemCount(), 4);
    EXPECT_EQ(registry->GetInterfaceCount(), 4);
    EXPECT_EQ(static_cast<Zem_List*>(registry->GetReferenceLists()->GetItem(0))->GetItemCount(), 4);
    EXPECT_EQ(registry->GetNewUniqueClassInstanceID(0, 4, &instance), 4);
    EXPECT_TRUE(SinksQuiet());
}

// One interface shared by a class with itself; counts adoptions, allocates nothing.
class SelfMorphingClass : public InterfaceCombination {
public:
    explicit SelfMorphingClass(Interface* item) : item(item) {}
    ClassDef GetDef() override { return TestClassDef(1, 7); }
    void CheckInterfaceRemoval(InterfaceDef) override {}
    int GetClassInterfaceCount() override { return 1; }
    Interface* GetClassInterface(int position) override { return position == 0 ? item : nullptr; }
    MemberInstance* GetInstanceMember(int, int, int) override { return nullptr; }
    int GetClassStorageIndex(int) override { return 0; }
    void ResetInstanceMember(int, int, int) override {}
    int GetInstanceStorageIndex(int, int) override { return 0; }
    void AdoptInstance(ClassInstance*) override { ++adoptions; }

    Interface* item;
    int adoptions = 0;
};

TEST_F(RegistryAtTheLimit, AMorphWithoutMemoryForItsSavedValuesChangesNothing) {
    SKIP_WITHOUT_FAILING_ALLOCATIONS();
    // Never asked anything: the morph gives up before it saves.
    Interface* shared = static_cast<Interface*>(P(64));
    SelfMorphingClass cls(shared);
    const int slot = registry->AddInterfaceComb(&cls);
    CountingInstance instance;
    const int id = registry->GetNewUniqueClassInstanceID(slot, 0, &instance);
    int refused = 0;
    {
        FailingAllocations noMemory(1);
        registry->MorphClassInstance(id, cls.GetDef());
        refused = noMemory.Refused();
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(cls.adoptions, 0);
    EXPECT_EQ(registry->forceNewID_, -1);
    ASSERT_NE(registry->GetUniqueCombinationInstanceInfo(id), nullptr);
    EXPECT_EQ(registry->GetUniqueCombinationInstanceInfo(id)->instance, &instance);
}

// ---- The scan at the limit ----

TEST(ScanAtTheLimit, AnEntryTheListCannotTakeStaysWithItsCaller) {
    SKIP_WITHOUT_FAILING_ALLOCATIONS();
    // Any existing file serves as the entries' path.
    const std::string directory = testplatform::MakeTemporaryDirectory("iu_growth_");
    ASSERT_FALSE(directory.empty());
    const std::string path = (std::filesystem::path(directory) / "entry.CGR").string();
    std::ofstream(path).put('x');
    InterfaceGroupScan scan;
    for (uint32_t g = 1; g <= 4; ++g) {
        auto* entry = new GroupFileEntry{};
        CopyPathText(entry->path, path.c_str());
        entry->groupGuid = TestGuid(g);
        ASSERT_TRUE(scan.AddEntry(entry));
    }
    GroupFileEntry entry{};
    CopyPathText(entry.path, path.c_str());
    entry.groupGuid = TestGuid(5);
    bool taken = true;
    int refused = 0;
    {
        FailingAllocations noMemory(64);
        taken = scan.AddEntry(&entry);
        refused = noMemory.Refused();
    }
    EXPECT_FALSE(taken);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(scan.FindEntry(TestGuid(5)), nullptr);
    EXPECT_EQ(scan.entries.GetItemCount(), 4);
    testplatform::RemoveTree(directory);
}

}  // namespace
