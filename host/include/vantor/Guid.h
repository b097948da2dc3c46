// Guid.h - The GUID layout shared by the engine and its modules, and the 32-byte item identities.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <guiddef.h>
#else
// Standard in-memory GUID layout: a 32-bit, two 16-bit little-endian fields, then 8 bytes.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#endif

static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

// Equality over all 16 bytes; GUIDs have no order.
inline bool GuidEquals(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

inline bool GuidIsZero(const GUID& g) {
    static const GUID zero{};
    return GuidEquals(g, zero);
}

// Identity of an interface: the defining group's GUID, then the interface's own GUID.
struct InterfaceDef {
    GUID groupGuid;  // GUID of the definition group file that defines the item
    GUID itemGuid;   // identity of the item itself
};

// Identity of a class (an interface combination), laid out as InterfaceDef.
struct ClassDef {
    GUID groupGuid;  // GUID of the definition group file that defines the class
    GUID itemGuid;   // identity of the class itself
};

static_assert(sizeof(InterfaceDef) == 32, "InterfaceDef must be 32 bytes");
static_assert(sizeof(ClassDef) == 32, "ClassDef must be 32 bytes");
