// DefinitionModel.cpp - A group file's declarations, from the host's parser's description of it
// and the object model's setting rules (member and position syntax).
#include "DefinitionModel.h"

#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "ObjectModelTypes.h"

namespace {

// Each prefix ends in its dot, and sizeof counts the terminating null, so sizeof minus 1 is where
// the name starts: "member.Size" gives "Size".
constexpr char kMemberPrefix[] = "member.";
constexpr char kPositionPrefix[] = "interface.";
constexpr char kValuePrefix[] = "value.";

// compare cuts its range to the text's length, so a key shorter than the prefix is simply unequal.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A type may be written as a GUID or as a word. The words are compared with case, and whatever
// matches neither known type becomes Other.
ChannelKind KindOf(const ParsedChannel& channel) {
    if (channel.typeIsGuid) {
        if (GuidEquals(channel.typeGuid, kInterfaceChannelType)) return ChannelKind::Interface;
        if (GuidEquals(channel.typeGuid, kClassChannelType)) return ChannelKind::Class;
        return ChannelKind::Other;
    }
    if (channel.typeText == "Interface") return ChannelKind::Interface;
    if (channel.typeText == "Class") return ChannelKind::Class;
    return ChannelKind::Other;
}

// "[private] number|text [default]", split as the object model splits it.
bool ReadMember(const std::string& name, const std::string& text, MemberDeclared& member) {
    std::string_view word;
    std::string_view rest;
    SplitGroupFileWord(text, word, rest);
    member.name = name;
    // For "private number 5" the first word sets the flag and the second split moves on to
    // "number", leaving 5 as the default. A second "private" would be refused as an unknown kind.
    member.isPrivate = word == "private";
    if (member.isPrivate) SplitGroupFileWord(rest, word, rest);  // views into text, still alive
    if (word != "number" && word != "text") return false;
    member.kind = std::string(word);
    member.defaultValue = std::string(rest);
    return true;
}

// Always returns false, so a caller can record the setting's line and reason and leave in one
// statement.
bool Refuse(const ChannelSetting& setting, const std::string& reason, int& errorLine,
            std::string& error) {
    errorLine = setting.line;
    error = reason;
    return false;
}

bool ReadChannel(const ParsedChannel& parsed, ChannelDeclared& channel, int& errorLine,
                 std::string& error) {
    channel.kind = KindOf(parsed);
    channel.type = std::string(parsed.typeText);
    channel.name = std::string(parsed.name);
    channel.line = parsed.line;
    // Other channels keep only type, name and line; their settings are not looked at and they need
    // no Guid.
    if (channel.kind == ChannelKind::Other) return true;
    bool haveGuid = false;
    for (const ChannelSetting& setting : parsed.settings) {
        const std::string key(setting.key);
        const std::string value(setting.value);
        if (key == "Guid") {
            if (!ParseGuidText(value, channel.itemGuid)) {
                return Refuse(setting, "not a GUID: " + value, errorLine, error);
            }
            // Having seen the setting is recorded apart from its value, since itemGuid starts out
            // as zeros and could not show that it is missing.
            haveGuid = true;
        } else if (channel.kind == ChannelKind::Interface && StartsWith(key, kMemberPrefix)) {
            MemberDeclared member;
            if (!ReadMember(key.substr(sizeof kMemberPrefix - 1), value, member)) {
                return Refuse(setting, "expected \"[private] number|text [default]\"", errorLine,
                              error);
            }
            member.line = setting.line;
            // Members are appended in the order of their settings, and that order is the member
            // index; sorting them would change what an index means. Positions below follow the
            // same rule.
            channel.members.push_back(member);
        } else if (channel.kind == ChannelKind::Class && StartsWith(key, kPositionPrefix)) {
            PositionDeclared position;
            position.label = key.substr(sizeof kPositionPrefix - 1);
            position.line = setting.line;
            if (!ParseDefText(value, position.interface)) {
                return Refuse(setting, "expected {group GUID}/{item GUID}, found \"" + value + "\"",
                              errorLine, error);
            }
            channel.positions.push_back(position);
        } else if (channel.kind == ChannelKind::Class && StartsWith(key, kValuePrefix)) {
            // Own values are taken as written: neither the label nor the member is checked against
            // the positions declared in this channel.
            channel.values.push_back({key.substr(sizeof kValuePrefix - 1), value, setting.line});
        }
        // Other keys are the object model's to refuse when the file loads.
    }
    // Checked after the loop because the Guid may stand anywhere among the settings. With no
    // setting to point at, the error names the channel's own line.
    if (!haveGuid) {
        errorLine = parsed.line;
        error = std::string(KindWord(channel.kind)) + " " + channel.name +
                " has no Guid setting, so no identity";
        return false;
    }
    return true;
}

}  // namespace

const char* KindWord(ChannelKind kind) {
    switch (kind) {
        case ChannelKind::Interface:
            return "interface";
        case ChannelKind::Class:
            return "class";
        case ChannelKind::Other:
            break;
    }
    // Reached for Other and for a value outside the enumeration, so callers can join the result to
    // text without a null check.
    return "channel";
}

std::string IdentityText(const GUID& groupGuid, const GUID& itemGuid) {
    return FormatGuidText(groupGuid) + "/" + FormatGuidText(itemGuid);
}

bool ReadGroupDeclared(const std::string& path, GroupDeclared& group, int& errorLine,
                       std::string& error) {
    // Starting afresh keeps channels of an earlier read out of a reused group.
    group = GroupDeclared{};
    group.path = path;
    std::string bytes;
    // Stays 0 when the file cannot be read, which tells that failure from one at a line of the
    // file.
    errorLine = 0;
    if (!ReadRegularFile(path, bytes, error)) return false;
    ParsedGroup parsed;
    GroupFileError parseError;
    if (!ParseGroupFile(bytes, parsed, parseError)) {
        errorLine = parseError.line;
        error = parseError.message;
        return false;
    }
    group.groupGuid = parsed.groupGuid;
    group.guidLine = parsed.guidLine;
    group.hasTrailer = parsed.hasTrailer;
    for (const ParsedChannel& parsedChannel : parsed.channels) {
        ChannelDeclared channel;
        // The first refused channel ends the reading. The group then holds its GUID and the
        // channels before that one, so a caller must not use it as complete after false.
        if (!ReadChannel(parsedChannel, channel, errorLine, error)) return false;
        group.channels.push_back(std::move(channel));
    }
    return true;
}
