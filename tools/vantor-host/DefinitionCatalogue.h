// DefinitionCatalogue.h - The interfaces and classes that the definition group files of a tree
// declare, by name and item GUID, read from the files' text without loading them. It lets a
// user name a definition the registry has not loaded yet; the module still finds the file.
#pragma once

#include <string>
#include <vector>

#include "vantor/Guid.h"

enum class DefinitionKind { Interface, Class };

struct CatalogueEntry {
    DefinitionKind kind;
    std::string name;  // the channel's name in its group file; may be empty
    InterfaceDef def;  // the group's GUID and the item's Guid setting
    std::string file;
};

// Every interface and class declared by the definition group files (.CGR with a definition
// trailer) under each root, files before subdirectories, names sorted. Each file is streamed in
// bounded memory and only its declarations are kept: files of any size cost their reading time
// and no more. Unreadable files, files whose header or declarations do not parse or whose trailer
// and Guid line differ, and links to directories are passed over.
std::vector<CatalogueEntry> ReadCatalogue(const std::vector<std::string>& roots);
