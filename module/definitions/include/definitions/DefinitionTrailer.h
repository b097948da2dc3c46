// DefinitionTrailer.h - The module's read of a definition group file's trailer from the file's
// end, through the Win32-style file services. The trailer's format and the rule that accepts it
// are the host contract's (vantor/DefinitionTrailer.h).
#pragma once

#include "vantor/DefinitionTrailer.h"
#include "vantor/Guid.h"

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
