// HostChannels.h - Channel types of the host that modules use: the definition channel of a
// definition group, the time source, and the directory lister.
//
// A module finds these channels by type GUID and reaches their extra operations through the
// classes below; their virtual operations follow Zem_Channel's and keep this order.
#pragma once

#include "vantor/Channel.h"
#include "vantor/Guid.h"

// {7E93C628-1E42-44C7-B242-3565000C61D5}: every loaded definition group holds one of these.
inline constexpr GUID kDefinitionChannelType = {
    0x7E93C628, 0x1E42, 0x44C7, {0xB2, 0x42, 0x35, 0x65, 0x00, 0x0C, 0x61, 0xD5}};
// Its type name, as a group file's "Channel Definition" line names it.
inline constexpr char kDefinitionChannelName[] = "Definition";

// {F9388FDD-EEEA-459F-9246-E7AC017E0062}: measures frame times.
inline constexpr GUID kTimeSourceChannelType = {
    0xF9388FDD, 0xEEEA, 0x459F, {0x92, 0x46, 0xE7, 0xAC, 0x01, 0x7E, 0x00, 0x62}};

// {5D0E36A1-47C2-4B8E-9A61-0F2C8B7D3E14}: the directory lister of the channel module
// channels/Directory (the host's own type identity for it).
inline constexpr GUID kDirectoryListChannelType = {
    0x5D0E36A1, 0x47C2, 0x4B8E, {0x9A, 0x61, 0x0F, 0x2C, 0x8B, 0x7D, 0x3E, 0x14}};
// Where that module lies: <application>/channels/Directory plus the dynamic-library extension.
inline constexpr char kChannelsFolder[] = "channels";
inline constexpr char kDirectoryModuleName[] = "Directory";

// The definition channel: GetDef's groupGuid is the GUID of the group that holds it.
class Zem_DefinitionChannel : public Zem_Channel {
public:
    virtual InterfaceDef GetDef() = 0;
};

// The time source: GetElapsedTime is the time in seconds since the previous reading.
class Zem_TimeSource : public Zem_Channel {
public:
    virtual double GetElapsedTime() = 0;
};

// Lists one directory: files carrying the filter's extension, and subdirectories unfiltered.
class Zem_DirectoryList : public Zem_Channel {
public:
    // Extension without the dot, such as "CGR"; set before ReadDirectory.
    virtual void SetExtensionFilter(const char* extension) = 0;
    // searchPattern is the directory, the separator and "*.*". False when it cannot be read.
    virtual bool ReadDirectory(const char* searchPattern) = 0;
    virtual int GetListedFileCount() = 0;
    // The name (no directory part) of a listed file, or null past the end.
    virtual const char* GetListedFileName(int index) = 0;
    virtual int GetListedDirectoryCount() = 0;
    virtual const char* GetListedDirectoryName(int index) = 0;
};
