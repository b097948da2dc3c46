// GetOrLoad.cpp - Get-or-load of interfaces and classes, and the calls passed on to the
// definition file management.
//
// A miss asks the definition file management to have the engine load the group file, which
// re-enters this channel (registrations, nested get-or-load requests, even the channel's own
// deletion); nothing but the copy of the identity asked for is held across that call.
#include "base/Contained.h"
#include "definitions/InterfaceManagement.h"
#include "registry/ManagementCall.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

constexpr char kInterfaceMissingMessage[] =
    "Error group loaded supposed to have an interface but it was not found ";
constexpr char kInterfaceGroupMessage[] = "interfaceCreation->GetChannelGroup()";
constexpr char kClassMissingMessage[] =
    "Error group loaded supposed to have a class but it was not found ";

// A sink gets a text for a group that came from no file, never a null pointer.
const char* FileNameOf(Zem_ChannelGroup* group) {
    const char* name = group->GetFileName();
    return name != nullptr ? name : "";
}

// The definition channel of the first loaded group, in slot order, whose definition group is
// groupGuid; null when no loaded group carries it.
Zem_DefinitionChannel* FindLoadedDefinition(EngineInterface& engine, const GUID& groupGuid,
                                            Zem_ChannelGroup** groupOut) {
    for (int i = 0; i < engine.GetChannelGroupCount(); ++i) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(i);
        if (group == nullptr || group->GetTypedChannelCount() <= 0) continue;
        Zem_Channel* channel = group->FindTypedChannel(&kDefinitionChannelType);
        if (channel == nullptr) continue;
        // A channel of the definition type is a definition channel by the host's contract.
        auto* definition = static_cast<Zem_DefinitionChannel*>(channel);
        if (GuidEquals(definition->GetDef().groupGuid, groupGuid)) {
            *groupOut = group;
            return definition;
        }
    }
    return nullptr;
}

}  // namespace

// A throw from the host (its groups, the definition channel, the sinks, a group load) ends a
// request with null; the registry holds nothing across those calls that could be left half done.
Interface* Oru_InterfaceUnique::GetOrInitInterface(InterfaceDef def) {
    return Contained<Interface*>(nullptr, [&]() -> Interface* {
        if (Interface* found = GetInterface(def)) return found;
        if (engine != nullptr) {
            Zem_ChannelGroup* group = nullptr;
            if (Zem_DefinitionChannel* definition =
                    FindLoadedDefinition(*engine, def.groupGuid, &group)) {
                // The group is loaded and lacks the interface: the disk is not tried.
                Tell(engine->messageSinkC, kInterfaceMissingMessage, FileNameOf(group));
                if (Zem_ChannelGroup* owner = definition->Zem_Channel::GetChannelGroup()) {
                    Tell(engine->messageSinkC, kInterfaceGroupMessage, FileNameOf(owner));
                }
                return nullptr;
            }
        }
        {
            ManagementCall management(*this);
            if (management) management->LoadGroupForInterface(def);
            if (management.RegistryGone()) return nullptr;
        }
        return GetInterface(def);
    });
}

InterfaceCombination* Oru_InterfaceUnique::GetOrInitInterfaceComb(ClassDef def) {
    return Contained<InterfaceCombination*>(nullptr, [&]() -> InterfaceCombination* {
        if (InterfaceCombination* found = GetInterfaceComb(def)) return found;
        if (engine != nullptr) {
            Zem_ChannelGroup* group = nullptr;
            if (FindLoadedDefinition(*engine, def.groupGuid, &group) != nullptr) {
                Tell(engine->messageSinkC, kClassMissingMessage, FileNameOf(group));
                return nullptr;
            }
        }
        {
            ManagementCall management(*this);
            if (management) management->LoadGroupForClass(def);
            if (management.RegistryGone()) return nullptr;
        }
        return GetInterfaceComb(def);
    });
}

// The GUID is accepted and has no effect: only the path is remembered.
void Oru_InterfaceUnique::SetLoadingGroup(const char* path, GUID /*groupGuid*/) {
    ManagementCall management(*this);
    if (management) management->SetLoadingGroup(path);
}

void Oru_InterfaceUnique::LoadAllProjectFiles() {
    Contained([&] {
        ManagementCall management(*this);
        if (management) management->LoadAllProjectFiles();
    });
}
