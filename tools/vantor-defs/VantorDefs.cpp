// VantorDefs.cpp - vantor-defs: shows, stamps, strips and checks group files and their
// definition trailers, and scans trees of them; the command line, and the scan.
//
// Exit codes: 0 done, 1 a file or directory could not be read or written (or a file was
// refused, or does not parse), 2 usage error, 3 show found no trailer.
#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "DefinitionTree.h"
#include "DefsFileCommands.h"
#include "DiffCommand.h"
#include "GraphCommand.h"
#include "GroupFileParser.h"
#include "GuidCommand.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "OutputFormat.h"
#include "WhichCommand.h"
#include "vantor/HostChannels.h"

namespace {

// True when the file parses as a group file that holds no definition channel (a project's own
// group file, say): stamp --definitions-only leaves such a file as it is. A file that cannot be
// read or does not parse is left to stamp, which says why.
bool ParsesWithoutDefinitionChannel(const std::string& path) {
    std::string bytes;
    std::string error;
    ParsedGroup group;
    GroupFileError parseError;
    // Both failures answer false, so the caller goes on to StampFile, which reads the file again
    // and reports the reason.
    if (!ReadRegularFile(path, bytes, error) || !ParseGroupFile(bytes, group, parseError)) {
        return false;
    }
    for (const ParsedChannel& channel : group.channels) {
        // A channel's type may be written as a GUID or as a name, and each form is compared with
        // its own constant. A single definition channel is enough to answer false.
        if (channel.typeIsGuid ? GuidEquals(channel.typeGuid, kDefinitionChannelType)
                               : channel.typeText == kDefinitionChannelName) {
            return false;
        }
    }
    return true;
}

// A listed file's cells after its path.
struct ListingCells {
    std::string guid;
    std::string created;
    std::string standing;
};

ListingCells CellsOf(const std::vector<ScannedFile>& found, const ScannedFile& file) {
    // Dashes stand in for the GUID and the time, so that each line keeps its four columns. A
    // readable file without a trailer has a dash for its GUID only.
    if (file.standing == FileStanding::Unreadable) return {"-", "-", "unreadable"};
    return {file.hasTrailer ? FormatGuidText(file.guid) : "-", FormatFileTime(file.created),
            DescribeStanding(found, file)};
}

int Scan(const std::string& root, OutputFormat format) {
    std::vector<ScannedFile> found;
    // A failed scan still lists what it found; the failure shows only in the exit status.
    const bool ok = ScanDefinitionTree(root, found);
    if (format == OutputFormat::Text) {
        // Tab-separated already, without a header line: written as it is made, a line per file.
        for (const ScannedFile& file : found) {
            const ListingCells cells = CellsOf(found, file);
            std::cout << file.path << '\t' << cells.guid << '\t' << cells.created << '\t'
                      << cells.standing << '\n';
        }
        return ok ? 0 : kExitFailure;
    }
    // The first row holds the column names, and the rows below must keep the same order of cells.
    std::vector<std::vector<std::string>> rows{{"path", "GUID", "created", "standing"}};
    for (const ScannedFile& file : found) {
        ListingCells cells = CellsOf(found, file);
        rows.push_back({file.path, std::move(cells.guid), std::move(cells.created),
                        std::move(cells.standing)});
    }
    WriteMachineTable(std::cout, format, rows);
    return ok ? 0 : kExitFailure;
}

// Each command's arguments, as --help lists them beside the command.
struct CommandArguments {
    const char* name;
    const char* arguments;
};
// Used for more than help: IsUnknownCommand refuses a first argument that is not listed here,
// before CLI11 sees it. A new subcommand therefore needs an entry, with "" if it takes no
// arguments.
constexpr CommandArguments kCommands[] = {
    {"show", "FILE"},
    {"stamp", "FILE [GUID] [--force] [--definitions-only]"},
    {"strip", "FILE"},
    {"check", "[--app DIR] FILE..."},
    {"scan", "DIR [--format text|tsv|json]"},
    {"diff", "OLD NEW | --git REV PATH  [--allow FILE] [--format text|json]"},
    {"graph", "APP PROJECT [--svg FILE]"},
    {"which", "APP PROJECT ITEM"},
    {"guid", ""},
};
constexpr char kProgram[] = "vantor-defs";

const char* ArgumentsOf(const std::string& command) {
    for (const CommandArguments& known : kCommands) {
        if (command == known.name) return known.arguments;
    }
    // Null means the command is unknown. A known command without arguments, such as guid, gives an
    // empty string, so callers must test for null and not for emptiness.
    return nullptr;
}

// The command list of --help with each command's arguments, descriptions wrapped.
class CommandListFormatter : public CLI::Formatter {
public:
    // CLI11 calls this for each subcommand listed in the help. The name and arguments form the
    // left column and the description is wrapped word by word into the right one.
    std::string make_subcommand(const CLI::App* command) const override {
        constexpr size_t kWidth = 78;
        const char* arguments = ArgumentsOf(command->get_name());
        std::string text =
            "  " + command->get_name() + (arguments ? std::string(" ") + arguments : "");
        std::istringstream words(command->get_description());
        // The left part needs two spaces behind it to share its line with the description. With a
        // column width of 30, "  show FILE" (11 characters) fits, while stamp's long argument list
        // pushes the description to the next line.
        std::string line = text.size() + 2 <= get_column_width() ? text : text + "\n";
        // column is the length of the last line only, so it starts at 0 when the left part has
        // just been ended with a newline.
        size_t column = line.back() == '\n' ? 0 : line.size();
        for (std::string word; words >> word;) {
            // True for the first word only: it pads up to the description column, and from then on
            // column never falls below that.
            if (column < get_column_width()) {
                line.append(get_column_width() - column, ' ');
                // No space is added before a word that starts a line, here or after a wrap; the
                // padding already separates it.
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
    // A call without arguments is not dealt with here; it goes on to CLI11, which rejects it
    // because a subcommand is required.
    if (argc < 2 || ArgumentsOf(argv[1]) != nullptr) return false;
    const std::string first = argv[1];
    if (first == "-h" || first == "--help" || first == "--version") return false;
    // An empty first argument is reported as a command: first[0] of an empty std::string is the
    // null character, not '-'.
    std::cerr << kProgram << ": unknown " << (first[0] == '-' ? "option" : "command") << " '"
              << first << "' (the commands:";
    for (const CommandArguments& known : kCommands) std::cerr << " " << known.name;
    std::cerr << "; " << kProgram << " --help says more)\n";
    return true;
}

// A command that takes one group file, into path.
CLI::App* AddFileCommand(CLI::App& app, const char* name, const char* description,
                         std::string& path) {
    // CLI11 keeps a reference to path and fills it during the parse, so the variable must live
    // until then. The same holds for every variable bound in main.
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("FILE", path, "Group file")->required();
    return command;
}

// APP and PROJECT, as vantor-host takes them.
void AddApplicationAndProject(CLI::App& command, std::string& app, std::string& project) {
    command.add_option("APP", app, "Application directory")->required();
    command.add_option("PROJECT", project, "Project group file")->required();
}

}  // namespace

int main(int argc, char** argv) {
    // Runs before the parser is set up, so that a mistyped command is answered with the list of
    // commands.
    if (IsUnknownCommand(argc, argv)) return kExitUsage;
    CLI::App app{
        "Shows, stamps, strips and checks the group files of the stand-in host and their 53-byte "
        "definition trailers, scans trees of them, compares definitions for changes that break "
        "callers, and draws and explains what the module finds."};
    app.name(kProgram);
    // Exactly one subcommand per call. This is what lets several commands share path, force and
    // the APP and PROJECT variables below.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + VANTOR_DEFS_VERSION);
    // Arguments starting with '/' are paths, never options, on every platform.
    app.allow_windows_style_options(false);
    // CLI11 subcommands copy the formatter, the failure message and the option style from their
    // parent when they are created, so these settings must come before the first add_subcommand.
    auto formatter = std::make_shared<CommandListFormatter>();
    formatter->label("SUBCOMMAND", "COMMAND");
    app.formatter(formatter);
    app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
        std::string where = kProgram;
        // get_subcommands lists the subcommands met while parsing, so an error in stamp's
        // arguments starts with "vantor-defs stamp: ".
        for (const CLI::App* command : failed->get_subcommands())
            where += " " + command->get_name();
        return where + ": " + e.what() + "\n" + kProgram +
               " --help lists the commands and their arguments.\n";
    });
    app.footer(
        "Exit status: 0 done; 1 a file could not be read or written, was refused, or does not\n"
        "parse, or which found nothing of that name (the reason on standard error); 2 usage\n"
        "error; 3 show: the file carries no definition trailer.\n"
        "diff: 0 nothing breaking, 1 breaking changes, 2 usage error, 3 a file that cannot be\n"
        "read or does not parse (FILE:LINE: on standard error).");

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
                // A CLI11 validator returns an empty string for a good value and the message for a
                // bad one. The parsed GUID is dropped, as StampFile is given the text. Without the
                // argument, guidText stays empty.
                GUID guid{};
                return ParseGuidText(text, guid, true) ? std::string() : "not a GUID: " + text;
            },
            "GUID"));
    stamp->add_flag("--force", force,
                    "Stamp GUID even when it differs from the Guid line, or after an ending that "
                    "the host takes for a trailer but that stamp did not write (nothing is cut)");
    bool definitionsOnly = false;
    stamp->add_flag("--definitions-only", definitionsOnly,
                    "Leave FILE as it is when it holds no Definition channel (a project's own "
                    "group file): only definition group files carry a trailer");

    CLI::App* strip = AddFileCommand(
        app, "strip", "Remove FILE's definition trailer, and any old trailer left inside it", path);
    // The same variable as stamp's --force, though the flag permits something different here.
    strip->add_flag("--force", force,
                    "Cut the last 53 bytes also when they are no trailer as stamp writes it but "
                    "the host takes them for one");
    // Takes one file or more. application stays empty without --app, and CheckFiles receives it
    // like that.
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
    // The default stays when --format is absent. The IsMember check turns any other word into a
    // usage error during the parse.
    std::string scanFormat = "text";
    scan->add_option("--format", scanFormat,
                     "text (the default: path, GUID, time, standing, tab-separated), tsv (the "
                     "same with a header line, cells escaped) or json (JSON Lines)")
        ->check(CLI::IsMember({"text", "tsv", "json"}));

    DiffOptions diffOptions;
    std::vector<std::string> diffPaths;
    std::string format = "text";
    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compare two group files, or two trees of them matched by group GUID (or PATH with its "
        "state at git revision REV): one line per difference, FILE:LINE: breaking|compatible|"
        "note: what and why. --allow FILE accepts breaks, each with its reason");
    // One or two paths are accepted because the right number depends on --git, which may come
    // later on the command line; the exact count is checked after the parse.
    diff->add_option("OLD NEW", diffPaths, "Two files or two directories; with --git, one PATH")
        ->expected(1, 2);
    diff->add_option("--allow", diffOptions.allowFile,
                     "Accepted breaks, one a line: KIND IDENTITY: REASON");
    diff->add_option("--format", format, "text (the default) or json")
        ->check(CLI::IsMember({"text", "json"}));
    diff->add_option("--git", diffOptions.gitRevision,
                     "Compare PATH with its state at this git revision");

    std::string appDirectory;
    std::string project;
    std::string svg;
    std::string item;
    CLI::App* graph = app.add_subcommand(
        "graph",
        "The definitions the module finds for APP (the application directory) and PROJECT (the "
        "project group file) as a Graphviz DOT graph: groups as clusters in the project and host "
        "trees (kept, shadowed, out of reach), each class's edges to its interfaces, edges "
        "across groups in bold red. --svg FILE renders it with Graphviz's dot");
    AddApplicationAndProject(*graph, appDirectory, project);
    graph->add_option("--svg", svg, "Write the graph rendered as SVG to FILE");
    CLI::App* which = app.add_subcommand(
        "which",
        "The search chain the module follows for ITEM ({group}/{item}, a group or item GUID, or "
        "an interface's or class's name): the project tree, then the host tree and the copy into "
        "the project's Include, each candidate file with its creation time and why it is taken, "
        "shadowed or out of reach");
    AddApplicationAndProject(*which, appDirectory, project);
    which->add_option("ITEM", item, "What to look for")->required();

    CLI::App* guid = app.add_subcommand(
        "guid",
        "Print a new random GUID, for a Guid line or a channel type: as text, then as a C "
        "initializer");

    // Puts the commands under one heading in --help. One left out of this list would appear under
    // CLI11's default heading instead.
    for (CLI::App* command : {show, stamp, strip, check, scan, diff, graph, which, guid}) {
        command->group("Commands");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version; exit prints their text and returns 0. For
        // real errors it returns numbers of its own, which are all turned into the usage status
        // here.
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    // One command has been parsed at this point, so the order of these tests does not matter. scan
    // has no test: it is what remains at the end.
    if (show->parsed()) return ShowTrailer(path);
    if (stamp->parsed()) {
        // Leaving such a file alone counts as success, so stamp can be run over a mix of group
        // files without failing on a project's own.
        if (definitionsOnly && ParsesWithoutDefinitionChannel(path)) {
            std::cout << path << ": no Definition channel (left as it is)\n";
            return kExitDone;
        }
        return StampFile(path, guidText, force);
    }
    if (strip->parsed()) return StripFile(path, force);
    if (check->parsed()) return CheckFiles(checked, application);
    if (diff->parsed()) {
        // With --git the old side comes from the revision, so only one path is wanted. An empty
        // revision counts as no --git, and two paths are then needed.
        const std::size_t wanted = diffOptions.gitRevision.empty() ? 2 : 1;
        if (diffPaths.size() != wanted) {
            std::cerr << kProgram << " diff: "
                      << (wanted == 2 ? "give OLD and NEW" : "with --git, give one PATH") << "\n"
                      << kProgram << " --help lists the commands and their arguments.\n";
            return kExitUsage;
        }
        // oldPath stays empty with --git. back() is NEW when there are two paths and the single
        // PATH otherwise; the count check above guarantees that the list is not empty.
        diffOptions.oldPath = wanted == 2 ? diffPaths[0] : "";
        diffOptions.newPath = diffPaths.back();
        diffOptions.json = format == "json";
        return RunDiff(diffOptions);
    }
    if (graph->parsed()) return RunGraph(appDirectory, project, svg);
    if (which->parsed()) return RunWhich(appDirectory, project, item);
    if (guid->parsed()) return RunGuid();
    OutputFormat scanAs = OutputFormat::Text;
    // The result is not tested, because scanFormat has already passed the IsMember check.
    ParseOutputFormat(scanFormat, scanAs);
    return Scan(path, scanAs);
}
