// ZemListTest.cpp - The slot row contract every registry rests on.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "vantor/Zem_List.h"

namespace {

// Checks how a Zem_List keeps pointers by index, where a null is a slot that still counts and that
// AddItemOrNULL may fill again. Each test builds its own lists, changes them through calls such as
// AddItem, SetItem and AddItemOrNULL, and reads the result back through GetItemCount and GetItem
// or the index an add returns. The pointers are small integers cast by P, so they can be compared
// but must not be followed.
void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(ZemList, CountsNullSlotsAndReadsNullOutsideEitherEnd) {
    Zem_List list;
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    list.AddItem(P(1));
    list.AddItem(nullptr);
    list.AddItem(P(3));
    EXPECT_EQ(list.GetItemCount(), 3);
    // With three slots filled, 3 is the first index past the end; the others lie just outside or
    // far from either end, so the bounds must hold on both sides.
    for (int index : {-1000, -1, 3, 4, 1 << 30}) EXPECT_EQ(list.GetItem(index), nullptr) << index;
    EXPECT_EQ(list.GetItem(2), P(3));
}

TEST(ZemList, NullingASlotMovesNoOtherSlot) {
    Zem_List list;
    for (intptr_t n = 1; n <= 4; ++n) list.AddItem(P(n));
    list.SetItem(nullptr, 1);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItem(0), P(1));
    EXPECT_EQ(list.GetItem(1), nullptr);
    EXPECT_EQ(list.GetItem(2), P(3));
    EXPECT_EQ(list.GetItem(3), P(4));
}

TEST(ZemList, SetItemPastTheEndGrowsWithNullSlots) {
    Zem_List list;
    list.SetItem(P(7), 5);
    EXPECT_EQ(list.GetItemCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetItem(i), nullptr) << i;
    EXPECT_EQ(list.GetItem(5), P(7));
    list.SetItem(nullptr, 9);  // growing with a null value still grows
    EXPECT_EQ(list.GetItemCount(), 10);
}

TEST(ZemList, SetItemAtANegativeIndexWritesNothing) {
    Zem_List list;
    list.SetItem(P(1), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(ZemList, AddItemOrNullFillsAFreeSlotBeforeAppending) {
    Zem_List list;
    EXPECT_EQ(list.AddItemOrNULL(P(1)), 0);
    EXPECT_EQ(list.AddItemOrNULL(P(2)), 1);
    EXPECT_EQ(list.AddItemOrNULL(P(3)), 2);
    list.SetItem(nullptr, 1);
    EXPECT_EQ(list.AddItemOrNULL(P(4)), 1);
    EXPECT_EQ(list.AddItemOrNULL(P(5)), 3);
    EXPECT_EQ(list.GetItem(1), P(4));
}

TEST(ZemList, AddItemOrNullFindsGapsLeftByGrowthAndByNullAppends) {
    Zem_List list;
    list.SetItem(P(9), 3);
    list.AddItem(nullptr);  // slot 4
    std::set<int> filled;
    for (intptr_t n = 1; n <= 5; ++n) filled.insert(list.AddItemOrNULL(P(n)));
    // Growing to index 3 leaves 0, 1 and 2 free and the null append leaves 4, so four calls fill
    // gaps and the fifth appends at 5. Comparing sets leaves the order in which gaps are handed
    // out open.
    EXPECT_EQ(filled, (std::set<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(list.GetItemCount(), 6);
}

TEST(ZemList, AddItemOrNullSkipsSlotsRefilledBySetItem) {
    Zem_List list;
    list.AddItem(P(1));
    list.AddItem(P(2));
    list.SetItem(nullptr, 0);
    list.SetItem(P(3), 0);  // the freed slot is taken again behind the free-slot stack's back
    // Both slots hold pointers here, so the add has to append at 2; taking slot 0 on the strength
    // of its earlier release would overwrite P(3).
    EXPECT_EQ(list.AddItemOrNULL(P(4)), 2);
    EXPECT_EQ(list.GetItem(0), P(3));
}

TEST(ZemList, ManyFreeAndRefillCyclesKeepEveryNullSlotFindable) {
    Zem_List list;
    for (intptr_t n = 1; n <= 8; ++n) list.AddItem(P(n));
    for (int round = 0; round < 1000; ++round) {  // piles up stale free-slot entries
        list.SetItem(nullptr, round % 8);
        list.SetItem(P(100), round % 8);
    }
    // After the rounds all eight slots are full again, so slot 6 is the one gap and the add after
    // it must append at 8.
    list.SetItem(nullptr, 6);
    EXPECT_EQ(list.AddItemOrNULL(P(5)), 6);
    EXPECT_EQ(list.AddItemOrNULL(P(6)), 8);
}

TEST(ZemList, ClearAndReleaseEmptyTheRowAndForgetFreeSlots) {
    for (bool release : {false, true}) {
        Zem_List list;
        list.AddItem(P(1));
        list.AddItem(nullptr);
        release ? list.ReleaseItems() : list.ClearItems();
        EXPECT_EQ(list.GetItemCount(), 0);
        // Slot 1 was null before the row was emptied; if that were remembered, this add could land
        // at 1 instead of 0.
        EXPECT_EQ(list.AddItemOrNULL(P(2)), 0);
    }
}

TEST(ZemList, CopiesCopyThePointersAndStayIndependent) {
    Zem_List list;
    list.AddItem(P(1));
    list.AddItem(P(2));
    list.SetItem(nullptr, 0);
    Zem_List copy(list);
    EXPECT_EQ(copy.GetItemCount(), 2);
    EXPECT_EQ(copy.GetItem(1), P(2));
    EXPECT_EQ(copy.AddItemOrNULL(P(3)), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    Zem_List assigned;
    assigned = list;
    EXPECT_EQ(assigned.AddItemOrNULL(P(4)), 0);
}

}  // namespace
