// ObjectPoolTest.cpp - The pool of equal slots: every slot aligned and of its own while taken,
// across many blocks, with slots given back in any order taken again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "ObjectPool.h"

namespace {

constexpr size_t kObjectSize = 248;

// Fills the slot with its number; true when the slot still holds it.
void Fill(void* slot, unsigned char number) { std::memset(slot, number, kObjectSize); }
bool Holds(const void* slot, unsigned char number) {
    const auto* bytes = static_cast<const unsigned char*>(slot);
    for (size_t i = 0; i < kObjectSize; ++i) {
        if (bytes[i] != number) return false;
    }
    return true;
}

TEST(ObjectPool, SlotsAreAlignedAndOfTheirOwnAcrossBlocksAndComeBackInAnyOrder) {
    objectmodel::ObjectPool pool(kObjectSize);
    // Enough for several blocks.
    const size_t count = 4 * objectmodel::ObjectPool::kBlockSize / kObjectSize;
    std::vector<void*> taken;
    for (size_t i = 0; i < count; ++i) {
        void* slot = pool.Take();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % alignof(std::max_align_t), 0u);
        Fill(slot, static_cast<unsigned char>(i));
        taken.push_back(slot);
    }
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(Holds(taken[i], static_cast<unsigned char>(i))) << "slot " << i;
    }
    // Every other one back, and the last block's slots all back (that block goes), then the
    // room taken again must not touch the slots still held.
    const size_t kept = count - 300;
    for (size_t i = kept; i < count; ++i) pool.Give(taken[i]);
    taken.resize(kept);
    for (size_t i = 0; i < kept; i += 2) {
        pool.Give(taken[i]);
        taken[i] = nullptr;
    }
    std::vector<void*> again;
    for (size_t i = 0; i < kept; ++i) {
        void* slot = pool.Take();
        ASSERT_NE(slot, nullptr);
        Fill(slot, 0xEE);
        again.push_back(slot);
    }
    for (size_t i = 1; i < kept; i += 2) {
        ASSERT_TRUE(Holds(taken[i], static_cast<unsigned char>(i))) << "slot " << i;
    }
    for (void* slot : again) pool.Give(slot);
    for (size_t i = 1; i < kept; i += 2) pool.Give(taken[i]);
    pool.Give(nullptr);
    void* last = pool.Take();
    EXPECT_NE(last, nullptr) << "a pool whose blocks all went back makes a new one";
    pool.Give(last);
}

}  // namespace
