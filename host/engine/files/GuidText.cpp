// GuidText.cpp - Parsing and formatting of GUID texts.
#include "GuidText.h"

#include <cstdio>

namespace {

// Turns GUIDs into text and back. Both accepted input forms end in ParseBare, which checks the
// length and the dashes before ReadHex takes a digit, and builds its result in a local GUID, so
// that the caller's changes only on success. The braced output wraps the bare one.
constexpr size_t kBareLength = 36;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads 2 * bytes hex digits at text[at] as one big-endian number.
bool ReadHex(std::string_view text, size_t at, int bytes, uint64_t& value) {
    // Checks no bounds: the caller sees to it that the digits lie within text. "1F" gives 1, then
    // (1 << 4) | 15 = 31.
    value = 0;
    for (int i = 0; i < 2 * bytes; ++i) {
        const int digit = HexValue(text[at + static_cast<size_t>(i)]);
        if (digit < 0) return false;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return true;
}

bool ParseBare(std::string_view text, GUID& guid) {
    if (text.size() != kBareLength) return false;
    for (size_t dash : {8u, 13u, 18u, 23u}) {
        if (text[dash] != '-') return false;
    }
    GUID parsed{};
    uint64_t value = 0;
    if (!ReadHex(text, 0, 4, value)) return false;
    parsed.Data1 = static_cast<uint32_t>(value);
    if (!ReadHex(text, 9, 2, value)) return false;
    parsed.Data2 = static_cast<uint16_t>(value);
    if (!ReadHex(text, 14, 2, value)) return false;
    parsed.Data3 = static_cast<uint16_t>(value);
    // The last two groups are the eight bytes of Data4 in order.
    static const size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    // Byte 1 is read at 21 and byte 2 at 24, past the dash at 23.
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kByteAt[i], 1, value)) return false;
        parsed.Data4[i] = static_cast<uint8_t>(value);
    }
    guid = parsed;
    return true;
}

}  // namespace

bool ParseGuidText(std::string_view text, GUID& guid, bool allowBare) {
    // The length is compared first, so front() and back() are never called on an empty text.
    if (text.size() == kBareLength + 2 && text.front() == '{' && text.back() == '}') {
        return ParseBare(text.substr(1, kBareLength), guid);
    }
    return allowBare && ParseBare(text, guid);
}

std::string FormatGuidBare(const GUID& guid) {
    // 36 characters and the terminating NUL that snprintf writes.
    char text[kBareLength + 1];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string FormatGuidText(const GUID& guid) { return "{" + FormatGuidBare(guid) + "}"; }
