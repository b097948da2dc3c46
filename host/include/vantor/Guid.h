// Guid.h - The GUID layout shared by the engine and its modules, and the 32-byte item identities.
#pragma once

//
// The contract headers use the compiler's own C headers only: they compile for every C++ ABI the
// engine's modules are built in, also where no C++ library exists.
#include <stdint.h>

// Standard in-memory GUID layout: a 32-bit, two 16-bit little-endian fields, then 8 bytes. On
// Windows it is the system's own type (_GUID, as the system headers name it), declared here when
// they are not at hand.
#if defined(_WIN32) && __has_include(<guiddef.h>)
#include <guiddef.h>
#elif defined(_WIN32)
#ifndef GUID_DEFINED
#define GUID_DEFINED
typedef struct _GUID {
    unsigned long Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
} GUID;
#endif
#else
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
    return __builtin_memcmp(&a, &b, sizeof(GUID)) == 0;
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
