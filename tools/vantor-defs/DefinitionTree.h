// DefinitionTree.h - The group files of a directory tree as the InterfaceUnique module's scan
// meets them: its order, its reach and its choice between files of one group GUID (the module's
// own rules, called here), and the two trees an application and a project search.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Win32FileApi.h"
#include "vantor/Guid.h"

// Where a file stands in its tree's scan.
enum class FileStanding {
    Kept,        // the file kept for its group GUID
    Shadowed,    // another file is kept for its group GUID
    OutOfReach,  // its path is too long for the scan: it competes with none
    NoTrailer,   // it carries no definition trailer
    Unreadable,  // its trailer or its creation time cannot be read
};

// One group file met by a scan.
struct ScannedFile {
    std::string path;      // the root as given, then the names below it
    std::string relative;  // below the root, names joined with '/'
    bool hasTrailer = false;
    GUID guid{};  // the trailer's group GUID
    FILETIME created{};
    FileStanding standing = FileStanding::Unreadable;
    std::size_t keptBy = 0;  // Shadowed: the index of the kept file of its GUID
};

// Every group file (.CGR, any case) under root: a directory's files before its subdirectories,
// depth first, names sorted, links to directories not followed. False, each cause said on
// standard error, when a directory or a file could not be read; what could be read is listed.
bool ScanDefinitionTree(const std::string& root, std::vector<ScannedFile>& files);

// The kept file of that group GUID, or null.
const ScannedFile* KeptFile(const std::vector<ScannedFile>& files, const GUID& groupGuid);

// "kept", "shadowed by PATH", "out of reach", "no trailer" or "unreadable".
std::string DescribeStanding(const std::vector<ScannedFile>& files, const ScannedFile& file);

// A FILETIME (100 ns since 1601) as UTC, ISO 8601 with seven decimals; "-" before 1970.
std::string FormatFileTime(const FILETIME& time);

// The trees the module searches for an application and a project group file, in its order.
struct SearchTrees {
    std::string projectFile;     // the project group file, as an absolute path
    std::string projectRoot;     // its directory, cut back as the module cuts it
    bool projectUsable = false;  // the module scans the project tree and copies into it
    std::string hostRoot;        // APP/Include
    std::vector<ScannedFile> project;
    std::vector<ScannedFile> host;
};

// Scans both trees of app and projectFile. False, said on standard error, when a tree could
// not be read whole.
bool ScanSearchTrees(const std::string& app, const std::string& projectFile, SearchTrees& trees);

// Where the module would copy a host file into the project: PROJECT-DIR/Include/NAME.
std::string ProjectIncludeCopyPath(const SearchTrees& trees, const std::string& hostFile);
