// GuidIndex.h - The scan's index from a group GUID to the slot of its one entry: an open
// addressing table of the module's own (the module has no C++ library to take one from).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vantor/Guid.h"

class GuidIndex final {
public:
    GuidIndex() = default;
    GuidIndex(const GuidIndex&) = delete;
    GuidIndex& operator=(const GuidIndex&) = delete;
    ~GuidIndex();

    // The slot stored for guid, or -1.
    int Find(const GUID& guid) const;
    // Makes room for one more key, so that the Insert after it cannot fail; false, with nothing
    // changed, when there is no memory for it.
    bool ReserveOneMore();
    // Stores slot (0 or more) for a guid not stored yet; false when there is no room (call
    // ReserveOneMore first and it never is).
    bool Insert(const GUID& guid, int slot);
    // Forgets every key and gives the storage back.
    void Clear();

private:
    struct Cell {
        GUID key;
        int slot;  // -1: the cell is free
    };

    size_t CellOf(const GUID& guid) const;

    Cell* cells = nullptr;
    size_t capacity = 0;  // 0 or a power of two, always more than twice the count
    size_t count = 0;
};
