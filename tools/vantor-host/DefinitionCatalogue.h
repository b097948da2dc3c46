// DefinitionCatalogue.h - The interfaces and classes that the definition group files of a tree
// declare, by name and item GUID, read from the files' text without loading them. It lets a
// user name a definition the registry has not loaded yet; the module still finds the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vantor/Guid.h"

enum class DefinitionKind { Interface, Class };

struct CatalogueEntry {
    DefinitionKind kind;
    std::string name;  // the channel's name in its group file; may be empty
    InterfaceDef def;  // the group's GUID (of its Guid line) and the item's Guid setting
    std::string file;
    // Empty for a definition the module can find. Otherwise why it cannot, and how to mend that,
    // to follow "FILE declares NAME but ": "carries no definition trailer: vantor-defs stamp
    // FILE", or likewise for text after the trailer or a trailer of another GUID.
    std::string problem;
};

// Calls visit with the path of every group file (.CGR, any case) under directory, in the order
// the module's scans meet them: a directory's files before its subdirectories, depth first. A
// directory that cannot be listed, and links to directories, are passed over.
void ForEachGroupFile(const std::string& directory,
                      const std::function<void(const std::string& path)>& visit);

// Every interface and class declared by the definition group files (.CGR with a definition
// trailer) under each root, files before subdirectories, names sorted. Each file is streamed in
// bounded memory and only its declarations are kept: files of any size cost their reading time
// and no more. Unreadable files, files whose header or declarations do not parse, and links to
// directories are passed over; so are .CGR files without an accepted trailer, or whose trailer
// and Guid line differ, unless withUnusable is set: their declarations then come with a problem.
std::vector<CatalogueEntry> ReadCatalogue(const std::vector<std::string>& roots,
                                          bool withUnusable = false);

// "FILE declares NAME but PROBLEM", with the name or, for a channel without one, its identity.
std::string DescribeUnusable(const CatalogueEntry& entry);
