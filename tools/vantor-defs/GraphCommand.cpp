// GraphCommand.cpp - Groups as clusters inside a project and a host cluster, interfaces and
// classes inside their group, an edge from each class to each interface it combines (to the file
// the module would load for it), edges across groups drawn so that they stand out.
#include "GraphCommand.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <system_error>

#include "DefsFileCommands.h"
#include "DefsPlatform.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "ScratchDirectory.h"
#include "SearchSet.h"
#include "vantor/Platform.h"

namespace fs = std::filesystem;

namespace {

// A DOT string: quoted, with '"' and '\' escaped and line ends as DOT's \n.
std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    // Graphviz reads the two characters \n in a label as a line break, so a label is built with
    // real newlines and converted here. The text a"b comes out as "a\"b".
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The index into set.files comes first because copies of one group may lie in several files; with
// the item GUID alone their nodes would merge into one. The quotes are needed too: outside them
// DOT reads a colon as the start of a port.
std::string NodeId(std::size_t fileIndex, const GUID& itemGuid) {
    return Quote("f" + std::to_string(fileIndex) + ":" + FormatGuidText(itemGuid));
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// A path with the project directory written <project> and the application directory <app>, as
// vantor-host writes them: the graph says where files lie without the machine's own paths.
std::string Shorthand(const SearchSet& set, const std::string& text) {
    const std::string app = fs::path(set.trees.hostRoot).parent_path().string();
    std::string shown = text;
    // The project root is replaced before the application directory, which matters when the first
    // lies inside the second: with project /a/proj and application /a, /a/proj/x.CGR becomes
    // <project>/x.CGR and not <app>/proj/x.CGR.
    for (const auto& [root, name] :
         {std::pair<std::string, std::string>{set.trees.projectRoot, "<project>"},
          {app, "<app>"}}) {
        // An empty root would match at every position, so it is passed over. After a replacement
        // the search goes on behind the inserted name.
        for (std::size_t at = shown.find(root); !root.empty() && at != std::string::npos;
             at = shown.find(root, at + name.size())) {
            const std::size_t end = at + root.size();
            // A root counts only as a whole directory name: /a/proj is replaced in /a/proj/x.CGR
            // but not in /a/project2/x.CGR.
            if (end < shown.size() && shown[end] != kPathSeparator) continue;
            shown.replace(at, root.size(), name);
        }
    }
    return shown;
}

void WriteGraph(const SearchSet& set, std::ostream& dot) {
    dot << "digraph definitions {\n"
        << "  graph [rankdir=LR, fontname=\"Helvetica\", fontsize=11, compound=true];\n"
        << "  node [fontname=\"Helvetica\", fontsize=10];\n"
        << "  edge [fontname=\"Helvetica\", fontsize=9];\n";
    // Where the module finds each interface: the node of the file it would load.
    std::map<std::string, std::string> interfaceNode;
    // A pass of its own before any drawing, because a class may combine an interface from a file
    // that comes later in set.files. Only the file taken for its GUID registers interfaces, so an
    // edge never ends in a shadowed or unreachable copy.
    for (std::size_t i = 0; i < set.files.size(); ++i) {
        const SearchFile& file = set.files[i];
        if (&file != FileTaken(set, file.scanned->guid)) continue;
        for (const ChannelDeclared& channel : file.group.channels) {
            if (channel.kind != ChannelKind::Interface) continue;
            // emplace keeps the first entry should one file declare the same interface twice.
            interfaceNode.emplace(IdentityText(file.group.groupGuid, channel.itemGuid),
                                  NodeId(i, channel.itemGuid));
        }
    }
    // Edges are collected and written after the clusters. DOT puts a node into the subgraph that
    // first mentions it, so an edge written inside one cluster could pull the other cluster's
    // interface into it.
    std::ostringstream edges;
    std::map<std::string, std::string> missing;  // identity -> node
    // Project tree first, then host tree. Graphviz draws a box only around subgraphs whose name
    // starts with "cluster", so that prefix must stay.
    for (const bool project : {true, false}) {
        dot << "  subgraph " << (project ? "cluster_project" : "cluster_host") << " {\n"
            << "    label=" << Quote(project ? "project tree <project>" : "host tree <app>/Include")
            << "; style=rounded; color=gray40;\n";
        // i runs over both trees and is not restarted for each one, so it gives the same node ids
        // as the pass above and cluster names that differ between the trees.
        for (std::size_t i = 0; i < set.files.size(); ++i) {
            const SearchFile& file = set.files[i];
            if (file.inProject != project) continue;
            const std::string standing = DescribeSearchStanding(set, file);
            // The text is compared, not scanned->standing: a host file the scan calls Kept may
            // still be shadowed by the project tree, and only DescribeSearchStanding takes that
            // into account.
            const bool kept = standing == "kept";
            const bool outOfReach = file.scanned->standing == FileStanding::OutOfReach;
            // The label has room for a single word of standing; the tooltip carries the full text,
            // with the path of the file that shadows this one.
            dot << "    subgraph cluster_" << i << " {\n"
                << "      label="
                << Quote(FileName(file.scanned->path) + "\n" + FormatGuidText(file.scanned->guid) +
                         "\n" +
                         (kept         ? "kept"
                          : outOfReach ? "out of reach"
                                       : "shadowed"))
                << "; tooltip=" << Quote(Shorthand(set, file.scanned->path + ": " + standing))
                << (kept         ? "; style=solid; color=black"
                    : outOfReach ? "; style=dotted; color=gray50; fontcolor=gray50"
                                 : "; style=dashed; color=gray50; fontcolor=gray50")
                << ";\n";
            // A cluster without nodes gets no box from dot, so an empty group is given a plain
            // text node to stay visible.
            if (file.group.channels.empty()) {
                dot << "      " << Quote("f" + std::to_string(i) + ":empty")
                    << " [label=\"(no interfaces or classes)\", shape=plaintext];\n";
            }
            for (const ChannelDeclared& channel : file.group.channels) {
                if (channel.kind == ChannelKind::Other) continue;
                const bool isClass = channel.kind == ChannelKind::Class;
                dot << "      " << NodeId(i, channel.itemGuid)
                    << " [label=" << Quote(channel.name + "\n" + KindWord(channel.kind))
                    << (isClass ? ", shape=box" : ", shape=ellipse")
                    << (kept ? "" : ", color=gray50, fontcolor=gray50") << "];\n";
                for (const PositionDeclared& position : channel.positions) {
                    const std::string identity =
                        IdentityText(position.interface.groupGuid, position.interface.itemGuid);
                    auto target = interfaceNode.find(identity);
                    std::string node;
                    if (target != interfaceNode.end()) {
                        node = target->second;
                    } else {
                        // One node serves every class that asks for the same missing interface,
                        // since emplace returns the entry already there. The "missing:" prefix
                        // keeps these ids apart from the f0:, f1: ids of real items.
                        node =
                            missing.emplace(identity, Quote("missing:" + identity)).first->second;
                    }
                    // The group GUIDs decide, not the files. A class in a shadowed copy that
                    // combines its own group's interface points into the kept file's cluster, yet
                    // its edge is drawn as an ordinary one.
                    const bool across =
                        !GuidEquals(position.interface.groupGuid, file.group.groupGuid);
                    edges << "  " << NodeId(i, channel.itemGuid) << " -> " << node
                          << " [label=" << Quote(position.label)
                          << (across ? ", color=firebrick, penwidth=2, style=bold" : "")
                          << (kept ? "" : ", color=gray60") << "];\n";
                }
            }
            dot << "    }\n";
        }
        dot << "  }\n";
    }
    // Written outside both tree clusters, as no file that is taken declares these interfaces. The
    // map is sorted by identity, so the same input gives the same text.
    for (const auto& [identity, node] : missing) {
        dot << "  " << node << " [label=" << Quote(identity + "\nnot found")
            << ", shape=octagon, color=firebrick, fontcolor=firebrick];\n";
    }
    dot << edges.str() << "}\n";
}

// dot -Tsvg into a file beside target, put in place only when dot succeeded.
int RenderSvg(const std::string& dotText, const std::string& target) {
    // An interrupt takes effect once the scratch files are gone.
    const DeferredInterrupts deferred;
    std::string scratch;
    std::string error;
    // Nothing has been created yet when this fails, so it may return at once; every later failure
    // has to reach the cleanup at the end.
    if (!MakeTemporaryScratchDirectory(kScratchPrefix, scratch, error)) {
        Complain("make a scratch directory for", target, error);
        return kExitFailure;
    }
    std::error_code failure;
    const std::string dotFile = (fs::path(scratch) / "graph.dot").string();
    // Beside the target, so that the rename stays within one file system and an SVG already there
    // is replaced in one step or left as it was.
    const std::string partial = target + ".partial";
    int status = kExitFailure;
    std::string output;
    int dotStatus = 0;
    // Each step runs only if the one before it succeeded, and status stays a failure until the
    // rename has worked. RunProgram returning false means dot could not be run; a dot that ran and
    // failed shows in dotStatus.
    if (!WriteFileReplacing(dotFile, dotText, error)) {
        Complain("write", dotFile, error);
    } else if (!RunProgram({"dot", "-Tsvg", "-o", partial, dotFile}, output, dotStatus, error)) {
        Complain("run", "dot",
                 error + " (Graphviz's dot renders the graph: Debian package graphviz)");
    } else if (dotStatus != 0) {
        std::cerr << "vantor-defs: dot failed with exit status " << dotStatus << "\n";
    } else {
        fs::rename(partial, target, failure);
        if (failure) {
            Complain("write", target, failure.message());
        } else {
            status = kExitDone;
        }
    }
    // Reached on success and failure alike. After a good rename there is no partial file any more,
    // and removing a path that does not exist is no error; failure is overwritten here and not
    // looked at, so cleanup cannot change the status.
    fs::remove(partial, failure);
    fs::remove_all(scratch, failure);
    return status;
}

}  // namespace

int RunGraph(const std::string& app, const std::string& projectFile, const std::string& svgFile) {
    SearchSet set;
    // One unreadable or unparsed file means no graph at all, so WriteGraph only meets files whose
    // group was read in full.
    if (!ReadSearchSet(app, projectFile, set)) return kExitFailure;
    std::ostringstream dot;
    WriteGraph(set, dot);
    if (svgFile.empty()) {
        std::cout << dot.str();
        return kExitDone;
    }
    return RenderSvg(dot.str(), svgFile);
}
