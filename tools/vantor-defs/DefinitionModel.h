// DefinitionModel.h - What a group file declares, read with the host's own parser: the group's
// GUID, its interfaces with their members in member-index order, its classes with their
// interface positions in position order and own values, and its other channels, each with the
// line it is declared on. diff, graph and which work on this.
#pragma once

#include <string>
#include <vector>

#include "vantor/Guid.h"

struct MemberDeclared {
    std::string name;
    bool isPrivate = false;
    std::string kind;          // "number" or "text"
    std::string defaultValue;  // as written, trimmed
    int line = 0;
};

struct PositionDeclared {
    std::string label;
    InterfaceDef interface {};  // the interface at that position
    int line = 0;
};

struct ValueDeclared {
    std::string key;  // Label.Member
    std::string value;
    int line = 0;
};

enum class ChannelKind { Interface, Class, Other };

struct ChannelDeclared {
    ChannelKind kind = ChannelKind::Other;
    std::string type;  // the type as written
    std::string name;
    int line = 0;
    GUID itemGuid{};                          // Interface and Class: the Guid setting
    std::vector<MemberDeclared> members;      // Interface
    std::vector<PositionDeclared> positions;  // Class
    std::vector<ValueDeclared> values;        // Class
};

struct GroupDeclared {
    std::string path;
    GUID groupGuid{};
    int guidLine = 0;
    bool hasTrailer = false;
    std::vector<ChannelDeclared> channels;
};

// "Interface" or "Class" (or "channel" for another kind).
const char* KindWord(ChannelKind kind);

// {group}/{item}, as settings write an identity.
std::string IdentityText(const GUID& groupGuid, const GUID& itemGuid);

// Reads and parses the file at path. False with FILE-relative line and reason when it cannot be
// read (line 0), does not parse, or declares an interface or class the object model would refuse
// for want of its identity (no or a malformed Guid, a malformed member or position).
bool ReadGroupDeclared(const std::string& path, GroupDeclared& group, int& errorLine,
                       std::string& error);
