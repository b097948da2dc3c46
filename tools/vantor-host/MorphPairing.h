// MorphPairing.h - Which position of the new class takes the values of each position of the old
// one in a morph, for the whole class at once, by the registry's own rule (PartnerPosition in
// registry/PartnerPosition.h): the k-th position holding an interface in the old class goes to
// the k-th position holding it in the new class; an old position without such a partner is
// dropped.
#pragma once

#include <vector>

// For each old position, the new position that takes its values, or -1 (dropped, or no
// interface there). Interfaces compare as objects; null is no interface.
std::vector<int> PairPositions(const std::vector<const void*>& oldPositions,
                               const std::vector<const void*>& newPositions);
