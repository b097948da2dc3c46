// VantorDefs.cpp - vantor-defs: shows, stamps and scans the definition trailers of group files.
//
// Exit codes: 0 done, 1 a file or directory could not be read or written, 2 usage error.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "DefinitionTrailer.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "Win32FileApi.h"
#include "definitions/PathText.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr char kGroupFileExtension[] = "CGR";

void Complain(const std::string& what, const std::string& path, const std::string& why) {
    std::cerr << "vantor-defs: cannot " << what << " " << path << ": " << why << "\n";
}

int Show(const std::string& path) {
    bool hasTrailer = false;
    GUID guid{};
    std::string error;
    if (!ReadFileDefinitionTrailer(path, hasTrailer, guid, error)) {
        Complain("read", path, error);
        return kExitFailure;
    }
    if (hasTrailer) {
        std::cout << FormatGuidText(guid) << "\n";
    } else {
        std::cout << path << " carries no definition trailer\n";
    }
    return 0;
}

int Stamp(const std::string& path, const std::string& guidText) {
    GUID guid{};
    ParseGuidText(guidText, guid, true);  // checked while the arguments were parsed
    std::string error;
    bool replaced = false;
    if (!StampDefinitionFile(path, guid, error, &replaced)) {
        Complain("stamp", path, error);
        return kExitFailure;
    }
    std::cout << path << ": " << FormatGuidText(guid)
              << (replaced ? " (trailer replaced)" : " (trailer appended)") << "\n";
    return 0;
}

// One group file met by a scan.
struct ScannedFile {
    std::string path;
    bool reachable = true;  // within the path lengths the module's scan reaches
    bool readable = false;
    bool hasTrailer = false;
    GUID guid{};
    FILETIME created{};
};

uint64_t Ticks(const FILETIME& time) {
    return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// A FILETIME (100 ns since 1601) as UTC, ISO 8601 with seven decimals.
std::string FormatFileTime(const FILETIME& time) {
    constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
    const uint64_t ticks = Ticks(time);
    if (ticks < kUnixEpochTicks) return "-";
    const std::time_t seconds = static_cast<std::time_t>((ticks - kUnixEpochTicks) / 10000000u);
    const std::tm* utc = std::gmtime(&seconds);  // one thread: the shared result is safe
    if (utc == nullptr) return "-";
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
    std::snprintf(text + length, sizeof text - length, ".%07uZ",
                  static_cast<unsigned>((ticks - kUnixEpochTicks) % 10000000u));
    return text;
}

// The creation time the InterfaceUnique module would read, opening the file the way it does.
bool ReadCreationTime(const std::string& path, FILETIME& created) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileTime(file, &created, nullptr, nullptr) != FALSE;
    CloseHandle(file);
    return ok;
}

// How a path's length is measured as the module meets it: in full, from the root of the file
// system; extra is what the absolute form of the root adds to the text walked.
struct Reach {
    std::size_t extra = 0;
    bool Directory(const std::string& path) const {
        return ScanReachesDirectory(path.size() + extra);
    }
    bool File(const std::string& path) const { return ScanReachesFile(path.size() + extra); }
};

// Files of a directory before its subdirectories, depth first, names sorted: the module's order.
// Below a directory out of the module's reach, every file is out of reach.
bool Walk(const std::string& directory, const Reach& reach, bool reachable,
          std::vector<ScannedFile>& found) {
    reachable = reachable && reach.Directory(directory);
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
        file.reachable = reachable && reach.File(file.path);
        file.readable = ReadFileDefinitionTrailer(file.path, file.hasTrailer, file.guid, error);
        if (file.readable && !ReadCreationTime(file.path, file.created)) {
            file.readable = false;
            error = "its creation time cannot be read";
        }
        if (!file.readable) {
            Complain("read", file.path, error);
            ok = false;
        }
        found.push_back(file);
    }
    for (const std::string& name : listing.directories) {
        ok = Walk(JoinPath(directory, name), reach, reachable, found) && ok;
    }
    return ok;
}

int Scan(const std::string& root) {
    std::vector<ScannedFile> found;
    Reach reach;
    std::error_code failure;
    std::string absolute = std::filesystem::absolute(root, failure).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == kPathSeparator) absolute.pop_back();
    std::string walked = root;
    while (walked.size() > 1 && walked.back() == kPathSeparator) walked.pop_back();
    if (!failure && absolute.size() > walked.size()) reach.extra = absolute.size() - walked.size();
    const bool ok = Walk(walked, reach, true, found);
    // Per GUID the earliest creation time wins; on equal times the file met first stays. A file
    // the module cannot reach competes with none.
    std::map<std::string, size_t> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i].reachable || !found[i].readable || !found[i].hasTrailer) continue;
        const auto inserted = kept.emplace(FormatGuidText(found[i].guid), i);
        if (!inserted.second &&
            CompareFileTime(&found[inserted.first->second].created, &found[i].created) == 1) {
            inserted.first->second = i;
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        const ScannedFile& file = found[i];
        std::cout << file.path << "\t";
        if (!file.readable) {
            std::cout << "-\t-\tunreadable\n";
            continue;
        }
        std::cout << (file.hasTrailer ? FormatGuidText(file.guid) : "-") << "\t"
                  << FormatFileTime(file.created) << "\t";
        if (!file.hasTrailer) {
            std::cout << "no trailer\n";
            continue;
        }
        if (!file.reachable) {
            std::cout << "out of reach\n";
            continue;
        }
        const size_t winner = kept[FormatGuidText(file.guid)];
        if (winner == i) {
            std::cout << "kept\n";
        } else {
            std::cout << "shadowed by " << found[winner].path << "\n";
        }
    }
    return ok ? 0 : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows, stamps and scans the 53-byte definition trailers of group files."};
    app.name("vantor-defs");
    app.require_subcommand(1);
    // Arguments starting with '/' are paths, never options, on every platform.
    app.allow_windows_style_options(false);
    app.footer("Exit status: 0 done, 1 a file could not be read or written, 2 usage error.");

    std::string path;
    std::string guidText;
    CLI::App* show =
        app.add_subcommand("show", "Print the group GUID of FILE's definition trailer");
    show->add_option("FILE", path, "Group file")->required();

    CLI::App* stamp = app.add_subcommand(
        "stamp", "Give FILE the definition trailer of GUID (replacing one it has)");
    stamp->add_option("FILE", path, "Group file")->required();
    stamp->add_option("GUID", guidText, "Group GUID, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}")
        ->required()
        ->check(CLI::Validator(
            [](std::string& text) {
                GUID guid{};
                return ParseGuidText(text, guid, true) ? std::string() : "not a GUID: " + text;
            },
            "GUID"));

    CLI::App* scan = app.add_subcommand(
        "scan",
        "List every group file (.CGR, any case) under DIR: path, GUID, creation time, and "
        "whether it is kept for its GUID, shadowed by an earlier one, has no trailer, or lies out "
        "of the module's reach (a path too long to be scanned)");
    scan->add_option("DIR", path, "Directory tree")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : kExitUsage;
    }
    if (show->parsed()) return Show(path);
    if (stamp->parsed()) return Stamp(path, guidText);
    return Scan(path);
}
