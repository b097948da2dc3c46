// SlotTable.h - Rows whose freed indexes are handed out again, lowest first, through a heap of
// the free indexes kept beside the row: the free indexes alone, and a row of objects.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace objectmodel {

// The free indexes of a row. The lowest is found in O(log n), as a walk from index 0 would find
// it; each free index is held once.
class FreeIndexes {
public:
    bool Empty() const { return heap.empty(); }
    // Removes the lowest free index and returns it; not for an empty set.
    int TakeLowest() {
        std::pop_heap(heap.begin(), heap.end(), std::greater<int>());
        const int index = heap.back();
        heap.pop_back();
        return index;
    }
    // Notes a freed index; allocates nothing while Reserve has made room for it.
    void Add(int index) {
        heap.push_back(index);
        std::push_heap(heap.begin(), heap.end(), std::greater<int>());
    }
    // Room for count free indexes, growing by doubling so that a row grown one index at a time
    // costs O(1) amortised; throws std::bad_alloc, changing nothing, when there is none.
    void Reserve(size_t count) {
        if (count > heap.capacity()) heap.reserve(std::max(count, 2 * heap.capacity()));
    }

private:
    std::vector<int> heap;  // a min-heap
};

// Objects by index, held in the row itself (no allocation of their own). Indexes stay valid: a
// release frees one index and moves nothing. A pointer from Get serves until the next Place (which
// may move the objects, as a growing vector does: what they own, such as a vector's elements,
// stays where it is). Place takes the lowest free index in O(log n); Release is O(log n) and
// never allocates; Get and the counts are O(1).
template <typename T>
class SlotTable {
public:
    // Puts item at the lowest free index, else appends it; returns its index. Out of memory, the
    // table is as it was (and std::bad_alloc is thrown).
    int Place(T item) {
        if (!freeIndexes.Empty()) {
            const int index = freeIndexes.TakeLowest();
            slots[static_cast<size_t>(index)].emplace(std::move(item));
            ++used;
            return index;
        }
        // Room for every index to be freed, so that Release never allocates.
        freeIndexes.Reserve(slots.size() + 1);
        slots.emplace_back(std::move(item));
        ++used;
        return static_cast<int>(slots.size()) - 1;
    }

    // Destroys the object at index and frees the index; a free or unknown index is left alone.
    void Release(int index) {
        if (Get(index) == nullptr) return;
        // The table is whole before the object goes, in case its destructor calls back.
        [[maybe_unused]] T gone = std::move(*slots[static_cast<size_t>(index)]);
        slots[static_cast<size_t>(index)].reset();
        freeIndexes.Add(index);
        --used;
    }

    // The object at index, or null for a free or unknown index. As for a row of pointers, the
    // table's constness does not reach the objects.
    T* Get(int index) const {
        if (index < 0 || index >= Size()) return nullptr;
        const std::optional<T>& slot = slots[static_cast<size_t>(index)];
        return slot.has_value() ? const_cast<T*>(&*slot) : nullptr;
    }

    // Indexes in the row, free ones included; and the ones holding an object.
    int Size() const { return static_cast<int>(slots.size()); }
    int UsedCount() const { return used; }

private:
    std::vector<std::optional<T>> slots;
    FreeIndexes freeIndexes;
    int used = 0;
};

}  // namespace objectmodel
