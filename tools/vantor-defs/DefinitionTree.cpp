// DefinitionTree.cpp - The scan walk of vantor-defs: the module's reach and choice rules applied
// to a real tree, and the project and host trees of an application.
#include "DefinitionTree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>

#include "DefsFileCommands.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "TrailerFiles.h"
#include "definitions/GroupFileEntry.h"
#include "definitions/PathText.h"
#include "vantor/DefinitionTrailer.h"

namespace {

constexpr char kIncludeFolder[] = "Include";

// The file's trailer and the creation time the InterfaceUnique module would read, opening the
// file the way it does, in one open: the open looks at the file once, and its size and creation
// time come from that look (one open, one look, one read of the last 53 bytes, one close). When
// that fails, the host's own read says why in words.
bool ReadTrailerAndCreationTime(const std::string& path, ScannedFile& file, std::string& error) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = handle != INVALID_HANDLE_VALUE;
    unsigned char tail[kDefinitionTrailerSize];
    DWORD got = 0;
    if (ok) {
        // A size or position whose low half reads as the failure value is told apart by the
        // error code, as Windows asks.
        DWORD high = 0;
        SetLastError(ERROR_SUCCESS);
        const DWORD low = GetFileSize(handle, &high);
        const uint64_t size = static_cast<uint64_t>(high) << 32 | low;
        const DWORD wanted = size < sizeof tail ? static_cast<DWORD>(size) : sizeof tail;
        ok = low != INVALID_FILE_SIZE || GetLastError() == ERROR_SUCCESS;
        LONG startHigh = static_cast<LONG>((size - wanted) >> 32);
        SetLastError(ERROR_SUCCESS);
        ok = ok &&
             (SetFilePointer(handle, static_cast<LONG>((size - wanted) & 0xFFFFFFFFu), &startHigh,
                             FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
              GetLastError() == ERROR_SUCCESS) &&
             ReadFile(handle, tail, wanted, &got, nullptr) && got == wanted &&
             GetFileTime(handle, &file.created, nullptr, nullptr);
        CloseHandle(handle);
    }
    if (ok) {
        file.hasTrailer = FindDefinitionTrailer(tail, got, file.guid);
        return true;
    }
    if (ReadFileDefinitionTrailer(path, file.hasTrailer, file.guid, error)) {
        // The host's shared read works: the module's unshared open is what failed, as it does
        // while another program holds the file open.
        error = handle == INVALID_HANDLE_VALUE
                    ? "it cannot be opened without sharing (another program may hold it open)"
                    : "its creation time cannot be read";
    }
    return false;
}

// A path without the separators at its end (a lone separator stays).
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

// The module meets every path in full, from the root of the file system: reach is measured on
// that form, whatever form the root was given in.
struct Walker {
    std::string root;          // as given
    std::string absoluteRoot;  // its absolute form
    std::vector<ScannedFile>& found;

    std::string Absolute(const std::string& path) const {
        return absoluteRoot + path.substr(root.size());
    }

    bool Walk(const std::string& directory, const std::string& relative, bool reachable) {
        PathText composed;
        const std::string absolute = Absolute(directory);
        reachable = reachable && ComposeSearchPattern(composed, absolute.c_str());
        DirectoryListing listing;
        std::string error;
        if (!ListDirectory(directory, kGroupFileExtension, listing, error)) {
            Complain("read directory", directory, error);
            return false;
        }
        bool ok = true;
        for (const std::string& name : listing.files) {
            ScannedFile file;
            file.path = JoinPath(directory, name);
            file.relative = relative.empty() ? name : relative + "/" + name;
            const bool fileReachable =
                reachable && ComposeListedFilePath(composed, absolute.c_str(), name.c_str());
            if (!ReadTrailerAndCreationTime(file.path, file, error)) {
                Complain("read", file.path, error);
                ok = false;
                file.standing = FileStanding::Unreadable;
            } else if (!file.hasTrailer) {
                file.standing = FileStanding::NoTrailer;
            } else {
                file.standing = fileReachable ? FileStanding::Kept : FileStanding::OutOfReach;
            }
            found.push_back(std::move(file));
        }
        for (const std::string& name : listing.directories) {
            const bool below =
                reachable && ComposeListedDirectoryPath(composed, absolute.c_str(), name.c_str());
            ok = Walk(JoinPath(directory, name), relative.empty() ? name : relative + "/" + name,
                      below) &&
                 ok;
        }
        return ok;
    }
};

// Per GUID the module's choice among the files it reaches; the others are shadowed.
struct GuidOrder {
    bool operator()(const GUID& a, const GUID& b) const {
        return std::memcmp(&a, &b, sizeof a) < 0;
    }
};

void ChooseBetweenFiles(std::vector<ScannedFile>& files) {
    std::map<GUID, std::size_t, GuidOrder> kept;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].standing != FileStanding::Kept) continue;
        const auto inserted = kept.emplace(files[i].guid, i);
        if (!inserted.second &&
            OfferedFileReplacesListed(files[inserted.first->second].created, files[i].created)) {
            inserted.first->second = i;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].standing != FileStanding::Kept) continue;
        const std::size_t winner = kept[files[i].guid];
        if (winner != i) {
            files[i].standing = FileStanding::Shadowed;
            files[i].keptBy = winner;
        }
    }
}

std::string AbsolutePath(const std::string& path) {
    std::error_code failure;
    const std::string absolute =
        std::filesystem::absolute(path, failure).lexically_normal().string();
    return failure ? path : WithoutTrailingSeparators(absolute);
}

}  // namespace

bool ScanDefinitionTree(const std::string& root, std::vector<ScannedFile>& files) {
    files.clear();
    Walker walker{WithoutTrailingSeparators(root), "", files};
    walker.absoluteRoot = AbsolutePath(walker.root);
    if (walker.absoluteRoot.size() < walker.root.size()) walker.absoluteRoot = walker.root;
    const bool ok = walker.Walk(walker.root, "", true);
    ChooseBetweenFiles(files);
    return ok;
}

const ScannedFile* KeptFile(const std::vector<ScannedFile>& files, const GUID& groupGuid) {
    for (const ScannedFile& file : files) {
        if (file.standing == FileStanding::Kept && GuidEquals(file.guid, groupGuid)) return &file;
    }
    return nullptr;
}

std::string DescribeStanding(const std::vector<ScannedFile>& files, const ScannedFile& file) {
    switch (file.standing) {
        case FileStanding::Kept:
            return "kept";
        case FileStanding::Shadowed:
            return "shadowed by " + files[file.keptBy].path;
        case FileStanding::OutOfReach:
            return "out of reach";
        case FileStanding::NoTrailer:
            return "no trailer";
        case FileStanding::Unreadable:
            break;
    }
    return "unreadable";
}

std::string FormatFileTime(const FILETIME& time) {
    constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
    const uint64_t ticks = static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    if (ticks < kUnixEpochTicks) return "-";
    const std::time_t seconds = static_cast<std::time_t>((ticks - kUnixEpochTicks) / 10000000u);
    const std::tm* utc = std::gmtime(&seconds);  // one thread: the shared result is safe
    if (utc == nullptr) return "-";
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
    std::snprintf(text + length, sizeof text - length, ".%07uZ",
                  static_cast<unsigned>((ticks - kUnixEpochTicks) % 10000000u));
    return text;
}

bool ScanSearchTrees(const std::string& app, const std::string& projectFile, SearchTrees& trees) {
    trees.projectFile = AbsolutePath(projectFile);
    // The module's own cut: a path that does not fit gives no directory at all.
    PathText directory;
    CopyWholePathText(directory, trees.projectFile.c_str());
    CutBackToDirectory(directory);
    trees.projectRoot = directory;
    trees.projectUsable =
        trees.projectRoot.size() >= static_cast<std::size_t>(kMinimumScanRootLength) &&
        FitsPathText(trees.projectFile.c_str());
    trees.hostRoot = JoinPath(AbsolutePath(app), kIncludeFolder);
    bool ok = true;
    if (trees.projectUsable) ok = ScanDefinitionTree(trees.projectRoot, trees.project);
    std::error_code failure;
    if (std::filesystem::is_directory(trees.hostRoot, failure)) {
        ok = ScanDefinitionTree(trees.hostRoot, trees.host) && ok;
    }
    return ok;
}

std::string ProjectIncludeCopyPath(const SearchTrees& trees, const std::string& hostFile) {
    return JoinPath(JoinPath(trees.projectRoot, kIncludeFolder),
                    std::filesystem::path(hostFile).filename().string());
}
