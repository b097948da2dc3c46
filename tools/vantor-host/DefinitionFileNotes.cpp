// DefinitionFileNotes.cpp - Notes on definition group files the module passes over silently,
// read from the files on disk the way the module's scans meet them.
#include "DefinitionFileNotes.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "DefinitionCatalogue.h"
#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "HostSession.h"
#include "ObjectModelTypes.h"
#include "TrailerFiles.h"

namespace fs = std::filesystem;

namespace {

// The stamped files of a tree in the module's order.
template <typename File>
void ListStamped(const std::string& directory, std::vector<File>& found) {
    ForEachGroupFile(directory, [&found](const std::string& path) {
        File file;
        file.path = path;
        bool hasTrailer = false;
        std::string error;
        if (ReadFileDefinitionTrailer(file.path, hasTrailer, file.guid, error) && hasTrailer) {
            found.push_back(file);
        }
    });
}

bool IsInside(const std::string& path, const std::string& directory) {
    const std::string prefix = JoinPath(directory, "");
    return path.compare(0, prefix.size(), prefix) == 0;
}

bool GroupIsLoaded(HostSession& session, const GUID& guid) {
    StandInEngine& engine = session.Engine();
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(g);
        if (group != nullptr && GuidEquals(group->GetGroupGuid(), guid)) return true;
    }
    return false;
}

std::vector<CatalogueEntry> UnusableDeclarations(HostSession& session) {
    std::vector<CatalogueEntry> entries =
        ReadCatalogue({session.ProjectDirectory(), session.HostIncludeDirectory()}, true);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const CatalogueEntry& e) { return e.problem.empty(); }),
                  entries.end());
    return entries;
}

// The note on the unusable file that declares def, or else another item of def's group.
std::string Declaring(const std::vector<CatalogueEntry>& unusable, const InterfaceDef& def) {
    for (const CatalogueEntry& entry : unusable) {
        if (GuidEquals(entry.def.groupGuid, def.groupGuid) &&
            GuidEquals(entry.def.itemGuid, def.itemGuid)) {
            return DescribeUnusable(entry);
        }
    }
    for (const CatalogueEntry& entry : unusable) {
        if (!GuidEquals(entry.def.groupGuid, def.groupGuid)) continue;
        CatalogueEntry group = entry;
        group.name = "the group " + FormatGuidText(def.groupGuid);
        return DescribeUnusable(group);
    }
    return std::string();
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::string first, second, error;
    return ReadRegularFile(a, first, error) && ReadRegularFile(b, second, error) && first == second;
}

}  // namespace

std::string UnusableFileDeclaring(HostSession& session, const InterfaceDef& def) {
    return Declaring(UnusableDeclarations(session), def);
}

const std::vector<DefinitionFileNotes::StampedFile>& DefinitionFileNotes::Stamped(
    const std::string& root) {
    for (const auto& tree : trees) {
        if (tree.first == root) return tree.second;
    }
    trees.emplace_back(root, std::vector<StampedFile>());
    ListStamped(root, trees.back().second);
    return trees.back().second;
}

std::vector<std::string> DefinitionFileNotes::OthersOfGroup(const std::string& root,
                                                            const GUID& guid,
                                                            const std::string& path) {
    std::vector<std::string> others;
    std::error_code failure;
    for (const StampedFile& file : Stamped(root)) {
        if (GuidEquals(file.guid, guid) && !fs::equivalent(file.path, path, failure)) {
            others.push_back(file.path);
        }
    }
    return others;
}

std::vector<std::string> DefinitionFileNotes::UnusableFilesBehind(const std::string& path) {
    std::vector<std::string> notes;
    std::string bytes, error;
    ParsedGroup group;
    GroupFileError parseError;
    if (!ReadRegularFile(path, bytes, error) || !ParseGroupFile(bytes, group, parseError)) {
        return notes;
    }
    for (const ParsedChannel& channel : group.channels) {
        for (const ChannelSetting& setting : channel.settings) {
            InterfaceDef def{};
            if (!ParseDefText(setting.value, def) || GroupIsLoaded(session, def.groupGuid)) {
                continue;
            }
            if (!unusableRead) {
                unusable = UnusableDeclarations(session);
                unusableRead = true;
            }
            const std::string note = Declaring(unusable, def);
            if (!note.empty() && std::find(notes.begin(), notes.end(), note) == notes.end()) {
                notes.push_back(note);
            }
        }
    }
    return notes;
}

std::string DefinitionFileNotes::StaleCopy(const std::string& path) {
    std::error_code failure;
    if (!fs::equivalent(fs::path(path).parent_path(), session.ProjectIncludeDirectory(), failure)) {
        return std::string();
    }
    bool hasTrailer = false;
    GUID guid{};
    std::string error;
    if (!ReadFileDefinitionTrailer(path, hasTrailer, guid, error) || !hasTrailer) {
        return std::string();
    }
    // Of the host's files of that group the one written last, unless the copy is one of them.
    std::string original;
    fs::file_time_type originalTime{};
    for (const std::string& hostFile : OthersOfGroup(session.HostIncludeDirectory(), guid, path)) {
        if (SameBytes(path, hostFile)) return std::string();
        const fs::file_time_type written = fs::last_write_time(hostFile, failure);
        if (!failure && (original.empty() || written > originalTime)) {
            original = hostFile;
            originalTime = written;
        }
    }
    if (original.empty()) return std::string();
    const fs::file_time_type copyTime = fs::last_write_time(path, failure);
    const std::string copy = session.Shorten(path);
    if (!failure && originalTime > copyTime) {
        return copy + " is an older copy of " + session.Shorten(original) +
               "; delete it to load the new one";
    }
    return copy + " differs from " + session.Shorten(original) +
           " (it was changed after it was copied) and is loaded in its place; delete it to load " +
           session.Shorten(original);
}

std::vector<std::string> DefinitionFileNotes::Shadowed(const std::string& path) {
    std::vector<std::string> notes;
    bool hasTrailer = false;
    GUID guid{};
    std::string error;
    if (!ReadFileDefinitionTrailer(path, hasTrailer, guid, error) || !hasTrailer) return notes;
    // The module's two scans each keep one file per group GUID: the tree the file came from.
    const std::string root = IsInside(path, session.ProjectDirectory())
                                 ? session.ProjectDirectory()
                                 : session.HostIncludeDirectory();
    for (const std::string& other : OthersOfGroup(root, guid, path)) {
        notes.push_back(session.Shorten(other) + " is shadowed by " + session.Shorten(path) +
                        ": both carry the group GUID " + FormatGuidText(guid) +
                        ", and the module loads only the one created first");
    }
    return notes;
}
