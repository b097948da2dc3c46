// WhichCommand.h - vantor-defs which: the search chain the module follows for a definition, in
// its order, with every candidate file and why it is taken, shadowed or out of reach.
#pragma once

#include <string>

// item: {group GUID}/{item GUID}, a GUID (a group's, else an item's), or an interface's or a
// class's name (exactly, else without regard to case). Exit status: 0 explained, 1 a file could
// not be read or the name names nothing on disk.
int RunWhich(const std::string& app, const std::string& projectFile, const std::string& item);
