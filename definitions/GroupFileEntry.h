// GroupFileEntry.h - One definition group file found by a scan.
#pragma once

#include "Win32FileApi.h"
#include "definitions/PathText.h"
#include "vantor/Guid.h"

struct GroupFileEntry {
    char path[kPathTextSize];  // full path, cut to kPathTextMaxLength characters
    GUID groupGuid;            // from the file's trailer, or all zero
    FILETIME creationTime;     // decides between files of one group GUID: the earliest stays
};
