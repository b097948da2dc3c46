// ValueRows.h - An interface's member values for every storage index: one row of values per
// index, rows of one width in pages that never move, so that a value's address holds as long as
// its storage does and no storage costs an allocation of its own. Freed indexes are handed out
// again, lowest first.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "MemberValue.h"
#include "SlotTable.h"

namespace objectmodel {

class ValueRows {
public:
    // A new index whose row holds width values, the m-th a copy of defaultOf(m); the width is
    // fixed by the first row. Out of memory, nothing changes (and std::bad_alloc is thrown).
    template <typename DefaultOf>
    int Allocate(size_t width, DefaultOf defaultOf) {
        if (pages.empty()) rowWidth = width;
        int index;
        const bool reused = !freeIndexes.Empty();
        if (reused) {
            index = freeIndexes.TakeLowest();
        } else {
            index = static_cast<int>(used.size());
            if (static_cast<size_t>(index) / kPageRows >= pages.size()) {
                pages.push_back(std::make_unique<MemberValue[]>(kPageRows * rowWidth));
            }
            // Room for every index to be freed, so that Release never allocates.
            freeIndexes.Reserve(used.size() + 1);
            used.reserve(used.size() + 1);
        }
        MemberValue* row = At(index);
        try {
            for (size_t m = 0; m < rowWidth; ++m) row[m] = defaultOf(m);
        } catch (...) {
            if (reused) freeIndexes.Add(index);
            throw;
        }
        if (!reused) used.push_back(false);
        used[static_cast<size_t>(index)] = true;
        ++usedCount;
        return index;
    }

    // Frees the index; its values (and the texts they hold) go. Free or unknown: left alone.
    void Release(int index) {
        MemberValue* row = Row(index);
        if (row == nullptr) return;
        used[static_cast<size_t>(index)] = false;
        // Only the texts' bytes need to go: the next Allocate of the index writes every value.
        for (size_t m = 0; m < rowWidth; ++m) row[m].FreeText();
        freeIndexes.Add(index);
        --usedCount;
    }

    // The row of a used index (Width() values), or null.
    MemberValue* Row(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= used.size() ||
            !used[static_cast<size_t>(index)]) {
            return nullptr;
        }
        return At(index);
    }
    size_t Width() const { return rowWidth; }
    int UsedCount() const { return usedCount; }

private:
    static constexpr size_t kPageRows = 64;
    MemberValue* At(int index) const {
        const size_t i = static_cast<size_t>(index);
        return pages[i / kPageRows].get() + (i % kPageRows) * rowWidth;
    }

    size_t rowWidth = 0;
    std::vector<std::unique_ptr<MemberValue[]>> pages;
    std::vector<bool> used;  // by index
    FreeIndexes freeIndexes;
    int usedCount = 0;
};

}  // namespace objectmodel
