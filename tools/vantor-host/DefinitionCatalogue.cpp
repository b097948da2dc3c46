// DefinitionCatalogue.cpp - Reading interface and class declarations out of definition group
// files with the host's group file parser.
#include "DefinitionCatalogue.h"

#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "ObjectModelTypes.h"

namespace {

constexpr char kGroupFileExtension[] = "CGR";

// The kind a channel line declares, by type name or type GUID; false for other channels.
bool DeclaredKind(const ParsedChannel& channel, DefinitionKind& kind) {
    if (channel.typeIsGuid ? GuidEquals(channel.typeGuid, kInterfaceChannelType)
                           : channel.typeText == "Interface") {
        kind = DefinitionKind::Interface;
        return true;
    }
    if (channel.typeIsGuid ? GuidEquals(channel.typeGuid, kClassChannelType)
                           : channel.typeText == "Class") {
        kind = DefinitionKind::Class;
        return true;
    }
    return false;
}

void AddDeclarations(const std::string& file, std::vector<CatalogueEntry>& entries) {
    std::string bytes;
    std::string error;
    ParsedGroup group;
    GroupFileError parseError;
    if (!ReadRegularFile(file, bytes, error) || !ParseGroupFile(bytes, group, parseError) ||
        !group.hasTrailer) {
        return;
    }
    for (const ParsedChannel& channel : group.channels) {
        DefinitionKind kind;
        if (!DeclaredKind(channel, kind)) continue;
        for (const ChannelSetting& setting : channel.settings) {
            GUID item{};
            if (setting.key != "Guid" || !ParseGuidText(setting.value, item)) continue;
            entries.push_back({kind, channel.name, InterfaceDef{group.groupGuid, item}, file});
        }
    }
}

void AddTree(const std::string& directory, std::vector<CatalogueEntry>& entries) {
    DirectoryListing listing;
    std::string error;
    if (!ListDirectory(directory, kGroupFileExtension, listing, error)) return;
    for (const std::string& name : listing.files)
        AddDeclarations(JoinPath(directory, name), entries);
    for (const std::string& name : listing.directories) AddTree(JoinPath(directory, name), entries);
}

}  // namespace

std::vector<CatalogueEntry> ReadCatalogue(const std::vector<std::string>& roots) {
    std::vector<CatalogueEntry> entries;
    for (const std::string& root : roots) AddTree(root, entries);
    return entries;
}
