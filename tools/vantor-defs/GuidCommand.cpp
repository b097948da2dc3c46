// GuidCommand.cpp - A new GUID, written as text and as a C initializer.
#include "GuidCommand.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <random>

#include "DefsFileCommands.h"
#include "GuidText.h"

bool NewRandomGuid(GUID& guid) {
    try {
        std::random_device source;  // the system's random source (getrandom, rand_s)
        unsigned char bytes[16];
        // Four draws of four bytes, the low byte first: a draw of 0x11223344 is stored as 44 33 22
        // 11.
        for (size_t i = 0; i < sizeof bytes; i += 4) {
            const unsigned value = source();
            for (size_t b = 0; b < 4; ++b)
                bytes[i + b] = static_cast<unsigned char>(value >> 8 * b);
        }
        // The fields are put together by shifts, first byte highest, so the result does not depend
        // on the machine's byte order: 06 0B CD DB becomes 0x060BCDDB.
        guid.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                     static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
        guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
        // Version 4 in the top bits of the third group, the variant 10 in those of the fourth.
        guid.Data3 = static_cast<uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
        // Six random bits stay under the fixed 10, so this byte lies between 0x80 and 0xBF: 0xFF
        // becomes 0xBF.
        guid.Data4[0] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
        for (size_t i = 1; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
        return true;
    } catch (const std::exception&) {
        // std::random_device throws when it cannot deliver. guid is assigned only after all
        // sixteen bytes are drawn, so it is unchanged here.
        return false;
    }
}

std::string FormatGuidInitializer(const GUID& guid) {
    // The text is always 78 characters, 79 with the closing null, so it fits.
    char text[96];
    std::snprintf(text, sizeof text,
                  "{0x%08X, 0x%04X, 0x%04X, {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, "
                  "0x%02X, 0x%02X}}",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

int RunGuid() {
    GUID guid{};
    if (!NewRandomGuid(guid)) {
        std::cerr << "vantor-defs guid: the system gives no random numbers\n";
        return kExitFailure;
    }
    std::cout << FormatGuidText(guid) << "\n" << FormatGuidInitializer(guid) << "\n";
    return kExitDone;
}
