// ObjectModelTypes.cpp - Channel type descriptors of the sample object model, the way to its
// registry, and GUID texts.
#include "ObjectModelTypes.h"

#include <cstring>

#include "RememberedCast.h"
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

const ChannelType& ObjectModelChannelDescriptor(ObjectModelType type) {
    struct Made {
        ChannelType types[3];
        Made() {
            for (size_t i = 0; i < 3; ++i) {
                ChannelType& descriptor = types[i];
                std::strncpy(descriptor.channelName, kTypes[i].name,
                             sizeof descriptor.channelName - 1);
                descriptor.typeGuid = kTypes[i].guid;
                descriptor.channelTypeGuid = kTypes[i].guid;
                descriptor.version = 1;
            }
        }
    };
    static const Made made;
    return made.types[static_cast<size_t>(type)];
}

ChannelType* ObjectModelChannelType(ObjectModelType type) {
    ChannelType& descriptor = descriptors[static_cast<size_t>(type)];
    descriptor = ObjectModelChannelDescriptor(type);
    return &descriptor;
}

Oru_InterfaceUnique* ObjectModelRegistry(EngineInterface* engine) {
    // Asked for every instance as it joins and leaves: per thread, the cast is remembered.
    thread_local RememberedCast<StandInEngine, EngineInterface> asStandIn;
    StandInEngine* standIn = asStandIn(engine);
    if (standIn == nullptr) return nullptr;
    return static_cast<Oru_InterfaceUnique*>(standIn->GetRegistryChannel());
}

bool ParseDefText(std::string_view text, InterfaceDef& def) {
    // A scene's instances of a class all name it by the same text: the last few texts read and
    // what they gave are kept, per thread, and a text that is one of them is not read again.
    struct Remembered {
        char text[96];
        size_t size = 0;
        InterfaceDef def{};
    };
    constexpr size_t kRemembered = 4;
    thread_local Remembered remembered[kRemembered];
    thread_local size_t next = 0;
    for (const Remembered& known : remembered) {
        if (known.size == text.size() && known.size > 0 &&
            std::memcmp(text.data(), known.text, known.size) == 0) {
            def = known.def;
            return true;
        }
    }
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    InterfaceDef parsed{};
    if (!ParseGuidText(Trimmed(text.substr(0, slash)), parsed.groupGuid) ||
        !ParseGuidText(Trimmed(text.substr(slash + 1)), parsed.itemGuid)) {
        return false;
    }
    def = parsed;
    if (text.size() <= sizeof remembered[0].text) {
        Remembered& kept = remembered[next];
        next = (next + 1) % kRemembered;
        std::memcpy(kept.text, text.data(), text.size());
        kept.size = text.size();
        kept.def = parsed;
    }
    return true;
}

std::string FormatDefText(const InterfaceDef& def) {
    return FormatGuidText(def.groupGuid) + "/" + FormatGuidText(def.itemGuid);
}
