// GroupFileParser.h - The stand-in host's group file format (docs/GROUP_FILES.md), read into a
// plain description of the group; creating channels from it is the engine's part.
#pragma once

#include <string>
#include <vector>

#include "StandInConfigurable.h"
#include "vantor/Export.h"
#include "vantor/Guid.h"

inline constexpr size_t kGroupFileMaxLineLength = 4096;  // bytes, the line ending not counted
inline constexpr char kGroupFileHeader[] = "VantorGroup 1";

// One "Channel" line and the settings that follow it.
struct ParsedChannel {
    int line = 0;             // line of the Channel line
    std::string typeText;     // the type as written: a name or a braced GUID
    bool typeIsGuid = false;  // typeText was a GUID, now in typeGuid
    GUID typeGuid{};
    std::string name;                      // the channel's name; empty when none was given
    std::vector<ChannelSetting> settings;  // file order; keys unique within the channel
};

struct ParsedGroup {
    GUID groupGuid{};
    int guidLine = 0;
    bool hasTrailer = false;  // the file ends in an accepted definition trailer
    std::vector<ParsedChannel> channels;
};

struct GroupFileError {
    int line = 0;  // 1-based line the error concerns
    std::string message;
};

// Parses a whole group file as read from disk, a definition trailer included. A trailer's GUID
// must be the group's own: a file found by one GUID must not load as another group.
VANTOR_API bool ParseGroupFile(const std::string& bytes, ParsedGroup& group, GroupFileError& error);
