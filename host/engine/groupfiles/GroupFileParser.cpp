// GroupFileParser.cpp - Line-by-line reading of group files: the parse that keeps the group and
// the check that keeps nothing of it, on one reader of the lines.
#include "GroupFileParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "FileSystem.h"
#include "GuidText.h"
#include "TrailerFiles.h"
#include "vantor/Channel.h"

// Keeps a line rule within the parser's loop over the lines, where a call per line costs more
// than the rule itself.
#if defined(__GNUC__) || defined(__clang__)
#define IU_LINE_RULE __attribute__((always_inline)) inline
#else
#define IU_LINE_RULE __forceinline
#endif

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first c in [at, end), or nullptr. Inline, 16 bytes at a time where the processor can: the
// lines searched are short, and a call to memchr for each costs more than the search.
const char* FindByte(const char* at, const char* end, char c) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; end - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
        if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; at != end; ++at) {
        if (*at == c) return at;
    }
    return nullptr;
}

// The characters a key is made of, by byte: looked up, as every setting line is scanned for them.
struct KeyCharacters {
    constexpr KeyCharacters() : is() {
        for (int c = 0; c < 256; ++c) {
            is[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '-';
        }
    }
    bool is[256];
};
constexpr KeyCharacters kKeyCharacters;

// How often the byte occurs in text; with second, how often it is followed by that byte.
size_t CountBytes(std::string_view text, char byte, char second = '\0') {
    size_t count = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const void* found = std::memchr(at, byte, static_cast<size_t>(end - at));
        if (found == nullptr) break;
        at = static_cast<const char*>(found) + 1;
        count += second == '\0' || (at < end && *at == second) ? 1 : 0;
    }
    return count;
}

// The line rules below, inline here: the exported forms are called from outside only.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

void SplitWord(std::string_view text, std::string_view& word, std::string_view& rest) {
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    word = text.substr(0, end);
    rest = Trim(text.substr(end));
}

// "key = value": a key of key characters, blanks, then '='. Found from the first '=' (which no
// key or blank is), the key checked whole without a branch per byte.
IU_LINE_RULE bool SplitSetting(std::string_view line, std::string_view& key,
                               std::string_view& value) {
    const char* found = FindByte(line.data(), line.data() + line.size(), '=');
    if (found == nullptr) return false;
    const size_t equals = static_cast<size_t>(found - line.data());
    size_t end = equals;
    while (end > 0 && IsBlank(line[end - 1])) --end;
    if (end == 0) return false;
    const bool* is = kKeyCharacters.is;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    bool keyOnly = true;
    size_t i = 0;
    for (; i + 4 <= end; i += 4) {
        keyOnly &= is[bytes[i]] & is[bytes[i + 1]] & is[bytes[i + 2]] & is[bytes[i + 3]];
    }
    for (; i < end; ++i) keyOnly &= is[bytes[i]];
    if (!keyOnly) return false;
    key = line.substr(0, end);
    value = Trim(line.substr(equals + 1));
    return true;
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Why a line no group file may hold is refused (out of the way of the lines that pass).
bool RefuseLine(int number, std::string_view raw, GroupFileError& error) {
    error.line = number;
    if (raw.size() > kGroupFileMaxLineLength) {
        error.message = "line is longer than " + std::to_string(kGroupFileMaxLineLength) + " bytes";
    } else if (std::memchr(raw.data(), '\0', raw.size()) != nullptr) {
        error.message = FindOldDefinitionTrailer(raw) != std::string_view::npos
                            ? kOldDefinitionTrailerMessage
                            : "line holds a NUL byte";
    } else {
        error.message = "the file starts with a UTF-8 byte order mark (" + Escaped(kByteOrderMark) +
                        "): save it without one";
    }
    return false;
}

// How one line is read at its place (GroupFileLineReader::Read), for the parser and the reader.
IU_LINE_RULE bool ReadLine(GroupFileLineReader::Place& place, bool holdsNul, int number,
                           std::string_view raw, GroupFileLine& line, GroupFileError& error) {
    using Place = GroupFileLineReader::Place;
    line = GroupFileLine{};
    if (raw.size() > kGroupFileMaxLineLength ||
        (holdsNul && std::memchr(raw.data(), '\0', raw.size()) != nullptr) ||
        (number == 1 && raw.substr(0, kByteOrderMark.size()) == kByteOrderMark)) {
        return RefuseLine(number, raw, error);
    }
    line.text = Trim(raw);
    if (line.text.empty() || line.text.front() == '#') return true;
    switch (place) {
        case Place::Header:
            line.kind = GroupFileLine::Kind::Header;
            SplitWord(line.text, line.first, line.second);
            place = Place::Guid;
            return true;
        case Place::Guid:
            line.kind = GroupFileLine::Kind::Guid;
            SplitWord(line.text, line.first, line.second);
            place = Place::Body;
            return true;
        case Place::Body:
            break;
    }
    if (SplitSetting(line.text, line.first, line.second)) {
        line.kind = GroupFileLine::Kind::Setting;
        return true;
    }
    // A first word "Channel": the word itself, then a blank or nothing.
    constexpr std::string_view kChannel = "Channel";
    const std::string_view text = line.text;
    if (text.size() < kChannel.size() ||
        std::memcmp(text.data(), kChannel.data(), kChannel.size()) != 0 ||
        (text.size() > kChannel.size() && !IsBlank(text[kChannel.size()]))) {
        line.kind = GroupFileLine::Kind::Other;
        return true;
    }
    line.kind = GroupFileLine::Kind::Channel;
    SplitWord(Trim(text.substr(kChannel.size())), line.first, line.second);
    return true;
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

// The rules of a group file's lines, shared by the parse that keeps the group and the check that
// keeps nothing of it: each line is read, refused, or passed on as a channel or a setting.
class Parser {
public:
    // settings receives each setting as it is read; a reader that keeps nothing clears it at
    // every channel, so that it holds the settings of the channel being read only.
    Parser(GroupFileHead& head, std::vector<ChannelSetting>& settings, GroupFileError& error)
        : head(head), settings(settings), error(error) {}
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Reads a whole file held in memory, a definition trailer included.
    bool Run(std::string_view bytes) {
        GUID trailer{};
        const bool hasTrailer = FindDefinitionTrailer(bytes.data(), bytes.size(), trailer);
        std::string_view text(bytes);
        if (hasTrailer) text.remove_suffix(kDefinitionTrailerSize);
        Begin(hasTrailer, trailer);
        // Most files hold no NUL byte at all: their lines need not be searched for one.
        holdsNul = std::memchr(text.data(), '\0', text.size()) != nullptr;
        Reserve(text);
        return Lines(text, true) && Finish();
    }

    // Begins a file: whether an accepted trailer ends it, and the GUID that one carries. Its
    // text, the bytes before the trailer, follows in Lines.
    void Begin(bool hasTrailer, const GUID& trailer) {
        head.hasTrailer = hasTrailer;
        trailerGuid = trailer;
    }
    // Told, for text that follows, whether it may hold a NUL byte (true until said otherwise).
    void SetTextHoldsNul(bool holds) { holdsNul = holds; }

    // Reads the lines that end within text, and with atEnd the rest as the last line; text keeps
    // what is left unread. False at the first line refused.
    bool Lines(std::string_view& text, bool atEnd) {
        const char* at = text.data();
        const char* const end = at + text.size();
        while (at != end) {
            const char* newline = FindByte(at, end, '\n');
            if (newline == nullptr) {
                if (!atEnd) break;
                newline = end;
            }
            std::string_view line(at, static_cast<size_t>(newline - at));
            at = newline == end ? end : newline + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!Line(++lineCount, line)) return false;
        }
        text = std::string_view(at, static_cast<size_t>(end - at));
        return true;
    }

    // Once every line is read: the rules of the whole file. A trailer's GUID must be the group's
    // own: a file found by one GUID must not load as another group.
    bool Finish() {
        if (!End(lineCount > 0 ? lineCount : 1) || !CheckIdentities()) return false;
        if (head.hasTrailer && !GuidEquals(trailerGuid, head.groupGuid)) {
            return Fail(head.guidLine,
                        "the definition trailer carries " + FormatGuidText(trailerGuid) +
                            " but the group's Guid is " + FormatGuidText(head.groupGuid));
        }
        return true;
    }

protected:
    ~Parser() = default;

    // A Channel line that passed its rules; its settings follow. Returns where in settings the
    // channel's own begin.
    virtual size_t Channel(const ParsedChannel& channel) = 0;
    // Room for what the text can hold at most, for a reader that keeps it.
    virtual void Reserve(std::string_view text) = 0;

    std::vector<Declared> identities;  // the Guid settings so far, in file order

private:
    bool Fail(int line, std::string message) {
        error.line = line;
        error.message = std::move(message);
        return false;
    }

    // One line, without its line ending.
    bool Line(int number, std::string_view raw) {
        GroupFileLine line;
        if (!ReadLine(place, holdsNul, number, raw, line, error)) return false;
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
        if (place == GroupFileLineReader::Place::Header) {
            return Fail(lastLine,
                        "empty group file: expected '" + std::string(kGroupFileHeader) + "'");
        }
        if (place == GroupFileLineReader::Place::Guid) {
            return Fail(lastLine, "file ends before its 'Guid {...}' line");
        }
        return true;
    }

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
        if (!ParseGuidText(line.second, head.groupGuid)) {
            return Fail(number, "bad GUID text " + Quote(line.second) +
                                    ": expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
        }
        head.guidLine = number;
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
        channelSettings = Channel(channel);
        keysSeen = 0;
        inChannel = true;
        return true;
    }

    IU_LINE_RULE bool Setting(int number, std::string_view key, std::string_view value) {
        if (!inChannel) return SettingBeforeChannel(number, key);
        // The channel's keys are compared only when one of them has the same length and last
        // byte (one bit each of a 64-bit mask): most settings are compared with none.
        const uint64_t bit = uint64_t{1}
                             << ((key.size() * 7 + static_cast<unsigned char>(key.back())) & 63);
        if ((keysSeen & bit) != 0) {
            for (size_t i = channelSettings; i < settings.size(); ++i) {
                if (SameKey(settings[i].key, key)) {
                    return SettingTwice(number, key, settings[i].line);
                }
            }
        }
        keysSeen |= bit;
        if (key == kItemGuidKey) Declare(number, value);
        settings.emplace_back();
        ChannelSetting& setting = settings.back();
        setting.key = key;
        setting.value = value;
        setting.line = number;
        return true;
    }

    // A Guid that is no GUID declares nothing; the channel itself refuses it.
    void Declare(int number, std::string_view value) {
        GUID item{};
        if (ParseGuidText(value, item)) identities.push_back(Declared{item, number});
    }

    // The keys of one channel often begin alike ("value."): their last bytes tell most apart.
    static bool SameKey(std::string_view a, std::string_view b) {
        return a.size() == b.size() && a.back() == b.back() &&
               std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    bool SettingBeforeChannel(int number, std::string_view key) {
        return Fail(number, "setting '" + std::string(key) + "' before any Channel line");
    }

    bool SettingTwice(int number, std::string_view key, int first) {
        return Fail(number, "setting '" + std::string(key) + "' given twice (first on line " +
                                std::to_string(first) + ")");
    }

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
        return Fail(again->line, "the identity " + FormatGuidText(head.groupGuid) + "/" +
                                     FormatGuidText(again->item) + " is already declared on line " +
                                     std::to_string(first->line));
    }

    GroupFileHead& head;
    std::vector<ChannelSetting>& settings;
    GroupFileError& error;
    GroupFileLineReader::Place place = GroupFileLineReader::Place::Header;
    GUID trailerGuid{};
    int lineCount = 0;           // lines read so far
    bool holdsNul = true;        // the text may hold a NUL byte: lines are searched for one
    bool inChannel = false;      // a Channel line was read
    size_t channelSettings = 0;  // where in settings the current channel's begin
    uint64_t keysSeen = 0;       // the current channel's keys, a bit each by length and last byte
};

// The parse that keeps the group: every channel, and every setting in one row they view.
class KeepingParser final : public Parser {
public:
    KeepingParser(ParsedGroup& group, GroupFileError& error)
        : Parser(group, group.settings, error), group(group) {}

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

private:
    size_t Channel(const ParsedChannel& channel) override {
        group.channels.push_back(channel);
        firstSettings.push_back(group.settings.size());
        return group.settings.size();
    }

    // Room for what the text can hold at most, so that the rows grow once.
    void Reserve(std::string_view text) override {
        // A setting per '=' at most, a channel per "Ch" at most (found by memchr: a byte at a
        // time, the count took a tenth of a load).
        const size_t equals = CountBytes(text, '=');
        const size_t channels = CountBytes(text, 'C', 'h');
        group.settings.reserve(equals);
        group.channels.reserve(channels);
        firstSettings.reserve(channels);
        identities.reserve(channels);  // a Guid setting per channel at most
    }

    ParsedGroup& group;
    std::vector<size_t> firstSettings;  // per channel, its first setting's index
};

// The check that keeps nothing of the group: the settings of one channel at a time (for the
// rule that a key is given once) and the declared identities; each channel is told to visitor.
struct CheckingRow {
    std::vector<ChannelSetting> row;  // the current channel's settings
};
class CheckingParser final : private CheckingRow, public Parser {
public:
    CheckingParser(GroupFileHead& head, GroupFileVisitor* visitor, GroupFileError& error)
        : Parser(head, row, error), visitor(visitor) {}

    // The first byte of the text that the parser still views (the current channel's settings),
    // or nullptr.
    const char* Held() const { return row.empty() ? nullptr : row.front().key.data(); }
    // Told that the text it views from from on now lies at to.
    void Moved(const char* from, const char* to) {
        const auto at = [from, to](std::string_view text) {
            return std::string_view(to + (text.data() - from), text.size());
        };
        for (ChannelSetting& setting : row) {
            setting.key = at(setting.key);
            setting.value = at(setting.value);
        }
    }

private:
    size_t Channel(const ParsedChannel& channel) override {
        row.clear();
        if (visitor != nullptr) visitor->Channel(channel);
        return 0;
    }
    void Reserve(std::string_view) override {}

    GroupFileVisitor* visitor;
};

}  // namespace

std::string_view TrimGroupFileLine(std::string_view text) { return Trim(text); }

void SplitGroupFileWord(std::string_view text, std::string_view& word, std::string_view& rest) {
    SplitWord(text, word, rest);
}

bool SplitGroupFileSetting(std::string_view line, std::string_view& key, std::string_view& value) {
    return SplitSetting(line, key, value);
}

bool GroupFileLineReader::Read(int number, std::string_view raw, GroupFileLine& line,
                               GroupFileError& error) {
    return ReadLine(place, holdsNul, number, raw, line, error);
}

bool ParseGroupFile(std::string_view bytes, ParsedGroup& group, GroupFileError& error) {
    group = ParsedGroup{};
    KeepingParser parser(group, error);
    const bool parsed = parser.Run(bytes);
    parser.LinkSettings();
    return parsed;
}

bool CheckGroupFile(std::string_view bytes, GroupFileHead& head, GroupFileVisitor* visitor,
                    GroupFileError& error) {
    head = GroupFileHead{};
    CheckingParser parser(head, visitor, error);
    return parser.Run(bytes);
}

namespace {

// The check of the group file at path, read in pieces into one buffer that stays in the cache
// (a whole copy of a large file costs more than its checking): the buffer keeps the line being
// read and the current channel's settings, and grows only for a channel or line it cannot hold.
class PieceCheck {
public:
    PieceCheck(GroupFileHead& head, GroupFileVisitor* visitor, GroupFileError& error,
               std::string& readError)
        : parser(head, visitor, error), readError(readError) {}

    bool Run(const std::string& path) {
        hostfs::File file;
        uint64_t size = 0;
        if (!hostfs::OpenRegularToRead(path, file, size, readError)) return false;
        GUID trailer{};
        bool hasTrailer = false;
        if (size >= kDefinitionTrailerSize) {
            char tail[kDefinitionTrailerSize];
            if (!ReadExactly(file, size - kDefinitionTrailerSize, tail, sizeof tail)) return false;
            hasTrailer = FindDefinitionTrailer(tail, sizeof tail, trailer);
        }
        const size_t textSize =
            static_cast<size_t>(size) - (hasTrailer ? kDefinitionTrailerSize : 0);
        parser.Begin(hasTrailer, trailer);
        parser.SetTextHoldsNul(false);
        size_t offset = 0;
        while (offset < textSize) {
            MakeRoom();
            const size_t wanted = std::min(buffer.size() - filled, textSize - offset);
            if (!ReadExactly(file, offset, buffer.data() + filled, wanted)) return false;
            const char* read = buffer.data() + filled;
            if (std::memchr(read, '\0', wanted) != nullptr) parser.SetTextHoldsNul(true);
            filled += wanted;
            offset += wanted;
            std::string_view text(buffer.data() + unread, filled - unread);
            if (!parser.Lines(text, false)) return false;
            unread = static_cast<size_t>(text.data() - buffer.data());
        }
        std::string_view rest(buffer.data() + unread, filled - unread);
        return parser.Lines(rest, true) && parser.Finish();
    }

private:
    static constexpr size_t kPiece = kGroupFileCheckPiece;

    // Reads size bytes at offset; false, with the reason, when fewer are there.
    bool ReadExactly(const hostfs::File& file, uint64_t offset, char* into, size_t size) {
        size_t got = 0;
        if (!file.ReadAt(offset, into, size, got)) {
            readError = hostfs::LastErrorText();
            return false;
        }
        if (got == size) return true;
        readError = "changed while it was read";
        return false;
    }

    // Moves what the parser still views (the current channel's settings and the unread line) to
    // the buffer's start, growing the buffer when that leaves less than a piece of room.
    void MakeRoom() {
        const char* held = parser.Held();
        const size_t keep = held != nullptr ? static_cast<size_t>(held - buffer.data()) : unread;
        const size_t kept = filled - std::min(keep, unread);
        const size_t from = filled - kept;
        if (buffer.size() - kept < kPiece) {
            std::vector<char> larger(std::max(2 * buffer.size(), kept + 2 * kPiece));
            if (kept > 0) std::memcpy(larger.data(), buffer.data() + from, kept);
            parser.Moved(buffer.data() + from, larger.data());
            buffer.swap(larger);
        } else if (from > 0) {
            std::memmove(buffer.data(), buffer.data() + from, kept);
            parser.Moved(buffer.data() + from, buffer.data());
        }
        unread -= from;
        filled = kept;
    }

    CheckingParser parser;
    std::string& readError;
    std::vector<char> buffer;
    size_t filled = 0;  // bytes of the buffer read
    size_t unread = 0;  // where the line not yet read begins
};

}  // namespace

bool CheckGroupFileAt(const std::string& path, GroupFileHead& head, GroupFileVisitor* visitor,
                      GroupFileError& error, std::string& readError) {
    head = GroupFileHead{};
    readError.clear();
    PieceCheck check(head, visitor, error, readError);
    return check.Run(path);
}
