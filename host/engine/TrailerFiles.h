// TrailerFiles.h - Definition trailers on files as the stand-in host reads and writes them
// (group loader and vantor-defs alike): reading a file's trailer, making, writing and stamping
// one, and finding an old trailer inside a file's text. The format and the rule that accepts a
// trailer are the host contract's (vantor/DefinitionTrailer.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vantor/DefinitionTrailer.h"
#include "vantor/Export.h"
#include "vantor/Guid.h"

// Where the first old trailer inside text starts: the marker text followed by its zero byte,
// which the text of a group file never holds. Text added to a stamped file leaves its trailer
// there. std::string_view::npos when there is none.
VANTOR_API size_t FindOldDefinitionTrailer(std::string_view text);
// What the loader and vantor-defs say of a line that holds an old trailer, and how to mend it.
inline constexpr char kOldDefinitionTrailerMessage[] =
    "an old definition trailer sits inside the file on this line (text was added after the file "
    "was stamped): 'vantor-defs strip' removes it, then 'vantor-defs stamp' stamps the file again";

// Reads only the end of the regular file at path. False, with error in words, when the file
// cannot be read; otherwise hasTrailer tells whether it ends in an accepted trailer, and then
// groupGuid is its GUID.
VANTOR_API bool ReadFileDefinitionTrailer(const std::string& path, bool& hasTrailer,
                                          GUID& groupGuid, std::string& error);

// The 53 trailer bytes that carry groupGuid.
VANTOR_API std::string MakeDefinitionTrailer(const GUID& groupGuid);

// Writes text followed by the trailer of groupGuid to path, replacing the file whole.
VANTOR_API bool WriteDefinitionGroupFile(const std::string& path, const std::string& text,
                                         const GUID& groupGuid, std::string& error);

// Gives the file at path the trailer of groupGuid: an accepted trailer is replaced, otherwise
// one is appended. The file is replaced whole, never left half-written. replaced (optional)
// tells whether a trailer was there before.
VANTOR_API bool StampDefinitionFile(const std::string& path, const GUID& groupGuid,
                                    std::string& error, bool* replaced = nullptr);
