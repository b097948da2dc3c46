// Zem_List.h - The engine's row of untyped pointer slots, used everywhere as a slot table.
//
// Null slots are free. Removal nulls a slot and never moves another, so indexes stay valid.
// Nothing of a list, its destructor included, deletes what a slot points to.
//
// Growth never throws: a row that cannot grow (past kMaxItemCount slots, or out of memory) stays
// exactly as it was, and the operation that wanted the room does nothing. A copy that cannot get
// its storage is empty.
#pragma once

#include <stddef.h>

#include "vantor/Export.h"

class VANTOR_API Zem_List {
public:
    // The most slots a row holds (128 MiB of pointers). Indexes come from callers in other
    // modules; one near 2^31 would otherwise ask for 16 GiB of zeroed slots.
    static constexpr int kMaxItemCount = 1 << 24;

    Zem_List() = default;
    Zem_List(const Zem_List& other);             // copies the pointers
    Zem_List& operator=(const Zem_List& other);  // copies the pointers
    ~Zem_List();

    // Number of slots, null slots included.
    int GetItemCount() const { return count; }

    // The slot's pointer; null for a free slot and for any index below 0 or past the end.
    void* GetItem(int index) const {
        return (index >= 0 && index < count) ? items[index] : nullptr;
    }

    // Writes a slot. Past the end the row first grows with null slots; no slot moves.
    // A negative index, or one the row cannot grow to, writes nothing: read the slot back to
    // know whether it was written.
    void SetItem(void* item, int index);

    // Appends and returns the new slot's index; -1, and nothing appended, when the row cannot grow.
    int AddItem(void* item);

    // Fills a null slot if there is one (the most recently freed), else appends; returns the index,
    // or -1 when there is no free slot and the row cannot grow.
    // O(1) amortised: free slots are remembered in a stack beside the row.
    int AddItemOrNULL(void* item);

    // Empty the row; ReleaseItems also gives back the storage.
    void ClearItems();
    void ReleaseItems();

private:
    // Makes room for count slots and for freeNotes more notes of free slots; false, with nothing
    // changed that GetItem could see, when the row cannot grow that far.
    bool Reserve(size_t slots, size_t freeNotes);
    void NoteFreeSlot(int index);
    void RebuildFreeSlots();
    void CopyFrom(const Zem_List& other);

    void** items = nullptr;  // count slots in use of capacity
    int count = 0;
    int capacity = 0;
    // Indexes of slots that were null when noted (freeCount of freeCapacity). Every null slot is
    // in it at least once; an entry may be stale (the slot was filled since), which
    // AddItemOrNULL checks before use.
    int* freeSlots = nullptr;
    int freeCount = 0;
    int freeCapacity = 0;
};
