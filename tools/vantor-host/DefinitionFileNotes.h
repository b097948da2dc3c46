// DefinitionFileNotes.h - What the host can see of definition group files that the module passes
// over without a word: a file it cannot find or load although it declares what was asked for, a
// copy in the project's Include directory that an edited host file no longer matches, and a file
// that another file of the same group GUID shadows. Each is a note for the user, with the way
// to mend it.
#pragma once

#include <string>
#include <vector>

#include "vantor/Guid.h"

class HostSession;

// "FILE declares NAME but carries no definition trailer: vantor-defs stamp FILE" (or likewise
// for text after the trailer, or a trailer of another GUID) for a file under <project> or
// <app>/Include that declares def, or failing that a definition of def's group; empty when there
// is none.
std::string UnusableFileDeclaring(HostSession& session, const InterfaceDef& def);

// The same for every definition that the group file at path asks for ({group}/{item} setting
// values) while no loaded group carries its group GUID: why a load of it found nothing.
std::vector<std::string> UnusableFilesBehind(HostSession& session, const std::string& path);

// When the group file at path, loaded from <project>/Include, differs from the file of the same
// group GUID that the host's Include tree keeps: "<project>/Include/F.CGR is an older copy of
// <app>/Include/F.CGR; delete it to load the new one" (or that it was changed after it was
// copied); empty otherwise.
std::string StaleCopyNote(HostSession& session, const std::string& path);

// One note per file that the group file at path, just loaded, shadows: the others of its group
// GUID in the tree it came from (the project's or the host's Include tree), which the module's
// scan passed over for it, the one created first.
std::vector<std::string> ShadowedFileNotes(HostSession& session, const std::string& path);
