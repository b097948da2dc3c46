// SlotTableTest.cpp - The object model's slot rows: freed indexes come back lowest first, as a
// walk from index 0 would find them, and releases of free or unknown indexes change nothing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SlotTable.h"

namespace {

using objectmodel::FreeIndexes;
using objectmodel::SlotTable;

// The index the walk that the table replaces would pick: the first free one, else the end.
int FirstFree(const std::vector<bool>& used) {
    // For {used, free, used} this gives 1. When all three are used it gives 3, the index at which
    // a new entry is appended.
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) return static_cast<int>(i);
    }
    return static_cast<int>(used.size());
}

TEST(SlotTable, FreedIndexesAreReusedLowestFirstWhateverTheOrderOfRelease) {
    SlotTable<int> table;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table.Place(i), i);
    // Released out of order, so neither a first-in nor a last-in list would give the 1, 3, 4
    // expected below. The fourth Place finds no gap and appends at 6.
    for (int index : {4, 1, 3}) table.Release(index);
    EXPECT_EQ(table.UsedCount(), 3);
    EXPECT_EQ(table.Size(), 6) << "no index moves";
    EXPECT_EQ(table.Get(1), nullptr);
    EXPECT_EQ(*table.Get(5), 5);
    for (int expected : {1, 3, 4, 6}) EXPECT_EQ(table.Place(0), expected);
    EXPECT_EQ(table.UsedCount(), 7);
}

TEST(SlotTable, ReleasingAFreeOrUnknownIndexChangesNothing) {
    SlotTable<int> table;
    table.Place(7);
    table.Place(8);
    table.Release(0);
    // Index 0 is already free, -1 is below the range, 2 is one past the end and 1000 is far
    // outside.
    for (int index : {0, -1, 2, 1000}) table.Release(index);
    EXPECT_EQ(table.UsedCount(), 1);
    EXPECT_EQ(table.Place(9), 0) << "index 0 was noted free once only";
    // Had index 0 been noted twice, this would return 0 again and overwrite the 9. With no gap
    // left, it appends at 2.
    EXPECT_EQ(table.Place(10), 2);
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Get(3), nullptr);
}

TEST(SlotTable, ManyPlacesAndReleasesPickWhatTheWalkFromIndexZeroPicks) {
    SlotTable<int> table;
    std::vector<bool> used;
    std::mt19937 random(19);
    for (int step = 0; step < 20000; ++step) {
        const bool release = !used.empty() && random() % 3 == 0;
        // About one step in three releases an index picked from the whole range, so many releases
        // hit one that is already free.
        if (release) {
            const int index = static_cast<int>(random() % used.size());
            table.Release(index);
            used[static_cast<size_t>(index)] = false;
        } else {
            // The expected index is worked out before Place, from a plain list of flags that
            // follows the table step by step.
            const int expected = FirstFree(used);
            ASSERT_EQ(table.Place(step), expected) << "at step " << step;
            // The list grows only when the new entry goes at the end. A reused gap keeps the size.
            if (expected == static_cast<int>(used.size())) used.push_back(false);
            used[static_cast<size_t>(expected)] = true;
        }
    }
    int count = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        // At the end each index must be filled or empty just as the flags say, and the used count
        // must match their sum.
        EXPECT_EQ(table.Get(static_cast<int>(i)) != nullptr, used[i]);
        count += used[i];
    }
    EXPECT_EQ(table.UsedCount(), count);
}

TEST(FreeIndexes, GiveTheLowestNotedIndexFirst) {
    FreeIndexes free;
    EXPECT_TRUE(free.Empty());
    for (int index : {9, 2, 7, 0, 5}) free.Add(index);
    // The lowest index comes out first whatever the order of adding, and the fifth take leaves
    // nothing behind.
    for (int expected : {0, 2, 5, 7, 9}) EXPECT_EQ(free.TakeLowest(), expected);
    EXPECT_TRUE(free.Empty());
}

}  // namespace
