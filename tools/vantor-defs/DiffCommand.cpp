// DiffCommand.cpp - diff's inputs (files, trees, a git revision), the matching of groups between
// two trees, the notes on where files lie, the allow file, and the report in text or JSON.
#include "DiffCommand.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "AllowList.h"
#include "DefinitionTree.h"
#include "DefsFileCommands.h"
#include "DefsPlatform.h"
#include "DiffRules.h"
#include "GitTree.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "ScratchDirectory.h"
#include "TrailerFiles.h"

namespace fs = std::filesystem;

namespace {

// One side of the comparison: its files, each read and parsed.
struct Side {
    // For a git revision this is REV:PATH, while the files are read from a scratch directory;
    // messages use this text, never the scratch path.
    std::string display;  // how its root is shown
    std::vector<ScannedFile> files;
    // files, groups and shown run in step: index i names the same file in all three, and a
    // ScannedFile's keptBy is an index into them too.
    std::vector<GroupDeclared> groups;  // one per file, in walk order
    std::vector<std::string> shown;     // each file's path as shown
};

// Reads the side rooted at root (a file or a directory); every file that cannot be read or
// parsed is reported with FILE:LINE:. False when there was one.
bool ReadSide(const std::string& root, const std::string& display, bool isDirectory, Side& side) {
    side.display = display;
    bool ok = true;
    // A scan that fails in part still lists what it could read, so the loop below goes on and one
    // run reports every file's trouble before ReadSide returns false.
    if (isDirectory) {
        ok = ScanDefinitionTree(root, side.files);
    } else {
        ScannedFile file;
        file.path = root;
        file.relative = fs::path(root).filename().string();
        std::string error;
        ReadFileDefinitionTrailer(root, file.hasTrailer, file.guid, error);
        file.standing = FileStanding::NoTrailer;  // a single file competes with none
        side.files.push_back(file);
    }
    for (const ScannedFile& file : side.files) {
        // When root is not what the user typed, the path is rebuilt from display: HEAD:defs with
        // the relative path a/b.cgr is shown as HEAD:defs/a/b.cgr. A single file has nothing below
        // its root, so display alone names it.
        const std::string shown =
            display == root ? file.path : (isDirectory ? display + "/" + file.relative : display);
        GroupDeclared group;
        int line = 0;
        std::string error;
        if (!ReadGroupDeclared(file.path, group, line, error)) {
            // A line still at 0 means there is no place in the file to point at, so the failure is
            // reported for the file as a whole.
            if (line > 0) {
                std::cerr << shown << ":" << line << ": " << error << "\n";
            } else {
                Complain("read", shown, error);
            }
            ok = false;
        }
        // Pushed even when the read failed, to keep the three vectors in step. RunDiff stops when
        // either side returns false, so such a half-filled group is never compared.
        side.groups.push_back(group);
        side.shown.push_back(shown);
    }
    return ok;
}

// Whether a path below a tree lies in a host tree: an Include directory (the host's, or the
// project's copies of the host's definitions).
bool InHostTree(const std::string& relative) {
    const fs::path path(relative);
    for (auto part = path.begin(); part != path.end(); ++part) {
        // The last part is the file's own name and does not count: Include/x.cgr and
        // a/INCLUDE/b/x.cgr lie in a host tree, a file that is itself called Include does not.
        if (std::next(part) == path.end()) break;
        std::string name = part->string();
        // tolower is undefined for negative values, which a plain char can hold for bytes above
        // 127; hence the cast.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "include") return true;
    }
    return false;
}

// The file that stands for each group GUID in a tree: the one the scan keeps, else the first met.
std::map<std::string, std::size_t> Representatives(const Side& side) {
    // Keyed by the Guid line's GUID, not the trailer's, so unstamped files are matched too. The
    // map's order also makes DiffTrees go through groups by GUID text instead of walk order.
    std::map<std::string, std::size_t> chosen;
    for (std::size_t i = 0; i < side.groups.size(); ++i) {
        const std::string guid = FormatGuidText(side.groups[i].groupGuid);
        const auto inserted = chosen.emplace(guid, i);
        // If file 0 is Shadowed and file 3 of the same GUID is Kept, emplace leaves 0 in place and
        // this swaps in 3. Among unstamped files none is Kept, so the first met stays.
        if (!inserted.second && side.files[i].standing == FileStanding::Kept &&
            side.files[inserted.first->second].standing != FileStanding::Kept) {
            inserted.first->second = i;
        }
    }
    return chosen;
}

// Pairs groups by GUID first, then pairs what is left by relative path, and reports the rest as
// removed or added. Two further passes over the new files add notes on shadowing and reach. Both
// sides must have been read without failure, since groups and shown are indexed by file position.
void DiffTrees(const Side& before, const Side& after, std::vector<Change>& changes) {
    const auto oldGroups = Representatives(before);
    const auto newGroups = Representatives(after);
    // Indexed by file position in after, but only the entries of representatives are set or read;
    // the other files of a shared GUID are left to the last pass.
    std::vector<bool> newMatched(after.groups.size(), false);
    std::vector<std::size_t> unmatchedOld;
    for (const auto& [guid, i] : oldGroups) {
        const auto found = newGroups.find(guid);
        if (found == newGroups.end()) {
            // Held back until every GUID has had its chance, so that pairing by path only sees new
            // groups whose GUID the old tree lacks.
            unmatchedOld.push_back(i);
            continue;
        }
        const std::size_t j = found->second;
        newMatched[j] = true;
        const std::string& from = before.files[i].relative;
        const std::string& to = after.files[j].relative;
        // Relative paths are compared because the two roots normally differ, as with a scratch
        // directory against a working tree. A move is only a note, and the contents are still
        // compared below.
        if (from != to) {
            // Moving x.cgr to Include/x.cgr crosses from the project tree into a host tree; a move
            // between two Include directories does not cross and gets no suffix.
            const bool across = InHostTree(from) != InHostTree(to);
            AddChange(changes, ChangeClass::Note, "file-moved", guid, after.shown[j],
                      after.groups[j].guidLine, "group " + guid,
                      "file moved from " + from + " to " + to +
                          (across ? InHostTree(to) ? " (from the project tree into a host tree)"
                                                   : " (from a host tree into the project tree)"
                                  : ""));
        }
        DiffGroups(before.groups[i], before.shown[i], after.groups[j], after.shown[j], changes);
    }
    for (const std::size_t i : unmatchedOld) {
        // A file that keeps its place under another group GUID: its GUID changed.
        std::size_t same = after.groups.size();
        for (const auto& [guid, j] : newGroups) {
            // A relative path names one file in its tree, so at most one new group can match and
            // the loop needs no early exit.
            if (!newMatched[j] && oldGroups.count(guid) == 0 &&
                after.files[j].relative == before.files[i].relative) {
                same = j;
            }
        }
        // An index equal to the size means none was found. Otherwise a.cgr going from GUID G to
        // GUID H becomes one comparison of two groups, and marking it matched keeps H from being
        // listed as a new group as well.
        if (same < after.groups.size()) {
            newMatched[same] = true;
            DiffGroups(before.groups[i], before.shown[i], after.groups[same], after.shown[same],
                       changes);
            continue;
        }
        const std::string guid = FormatGuidText(before.groups[i].groupGuid);
        AddChange(changes, ChangeClass::Breaking, "group-removed", guid, before.shown[i],
                  before.groups[i].guidLine, "group " + guid,
                  "group gone; every identity " + guid + "/{...} that callers hold names nothing");
    }
    // What is unmatched here has neither an old group of its GUID nor an unmatched old group at
    // its path.
    for (const auto& [guid, j] : newGroups) {
        if (newMatched[j]) continue;
        AddChange(changes, ChangeClass::Compatible, "group-added", guid, after.shown[j],
                  after.groups[j].guidLine, "group " + guid, "new group");
    }
    // Where files now stand in the module's scan, when that is new.
    std::map<std::string, FileStanding> oldStanding;
    // Keyed by relative path: a file that is new, or has moved, has no old standing and so gets
    // its note.
    for (const ScannedFile& file : before.files) oldStanding.emplace(file.relative, file.standing);
    for (std::size_t j = 0; j < after.files.size(); ++j) {
        const ScannedFile& file = after.files[j];
        if (file.standing != FileStanding::Shadowed && file.standing != FileStanding::OutOfReach) {
            continue;
        }
        const auto was = oldStanding.find(file.relative);
        // Only a change of standing is news. A file that was shadowed before and still is stays
        // silent, even if another file now shadows it.
        if (was != oldStanding.end() && was->second == file.standing) continue;
        // The trailer's GUID, by which the scan chooses between files; the Guid line's GUID is
        // used in the pass after this one.
        const std::string guid = FormatGuidText(file.guid);
        if (file.standing == FileStanding::Shadowed) {
            AddChange(changes, ChangeClass::Note, "file-shadowed", guid, after.shown[j],
                      after.groups[j].guidLine, "group " + guid,
                      "now shadowed by " + after.shown[file.keptBy] +
                          ", which the module keeps for this GUID");
        } else {
            AddChange(changes, ChangeClass::Note, "file-out-of-reach", guid, after.shown[j],
                      after.groups[j].guidLine, "group " + guid,
                      "now out of the module's reach (its path is too long to be scanned); the "
                      "module never finds it");
        }
    }
    // Unstamped files (a source tree) that share a Guid line: once stamped, one shadows the rest.
    std::map<std::string, std::string> oldGuidAt;  // relative path -> its Guid line's GUID
    for (std::size_t i = 0; i < before.files.size(); ++i) {
        oldGuidAt.emplace(before.files[i].relative, FormatGuidText(before.groups[i].groupGuid));
    }
    for (std::size_t j = 0; j < after.files.size(); ++j) {
        const std::string guid = FormatGuidText(after.groups[j].groupGuid);
        // at cannot throw: Representatives made an entry for the GUID of every group in after.
        const std::size_t kept = newGroups.at(guid);
        // The representative is not reported against itself. A pair in which either file is
        // stamped is passed over, as the note below speaks of two unstamped files.
        if (kept == j || after.files[j].hasTrailer || after.files[kept].hasTrailer) continue;
        const auto was = oldGuidAt.find(after.files[j].relative);
        const auto keptWas = oldGuidAt.find(after.files[kept].relative);
        // Suppressed only if both files were at these paths with this GUID before. If b.cgr had
        // GUID H and now shares G with a.cgr, the note is given for whichever of the two is not
        // the representative.
        if (was != oldGuidAt.end() && was->second == guid && keptWas != oldGuidAt.end() &&
            keptWas->second == guid) {
            continue;  // the two shared their GUID before
        }
        AddChange(changes, ChangeClass::Note, "file-shadowed", guid, after.shown[j],
                  after.groups[j].guidLine, "group " + guid,
                  "has the group GUID of " + after.shown[kept] +
                      " too; once both are stamped the module keeps only one of them");
    }
}

// The totals behind the summary and the exit status. A breaking change counts as either breaking
// or allowed, never both; stale counts allowances, not changes.
struct Counts {
    int breaking = 0;
    int allowed = 0;
    int compatible = 0;
    int notes = 0;
    int stale = 0;
};

// Needs ApplyAllowances to have run first: it reads the allowed mark of each change and the
// matched mark of each allowance.
Counts Count(const std::vector<Change>& changes, const std::vector<Allowance>& allowances) {
    Counts counts;
    for (const Change& change : changes) {
        if (change.changeClass == ChangeClass::Breaking) {
            (change.allowed ? counts.allowed : counts.breaking) += 1;
        } else if (change.changeClass == ChangeClass::Compatible) {
            ++counts.compatible;
        } else {
            ++counts.notes;
        }
    }
    for (const Allowance& allowance : allowances) counts.stale += allowance.matched ? 0 : 1;
    return counts;
}

// Findings go to standard output and the summary to standard error, so piped output holds findings
// only. Counts of 2 breaking, 1 allowed, 0 compatible, 1 note and 1 stale end in "2 breaking (and
// 1 allowed), 0 compatible, 1 note, 1 stale allowance"; the allowed and stale parts are left out
// at zero.
void PrintText(const std::vector<Change>& changes, const std::vector<Allowance>& allowances,
               const std::string& allowFile, const Counts& counts) {
    for (const Change& change : changes) {
        std::cout << change.file << ":" << change.line << ": " << ClassWord(change.changeClass)
                  << (change.allowed ? " (allowed)" : "") << ": " << change.subject << ": "
                  << change.message;
        if (change.allowed) std::cout << "; allowed: " << change.reason;
        std::cout << "\n";
    }
    for (const Allowance& allowance : allowances) {
        if (allowance.matched) continue;
        std::cout << allowFile << ":" << allowance.line << ": stale: " << allowance.kind << " "
                  << allowance.identity << " matches no breaking change\n";
    }
    std::cerr << "vantor-defs diff: " << counts.breaking << " breaking";
    if (counts.allowed > 0) std::cerr << " (and " << counts.allowed << " allowed)";
    std::cerr << ", " << counts.compatible << " compatible, " << counts.notes
              << (counts.notes == 1 ? " note" : " notes");
    if (counts.stale > 0) {
        std::cerr << ", " << counts.stale << " stale allowance" << (counts.stale == 1 ? "" : "s");
    }
    std::cerr << "\n";
}

// Writes the same findings as PrintText, but with the summary inside the document, so standard
// output is one JSON value. The ordered type keeps the keys in the order they are set here.
void PrintJson(const std::vector<Change>& changes, const std::vector<Allowance>& allowances,
               const std::string& allowFile, const Counts& counts) {
    nlohmann::ordered_json document;
    // Set explicitly so that a run without changes gives an empty array; an entry never pushed to
    // would be null or absent.
    document["changes"] = nlohmann::ordered_json::array();
    for (const Change& change : changes) {
        nlohmann::ordered_json entry;
        entry["file"] = change.file;
        entry["line"] = change.line;
        entry["class"] = ClassWord(change.changeClass);
        entry["kind"] = change.kind;
        entry["identity"] = change.identity;
        entry["subject"] = change.subject;
        entry["message"] = change.message;
        entry["allowed"] = change.allowed;
        // The key is present in every entry, null unless the change is allowed, so a reader need
        // not test for it.
        entry["reason"] = change.allowed ? nlohmann::ordered_json(change.reason) : nullptr;
        document["changes"].push_back(entry);
    }
    document["stale"] = nlohmann::ordered_json::array();
    for (const Allowance& allowance : allowances) {
        if (allowance.matched) continue;
        document["stale"].push_back({{"file", allowFile},
                                     {"line", allowance.line},
                                     {"kind", allowance.kind},
                                     {"identity", allowance.identity},
                                     {"reason", allowance.reason}});
    }
    document["summary"] = {{"breaking", counts.breaking},
                           {"allowed", counts.allowed},
                           {"compatible", counts.compatible},
                           {"notes", counts.notes},
                           {"stale", counts.stale}};
    // Paths and texts are bytes as the file system gives them: never a reason to fail.
    std::cout << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << "\n";
}

// A scratch directory removed with everything in it when the comparison ends.
struct Scratch {
    std::string path;
    ~Scratch() {
        std::error_code failure;
        // The path stays empty when no git revision is given, and then there is nothing to remove.
        // The error_code form keeps a failed removal from throwing out of the destructor.
        if (!path.empty()) fs::remove_all(path, failure);
    }
};

}  // namespace

// Settles the old side, checks that both sides exist and are of one kind, reads the allow file and
// both sides, then compares, applies allowances, counts and prints. Each check returns before any
// report is printed, so a report on standard output means both sides were read whole.
int RunDiff(const DiffOptions& options) {
    std::error_code failure;
    std::string oldRoot = options.oldPath;
    std::string oldDisplay = options.oldPath;
    // An interrupt takes effect once the scratch directory is gone.
    const DeferredInterrupts deferred;
    // Must stay declared after deferred: destructors run in reverse order, so the directory is
    // removed before held interrupts are let through, on every return path below.
    Scratch scratch;
    if (!options.gitRevision.empty()) {
        // git would take a leading dash as an option instead of a revision.
        if (options.gitRevision.front() == '-') {
            std::cerr << "vantor-defs diff: --git: not a revision: " << options.gitRevision << "\n";
            return kExitUsage;
        }
        std::string error;
        // With a revision, newPath names both sides: the path to extract and the working copy to
        // compare it with. It is checked before a scratch directory is made.
        if (!fs::exists(options.newPath, failure)) {
            Complain("read", options.newPath, "no such file or directory");
            return kDiffUnreadable;
        }
        if (!MakeTemporaryScratchDirectory(kScratchPrefix, scratch.path, error)) {
            Complain("make a scratch directory for", options.gitRevision, error);
            return kDiffUnreadable;
        }
        bool unknownRevision = false;
        if (!ExtractGitTree(options.gitRevision, options.newPath, scratch.path, unknownRevision,
                            error)) {
            std::cerr << "vantor-defs diff: --git " << options.gitRevision << ": " << error << "\n";
            // A revision git does not know is a mistake in the arguments; other extraction
            // failures count as unreadable input.
            return unknownRevision ? kExitUsage : kDiffUnreadable;
        }
        oldRoot = scratch.path;
        oldDisplay = options.gitRevision + ":" + options.newPath;
        // For a single file the old side is the extracted file, not the directory around it:
        // defs/a.cgr is looked for as a.cgr in the scratch directory.
        if (fs::is_regular_file(options.newPath, failure)) {
            oldRoot = (fs::path(scratch.path) / fs::path(options.newPath).filename()).string();
        }
    }
    for (const std::string& path : {oldRoot, options.newPath}) {
        if (!fs::exists(path, failure)) {
            // Names the old side by its display text, so a path absent from the revision is shown
            // as REV:PATH.
            Complain("read", path == oldRoot ? oldDisplay : path, "no such file or directory");
            return kDiffUnreadable;
        }
    }
    const bool oldIsDirectory = fs::is_directory(oldRoot, failure);
    const bool newIsDirectory = fs::is_directory(options.newPath, failure);
    if (oldIsDirectory != newIsDirectory) {
        std::cerr << "vantor-defs diff: " << oldDisplay << " and " << options.newPath
                  << ": compare two files or two directories\n";
        return kExitUsage;
    }
    std::vector<Allowance> allowances;
    if (!options.allowFile.empty()) {
        int line = 0;
        std::string error;
        if (!ReadAllowList(options.allowFile, allowances, line, error)) {
            if (line > 0) {
                std::cerr << options.allowFile << ":" << line << ": " << error << "\n";
            } else {
                Complain("read", options.allowFile, error);
            }
            return kDiffUnreadable;
        }
    }
    Side before;
    Side after;
    // Both sides are read before either result is tested, so one run reports the unreadable files
    // of both.
    const bool oldRead = ReadSide(oldRoot, oldDisplay, oldIsDirectory, before);
    const bool newRead = ReadSide(options.newPath, options.newPath, newIsDirectory, after);
    if (!oldRead || !newRead) return kDiffUnreadable;

    std::vector<Change> changes;
    if (newIsDirectory) {
        DiffTrees(before, after, changes);
    } else {
        // ReadSide lists exactly one entry for a single file, so index 0 exists on both sides.
        DiffGroups(before.groups[0], before.shown[0], after.groups[0], after.shown[0], changes);
    }
    // Must come before Count and the printing, which read the marks it leaves on changes and
    // allowances.
    ApplyAllowances(changes, allowances);
    const Counts counts = Count(changes, allowances);
    if (options.json) {
        PrintJson(changes, allowances, options.allowFile, counts);
    } else {
        PrintText(changes, allowances, options.allowFile, counts);
    }
    // Allowed breaking changes and stale allowances appear in the report but do not affect the
    // exit status.
    return counts.breaking > 0 ? kDiffBreaking : kDiffNothingBreaking;
}
