// AbiLayoutMsvc.cpp - Every data member other modules read at its byte offset in the MSVC C++ ABI,
// checked at compile time from the list every ABI shares (tests/module/AbiLayout.inc).
#include "profiler/FunctionTimeRecord.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

#pragma clang diagnostic ignored "-Winvalid-offsetof"
#define IU_ABI_MEMBER(Class, member, offset) \
    static_assert(__builtin_offsetof(Class, member) == (offset), #Class "::" #member);
#define IU_ABI_SIZE(Class, size) static_assert(sizeof(Class) == (size), "sizeof " #Class);
#include "AbiLayout.inc"
