// GuidText.h - GUIDs as text in the registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#pragma once

#include <string>
#include <string_view>

#include "vantor/Export.h"
#include "vantor/Guid.h"

// Reads the 38-character braced form, hex digits in either case; with allowBare also the same
// without braces (36 characters). Anything else, blanks included, is refused and guid is left
// as it was.
VANTOR_API bool ParseGuidText(std::string_view text, GUID& guid, bool allowBare = false);

// The braced form with upper-case digits.
VANTOR_API std::string FormatGuidText(const GUID& guid);

// The 36-character form without braces, upper-case digits (the definition marker's form).
VANTOR_API std::string FormatGuidBare(const GUID& guid);
