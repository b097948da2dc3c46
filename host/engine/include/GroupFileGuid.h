// GroupFileGuid.h - The group GUID of a group file, for a host program that names a group before
// the engine loads it.
#pragma once

#include <string>

#include "vantor/Export.h"
#include "vantor/Guid.h"

// The GUID on the Guid line of the group file at path, or zero when the file cannot be read or
// its head (the header and Guid lines) does not parse. Only the head is read.
VANTOR_API GUID ReadGroupFileGuid(const std::string& path);
