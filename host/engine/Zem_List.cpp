// Zem_List.cpp - Growth and free-slot keeping of the engine's slot rows.
#include "vantor/Zem_List.h"

void Zem_List::NoteFreeSlot(int index) {
    freeSlots.push_back(index);
    // Stale entries pile up when slots are nulled and refilled by SetItem alone; rebuild from the
    // row once they outnumber it, which keeps the stack linear in the row and costs O(1) amortised.
    if (freeSlots.size() > 2 * items.size() + 64) {
        freeSlots.clear();
        for (int i = 0; i < GetItemCount(); ++i) {
            if (items[static_cast<size_t>(i)] == nullptr) freeSlots.push_back(i);
        }
    }
}

void Zem_List::SetItem(void* item, int index) {
    if (index < 0) return;
    const int count = GetItemCount();
    if (index >= count) {
        items.resize(static_cast<size_t>(index) + 1, nullptr);
        for (int i = count; i < index; ++i) NoteFreeSlot(i);
        items[static_cast<size_t>(index)] = item;
        if (item == nullptr) NoteFreeSlot(index);
        return;
    }
    void*& slot = items[static_cast<size_t>(index)];
    const bool wasUsed = slot != nullptr;
    slot = item;
    if (wasUsed && item == nullptr) NoteFreeSlot(index);
}

int Zem_List::AddItem(void* item) {
    items.push_back(item);
    const int index = GetItemCount() - 1;
    if (item == nullptr) NoteFreeSlot(index);
    return index;
}

int Zem_List::AddItemOrNULL(void* item) {
    while (!freeSlots.empty()) {
        const int index = freeSlots.back();
        freeSlots.pop_back();
        if (index < GetItemCount() && items[static_cast<size_t>(index)] == nullptr) {
            items[static_cast<size_t>(index)] = item;
            if (item == nullptr) freeSlots.push_back(index);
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
