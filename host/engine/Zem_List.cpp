// Zem_List.cpp - Growth, copying and free-slot keeping of the engine's slot rows.
//
// Part of the contract every module links: no C++ library; storage from the engine library.
#include "vantor/Zem_List.h"

#include "ContractServices.h"

namespace {

// Grows row (of capacity elements, the first used of them in use) to hold at least needed, doubling
// so that appends stay O(1) amortised, up to the most slots a row holds (the free-slot stack may
// need a little more); false, with row as it was, when the memory cannot be had.
template <typename T>
bool Room(T*& row, int used, int& capacity, size_t needed) {
    if (needed <= static_cast<size_t>(capacity)) return true;
    if (needed > 2 * static_cast<size_t>(Zem_List::kMaxItemCount) + 64) return false;
    size_t grown = static_cast<size_t>(capacity) * 2;
    if (grown > static_cast<size_t>(Zem_List::kMaxItemCount)) grown = Zem_List::kMaxItemCount;
    if (grown < needed) grown = needed;
    T* moved = static_cast<T*>(AllocateBytes(grown * sizeof(T)));
    if (moved == nullptr) return false;
    for (int i = 0; i < used; ++i) moved[i] = row[i];
    FreeBytes(row);
    row = moved;
    capacity = static_cast<int>(grown);
    return true;
}

}  // namespace

Zem_List::Zem_List(const Zem_List& other) { CopyFrom(other); }

Zem_List& Zem_List::operator=(const Zem_List& other) {
    if (this != &other) {
        ReleaseItems();
        CopyFrom(other);
    }
    return *this;
}

Zem_List::~Zem_List() { ReleaseItems(); }

void Zem_List::CopyFrom(const Zem_List& other) {
    size_t nulls = 0;
    for (int i = 0; i < other.count; ++i) nulls += other.items[i] == nullptr ? 1 : 0;
    if (other.count == 0 || !Reserve(static_cast<size_t>(other.count), nulls)) return;
    for (int i = 0; i < other.count; ++i) items[i] = other.items[i];
    count = other.count;
    RebuildFreeSlots();
}

bool Zem_List::Reserve(size_t slots, size_t freeNotes) {
    if (slots > static_cast<size_t>(kMaxItemCount)) return false;
    // The stack first: once both have their room, growing and noting cannot fail.
    return Room(freeSlots, freeCount, freeCapacity, static_cast<size_t>(freeCount) + freeNotes) &&
           Room(items, count, capacity, slots);
}

// Notes every null slot of the row afresh. Callers have made room for one note per null slot
// (a copy) or hold more notes than slots already (a rebuild), so this needs no new storage.
void Zem_List::RebuildFreeSlots() {
    freeCount = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i] == nullptr) freeSlots[freeCount++] = i;
    }
}

void Zem_List::NoteFreeSlot(int index) {
    // Stale entries pile up when slots are nulled and refilled by SetItem alone; rebuild from the
    // row once they outnumber it, which keeps the stack linear in the row and costs O(1) amortised.
    if (freeCount >= 2 * count + 64) {
        RebuildFreeSlots();
        return;  // the slot, null already, is among those noted
    }
    // Out of memory for the note alone: the slot is free all the same, only not reused until the
    // stack is next rebuilt.
    if (!Room(freeSlots, freeCount, freeCapacity, static_cast<size_t>(freeCount) + 1)) return;
    freeSlots[freeCount++] = index;
}

void Zem_List::SetItem(void* item, int index) {
    if (index < 0) return;
    if (index >= count) {
        const size_t gaps = static_cast<size_t>(index - count) + (item == nullptr ? 1 : 0);
        if (!Reserve(static_cast<size_t>(index) + 1, gaps)) return;
        for (int i = count; i < index; ++i) {
            items[i] = nullptr;
            freeSlots[freeCount++] = i;
        }
        items[index] = item;
        if (item == nullptr) freeSlots[freeCount++] = index;
        count = index + 1;
        return;
    }
    void*& slot = items[index];
    const bool wasUsed = slot != nullptr;
    slot = item;
    if (wasUsed && item == nullptr) NoteFreeSlot(index);
}

int Zem_List::AddItem(void* item) {
    if (!Reserve(static_cast<size_t>(count) + 1, item == nullptr ? 1 : 0)) return -1;
    const int index = count++;
    items[index] = item;
    if (item == nullptr) freeSlots[freeCount++] = index;
    return index;
}

int Zem_List::AddItemOrNULL(void* item) {
    while (freeCount > 0) {
        const int index = freeSlots[--freeCount];
        if (index < count && items[index] == nullptr) {
            items[index] = item;
            if (item == nullptr) NoteFreeSlot(index);
            return index;
        }
    }
    return AddItem(item);
}

void Zem_List::ClearItems() {
    count = 0;
    freeCount = 0;
}

void Zem_List::ReleaseItems() {
    FreeBytes(items);
    FreeBytes(freeSlots);
    items = nullptr;
    freeSlots = nullptr;
    count = capacity = freeCount = freeCapacity = 0;
}
