// Bytes.h - The byte and text operations the module uses, as the compiler's built-ins.
//
// The module is built for C++ ABIs that have no C++ library beside it; the compiler expands
// these inline or calls the platform's C runtime under their C names.
#pragma once

#include <stddef.h>

inline void CopyBytes(void* target, const void* source, size_t count) {
    __builtin_memcpy(target, source, count);
}
// Like CopyBytes, for ranges that may overlap.
inline void MoveBytes(void* target, const void* source, size_t count) {
    __builtin_memmove(target, source, count);
}
inline void FillBytes(void* target, int value, size_t count) {
    __builtin_memset(target, value, count);
}
inline bool SameBytes(const void* a, const void* b, size_t count) {
    return __builtin_memcmp(a, b, count) == 0;
}
// The first byte of value among the first count, or null.
inline const void* FindByte(const void* bytes, int value, size_t count) {
    return __builtin_memchr(bytes, value, count);
}
inline size_t TextLength(const char* text) { return __builtin_strlen(text); }
