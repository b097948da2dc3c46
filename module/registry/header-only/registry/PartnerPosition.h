// PartnerPosition.h - The morph's pairing rule: which position of the new class takes the values
// of a position of the old class. The registry's morph follows it, and vantor-host shows by it
// what a morph carries where.
#pragma once

// The position of the new class that takes the values at position of the old class, which holds
// item; -1 when there is none. Positions holding the same interface object pair in order: the
// k-th of the old class with the k-th of the new one, so no position's values land in another's
// place (a morph into the instance's own class keeps every value where it was). An interface the
// new class holds more often than the old one is written at its lower positions.
//
// oldAt(p) and newAt(q) give the interface object at a position of either class (null: none);
// newCount() the new class's number of positions, read anew at each step.
template <typename OldAt, typename NewCount, typename NewAt>
int PartnerPosition(const void* item, int position, OldAt oldAt, NewCount newCount, NewAt newAt) {
    int earlier = 0;
    for (int p = 0; p < position; ++p) {
        if (oldAt(p) == item) ++earlier;
    }
    for (int q = 0; q < newCount(); ++q) {
        if (newAt(q) == item && earlier-- == 0) return q;
    }
    return -1;
}
