// ReferenceWatch.cpp - The ReferenceWatch channel module: a channel that holds a reference to a
// class instance and shows, in its feedback text at the end of every frame, whether it is valid.
//
// It reaches the InterfaceUnique registry only through the exported class's virtual table
// (registry/Oru_InterfaceUnique.h); it links the engine and the sample object model, never the
// registry module.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "ObjectModelTypes.h"
#include "StandInConfigurable.h"
#include "registry/Oru_InterfaceUnique.h"
#include "vantor/Vantor.h"

namespace {

// {B622D7EF-C471-4E2D-9AFA-671909F12407}: the ReferenceWatch channel type.
constexpr GUID kReferenceWatchType = {
    0xB622D7EF, 0xC471, 0x4E2D, {0x9A, 0xFA, 0x67, 0x19, 0x09, 0xF1, 0x24, 0x07}};
constexpr char kTypeName[] = "ReferenceWatch";
// The host sends event 3 when a frame ends.
constexpr int kFrameEndEvent = 3;

// Group file settings:
//   Instance = NAME   the class instance to watch: a ClassInstance channel of that name that
//                     comes before this channel in the same group
class ReferenceWatch final : public Zem_Channel, public StandInConfigurable {
public:
    ~ReferenceWatch() override {
        if (subscribed) engine->RemoveEventListener(this, kFrameEndEvent);
        // A holder gives its reference back whether or not it is still valid.
        if (registry != nullptr && referenceID >= 0) {
            registry->ReleaseClassInstanceIDRef(instanceID, referenceID);
        }
    }

    bool Configure(ChannelSettings settings, std::string& error, int& errorLine) override {
        // Nothing may leave a module operation as an exception, not even running out of memory.
        try {
            return TakeReference(settings, error, errorLine);
        } catch (const std::exception&) {
            return Refuse(error, "out of memory");
        }
    }

    // Called once the channel is in its group and configured.
    void OneTimeInitialize() override {
        if (referenceID < 0 || subscribed) return;
        engine->AddEventListener(this, kFrameEndEvent);
        subscribed = true;
    }

    void DoEvent(int event, uint64_t /*argument*/) override {
        if (event == kFrameEndEvent) Report();
    }

private:
    static bool Refuse(std::string& error, const char* reason) {
        try {
            error = reason;
        } catch (const std::exception&) {
        }
        return false;
    }

    bool TakeReference(ChannelSettings settings, std::string& error, int& errorLine) {
        const ChannelSetting* instanceSetting = nullptr;
        for (const ChannelSetting& setting : settings) {
            errorLine = setting.line;
            if (setting.key != "Instance") {
                error = "unknown setting '" + std::string(setting.key) +
                        "' (ReferenceWatch takes Instance)";
                return false;
            }
            instanceSetting = &setting;
        }
        if (instanceSetting == nullptr) {
            errorLine = 0;
            return Refuse(error, "Instance = NAME is missing");
        }
        registry = ObjectModelRegistry(engine);
        if (registry == nullptr) return Refuse(error, "the engine has no InterfaceUnique registry");
        const std::string name(instanceSetting->value);
        ClassInstance* instance = FindInstance(name);
        if (instance == nullptr) {
            error = "no class instance '" + name + "' before this channel in its group";
            return false;
        }
        const int id = instance->GetUniqueID(0);
        if (id < 0) {
            error = "'" + name + "' has no class-instance ID";
            return false;
        }
        // The registry's virtual operations, by their place in its virtual table.
        const int reference = registry->GetClassInstanceIDRef(id);
        if (reference < 0) return Refuse(error, "the registry gave no reference");
        std::snprintf(instanceName, sizeof instanceName, "%s", name.c_str());
        instanceID = id;
        referenceID = reference;
        return true;
    }

    // The channels of this channel's group made so far (the group loads in file order).
    ClassInstance* FindInstance(const std::string& name) {
        Zem_ChannelGroup* group = GetChannelGroup();
        for (int i = 0; group != nullptr && i < group->GetChannelCount(); ++i) {
            Zem_Channel* channel = group->GetChannel(i);
            if (channel == nullptr || channel == this || name != channel->GetChannelName()) {
                continue;
            }
            if (GuidEquals(channel->GetChannelType().channelTypeGuid, kClassInstanceChannelType)) {
                return static_cast<ClassInstance*>(channel);
            }
        }
        return nullptr;
    }

    // One line a frame, written without allocating.
    void Report() {
        ++frames;
        char text[160];
        if (registry->GetIfReferenceIsValid(instanceID, referenceID)) {
            const UniqueCombinationInstanceInfo* info =
                registry->GetUniqueCombinationInstanceInfo(instanceID);
            std::snprintf(text, sizeof text,
                          "%s (ID %d, class slot %d): reference %d valid, frame %ld", instanceName,
                          instanceID, info != nullptr ? info->classIndex : -1, referenceID, frames);
        } else {
            std::snprintf(text, sizeof text, "%s (ID %d): reference %d no longer valid, frame %ld",
                          instanceName, instanceID, referenceID, frames);
        }
        if (ChannelFeedback* feedback = GetFeedbackClass()) feedback->SetFeedbackText(text);
    }

    Oru_InterfaceUnique* registry = nullptr;  // not owned; outlives every channel of a group
    char instanceName[Zem_Channel::kNameSize] = {};
    int instanceID = -1;
    int referenceID = -1;
    long frames = 0;
    bool subscribed = false;
};

// Built by the host type's constructor while the module loads.
ChannelType descriptor;

}  // namespace

extern "C" VANTOR_MODULE_EXPORT ChannelType* GetType() {
    static_assert(sizeof kTypeName <= sizeof descriptor.channelName, "the name fits");
    std::memcpy(descriptor.channelName, kTypeName, sizeof kTypeName);
    descriptor.typeGuid = kReferenceWatchType;
    descriptor.channelTypeGuid = kReferenceWatchType;
    descriptor.version = 1;
    return &descriptor;
}

extern "C" VANTOR_MODULE_EXPORT Zem_Channel* InitDLL() {
    return new (std::nothrow) ReferenceWatch();
}
