// ObjectModelTypes.cpp - Channel type descriptors and factories of the sample object model, the
// way to its registry, and GUID texts.
#include "ObjectModelTypes.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ClassChannel.h"
#include "ClassInstanceChannel.h"
#include "InterfaceChannel.h"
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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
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

Zem_Channel* CreateObjectModelChannel(ObjectModelType type) {
    switch (type) {
        case ObjectModelType::Interface:
            return new (std::nothrow) InterfaceChannel();
        case ObjectModelType::Class:
            return new (std::nothrow) ClassChannel();
        case ObjectModelType::ClassInstance:
            return new (std::nothrow) ClassInstanceChannel();
    }
    return nullptr;
}

void RegisterObjectModelTypes(StandInEngine& engine) {
    for (ObjectModelType type :
         {ObjectModelType::Interface, ObjectModelType::Class, ObjectModelType::ClassInstance}) {
        engine.RegisterChannelType(kTypes[static_cast<size_t>(type)].guid,
                                   [type] { return CreateObjectModelChannel(type); });
    }
}

Oru_InterfaceUnique* ObjectModelRegistry(EngineInterface* engine) {
    auto* standIn = dynamic_cast<StandInEngine*>(engine);
    if (standIn == nullptr) return nullptr;
    return static_cast<Oru_InterfaceUnique*>(standIn->GetRegistryChannel());
}

bool ParseGuidText(const std::string& text, GUID& guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    uint8_t bytes[16];
    size_t at = 1;
    for (int i = 0; i < 16; ++i) {
        if (at == 9 || at == 14 || at == 19 || at == 24) {
            if (text[at] != '-') return false;
            ++at;
        }
        const int high = HexDigit(text[at]);
        const int low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
        at += 2;
    }
    guid.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                 (uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return true;
}

std::string FormatGuidText(const GUID& guid) {
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

bool ParseDefText(const std::string& text, InterfaceDef& def) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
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
