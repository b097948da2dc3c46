// SearchSet.cpp - Both trees of an application and a project, read and ranked as the module
// ranks them.
#include "SearchSet.h"

#include <iostream>

#include "DefsFileCommands.h"

namespace {

void AddTree(const std::vector<ScannedFile>& tree, bool inProject, SearchSet& set, bool& ok) {
    for (const ScannedFile& scanned : tree) {
        // A file without a trailer is no candidate in the search and is left out of the set
        // altogether.
        if (!scanned.hasTrailer) continue;
        SearchFile file;
        // Points into the scanned vector, which must not grow or be replaced while the set is in
        // use.
        file.scanned = &scanned;
        file.inProject = inProject;
        int line = 0;
        std::string error;
        file.parsed = ReadGroupDeclared(scanned.path, file.group, line, error);
        if (!file.parsed) {
            // A line above 0 places a parse error; 0 means there is no line to name. Either way
            // the file is still added, with parsed false, and the loop goes on, so one run reports
            // every bad file.
            if (line > 0) {
                std::cerr << scanned.path << ":" << line << ": " << error << "\n";
            } else {
                Complain("read", scanned.path, error);
            }
            ok = false;
        }
        if (!inProject && scanned.standing == FileStanding::Kept &&
            KeptFile(set.trees.project, scanned.guid) != nullptr) {
            file.shadowedByProject = true;
        }
        set.files.push_back(std::move(file));
    }
}

}  // namespace

bool ReadSearchSet(const std::string& app, const std::string& projectFile, SearchSet& set) {
    // Both trees must be complete before AddTree: it keeps pointers into them, and the host pass
    // looks files up in the project tree.
    bool ok = ScanSearchTrees(app, projectFile, set.trees);
    AddTree(set.trees.project, true, set, ok);
    AddTree(set.trees.host, false, set, ok);
    return ok;
}

std::string DescribeSearchStanding(const SearchSet& set, const SearchFile& file) {
    if (file.shadowedByProject) {
        // KeptFile cannot be null here, because the flag is set only after the same lookup found a
        // file.
        return "shadowed by the project's " + KeptFile(set.trees.project, file.scanned->guid)->path;
    }
    return DescribeStanding(file.inProject ? set.trees.project : set.trees.host, *file.scanned);
}

const SearchFile* FileTaken(const SearchSet& set, const GUID& groupGuid) {
    for (const bool project : {true, false}) {
        for (const SearchFile& file : set.files) {
            if (file.inProject == project && file.scanned->standing == FileStanding::Kept &&
                !file.shadowedByProject && GuidEquals(file.scanned->guid, groupGuid)) {
                return &file;
            }
        }
    }
    return nullptr;
}
