// GroupFileParser.cpp - Line-by-line reading of group files.
#include "GroupFileParser.h"

#include <cstring>
#include <string_view>

#include "DefinitionTrailer.h"
#include "GuidText.h"
#include "vantor/Channel.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// A piece of a line for a message: quoted, and cut when long.
std::string Quote(std::string_view text) {
    constexpr size_t kShown = 80;
    if (text.size() <= kShown) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kShown)) + "...'";
}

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
        if (raw.size() > kGroupFileMaxLineLength) {
            return Fail(number, "line is longer than " + std::to_string(kGroupFileMaxLineLength) +
                                    " bytes");
        }
        if (holdsNul && std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
            if (FindOldDefinitionTrailer(raw) != std::string_view::npos) {
                return Fail(number, kOldDefinitionTrailerMessage);
            }
            return Fail(number, "line holds a NUL byte");
        }
        const std::string_view line = TrimGroupFileLine(raw);
        if (line.empty() || line.front() == '#') return true;
        switch (state) {
            case State::Header:
                return Header(number, line);
            case State::Guid:
                return Guid(number, line);
            case State::Body:
                return Body(number, line);
        }
        return true;
    }

    bool End(int lastLine) {
        if (state == State::Header)
            return Fail(lastLine,
                        "empty group file: expected '" + std::string(kGroupFileHeader) + "'");
        if (state == State::Guid) return Fail(lastLine, "file ends before its 'Guid {...}' line");
        return true;
    }

private:
    enum class State { Header, Guid, Body };

    bool Header(int number, std::string_view line) {
        if (line != kGroupFileHeader) {
            std::string_view word, rest;
            SplitGroupFileWord(line, word, rest);
            if (word == "VantorGroup") {
                return Fail(number, "unsupported group file version " + Quote(rest) +
                                        " (this host reads '" + kGroupFileHeader + "')");
            }
            return Fail(number, "not a group file: expected '" + std::string(kGroupFileHeader) +
                                    "' as the first line");
        }
        state = State::Guid;
        return true;
    }

    bool Guid(int number, std::string_view line) {
        std::string_view word, rest;
        SplitGroupFileWord(line, word, rest);
        if (word != "Guid") return Fail(number, "expected 'Guid {...}' after the header");
        if (!ParseGuidText(rest, group.groupGuid)) {
            return Fail(number, "bad GUID text " + Quote(rest) +
                                    ": expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
        }
        group.guidLine = number;
        state = State::Body;
        return true;
    }

    bool Body(int number, std::string_view line) {
        std::string_view key, value;
        if (SplitGroupFileSetting(line, key, value)) return Setting(number, key, value);
        std::string_view word, rest;
        SplitGroupFileWord(line, word, rest);
        if (word != "Channel") {
            return Fail(number, "expected 'Channel <Type> [<name>]' or 'key = value', found " +
                                    Quote(line));
        }
        if (rest.empty()) return Fail(number, "Channel line without a channel type");
        ParsedChannel channel;
        channel.line = number;
        std::string_view type, name;
        SplitGroupFileWord(rest, type, name);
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
        settings.push_back(ChannelSetting{key, value, number});
        return true;
    }

public:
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
        holdsNul = std::memchr(text.data(), '\0', text.size()) != nullptr;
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
    }

private:
    ParsedGroup& group;
    GroupFileError& error;
    State state = State::Header;
    std::vector<size_t> firstSettings;  // per channel, its first setting's index
    bool holdsNul = true;               // the text may hold a NUL byte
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
    if (!parser.End(number > 0 ? number : 1)) return false;
    parser.LinkSettings();
    if (group.hasTrailer && !GuidEquals(trailerGuid, group.groupGuid)) {
        return parser.Fail(group.guidLine,
                           "the definition trailer carries " + FormatGuidText(trailerGuid) +
                               " but the group's Guid is " + FormatGuidText(group.groupGuid));
    }
    return true;
}
