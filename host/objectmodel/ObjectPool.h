// ObjectPool.h - Room for objects of one size, carved from large blocks: a scene's hundred
// thousand class instances cost no heap call each, and deleting them all costs no merging of
// freed neighbours. A block goes back to the heap as soon as its last object is gone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ObjectModelTypes.h"

namespace objectmodel {

class VANTOR_OBJECTS_API ObjectPool {
public:
    // Objects of up to objectSize bytes, each aligned as any object is (alignof(max_align_t)).
    explicit ObjectPool(size_t objectSize);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Room for one object, or null when no block can be had (out of memory).
    void* Take() noexcept;
    // Gives back what Take gave.
    void Give(void* object) noexcept;

    static constexpr size_t kBlockSize = 64 * 1024;  // bytes, and the alignment of a block

private:
    struct Block;
    void Unlink(Block* block) noexcept;
    void Link(Block* block) noexcept;

    size_t slotSize;
    uint32_t slotsPerBlock;
    Block* withRoom = nullptr;  // the blocks that have a free slot, most recently freed into first
};

}  // namespace objectmodel
