// ItemIdentity.h - How the registry compares identities: the item GUID only, as two 64-bit halves.
#pragma once

#include <stdint.h>

#include "module/Bytes.h"
#include "vantor/Guid.h"

// True when both item GUIDs are equal in all 16 bytes. The group GUID plays no part in registry
// lookups; only finding or loading a definition group compares group GUIDs.
inline bool SameItemGuid(const GUID& a, const GUID& b) {
    uint64_t x[2];
    uint64_t y[2];
    CopyBytes(x, &a, sizeof x);
    CopyBytes(y, &b, sizeof y);
    return x[0] == y[0] && x[1] == y[1];
}
