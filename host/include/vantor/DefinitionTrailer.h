// DefinitionTrailer.h - The 53-byte trailer that makes a group file a definition group file and
// carries its group GUID: the format and its acceptance rule, the one statement of both for the
// engine, its modules and its tools.
//
// Layout, at the very end of the file: the 36-character marker text (the definition channel
// type's GUID, upper case, no braces), one byte (a zero when written), then the group GUID's 16
// bytes in the GUID's in-memory layout (32-bit, 16-bit and 16-bit parts little-endian, then 8
// bytes in order).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vantor/Guid.h"

inline constexpr size_t kDefinitionTrailerSize = 53;
inline constexpr size_t kDefinitionMarkerLength = 36;
inline constexpr size_t kDefinitionTrailerGuidOffset = kDefinitionTrailerSize - sizeof(GUID);
inline constexpr char kDefinitionMarker[] = "7E93C628-1E42-44C7-B242-3565000C61D5";
// The extension of group files, without the dot, in any letter case: scans for definition group
// files look only at files that carry it.
inline constexpr char kGroupFileExtension[] = "CGR";

// The group GUID of a trailer given as its bytes. Accepted only when all 53 bytes are there and
// the marker text (exact bytes) occurs within them before their first zero byte; the GUID is then
// always the last 16 bytes, wherever the marker stood. False, groupGuid untouched, otherwise.
inline bool AcceptDefinitionTrailer(const uint8_t* trailer, size_t count, GUID& groupGuid) {
    if (trailer == nullptr || count != kDefinitionTrailerSize) return false;
    // The searched text ends at the first zero byte, or at the trailer's end.
    size_t text = 0;
    while (text < kDefinitionTrailerSize && trailer[text] != 0) ++text;
    for (size_t at = 0; at + kDefinitionMarkerLength <= text; ++at) {
        size_t same = 0;
        while (same < kDefinitionMarkerLength &&
               trailer[at + same] == static_cast<uint8_t>(kDefinitionMarker[same])) {
            ++same;
        }
        if (same < kDefinitionMarkerLength) continue;
        const uint8_t* b = trailer + kDefinitionTrailerGuidOffset;
        groupGuid.Data1 = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                          static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        groupGuid.Data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
        groupGuid.Data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
        for (int i = 0; i < 8; ++i) groupGuid.Data4[i] = b[8 + i];
        return true;
    }
    return false;
}

// The trailer ending the size bytes at data (a whole file held in memory), if any: the rule
// above over their last 53 bytes.
inline bool FindDefinitionTrailer(const void* data, size_t size, GUID& groupGuid) {
    if (data == nullptr || size < kDefinitionTrailerSize) return false;
    return AcceptDefinitionTrailer(
        static_cast<const uint8_t*>(data) + (size - kDefinitionTrailerSize), kDefinitionTrailerSize,
        groupGuid);
}

// The 53 trailer bytes that carry groupGuid, written into trailer.
inline void WriteDefinitionTrailer(const GUID& groupGuid, uint8_t* trailer) {
    for (size_t i = 0; i < kDefinitionTrailerSize; ++i) {
        trailer[i] = i < kDefinitionMarkerLength ? static_cast<uint8_t>(kDefinitionMarker[i]) : 0;
    }
    uint8_t* b = trailer + kDefinitionTrailerGuidOffset;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(groupGuid.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<uint8_t>(groupGuid.Data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<uint8_t>(groupGuid.Data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = groupGuid.Data4[i];
}
