// GuidCommand.h - vantor-defs guid: a new random GUID for a group file's Guid line or a channel
// module's type, in text and as a C initializer.
#pragma once

#include <string>

#include "vantor/Vantor.h"

// A version 4 (random) GUID from the system's random source; false when it gives none.
bool NewRandomGuid(GUID& guid);
// {0x060BCDDB, 0xFC6B, 0x4360, {0x9E, 0x37, 0xA7, 0xB4, 0x2C, 0x6C, 0x4D, 0x23}}
std::string FormatGuidInitializer(const GUID& guid);
// Prints a new GUID: its text, then its C initializer. The exit status.
int RunGuid();
