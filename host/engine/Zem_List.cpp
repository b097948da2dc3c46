// Zem_List.cpp - Growth and free-slot keeping of the engine's slot rows.
#include "vantor/Zem_List.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// Room for at least needed elements, doubling so that appends stay O(1) amortised; false when
// the memory cannot be had (the vector is then as it was).
template <typename T>
bool Room(std::vector<T>& row, size_t needed) {
    if (needed <= row.capacity()) return true;
    // Doubling stops at the most slots a row holds; the free-slot stack may need a little more.
    size_t capacity = std::min(row.capacity() * 2, static_cast<size_t>(Zem_List::kMaxItemCount));
    capacity = std::max(capacity, needed);
    try {
        row.reserve(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace

bool Zem_List::Reserve(size_t count, size_t freeNotes) {
    if (count > static_cast<size_t>(kMaxItemCount)) return false;
    // The stack first: once both have their room, growing and noting cannot fail.
    return Room(freeSlots, freeSlots.size() + freeNotes) && Room(items, count);
}

void Zem_List::NoteFreeSlot(int index) {
    // Stale entries pile up when slots are nulled and refilled by SetItem alone; rebuild from the
    // row once they outnumber it, which keeps the stack linear in the row and costs O(1) amortised.
    // The rebuilt stack is never larger than the one it replaces, so it needs no new storage.
    if (freeSlots.size() >= 2 * items.size() + 64) {
        freeSlots.clear();
        for (int i = 0; i < GetItemCount(); ++i) {
            if (items[static_cast<size_t>(i)] == nullptr) freeSlots.push_back(i);
        }
        return;  // the slot, null already, is among those noted
    }
    try {
        freeSlots.push_back(index);
    } catch (const std::bad_alloc&) {
        // Out of memory for the note alone: the slot is free all the same, only not reused
        // until the stack is next rebuilt.
    }
}

void Zem_List::SetItem(void* item, int index) {
    if (index < 0) return;
    const int count = GetItemCount();
    if (index >= count) {
        const size_t gaps = static_cast<size_t>(index - count) + (item == nullptr ? 1 : 0);
        if (!Reserve(static_cast<size_t>(index) + 1, gaps)) return;
        items.resize(static_cast<size_t>(index) + 1, nullptr);
        for (int i = count; i < index; ++i) freeSlots.push_back(i);
        items[static_cast<size_t>(index)] = item;
        if (item == nullptr) freeSlots.push_back(index);
        return;
    }
    void*& slot = items[static_cast<size_t>(index)];
    const bool wasUsed = slot != nullptr;
    slot = item;
    if (wasUsed && item == nullptr) NoteFreeSlot(index);
}

int Zem_List::AddItem(void* item) {
    if (!Reserve(items.size() + 1, item == nullptr ? 1 : 0)) return -1;
    items.push_back(item);
    const int index = GetItemCount() - 1;
    if (item == nullptr) freeSlots.push_back(index);
    return index;
}

int Zem_List::AddItemOrNULL(void* item) {
    while (!freeSlots.empty()) {
        const int index = freeSlots.back();
        freeSlots.pop_back();
        if (index < GetItemCount() && items[static_cast<size_t>(index)] == nullptr) {
            items[static_cast<size_t>(index)] = item;
            if (item == nullptr) NoteFreeSlot(index);
            return index;
        }
    }
    return AddItem(item);
}

void Zem_List::ClearItems() {
    items.clear();
    freeSlots.clear();
}

void Zem_List::ReleaseItems() {
    std::vector<void*>().swap(items);
    std::vector<int>().swap(freeSlots);
}
