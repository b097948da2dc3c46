// GroupFileParser.cpp - Line-by-line reading of group files.
#include "GroupFileParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "GuidText.h"
#include "TrailerFiles.h"
#include "vantor/Channel.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// The bytes as a message shows them: printable ASCII as it stands, every other byte (control
// characters, and bytes of other encodings, which a terminal would take as its own) as \xNN.
std::string Escaped(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        }
    }
    return shown;
}

// A piece of a line for a message: quoted, escaped, and cut when long.
std::string Quote(std::string_view text) {
    constexpr size_t kShown = 80;
    if (text.size() <= kShown) return "'" + Escaped(text) + "'";
    return "'" + Escaped(text.substr(0, kShown)) + "...'";
}

// A channel's identity as the parser meets it: the item GUID of its Guid setting, and the line.
struct Declared {
    GUID item;
    int line;
};

bool ByItemThenLine(const Declared& a, const Declared& b) {
    const int order = std::memcmp(&a.item, &b.item, sizeof a.item);
    return order != 0 ? order < 0 : a.line < b.line;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class Parser {
public:
    Parser(ParsedGroup& group, GroupFileError& error) : group(group), error(error) {}

    bool Fail(int line, std::string message) {
        error.line = line;
        error.message = std::move(message);
        return false;
    }

    // One line, without its line ending.
    bool Line(int number, std::string_view raw) {
        GroupFileLine line;
        if (!lines.Read(number, raw, line, error)) return false;
        switch (line.kind) {
            case GroupFileLine::Kind::Skipped:
                return true;
            case GroupFileLine::Kind::Header:
                return Header(number, line);
            case GroupFileLine::Kind::Guid:
                return Guid(number, line);
            case GroupFileLine::Kind::Channel:
                return Channel(number, line.first, line.second);
            case GroupFileLine::Kind::Setting:
                return Setting(number, line.first, line.second);
            case GroupFileLine::Kind::Other:
                break;
        }
        return Fail(number, "expected 'Channel <Type> [<name>]' or 'key = value', found " +
                                Quote(line.text));
    }

    bool End(int lastLine) {
        if (lines.NextPlace() == GroupFileLineReader::Place::Header) {
            return Fail(lastLine,
                        "empty group file: expected '" + std::string(kGroupFileHeader) + "'");
        }
        if (lines.NextPlace() == GroupFileLineReader::Place::Guid) {
            return Fail(lastLine, "file ends before its 'Guid {...}' line");
        }
        return true;
    }

private:
    bool Header(int number, const GroupFileLine& line) {
        if (line.text != kGroupFileHeader) {
            if (line.first == "VantorGroup") {
                return Fail(number, "unsupported group file version " + Quote(line.second) +
                                        " (this host reads '" + kGroupFileHeader + "')");
            }
            return Fail(number, "not a group file: expected '" + std::string(kGroupFileHeader) +
                                    "' as the first line");
        }
        return true;
    }

    bool Guid(int number, const GroupFileLine& line) {
        if (line.first != "Guid") return Fail(number, "expected 'Guid {...}' after the header");
        if (!ParseGuidText(line.second, group.groupGuid)) {
            return Fail(number, "bad GUID text " + Quote(line.second) +
                                    ": expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
        }
        group.guidLine = number;
        return true;
    }

    bool Channel(int number, std::string_view type, std::string_view name) {
        if (type.empty()) return Fail(number, "Channel line without a channel type");
        ParsedChannel channel;
        channel.line = number;
        channel.typeText = type;
        channel.name = name;
        if (name.size() >= static_cast<size_t>(Zem_Channel::kNameSize)) {
            return Fail(number, "channel name longer than " +
                                    std::to_string(Zem_Channel::kNameSize - 1) + " characters");
        }
        if (type.front() == '{') {
            if (!ParseGuidText(type, channel.typeGuid)) {
                return Fail(number, "bad channel type GUID text " + Quote(type));
            }
            channel.typeIsGuid = true;
        }
        group.channels.push_back(channel);
        firstSettings.push_back(group.settings.size());
        return true;
    }

    bool Setting(int number, std::string_view key, std::string_view value) {
        if (group.channels.empty()) {
            return Fail(number, "setting '" + std::string(key) + "' before any Channel line");
        }
        std::vector<ChannelSetting>& settings = group.settings;
        for (size_t i = firstSettings.back(); i < settings.size(); ++i) {
            if (settings[i].key == key) {
                return Fail(number, "setting '" + std::string(key) +
                                        "' given twice (first on line " +
                                        std::to_string(settings[i].line) + ")");
            }
        }
        if (key == kItemGuidKey) {
            // A Guid that is no GUID declares nothing; the channel itself refuses it.
            GUID item{};
            if (ParseGuidText(value, item)) identities.push_back(Declared{item, number});
        }
        settings.push_back(ChannelSetting{key, value, number});
        return true;
    }

public:
    // A channel's Guid setting is its identity in the group: no two channels may share one.
    // Checked once the lines are read, sorted (cheaper than a lookup per setting); the refusal
    // names the second declaration that comes first in the file.
    bool CheckIdentities() {
        std::sort(identities.begin(), identities.end(), ByItemThenLine);
        // Only the second declaration of each item matters: the earliest of those is refused.
        const Declared* first = nullptr;
        const Declared* again = nullptr;
        size_t runStart = 0;
        for (size_t i = 1; i < identities.size(); ++i) {
            if (!GuidEquals(identities[i - 1].item, identities[i].item)) {
                runStart = i;
            } else if (i == runStart + 1 &&
                       (again == nullptr || identities[i].line < again->line)) {
                first = &identities[runStart];
                again = &identities[i];
            }
        }
        if (again == nullptr) return true;
        return Fail(again->line, "the identity " + FormatGuidText(group.groupGuid) + "/" +
                                     FormatGuidText(again->item) + " is already declared on line " +
                                     std::to_string(first->line));
    }

    // Points every channel at its settings, once the row no longer moves.
    void LinkSettings() {
        for (size_t c = 0; c < group.channels.size(); ++c) {
            const size_t first = firstSettings[c];
            const size_t last =
                c + 1 < group.channels.size() ? firstSettings[c + 1] : group.settings.size();
            group.channels[c].settings =
                ChannelSettings(group.settings.data() + first, last - first);
        }
    }

    // Room for what the text can hold at most, so that the rows grow once.
    void Reserve(std::string_view text) {
        // Most files hold no NUL byte at all: their lines need not be searched for one.
        lines.SetTextHoldsNul(std::memchr(text.data(), '\0', text.size()) != nullptr);
        // A setting per '=' at most, a channel per "Ch" at most: one pass that counts both.
        size_t equals = 0;
        size_t channels = 0;
        const char* bytes = text.data();
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            equals += bytes[i] == '=';
            channels += bytes[i] == 'C' && bytes[i + 1] == 'h';
        }
        group.settings.reserve(equals);
        group.channels.reserve(channels);
        firstSettings.reserve(channels);
        identities.reserve(channels);  // a Guid setting per channel at most
    }

private:
    ParsedGroup& group;
    GroupFileError& error;
    GroupFileLineReader lines;
    std::vector<size_t> firstSettings;  // per channel, its first setting's index
    std::vector<Declared> identities;   // the Guid settings so far, in file order
};

}  // namespace

std::string_view TrimGroupFileLine(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

void SplitGroupFileWord(std::string_view text, std::string_view& word, std::string_view& rest) {
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    word = text.substr(0, end);
    rest = TrimGroupFileLine(text.substr(end));
}

bool SplitGroupFileSetting(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t end = 0;
    while (end < line.size() && IsKeyCharacter(line[end])) ++end;
    if (end == 0) return false;
    size_t equals = end;
    while (equals < line.size() && IsBlank(line[equals])) ++equals;
    if (equals >= line.size() || line[equals] != '=') return false;
    key = line.substr(0, end);
    value = TrimGroupFileLine(line.substr(equals + 1));
    return true;
}

bool GroupFileLineReader::Read(int number, std::string_view raw, GroupFileLine& line,
                               GroupFileError& error) {
    line = GroupFileLine{};
    if (raw.size() > kGroupFileMaxLineLength) {
        error.line = number;
        error.message = "line is longer than " + std::to_string(kGroupFileMaxLineLength) + " bytes";
        return false;
    }
    if (holdsNul && std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
        error.line = number;
        error.message = FindOldDefinitionTrailer(raw) != std::string_view::npos
                            ? kOldDefinitionTrailerMessage
                            : "line holds a NUL byte";
        return false;
    }
    if (number == 1 && raw.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        error.line = number;
        error.message = "the file starts with a UTF-8 byte order mark (" + Escaped(kByteOrderMark) +
                        "): save it without one";
        return false;
    }
    line.text = TrimGroupFileLine(raw);
    if (line.text.empty() || line.text.front() == '#') return true;
    switch (place) {
        case Place::Header:
            line.kind = GroupFileLine::Kind::Header;
            SplitGroupFileWord(line.text, line.first, line.second);
            place = Place::Guid;
            return true;
        case Place::Guid:
            line.kind = GroupFileLine::Kind::Guid;
            SplitGroupFileWord(line.text, line.first, line.second);
            place = Place::Body;
            return true;
        case Place::Body:
            break;
    }
    if (SplitGroupFileSetting(line.text, line.first, line.second)) {
        line.kind = GroupFileLine::Kind::Setting;
        return true;
    }
    std::string_view word, rest;
    SplitGroupFileWord(line.text, word, rest);
    if (word != "Channel") {
        line.kind = GroupFileLine::Kind::Other;
        return true;
    }
    line.kind = GroupFileLine::Kind::Channel;
    SplitGroupFileWord(rest, line.first, line.second);
    return true;
}

bool ParseGroupFile(std::string_view bytes, ParsedGroup& group, GroupFileError& error) {
    group = ParsedGroup{};
    GUID trailerGuid{};
    group.hasTrailer = FindDefinitionTrailer(bytes.data(), bytes.size(), trailerGuid);
    std::string_view text(bytes);
    if (group.hasTrailer) text.remove_suffix(kDefinitionTrailerSize);

    Parser parser(group, error);
    parser.Reserve(text);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!parser.Line(number, line)) return false;
    }
    if (!parser.End(number > 0 ? number : 1) || !parser.CheckIdentities()) return false;
    parser.LinkSettings();
    if (group.hasTrailer && !GuidEquals(trailerGuid, group.groupGuid)) {
        return parser.Fail(group.guidLine,
                           "the definition trailer carries " + FormatGuidText(trailerGuid) +
                               " but the group's Guid is " + FormatGuidText(group.groupGuid));
    }
    return true;
}
