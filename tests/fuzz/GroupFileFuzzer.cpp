// GroupFileFuzzer.cpp - Fuzzes the stand-in host's group file parser over arbitrary file bytes.
//
// Besides surviving every input, the parser must keep its promises: an error names a line of the
// file and a reason; an accepted file keeps its channel names within what a channel holds and
// its setting keys unique per channel, matches the trailer rule, and parses again to the very
// same group when written back in its plainest form. The check that keeps nothing reads every
// input as the parse does: the same outcome, error, head and channels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GroupFileParser.h"
#include "GuidText.h"
#include "TrailerFiles.h"
#include "vantor/Channel.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "group file fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

int LineCount(const std::string& bytes) {
    int lines = 1;
    for (char c : bytes) lines += c == '\n';
    return lines;
}

// The group written back: header, Guid line, each channel with its settings, single blanks,
// "\r\n" line ends (so a value ending in '\r' survives), the trailer again when there was one.
std::string WriteBack(const ParsedGroup& group) {
    std::string text =
        std::string(kGroupFileHeader) + "\r\nGuid " + FormatGuidText(group.groupGuid) + "\r\n";
    for (const ParsedChannel& channel : group.channels) {
        text += "Channel ";
        text += channel.typeText;
        if (!channel.name.empty()) (text += " ") += channel.name;
        text += "\r\n";
        for (const ChannelSetting& setting : channel.settings) {
            ((text += setting.key) += "=") += setting.value;
            text += "\r\n";
        }
    }
    return text;
}

bool SameGroup(const ParsedGroup& a, const ParsedGroup& b) {
    if (!GuidEquals(a.groupGuid, b.groupGuid) || a.hasTrailer != b.hasTrailer ||
        a.channels.size() != b.channels.size()) {
        return false;
    }
    for (size_t i = 0; i < a.channels.size(); ++i) {
        const ParsedChannel& x = a.channels[i];
        const ParsedChannel& y = b.channels[i];
        if (x.typeText != y.typeText || x.typeIsGuid != y.typeIsGuid || x.name != y.name ||
            !GuidEquals(x.typeGuid, y.typeGuid) || x.settings.size() != y.settings.size()) {
            return false;
        }
        for (size_t s = 0; s < x.settings.size(); ++s) {
            if (x.settings[s].key != y.settings[s].key ||
                x.settings[s].value != y.settings[s].value) {
                return false;
            }
        }
    }
    return true;
}

// Counts the channels a check is told and compares each with the parse's.
class SameChannels final : public GroupFileVisitor {
public:
    explicit SameChannels(const ParsedGroup& group) : group(group) {}
    void Channel(const ParsedChannel& channel) override {
        if (told < group.channels.size()) {
            const ParsedChannel& kept = group.channels[told];
            if (kept.line != channel.line || kept.typeText != channel.typeText ||
                kept.name != channel.name || kept.typeIsGuid != channel.typeIsGuid) {
                Fail("the check is told another channel than the parse keeps");
            }
        }
        ++told;
    }
    const ParsedGroup& group;
    size_t told = 0;
};

void CheckAsParsed(const std::string& bytes, bool parsed, const ParsedGroup& group,
                   const GroupFileError& error) {
    GroupFileHead head;
    GroupFileError checkError;
    SameChannels channels(group);
    const bool checked = CheckGroupFile(bytes, head, &channels, checkError);
    if (checked != parsed) Fail("the check and the parse disagree on whether the file reads");
    if (!parsed && (checkError.line != error.line || checkError.message != error.message)) {
        Fail("the check refuses otherwise:", checkError.message);
    }
    if (!GuidEquals(head.groupGuid, group.groupGuid) || head.guidLine != group.guidLine ||
        head.hasTrailer != group.hasTrailer) {
        Fail("the check reads another head");
    }
    if (parsed && channels.told != group.channels.size()) Fail("the check counts other channels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ParsedGroup group;
    GroupFileError error;
    const bool parsed = ParseGroupFile(bytes, group, error);
    CheckAsParsed(bytes, parsed, group, error);
    GUID trailerGuid{};
    const bool trailer = FindDefinitionTrailer(bytes.data(), bytes.size(), trailerGuid);
    if (!parsed) {
        if (error.line < 1 || error.line > LineCount(bytes)) Fail("error line out of the file");
        if (error.message.empty()) Fail("error without a reason");
        return 0;
    }
    if (group.hasTrailer != trailer) Fail("trailer rule differs");
    if (trailer && !GuidEquals(trailerGuid, group.groupGuid)) Fail("trailer of another group");
    for (const ParsedChannel& channel : group.channels) {
        if (channel.typeText.empty()) Fail("channel without a type");
        if (channel.name.size() >= static_cast<size_t>(Zem_Channel::kNameSize)) {
            Fail("channel name too long", std::string(channel.name));
        }
        for (size_t a = 0; a < channel.settings.size(); ++a) {
            for (size_t b = a + 1; b < channel.settings.size(); ++b) {
                if (channel.settings[a].key == channel.settings[b].key) Fail("key given twice");
            }
        }
    }

    std::string again = WriteBack(group);
    if (group.hasTrailer) {
        again += MakeDefinitionTrailer(group.groupGuid);
    } else {
        GUID ignored{};
        // Text that happens to end in the marker reads as a trailer; nothing to compare then.
        if (FindDefinitionTrailer(again.data(), again.size(), ignored)) return 0;
    }
    ParsedGroup reparsed;
    GroupFileError reparseError;
    if (!ParseGroupFile(again, reparsed, reparseError)) {
        Fail("the written-back group does not parse:", reparseError.message);
    }
    if (!SameGroup(group, reparsed)) Fail("the written-back group parses differently");
    return 0;
}
