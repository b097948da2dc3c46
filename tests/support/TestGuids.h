// TestGuids.h - Small helpers to make distinct GUIDs and identities in tests.
#pragma once

#include <cstdint>

#include "vantor/Guid.h"

// A GUID whose bytes all follow from n, so tests can name identities by number.
inline GUID TestGuid(uint32_t n) {
    GUID g{};
    g.Data1 = n;
    g.Data2 = static_cast<uint16_t>(n * 7 + 1);
    g.Data3 = static_cast<uint16_t>(n * 13 + 2);
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(n + i);
    return g;
}

inline InterfaceDef TestInterfaceDef(uint32_t group, uint32_t item) {
    return InterfaceDef{TestGuid(group), TestGuid(item)};
}

inline ClassDef TestClassDef(uint32_t group, uint32_t item) {
    return ClassDef{TestGuid(group), TestGuid(item)};
}
