// DefinitionTrailer.h - The 53-byte trailer that marks a definition group file and carries its
// group GUID: the acceptance rule over trailer bytes, and reading it from a file's end.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vantor/Guid.h"

// Trailer layout: the marker text at offset 0, a zero byte at 36, the group GUID in its in-memory
// layout at 37 (the last 16 bytes of the file).
inline constexpr int kTrailerSize = 53;
inline constexpr int kTrailerGuidOffset = kTrailerSize - static_cast<int>(sizeof(GUID));
// The text form of the definition channel type GUID, upper case, no braces.
inline constexpr char kTrailerMarker[] = "7E93C628-1E42-44C7-B242-3565000C61D5";

// The group GUID of a trailer given as its bytes. Accepted only when all 53 bytes are there and
// the marker text (exact bytes) occurs within them before their first zero byte; the GUID is then
// always the last 16 bytes, wherever the marker stood. Anything else gives the all-zero GUID.
GUID TrailerGuidOfBytes(const uint8_t* bytes, size_t count);

// The trailer's group GUID of the bytes of a whole file held in memory (its last 53 bytes).
GUID TrailerGuidOfContents(const void* contents, size_t size);

// The trailer's group GUID of the file at path, through the Win32-style file services; all zero
// when it is missing, shorter than a trailer, unreadable or unmarked. Only regular files are
// opened: a directory, FIFO, socket or device named like a group file is never opened (opening a
// FIFO for reading would block the host).
GUID ReadTrailerGuid(const char* path);

// True when path names a regular file, by its Win32 attributes.
bool IsRegularFile(const char* path);

// True when the file service that failed last did so for want of memory, as the system's last
// error says: such a file is not missing or unreadable, only not reachable at this moment.
bool LastFailureWasMemory();
