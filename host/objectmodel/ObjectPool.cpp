// ObjectPool.cpp - Blocks of equal slots: a block's header, its free slots, and the list of
// blocks with room.
#include "ObjectPool.h"

#include <new>

namespace objectmodel {

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

constexpr size_t RoundedUp(size_t size) {
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

// A free slot holds the next free slot of its block.
struct FreeSlot {
    FreeSlot* next;
};

}  // namespace

// At the start of each block, which is aligned to its size: a slot's block is found from the
// slot's address.
struct ObjectPool::Block {
    Block* previous;
    Block* next;
    FreeSlot* freeSlots;  // given back and not taken again
    uint32_t live;        // slots taken
    uint32_t untouched;   // slots after the last ever taken: taken in order, never listed
};

ObjectPool::ObjectPool(size_t objectSize)
    : slotSize(RoundedUp(objectSize < sizeof(FreeSlot) ? sizeof(FreeSlot) : objectSize)),
      slotsPerBlock(static_cast<uint32_t>((kBlockSize - RoundedUp(sizeof(Block))) / slotSize)) {}

void ObjectPool::Link(Block* block) noexcept {
    block->previous = nullptr;
    block->next = withRoom;
    if (withRoom != nullptr) withRoom->previous = block;
    withRoom = block;
}

void ObjectPool::Unlink(Block* block) noexcept {
    if (block->previous != nullptr) {
        block->previous->next = block->next;
    } else {
        withRoom = block->next;
    }
    if (block->next != nullptr) block->next->previous = block->previous;
    block->previous = block->next = nullptr;
}

void* ObjectPool::Take() noexcept {
    if (slotsPerBlock == 0) return nullptr;  // objects larger than a block
    if (withRoom == nullptr) {
        void* bytes = ::operator new(kBlockSize, std::align_val_t(kBlockSize), std::nothrow);
        if (bytes == nullptr) return nullptr;
        Block* block = new (bytes) Block{nullptr, nullptr, nullptr, 0, slotsPerBlock};
        Link(block);
    }
    Block* block = withRoom;
    void* slot;
    if (block->freeSlots != nullptr) {
        slot = block->freeSlots;
        block->freeSlots = block->freeSlots->next;
    } else {
        const uint32_t index = slotsPerBlock - block->untouched--;
        slot = reinterpret_cast<char*>(block) + RoundedUp(sizeof(Block)) + index * slotSize;
    }
    if (++block->live == slotsPerBlock) Unlink(block);
    return slot;
}

void ObjectPool::Give(void* object) noexcept {
    if (object == nullptr) return;
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(object) &
                                           ~static_cast<uintptr_t>(kBlockSize - 1));
    if (block->live == slotsPerBlock) Link(block);
    if (--block->live == 0) {
        Unlink(block);
        block->~Block();
        ::operator delete(block, std::align_val_t(kBlockSize));
        return;
    }
    block->freeSlots = new (object) FreeSlot{block->freeSlots};
}

}  // namespace objectmodel
