// DefinitionCatalogue.cpp - Reading interface and class declarations out of definition group
// files, streamed line by line: only the lines that name a definition are kept, and the host's
// group file parser reads those.
#include "DefinitionCatalogue.h"

#include "DefinitionTrailer.h"
#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "ObjectModelTypes.h"

namespace {

constexpr char kGroupFileExtension[] = "CGR";

// The kind a channel line declares, by its type as written (a name or a braced type GUID);
// false for other channels.
bool DeclaredKind(std::string_view type, DefinitionKind& kind) {
    GUID guid{};
    const bool byGuid = !type.empty() && type.front() == '{' && ParseGuidText(type, guid);
    if (byGuid ? GuidEquals(guid, kInterfaceChannelType) : type == "Interface") {
        kind = DefinitionKind::Interface;
        return true;
    }
    if (byGuid ? GuidEquals(guid, kClassChannelType) : type == "Class") {
        kind = DefinitionKind::Class;
        return true;
    }
    return false;
}

// The lines of a definition group file that naming needs, read in bounded memory: the header and
// Guid lines, and each Channel line that declares an interface or a class with its Guid
// settings. Other channels and their settings, comments, and lines the host would refuse are
// left out; so is the trailer. False when the file cannot be read or carries no trailer.
bool ReadNamingLines(const std::string& file, std::string& naming, GUID& trailerGuid) {
    bool hasTrailer = false;
    std::string error;
    LineReader reader(kGroupFileMaxLineLength);
    if (!ReadFileDefinitionTrailer(file, hasTrailer, trailerGuid, error) || !hasTrailer ||
        !reader.Open(file, error) || reader.Size() < kDefinitionTrailerSize) {
        return false;
    }
    reader.StopAt(reader.Size() - kDefinitionTrailerSize);
    int counted = 0;
    bool declaring = false;
    std::string_view raw;
    bool cut = false;
    while (reader.Next(raw, cut)) {
        const std::string_view line = TrimGroupFileLine(raw);
        if (cut || line.empty() || line.front() == '#') continue;
        std::string_view key, value;
        bool keep = false;
        if (counted < 2) {
            keep = true;  // "VantorGroup 1" and the Guid line
            ++counted;
        } else if (SplitGroupFileSetting(line, key, value)) {
            keep = declaring && key == "Guid";
        } else {
            std::string_view word, rest, type, name;
            SplitGroupFileWord(line, word, rest);
            if (word == "Channel") {
                SplitGroupFileWord(rest, type, name);
                DefinitionKind kind;
                declaring = DeclaredKind(type, kind);
                keep = declaring;
            }
        }
        if (keep) naming.append(line.data(), line.size()).push_back('\n');
    }
    return !reader.Failed();
}

void AddDeclarations(const std::string& file, std::vector<CatalogueEntry>& entries) {
    std::string naming;
    GUID trailerGuid{};
    ParsedGroup group;
    GroupFileError parseError;
    // A file whose trailer and Guid line differ is one the host refuses to load.
    if (!ReadNamingLines(file, naming, trailerGuid) || !ParseGroupFile(naming, group, parseError) ||
        !GuidEquals(group.groupGuid, trailerGuid)) {
        return;
    }
    for (const ParsedChannel& channel : group.channels) {
        DefinitionKind kind;
        if (!DeclaredKind(channel.typeText, kind)) continue;
        for (const ChannelSetting& setting : channel.settings) {
            GUID item{};
            if (setting.key != "Guid" || !ParseGuidText(setting.value, item)) continue;
            entries.push_back(
                {kind, std::string(channel.name), InterfaceDef{group.groupGuid, item}, file});
        }
    }
}

void AddTree(const std::string& directory, std::vector<CatalogueEntry>& entries) {
    DirectoryListing listing;
    std::string error;
    if (!ListDirectory(directory, kGroupFileExtension, listing, error)) return;
    for (const std::string& name : listing.files)
        AddDeclarations(JoinPath(directory, name), entries);
    for (const std::string& name : listing.directories) AddTree(JoinPath(directory, name), entries);
}

}  // namespace

std::vector<CatalogueEntry> ReadCatalogue(const std::vector<std::string>& roots) {
    std::vector<CatalogueEntry> entries;
    for (const std::string& root : roots) AddTree(root, entries);
    return entries;
}
