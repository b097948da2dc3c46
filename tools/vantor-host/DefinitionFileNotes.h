// DefinitionFileNotes.h - What the host can see of definition group files that the module passes
// over without a word: a file it cannot find or load although it declares what was asked for, a
// copy in the project's Include directory that an edited host file no longer matches, and a file
// that another file of the same group GUID shadows. Each is a note for the user, with the way
// to mend it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DefinitionCatalogue.h"
#include "vantor/Guid.h"

class HostSession;

// "FILE declares NAME but carries no definition trailer: vantor-defs stamp FILE" (or likewise
// for text after the trailer, or a trailer of another GUID) for a file under <project> or
// <app>/Include that declares def, or failing that a definition of def's group; empty when there
// is none.
std::string UnusableFileDeclaring(HostSession& session, const InterfaceDef& def);

// The notes on the files of one report of what the module did: each tree is listed, and the
// unusable files are read, at most once however many loads the report holds.
class DefinitionFileNotes {
public:
    explicit DefinitionFileNotes(HostSession& session) : session(session) {}

    // The notes of UnusableFileDeclaring for every definition that the group file at path asks
    // for ({group}/{item} setting values) while no loaded group carries its group GUID: why a
    // load of it found nothing.
    std::vector<std::string> UnusableFilesBehind(const std::string& path);

    // When the group file at path, loaded from <project>/Include, differs from the file of the
    // same group GUID in the host's Include tree: "<project>/Include/F.CGR is an older copy of
    // <app>/Include/F.CGR; delete it to load the new one" (or that it was changed after it was
    // copied); empty otherwise.
    std::string StaleCopy(const std::string& path);

    // One note per file that the group file at path, just loaded, shadows: the others of its
    // group GUID in the tree it came from (the project's or the host's Include tree), which the
    // module's scan passed over for it, the one created first.
    std::vector<std::string> Shadowed(const std::string& path);

private:
    struct StampedFile {
        std::string path;
        GUID guid{};
    };
    // The stamped files of the tree under root, listed on first use.
    const std::vector<StampedFile>& Stamped(const std::string& root);
    std::vector<std::string> OthersOfGroup(const std::string& root, const GUID& guid,
                                           const std::string& path);

    HostSession& session;
    std::vector<std::pair<std::string, std::vector<StampedFile>>> trees;
    bool unusableRead = false;
    std::vector<CatalogueEntry> unusable;
};
