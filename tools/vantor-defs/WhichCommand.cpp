// WhichCommand.cpp - The module's order for a group GUID: the project tree's kept file; else,
// after one scan of the host tree, its kept file, copied into the project's Include directory
// and loaded from there (or loaded in place when the project has no usable directory).
#include "WhichCommand.h"

#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>

#include "DefsFileCommands.h"
#include "GuidText.h"
#include "ObjectModelTypes.h"
#include "SearchSet.h"
#include "TrailerFiles.h"
#include "definitions/PathText.h"

namespace fs = std::filesystem;

namespace {

// One thing asked about: a group, and perhaps an item in it.
struct Asked {
    // Every route through Resolve sets this, so the zero start value does not reach the answer.
    GUID groupGuid{};
    // While this is false itemGuid stays zero and means nothing, so Explain tests it before
    // looking for the item.
    bool hasItem = false;
    GUID itemGuid{};
    std::string label;  // how it is named in the answer
};

// Lends std::string names to the C-string comparison; text after an embedded null character would
// take no part.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return SameTextIgnoringCase(a.c_str(), b.c_str());
}

// Every declaration the item names, by the names rule: exact names, else names that differ only
// in case.
std::vector<Asked> Resolve(const SearchSet& set, const std::string& item) {
    // The forms are tried from the most definite to the least: a whole identity, then a bare GUID,
    // then a name. Only the name route can come back empty, and RunWhich turns that into its
    // error.
    std::vector<Asked> asked;
    std::set<std::string> seen;
    // A null channel asks about the group alone; otherwise the label joins kind, name and
    // identity.
    auto add = [&](const GUID& group, const ChannelDeclared* channel) {
        Asked a;
        a.groupGuid = group;
        if (channel != nullptr) {
            a.hasItem = true;
            a.itemGuid = channel->itemGuid;
            a.label = std::string(KindWord(channel->kind)) + " " + channel->name + " " +
                      IdentityText(group, channel->itemGuid);
        } else {
            a.label = "group " + FormatGuidText(group);
        }
        // Duplicates are judged by the label, so a definition present in both trees is explained
        // once. Two declarations with the same GUIDs but different names still give two entries.
        if (seen.insert(a.label).second) asked.push_back(a);
    };
    InterfaceDef def{};
    // A whole identity gives exactly one entry, even if no file declares it: the search can be
    // explained from the group GUID alone, and the scan below only looks for a kind and name to
    // put in front.
    if (ParseDefText(item, def)) {
        Asked a;
        a.groupGuid = def.groupGuid;
        a.hasItem = true;
        a.itemGuid = def.itemGuid;
        a.label = IdentityText(def.groupGuid, def.itemGuid);
        for (const SearchFile& file : set.files) {
            for (const ChannelDeclared& channel : file.group.channels) {
                if (channel.kind != ChannelKind::Other &&
                    GuidEquals(channel.itemGuid, def.itemGuid) &&
                    GuidEquals(file.group.groupGuid, def.groupGuid)) {
                    a.label =
                        std::string(KindWord(channel.kind)) + " " + channel.name + " " + a.label;
                }
            }
            // The label differs from the bare identity as soon as a declaration has put its kind
            // and name in front. Stopping there lets the first declaring file name the item and
            // keeps a copy in another file from adding the same words again.
            if (a.label != IdentityText(def.groupGuid, def.itemGuid)) break;
        }
        return {a};
    }
    GUID guid{};
    if (ParseGuidText(item, guid)) {
        // A group match ends the search, so a GUID that serves as both a group's and an item's is
        // taken as the group's.
        for (const SearchFile& file : set.files) {
            if (GuidEquals(file.scanned->guid, guid)) {
                add(guid, nullptr);
                return asked;
            }
        }
        // No break here: an item GUID declared in several groups gives an entry for each, since
        // each group has its own search to explain.
        for (const SearchFile& file : set.files) {
            for (const ChannelDeclared& channel : file.group.channels) {
                if (channel.kind != ChannelKind::Other && GuidEquals(channel.itemGuid, guid)) {
                    add(file.group.groupGuid, &channel);
                }
            }
        }
        if (asked.empty()) add(guid, nullptr);  // a group GUID that no file carries
        return asked;
    }
    // With channels "Shape" and "shape" on disk, asking for "Shape" finds the first in the exact
    // pass and stops. Asking for "SHAPE" finds nothing there, and the second pass returns both.
    for (const bool exact : {true, false}) {
        for (const SearchFile& file : set.files) {
            for (const ChannelDeclared& channel : file.group.channels) {
                if (channel.kind == ChannelKind::Other) continue;
                if (exact ? channel.name == item : SameIgnoringCase(channel.name, item)) {
                    add(file.group.groupGuid, &channel);
                }
            }
        }
        if (!asked.empty()) break;
    }
    return asked;
}

// Entries of kind Other do not count as declarations, even when their GUID matches; Resolve passes
// over them in the same way.
bool Declares(const GroupDeclared& group, const GUID& itemGuid) {
    for (const ChannelDeclared& channel : group.channels) {
        if (channel.kind != ChannelKind::Other && GuidEquals(channel.itemGuid, itemGuid))
            return true;
    }
    return false;
}

// Prints the files of one group in one of the two trees. The taken file is recognised by its
// address, so the pointer has to point into this same set.files; a copy of the entry would not
// match.
void ListCandidates(const SearchSet& set, bool project, const GUID& groupGuid,
                    const SearchFile* taken) {
    bool any = false;
    for (const SearchFile& file : set.files) {
        if (file.inProject != project || !GuidEquals(file.scanned->guid, groupGuid)) continue;
        any = true;
        std::cout << "    " << file.scanned->path << "  created "
                  << FormatFileTime(file.scanned->created) << "  ";
        // The order of these tests matters: the taken file is named first, then a file shadowed by
        // the project, and what is left gets its standing from DescribeSearchStanding.
        if (&file == taken) {
            std::cout << "taken: the earliest created file of this GUID within reach\n";
        } else if (file.shadowedByProject) {
            std::cout << "not searched: the project tree has this group\n";
        } else {
            std::cout << DescribeSearchStanding(set, file) << "\n";
        }
    }
    if (!any) std::cout << "    (no file of this group)\n";
}

// The companion file that travels with a copied definition: the third character from the end
// made 'i' (Shapes.CGR: Shapes.iGR).
std::string CompanionOf(const std::string& path) {
    // The length is unsigned, so without this test a path of two characters would make size() - 3
    // wrap round to a huge index.
    if (path.size() < 3) return "";
    std::string companion = path;
    // Shapes.CGR has 10 characters, so index 7, the C, is replaced. The character is not looked at
    // first.
    companion[companion.size() - 3] = 'i';
    std::error_code failure;
    // A failure to look at the path counts as no companion, and the error code form keeps it from
    // throwing.
    return fs::is_regular_file(companion, failure) ? companion : "";
}

// What the module does with the host's file: copies and loads, or explains why it cannot.
void ExplainCopy(const SearchSet& set, const SearchFile& host) {
    // The checks below follow the order of the outcome: a foreign file at the target stops the
    // copy first, then a target out of reach, and what passes both is reported as copied and
    // loaded.
    const std::string target = ProjectIncludeCopyPath(set.trees, host.scanned->path);
    std::error_code failure;
    // When the host's file already lies at the target path there is no other file to compare it
    // with, so the trailer check is skipped.
    if (fs::is_regular_file(target, failure) && target != host.scanned->path) {
        bool hasTrailer = false;
        GUID present{};
        std::string error;
        ReadFileDefinitionTrailer(target, hasTrailer, present, error);
        // The call's own result is not used: a target whose trailer is not found counts as
        // foreign, just like one with another GUID. A target with the same GUID goes on to be
        // reported as copied.
        if (!hasTrailer || !GuidEquals(present, host.scanned->guid)) {
            std::cout << "  result: not copied: " << target
                      << " is another group's file, which the module leaves alone\n"
                      << "  loads: nothing\n";
            return;
        }
    }
    PathText composed;
    const fs::path folder = fs::path(target).parent_path();
    // Only the success of the two calls counts; the composed text is thrown away. Both the file's
    // path and its folder's search pattern have to fit, or the rescan could not find the copy.
    if (!ComposeListedFilePath(composed, folder.string().c_str(),
                               fs::path(target).filename().string().c_str()) ||
        !ComposeSearchPattern(composed, folder.string().c_str())) {
        std::cout << "  result: the copy " << target
                  << " would lie out of the project scan's reach\n"
                  << "  loads: nothing\n";
        return;
    }
    // The companion is looked for beside the host's file, the source of the copy, not beside the
    // target.
    const std::string companion = CompanionOf(host.scanned->path);
    std::cout << "  result: copied into " << target;
    if (!companion.empty()) {
        std::cout << " (with " << fs::path(companion).filename().string() << ")";
    }
    std::cout << ", and the project tree scanned again\n"
              << "  loads: " << target << "\n";
}

void Explain(const SearchSet& set, const GroupDeclared& project, const Asked& asked) {
    std::cout << asked.label << "\n";
    const std::string group = FormatGuidText(asked.groupGuid);
    std::cout << "  group " << group
              << " (a group of this GUID already loaded is used, and the disk not searched)\n";
    // The project group is loaded before anything is asked for.
    if (GuidEquals(project.groupGuid, asked.groupGuid)) {
        std::cout << "  the project group itself, loaded already (at start-up): the disk is not "
                     "searched\n";
        // The group GUID settles which file is used; a missing item does not send the search on to
        // another file, so this is a note and the loads line still follows.
        if (asked.hasItem && !Declares(project, asked.itemGuid)) {
            std::cout << "  note: it does not declare item " << FormatGuidText(asked.itemGuid)
                      << ": the request fails with the module's message\n";
        }
        std::cout << "  loads: " << set.trees.projectFile << "\n";
        return;
    }
    // Null when no file can be taken. Both listings get the same pointer, so a single choice
    // decides which line is marked as taken.
    const SearchFile* taken = FileTaken(set, asked.groupGuid);
    std::cout << "  1. project tree " << set.trees.projectRoot;
    if (!set.trees.projectUsable) {
        std::cout << ": no usable project directory; not scanned\n";
    } else {
        std::cout << "\n";
        ListCandidates(set, true, asked.groupGuid, taken);
    }
    const bool fromProject = taken != nullptr && taken->inProject;
    std::cout << "  2. host tree " << set.trees.hostRoot
              << (fromProject ? " (not searched)" : " (scanned once, at the first miss)") << "\n";
    // The host's files are listed even when the project's file wins, so that the shadowed ones can
    // be seen with the reason.
    ListCandidates(set, false, asked.groupGuid, taken);
    if (taken != nullptr && asked.hasItem && !Declares(taken->group, asked.itemGuid)) {
        std::cout << "  note: that file does not declare item " << FormatGuidText(asked.itemGuid)
                  << ": the group loads, the item is not found\n";
    }
    // The null case comes first because the other branches read through taken. ExplainCopy is left
    // with one case: a host file and a usable project directory.
    if (taken == nullptr) {
        std::cout << "  result: no file carries this group\n"
                  << "  loads: nothing\n";
    } else if (fromProject) {
        std::cout << "  result: the project's file\n"
                  << "  loads: " << taken->scanned->path << "\n";
    } else if (!set.trees.projectUsable) {
        std::cout
            << "  result: the host's file, where it lies (no project directory to copy into)\n"
            << "  loads: " << taken->scanned->path << "\n";
    } else {
        ExplainCopy(set, *taken);
    }
}

}  // namespace

int RunWhich(const std::string& app, const std::string& projectFile, const std::string& item) {
    SearchSet set;
    // A failed read does not end the command: the explanation goes on with what was read, and the
    // failure shows in the exit status.
    const bool ok = ReadSearchSet(app, projectFile, set);
    const std::vector<Asked> asked = Resolve(set, item);
    if (asked.empty()) {
        std::cerr << "vantor-defs which: no interface or class is named " << item
                  << " in the project tree or the host tree\n";
        return kExitFailure;
    }
    // The project group file need not parse for the search to be explained.
    GroupDeclared project;
    // The call needs somewhere to put the line and the message, but neither is printed.
    int line = 0;
    std::string error;
    ReadGroupDeclared(projectFile, project, line, error);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (i > 0) std::cout << "\n";
        Explain(set, project, asked[i]);
    }
    return ok ? kExitDone : kExitFailure;
}
