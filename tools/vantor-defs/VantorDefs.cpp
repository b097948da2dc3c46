// VantorDefs.cpp - vantor-defs: shows, stamps, strips and checks group files and their
// definition trailers, and scans trees of them; the command line, and the scan.
//
// Exit codes: 0 done, 1 a file or directory could not be read or written (or a file was
// refused, or does not parse), 2 usage error, 3 show found no trailer.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DefinitionTrailer.h"
#include "DefsFileCommands.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "Win32FileApi.h"
#include "definitions/PathText.h"

namespace {

constexpr char kGroupFileExtension[] = "CGR";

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

// Each command's arguments, as --help lists them beside the command.
struct CommandArguments {
    const char* name;
    const char* arguments;
};
constexpr CommandArguments kCommands[] = {
    {"show", "FILE"},  {"stamp", "FILE [GUID] [--force]"},
    {"strip", "FILE"}, {"check", "[--app DIR] FILE..."},
    {"scan", "DIR"},
};
constexpr char kProgram[] = "vantor-defs";

const char* ArgumentsOf(const std::string& command) {
    for (const CommandArguments& known : kCommands) {
        if (command == known.name) return known.arguments;
    }
    return nullptr;
}

// The command list of --help with each command's arguments, descriptions wrapped.
class CommandListFormatter : public CLI::Formatter {
public:
    std::string make_subcommand(const CLI::App* command) const override {
        constexpr size_t kWidth = 78;
        const char* arguments = ArgumentsOf(command->get_name());
        std::string text =
            "  " + command->get_name() + (arguments ? std::string(" ") + arguments : "");
        std::istringstream words(command->get_description());
        std::string line = text.size() + 2 <= get_column_width() ? text : text + "\n";
        size_t column = line.back() == '\n' ? 0 : line.size();
        for (std::string word; words >> word;) {
            if (column < get_column_width()) {
                line.append(get_column_width() - column, ' ');
                column = get_column_width();
            } else if (column + 1 + word.size() > kWidth) {
                line += "\n" + std::string(get_column_width(), ' ');
                column = get_column_width();
            } else {
                line += ' ';
                ++column;
            }
            line += word;
            column += word.size();
        }
        return line + "\n";
    }
};

// A first argument that names no command or option of the program: said so, with what there is.
bool IsUnknownCommand(int argc, char** argv) {
    if (argc < 2 || ArgumentsOf(argv[1]) != nullptr) return false;
    const std::string first = argv[1];
    if (first == "-h" || first == "--help" || first == "--version") return false;
    std::cerr << kProgram << ": unknown " << (first[0] == '-' ? "option" : "command") << " '"
              << first << "' (the commands:";
    for (const CommandArguments& known : kCommands) std::cerr << " " << known.name;
    std::cerr << "; " << kProgram << " --help says more)\n";
    return true;
}

// A command that takes one group file, into path.
CLI::App* AddFileCommand(CLI::App& app, const char* name, const char* description,
                         std::string& path) {
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("FILE", path, "Group file")->required();
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    if (IsUnknownCommand(argc, argv)) return kExitUsage;
    CLI::App app{
        "Shows, stamps, strips and checks the group files of the stand-in host and their 53-byte "
        "definition trailers, and scans trees of them."};
    app.name(kProgram);
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + VANTOR_DEFS_VERSION);
    // Arguments starting with '/' are paths, never options, on every platform.
    app.allow_windows_style_options(false);
    auto formatter = std::make_shared<CommandListFormatter>();
    formatter->label("SUBCOMMAND", "COMMAND");
    app.formatter(formatter);
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        std::string where = kProgram;
        for (const CLI::App* command : failed->get_subcommands())
            where += " " + command->get_name();
        return where + ": " + e.what() + "\n" + kProgram +
               " --help lists the commands and their arguments.\n";
    });
    app.footer(
        "Exit status: 0 done; 1 a file could not be read or written, was refused, or does not\n"
        "parse (the reason on standard error); 2 usage error; 3 show: the file carries no\n"
        "definition trailer.");

    std::string path;
    std::string guidText;
    bool force = false;
    CLI::App* show = AddFileCommand(
        app, "show",
        "Print the group GUID of FILE's definition trailer (exit status 3: it has none)", path);

    CLI::App* stamp = AddFileCommand(
        app, "stamp",
        "Give FILE the definition trailer of its Guid line, replacing one it has; with GUID, of "
        "that GUID, refused when it differs from the Guid line unless --force is given. A "
        "symbolic link's target is stamped and the link kept",
        path);
    stamp
        ->add_option("GUID", guidText, "Group GUID, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} or bare")
        ->check(CLI::Validator(
            [](std::string& text) {
                GUID guid{};
                return ParseGuidText(text, guid, true) ? std::string() : "not a GUID: " + text;
            },
            "GUID"));
    stamp->add_flag("--force", force, "Stamp GUID even when it differs from the Guid line");

    CLI::App* strip = AddFileCommand(
        app, "strip", "Remove FILE's definition trailer, and any old trailer left inside it", path);
    std::vector<std::string> checked;
    std::string application;
    CLI::App* check = app.add_subcommand(
        "check",
        "Parse each FILE as the host's loader does and report FILE:LINE: reason where it does not "
        "parse; with --app, also look its channel types up in the application's channel modules "
        "and check the object model's settings as the loader does");
    check->add_option("FILE", checked, "Group files")->required();
    check->add_option("--app", application,
                      "Application directory whose channels/ modules give the channel types");

    CLI::App* scan = app.add_subcommand(
        "scan",
        "List every group file (.CGR, any case) under DIR: path, GUID, creation time, and "
        "whether it is kept for its GUID, shadowed by an earlier one, has no trailer, or lies out "
        "of the module's reach (a path too long to be scanned)");
    scan->add_option("DIR", path, "Directory tree")->required();

    for (CLI::App* command : {show, stamp, strip, check, scan}) command->group("Commands");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    if (show->parsed()) return ShowTrailer(path);
    if (stamp->parsed()) return StampFile(path, guidText, force);
    if (strip->parsed()) return StripFile(path);
    if (check->parsed()) return CheckFiles(checked, application);
    return Scan(path);
}
