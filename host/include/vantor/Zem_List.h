// Zem_List.h - The engine's row of untyped pointer slots, used everywhere as a slot table.
//
// Null slots are free. Removal nulls a slot and never moves another, so indexes stay valid.
// Nothing of a list, its destructor included, deletes what a slot points to.
#pragma once

#include <cstddef>
#include <vector>

#include "vantor/Export.h"

class VANTOR_API Zem_List {
public:
    Zem_List() = default;
    Zem_List(const Zem_List&) = default;             // copies the pointers
    Zem_List& operator=(const Zem_List&) = default;  // copies the pointers
    ~Zem_List() = default;

    // Number of slots, null slots included.
    int GetItemCount() const { return static_cast<int>(items.size()); }

    // The slot's pointer; null for a free slot and for any index below 0 or past the end.
    void* GetItem(int index) const {
        return (index >= 0 && index < GetItemCount()) ? items[static_cast<size_t>(index)] : nullptr;
    }

    // Writes a slot. Past the end the row first grows with null slots; no slot moves.
    // A negative index writes nothing.
    void SetItem(void* item, int index);

    // Appends and returns the new slot's index.
    int AddItem(void* item);

    // Fills a null slot if there is one (the most recently freed), else appends; returns the index.
    // O(1) amortised: free slots are remembered in a stack beside the row.
    int AddItemOrNULL(void* item);

    // Empty the row; ReleaseItems also gives back the storage.
    void ClearItems();
    void ReleaseItems();

private:
    void NoteFreeSlot(int index);

    std::vector<void*> items;
    // Indexes of slots that were null when noted. Every null slot is in it at least once; an entry
    // may be stale (the slot was filled since), which AddItemOrNULL checks before use.
    std::vector<int> freeSlots;
};
