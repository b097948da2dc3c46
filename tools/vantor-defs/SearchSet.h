// SearchSet.h - The definition group files an application and a project offer the module, each
// read, with where it stands in the module's search: graph draws them, which explains them.
#pragma once

#include <string>
#include <vector>

#include "DefinitionModel.h"
#include "DefinitionTree.h"

struct SearchFile {
    const ScannedFile* scanned = nullptr;
    bool inProject = false;  // the project tree; else the host tree
    bool parsed = false;
    GroupDeclared group;
    // Host tree: the project tree keeps a file of the same GUID, so this one is never searched.
    bool shadowedByProject = false;
};

struct SearchSet {
    SearchSet() = default;
    SearchSet(const SearchSet&) = delete;  // files point into trees
    SearchSet& operator=(const SearchSet&) = delete;
    SearchTrees trees;
    std::vector<SearchFile> files;  // the project tree's definition files, then the host tree's
};

// Scans both trees and reads every file with a definition trailer. False, each cause said on
// standard error (FILE:LINE: for a file that does not parse), when something could not be read.
bool ReadSearchSet(const std::string& app, const std::string& projectFile, SearchSet& set);

// "kept", "shadowed by PATH", "shadowed by the project's PATH" or "out of reach".
std::string DescribeSearchStanding(const SearchSet& set, const SearchFile& file);

// The file the module loads for that group GUID, in its order (the project tree, then the host
// tree), or null when neither keeps one.
const SearchFile* FileTaken(const SearchSet& set, const GUID& groupGuid);
