// ObjectModelTypes.cpp - Channel type descriptors of the sample object model, the way to its
// registry, and GUID texts.
#include "ObjectModelTypes.h"

#include <cstring>

#include "StandInEngine.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

struct TypeInfo {
    const char* name;
    GUID guid;
};

const TypeInfo kTypes[] = {{"Interface", kInterfaceChannelType},
                           {"Class", kClassChannelType},
                           {"ClassInstance", kClassInstanceChannelType}};

ChannelType descriptors[3];

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string_view();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

ChannelType* ObjectModelChannelType(ObjectModelType type) {
    const size_t index = static_cast<size_t>(type);
    ChannelType& descriptor = descriptors[index];
    std::memset(descriptor.channelName, 0, sizeof descriptor.channelName);
    std::strncpy(descriptor.channelName, kTypes[index].name, sizeof descriptor.channelName - 1);
    descriptor.typeGuid = kTypes[index].guid;
    descriptor.channelTypeGuid = kTypes[index].guid;
    descriptor.version = 1;
    return &descriptor;
}

Oru_InterfaceUnique* ObjectModelRegistry(EngineInterface* engine) {
    auto* standIn = dynamic_cast<StandInEngine*>(engine);
    if (standIn == nullptr) return nullptr;
    return static_cast<Oru_InterfaceUnique*>(standIn->GetRegistryChannel());
}

bool ParseDefText(std::string_view text, InterfaceDef& def) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    InterfaceDef parsed{};
    if (!ParseGuidText(Trimmed(text.substr(0, slash)), parsed.groupGuid) ||
        !ParseGuidText(Trimmed(text.substr(slash + 1)), parsed.itemGuid)) {
        return false;
    }
    def = parsed;
    return true;
}

std::string FormatDefText(const InterfaceDef& def) {
    return FormatGuidText(def.groupGuid) + "/" + FormatGuidText(def.itemGuid);
}
