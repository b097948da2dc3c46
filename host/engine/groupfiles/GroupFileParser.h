// GroupFileParser.h - The stand-in host's group file format (docs/GROUP_FILES.md), read into a
// plain description of the group, or checked by the same rules without keeping one; creating
// channels from it is the engine's part. The description holds views of the file's bytes, not
// copies: the bytes must outlive it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "StandInConfigurable.h"
#include "vantor/Export.h"
#include "vantor/Guid.h"

inline constexpr size_t kGroupFileMaxLineLength = 4096;  // bytes, the line ending not counted
inline constexpr char kGroupFileHeader[] = "VantorGroup 1";
inline constexpr size_t kGroupFileCheckPiece = 128 * 1024;  // the least CheckGroupFileAt reads
// The setting that gives a channel its item GUID, its identity within the group.
inline constexpr char kItemGuidKey[] = "Guid";

// One "Channel" line and the settings that follow it.
struct ParsedChannel {
    int line = 0;               // line of the Channel line
    std::string_view typeText;  // the type as written: a name or a braced GUID
    bool typeIsGuid = false;    // typeText was a GUID, now in typeGuid
    GUID typeGuid{};
    std::string_view name;     // the channel's name; empty when none was given
    ChannelSettings settings;  // file order; keys unique within the channel
};

// What a group file says of itself: its GUID and where, and whether a trailer ends it.
struct GroupFileHead {
    GUID groupGuid{};
    int guidLine = 0;         // 0 until the Guid line is read
    bool hasTrailer = false;  // the file ends in an accepted definition trailer
};

struct ParsedGroup : GroupFileHead {
    std::vector<ParsedChannel> channels;
    std::vector<ChannelSetting> settings;  // every channel's, in file order; channels view them
};

struct GroupFileError {
    int line = 0;  // 1-based line the error concerns
    std::string message;
};

// How the parser reads one line, for readers that look at a file's lines themselves: the line
// without blanks at either end; a trimmed body line as "key = value" (true when it has that
// shape, which is tried first); or as its first blank-free word and the trimmed rest.
VANTOR_API std::string_view TrimGroupFileLine(std::string_view line);
VANTOR_API bool SplitGroupFileSetting(std::string_view line, std::string_view& key,
                                      std::string_view& value);
VANTOR_API void SplitGroupFileWord(std::string_view line, std::string_view& word,
                                   std::string_view& rest);

// One line of a group file as the parser reads it (GroupFileLineReader::Read).
struct GroupFileLine {
    enum class Kind {
        Skipped,  // blank, or a comment
        Header,   // the first line read, "VantorGroup 1" in a group file
        Guid,     // the second, "Guid {...}" in a group file
        Channel,  // a body line "Channel <type> [<name>]"
        Setting,  // a body line "key = value"
        Other,    // any other body line, which no group file holds
    };
    Kind kind = Kind::Skipped;
    std::string_view text;  // the line without blanks at either end
    // Channel: the type and the name (empty when none); Setting: the key and the value; Header
    // and Guid: the first blank-free word and the trimmed rest.
    std::string_view first;
    std::string_view second;
};

// Reads a group file's lines in file order as ParseGroupFile does, for readers that look at a
// file's lines themselves: what each line is by its place (header, Guid line, body) and its
// shape. Only lines that are not skipped move the place on.
class VANTOR_API GroupFileLineReader {
public:
    enum class Place { Header, Guid, Body };

    // False, with error (line number and reason), for a line no group file may hold: longer
    // than kGroupFileMaxLineLength, or holding a NUL byte. raw is one line without its ending.
    bool Read(int number, std::string_view raw, GroupFileLine& line, GroupFileError& error);
    // Where the next line that is not skipped falls.
    Place NextPlace() const { return place; }
    // Told that the text holds no NUL byte at all (most files), lines are not searched for one.
    void SetTextHoldsNul(bool holds) { holdsNul = holds; }

private:
    Place place = Place::Header;
    bool holdsNul = true;
};

// Parses a whole group file as read from disk, a definition trailer included. A trailer's GUID
// must be the group's own: a file found by one GUID must not load as another group. The group
// views bytes: keep them alive and unchanged while it is used.
VANTOR_API bool ParseGroupFile(std::string_view bytes, ParsedGroup& group, GroupFileError& error);

// Told each channel of a group file that CheckGroupFile reads, in file order.
class GroupFileVisitor {
public:
    // A Channel line that passed its rules (settings empty: the channel's follow it). The views
    // are of the bytes checked.
    virtual void Channel(const ParsedChannel& channel) = 0;

protected:
    ~GroupFileVisitor() = default;
};

// Reads a group file as ParseGroupFile does, by the same rules and with the same errors, but
// keeps nothing of it beyond what the rules need (the settings of one channel, the declared
// identities): for a reader that only asks whether it loads. head is what the file says of
// itself, also as far as it was read when it fails; visitor, when given, is told each channel.
VANTOR_API bool CheckGroupFile(std::string_view bytes, GroupFileHead& head,
                               GroupFileVisitor* visitor, GroupFileError& error);
// CheckGroupFile of the regular file at path, read in pieces (as a whole file is read: never
// blocking, refused when it holds 2 GiB or more) into one buffer, first of twice
// kGroupFileCheckPiece bytes, that grows only for a channel's settings or a line it cannot hold.
// False with readError saying why when the file cannot be read, else with error when it does not
// check. The visitor's views last only for its call.
VANTOR_API bool CheckGroupFileAt(const std::string& path, GroupFileHead& head,
                                 GroupFileVisitor* visitor, GroupFileError& error,
                                 std::string& readError);
