// GroupFileEntry.h - One definition group file found by a scan, and which of two files of one
// group GUID a scan keeps.
#pragma once

#include "Win32FileApi.h"
#include "definitions/PathText.h"
#include "vantor/Guid.h"

struct GroupFileEntry {
    char path[kPathTextSize];  // full path, cut to kPathTextMaxLength characters
    GUID groupGuid;            // from the file's trailer, or all zero
    FILETIME creationTime;     // decides between files of one group GUID: the earliest stays
};

// The choice between two files of one group GUID, for the module's scan and vantor-defs alike:
// the file listed first gives way to a file offered later only when it was created later. So
// the earliest created file stays, and on equal times the one met first.
inline bool OfferedFileReplacesListed(const FILETIME& listed, const FILETIME& offered) {
    return CompareFileTime(&listed, &offered) == 1;
}
