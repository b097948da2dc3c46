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

// How bytes end: in a trailer as it is written here (the marker at its start, its zero byte,
// the GUID last), in another tail that readers accept as a trailer (such as a last comment line
// holding the marker text), or in no accepted trailer. groupGuid is the accepted one's GUID.
enum class TrailerForm { None, Written, OtherAccepted };
VANTOR_API TrailerForm TrailerFormOf(std::string_view bytes, GUID& groupGuid);

// Why stamp and strip leave an accepted tail that is not written here alone, and how to go on.
inline constexpr char kOtherAcceptedTailMessage[] =
    "the file ends in text that the host takes for a definition trailer (the marker text within "
    "its last 53 bytes) but that is no trailer as vantor-defs writes it";

// The stamping rule: bytes (a whole group file) end in the trailer of groupGuid afterwards. Only
// a trailer in the written form is cut and replaced; other text always stays, and after an other
// accepted tail the trailer is appended only with force (without it: false, bytes unchanged).
// changed tells whether bytes differ now (not when they carried that very trailer already),
// replaced whether a written trailer was cut.
VANTOR_API bool StampDefinitionBytes(std::string& bytes, const GUID& groupGuid, bool force,
                                     bool& changed, bool& replaced);
