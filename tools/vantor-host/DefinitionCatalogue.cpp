// DefinitionCatalogue.cpp - Reading interface and class declarations out of definition group
// files, streamed line by line: only the lines that name a definition are kept, and the host's
// group file parser reads those.
#include "DefinitionCatalogue.h"

#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "ObjectModelTypes.h"
#include "TrailerFiles.h"
#include "vantor/DefinitionTrailer.h"

namespace {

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

// A path as a shell word: as it stands when it holds nothing a shell reads specially, else in
// single quotes.
std::string ShellWord(const std::string& path) {
    const bool plain = !path.empty() && path.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_-./:\\+,@%=") == std::string::npos;
    if (plain) return path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What a file read for naming turned out to be.
struct NamingFile {
    bool hasTrailer = false;
    GUID trailerGuid{};
    bool oldTrailerInside = false;  // text was added after a trailer
};

// The lines of a group file that naming needs, read in bounded memory: the header and Guid
// lines, and each Channel line that declares an interface or a class with its Guid settings.
// Other channels and their settings, comments, and lines the host would refuse are left out; so
// is the trailer. False when the file cannot be read, or carries no trailer and withUnusable is
// not set.
bool ReadNamingLines(const std::string& file, bool withUnusable, std::string& naming,
                     NamingFile& found) {
    std::string error;
    LineReader reader(kGroupFileMaxLineLength);
    if (!ReadFileDefinitionTrailer(file, found.hasTrailer, found.trailerGuid, error) ||
        (!found.hasTrailer && !withUnusable) || !reader.Open(file, error)) {
        return false;
    }
    if (found.hasTrailer) reader.StopAt(reader.Size() - kDefinitionTrailerSize);
    // The lines read as the parser reads them; a line it would refuse is left out here.
    GroupFileLineReader lines;
    GroupFileLine line;
    GroupFileError refused;
    int number = 0;
    bool declaring = false;
    std::string_view raw;
    bool cut = false;
    while (reader.Next(raw, cut)) {
        ++number;
        if (!found.oldTrailerInside && FindOldDefinitionTrailer(raw) != std::string_view::npos) {
            found.oldTrailerInside = true;
        }
        if (cut || !lines.Read(number, raw, line, refused)) continue;
        bool keep = false;
        switch (line.kind) {
            case GroupFileLine::Kind::Header:
            case GroupFileLine::Kind::Guid:
                keep = true;
                break;
            case GroupFileLine::Kind::Setting:
                keep = declaring && line.first == "Guid";
                break;
            case GroupFileLine::Kind::Channel: {
                DefinitionKind kind;
                declaring = DeclaredKind(line.first, kind);
                keep = declaring;
                break;
            }
            case GroupFileLine::Kind::Skipped:
            case GroupFileLine::Kind::Other:
                break;
        }
        if (keep) naming.append(line.text.data(), line.text.size()).push_back('\n');
    }
    return !reader.Failed();
}

// Why the module will not find or load the file's definitions, and how to mend it; empty when
// it will.
std::string ProblemOf(const std::string& file, const NamingFile& found, const GUID& groupGuid) {
    // A file that ends in its trailer is found; the loader says what else is wrong with it.
    const std::string word = ShellWord(file);
    if (!found.hasTrailer && found.oldTrailerInside) {
        return "has text after its definition trailer (it was edited after it was stamped): "
               "vantor-defs strip " +
               word + ", then vantor-defs stamp " + word;
    }
    if (!found.hasTrailer) return "carries no definition trailer: vantor-defs stamp " + word;
    // A file whose trailer and Guid line differ is one the host refuses to load.
    if (!GuidEquals(groupGuid, found.trailerGuid)) {
        return "carries the definition trailer of " + FormatGuidText(found.trailerGuid) +
               ", not of its Guid line: vantor-defs stamp " + word;
    }
    return std::string();
}

void AddDeclarations(const std::string& file, bool withUnusable,
                     std::vector<CatalogueEntry>& entries) {
    std::string naming;
    NamingFile found;
    ParsedGroup group;
    GroupFileError parseError;
    if (!ReadNamingLines(file, withUnusable, naming, found) ||
        !ParseGroupFile(naming, group, parseError)) {
        return;
    }
    const std::string problem = ProblemOf(file, found, group.groupGuid);
    if (!problem.empty() && !withUnusable) return;
    for (const ParsedChannel& channel : group.channels) {
        DefinitionKind kind;
        if (!DeclaredKind(channel.typeText, kind)) continue;
        for (const ChannelSetting& setting : channel.settings) {
            GUID item{};
            if (setting.key != "Guid" || !ParseGuidText(setting.value, item)) continue;
            entries.push_back({kind, std::string(channel.name), InterfaceDef{group.groupGuid, item},
                               file, problem});
        }
    }
}

}  // namespace

void ForEachGroupFile(const std::string& directory,
                      const std::function<void(const std::string& path)>& visit) {
    DirectoryListing listing;
    std::string error;
    if (!ListDirectory(directory, kGroupFileExtension, listing, error)) return;
    for (const std::string& name : listing.files) visit(JoinPath(directory, name));
    for (const std::string& name : listing.directories) {
        ForEachGroupFile(JoinPath(directory, name), visit);
    }
}

std::vector<CatalogueEntry> ReadCatalogue(const std::vector<std::string>& roots,
                                          bool withUnusable) {
    std::vector<CatalogueEntry> entries;
    for (const std::string& root : roots) {
        ForEachGroupFile(
            root, [&](const std::string& path) { AddDeclarations(path, withUnusable, entries); });
    }
    return entries;
}

std::string DescribeUnusable(const CatalogueEntry& entry) {
    return entry.file + " declares " +
           (entry.name.empty() ? FormatDefText(entry.def) : entry.name) + " but " + entry.problem;
}
