// GuidIndex.cpp - Probing, growth and clearing of the scan's GUID index.
#include "definitions/GuidIndex.h"

#include "base/Bytes.h"
#include "base/Owned.h"

namespace {

constexpr size_t kFirstCapacity = 16;

size_t HashOf(const GUID& guid) {
    uint64_t halves[2];
    CopyBytes(halves, &guid, sizeof halves);
    return static_cast<size_t>(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
}

}  // namespace

GuidIndex::~GuidIndex() { Clear(); }

// The cell that holds guid, or the free cell where it would go (linear probing; a free cell
// always exists, since the table is never more than half full).
size_t GuidIndex::CellOf(const GUID& guid) const {
    const size_t mask = capacity - 1;
    size_t at = HashOf(guid) & mask;
    while (cells[at].slot >= 0 && !GuidEquals(cells[at].key, guid)) at = (at + 1) & mask;
    return at;
}

int GuidIndex::Find(const GUID& guid) const {
    if (count == 0) return -1;
    return cells[CellOf(guid)].slot;
}

bool GuidIndex::ReserveOneMore() {
    if (2 * (count + 1) < capacity) return true;
    const size_t grown = capacity == 0 ? kFirstCapacity : 2 * capacity;
    Cell* fresh = NewArrayOrNull<Cell>(grown);
    if (fresh == nullptr) return false;
    for (size_t i = 0; i < grown; ++i) fresh[i].slot = -1;
    Cell* old = cells;
    const size_t oldCapacity = capacity;
    cells = fresh;
    capacity = grown;
    for (size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].slot >= 0) cells[CellOf(old[i].key)] = old[i];
    }
    delete[] old;
    return true;
}

bool GuidIndex::Insert(const GUID& guid, int slot) {
    if (slot < 0 || 2 * (count + 1) >= capacity) return false;
    Cell& cell = cells[CellOf(guid)];
    if (cell.slot < 0) ++count;
    cell.key = guid;
    cell.slot = slot;
    return true;
}

void GuidIndex::Clear() {
    delete[] cells;
    cells = nullptr;
    capacity = 0;
    count = 0;
}
