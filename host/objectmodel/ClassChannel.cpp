// ClassChannel.cpp - Classes of the sample object model: settings, interface resolution,
// storage indices, removal notices, member access and adoption of morphed instances.
#include "ClassChannel.h"

#include <algorithm>
#include <new>

#include "SettingsText.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

const std::string kNoLabel;

// True when the interface is still in one of the registry's slots.
bool StillRegistered(Oru_InterfaceUnique* registry, Interface* item) {
    for (int i = 0; i < registry->GetInterfaceCount(); ++i) {
        if (registry->GetInterface(i) == item) return true;
    }
    return false;
}

}  // namespace

ClassChannel::ClassChannel() {
    SetChannelTypeDescriptor(ObjectModelChannelDescriptor(ObjectModelType::Class));
}

ClassChannel::~ClassChannel() {
    for (int i = 0; i < instances.Size(); ++i) {
        AttachedInstance* instance = GetInstance(i);
        if (instance == nullptr) continue;
        DetachInstance(i);
        instance->ClassGone();
    }
    for (Position& position : positions) {
        if (position.item != nullptr) position.item->ReleaseStorage(position.classStorage);
    }
    if (registry != nullptr && ObjectModelRegistry(engine) == registry) {
        registry->RemoveInterfaceComb(this);
    }
}

ClassDef ClassChannel::GetDef() {
    ClassDef def{};
    if (channelGroup != nullptr) def.groupGuid = channelGroup->GetGroupGuid();
    def.itemGuid = itemGuid;
    return def;
}

void ClassChannel::CheckInterfaceRemoval(InterfaceDef def) {
    for (size_t p = 0; p < positions.size(); ++p) {
        InterfaceChannel* item = positions[p].item;
        if (item == nullptr || !GuidEquals(item->GetDef().itemGuid, def.itemGuid)) continue;
        item->ReleaseStorage(positions[p].classStorage);
        positions[p].classStorage = -1;
        for (int i = 0; i < instances.Size(); ++i) {
            if (GetInstance(i) == nullptr) continue;
            item->ReleaseStorage(StorageAt(i, p));
            StorageAt(i, p) = -1;
        }
        positions[p].item = nullptr;
    }
}

Interface* ClassChannel::GetClassInterface(int position) { return GetPositionInterface(position); }

InterfaceChannel* ClassChannel::GetPositionInterface(int position) const {
    if (position < 0 || position >= static_cast<int>(positions.size())) return nullptr;
    return positions[static_cast<size_t>(position)].item;
}

const std::string& ClassChannel::GetPositionLabel(int position) const {
    if (position < 0 || position >= static_cast<int>(positions.size())) return kNoLabel;
    return positions[static_cast<size_t>(position)].label;
}

int ClassChannel::FindPosition(std::string_view label) const {
    const auto found = positionsByLabel.find(std::string(label));
    return found == positionsByLabel.end() ? -1 : found->second;
}

bool ClassChannel::FindValue(std::string_view path, int& position, int& memberIndex) const {
    std::string_view label;
    std::string_view member;
    if (!objectmodel::SplitValuePath(path, label, member)) return false;
    position = FindPosition(label);
    InterfaceChannel* item = GetPositionInterface(position);
    memberIndex = item != nullptr ? item->FindMember(member) : -1;
    return memberIndex >= 0;
}

bool ClassChannel::LocateValue(std::string_view path, size_t ordinal, int& position,
                               int& memberIndex) {
    if (ordinal < locatedValues.size() && locatedValues[ordinal].path == path) {
        position = locatedValues[ordinal].position;
        memberIndex = locatedValues[ordinal].memberIndex;
        // A position whose interface went away holds no value any more.
        return GetPositionInterface(position) != nullptr;
    }
    if (!FindValue(path, position, memberIndex)) return false;
    constexpr size_t kKeptOrdinals = 32;
    if (ordinal < kKeptOrdinals) {
        try {
            if (locatedValues.size() <= ordinal) {
                locatedValues.resize(ordinal + 1, LocatedValue{std::string(), -1, -1});
            }
            locatedValues[ordinal] = LocatedValue{std::string(path), position, memberIndex};
        } catch (const std::bad_alloc&) {
            // Without memory for it the answer is simply not kept.
        }
    }
    return true;
}

int ClassChannel::FindInterfacePosition(int interfaceID) const {
    if (interfaceID < 0) return -1;
    for (size_t p = 0; p < positions.size(); ++p) {
        if (positions[p].item != nullptr && positions[p].item->GetInterfaceID() == interfaceID) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

MemberInstance* ClassChannel::GetInstanceMember(int interfaceID, int instanceIndex,
                                                int memberIndex) {
    const int p = FindInterfacePosition(interfaceID);
    if (GetInstance(instanceIndex) == nullptr || p < 0) return nullptr;
    return positions[static_cast<size_t>(p)].item->GetStoredMember(
        StorageAt(instanceIndex, static_cast<size_t>(p)), memberIndex);
}

int ClassChannel::GetClassStorageIndex(int position) {
    if (GetPositionInterface(position) == nullptr) return -1;
    return positions[static_cast<size_t>(position)].classStorage;
}

MemberValue* ClassChannel::GetClassValue(int position, int memberIndex) {
    InterfaceChannel* item = GetPositionInterface(position);
    if (item == nullptr) return nullptr;
    return static_cast<MemberValue*>(
        item->GetStoredMember(GetClassStorageIndex(position), memberIndex));
}

MemberValue* ClassChannel::GetInstanceValue(int instanceIndex, int position, int memberIndex) {
    InterfaceChannel* item = GetPositionInterface(position);
    if (item == nullptr) return nullptr;
    return static_cast<MemberValue*>(
        item->GetStoredMember(GetInstanceStorageIndex(instanceIndex, position), memberIndex));
}

void ClassChannel::ResetInstanceMember(int instanceIndex, int interfaceID, int memberIndex) {
    const int p = FindInterfacePosition(interfaceID);
    if (GetInstance(instanceIndex) == nullptr || p < 0) return;
    positions[static_cast<size_t>(p)].item->ResetStoredMember(
        StorageAt(instanceIndex, static_cast<size_t>(p)), memberIndex);
}

int ClassChannel::GetInstanceStorageIndex(int instanceIndex, int position) {
    if (GetInstance(instanceIndex) == nullptr || GetPositionInterface(position) == nullptr) {
        return -1;
    }
    return StorageAt(instanceIndex, static_cast<size_t>(position));
}

int ClassChannel::AttachInstance(AttachedInstance* instance) {
    // Room for the row of a new index first (it grows as a vector does, by doubling).
    const size_t rowsNeeded = static_cast<size_t>(instances.Size()) + 1;
    if (instanceStorage.size() < rowsNeeded * positions.size()) {
        instanceStorage.resize(rowsNeeded * positions.size(), -1);
    }
    const int index = instances.Place(instance);
    for (size_t p = 0; p < positions.size(); ++p) {
        InterfaceChannel* item = positions[p].item;
        StorageAt(index, p) = item != nullptr ? item->AllocateStorage() : -1;
    }
    return index;
}

void ClassChannel::DetachInstance(int instanceIndex) {
    if (GetInstance(instanceIndex) == nullptr) return;
    for (size_t p = 0; p < positions.size(); ++p) {
        if (positions[p].item != nullptr)
            positions[p].item->ReleaseStorage(StorageAt(instanceIndex, p));
    }
    instances.Release(instanceIndex);
}

void ClassChannel::AdoptInstance(ClassInstance* instance) {
    auto* target = dynamic_cast<AttachedInstance*>(instance);
    if (target == nullptr || !configured || registry == nullptr ||
        ObjectModelRegistry(engine) != registry) {
        return;
    }
    target->MoveToClass(*this, *registry);
}

void ClassChannel::ForgetPositions() {
    for (Position& position : positions) position.item->ReleaseStorage(position.classStorage);
    positions.clear();
    positionsByLabel.clear();
}

namespace {

// An interface position as the settings give it, before it is resolved.
struct PendingPosition {
    const ChannelSetting* setting;
    std::string label;
    InterfaceDef def;
};

constexpr char kNoSuchValue[] = "the class has no such position and member";

// The class's settings read: its item GUID, its positions in order, its value settings.
bool ReadClassSettings(ChannelSettings settings, GUID& guid, std::vector<PendingPosition>& pending,
                       std::vector<const ChannelSetting*>& values, std::string& error,
                       int& errorLine) {
    bool haveGuid = false;
    for (const ChannelSetting& setting : settings) {
        if (setting.key == "Guid") {
            if (!objectmodel::ReadGuidSetting(setting, guid, error, errorLine)) return false;
            haveGuid = true;
        } else if (setting.key.substr(0, 6) == "value.") {
            values.push_back(&setting);
        } else {
            const std::string_view label = objectmodel::NameAfterPrefix(setting.key, "interface.");
            InterfaceDef def{};
            if (label.empty()) {
                return objectmodel::Refuse(setting,
                                           "unknown key; a class takes Guid, interface.<Label> and "
                                           "value.<Label>.<Member>",
                                           error, errorLine);
            }
            if (!ParseDefText(setting.value, def)) {
                return objectmodel::Refuse(setting, "expected {group GUID}/{interface GUID}", error,
                                           errorLine);
            }
            pending.push_back(PendingPosition{&setting, std::string(label), def});
        }
    }
    return objectmodel::RequireItemGuid(haveGuid, guid, "a class", settings, error, errorLine);
}

}  // namespace

bool ClassChannel::CheckSettings(ChannelSettings settings, std::string& error,
                                 int& errorLine) const {
    GUID guid{};
    std::vector<PendingPosition> pending;
    std::vector<const ChannelSetting*> values;
    if (!ReadClassSettings(settings, guid, pending, values, error, errorLine)) return false;
    // Whether a value's member exists depends on its interface, which another file may hold;
    // its position is the class's own.
    for (const ChannelSetting* setting : values) {
        std::string_view label;
        std::string_view member;
        const bool named = objectmodel::SplitValuePath(setting->key.substr(6), label, member) &&
                           std::any_of(pending.begin(), pending.end(),
                                       [&](const PendingPosition& p) { return p.label == label; });
        if (!named) return objectmodel::Refuse(*setting, kNoSuchValue, error, errorLine);
    }
    return true;
}

bool ClassChannel::Configure(ChannelSettings settings, std::string& error, int& errorLine) {
    const int firstLine = settings.empty() ? 0 : settings.front().line;
    if (configured) {
        error = "the class is configured already";
        errorLine = firstLine;
        return false;
    }
    Oru_InterfaceUnique* found = ObjectModelRegistry(engine);
    if (found == nullptr) {
        error = "a class needs the engine's InterfaceUnique registry, and there is none";
        errorLine = firstLine;
        return false;
    }
    GUID guid{};
    std::vector<PendingPosition> pending;
    std::vector<const ChannelSetting*> values;
    if (!ReadClassSettings(settings, guid, pending, values, error, errorLine)) return false;
    // Resolving may load further definition groups, which re-enter the registry.
    std::vector<Position> resolved;
    for (const PendingPosition& position : pending) {
        Interface* item = found->GetOrInitInterface(position.def);
        auto* own = dynamic_cast<InterfaceChannel*>(item);
        if (item == nullptr) {
            return objectmodel::Refuse(
                *position.setting,
                "no interface " + FormatDefText(position.def) + " is registered or could be loaded",
                error, errorLine);
        }
        if (own == nullptr) {
            return objectmodel::Refuse(*position.setting,
                                       "the interface is not one of this object model", error,
                                       errorLine);
        }
        resolved.push_back(Position{position.label, own, -1});
    }
    // A later load may have failed and taken an earlier interface with its group.
    for (size_t p = 0; p < resolved.size(); ++p) {
        if (!StillRegistered(found, resolved[p].item)) {
            return objectmodel::Refuse(*pending[p].setting,
                                       "the interface went away while the class was loaded", error,
                                       errorLine);
        }
    }
    positions = std::move(resolved);
    // A label given twice names its first position, as a walk from position 0 would find it.
    for (size_t p = 0; p < positions.size(); ++p) {
        positionsByLabel.emplace(positions[p].label, static_cast<int>(p));
    }
    // The class's own values, each read once and all checked before anything is kept.
    std::vector<std::pair<MemberValue*, MemberValue::Reading>> writes;
    for (Position& position : positions) position.classStorage = position.item->AllocateStorage();
    for (const ChannelSetting* setting : values) {
        std::string reason;
        int p = -1;
        int memberIndex = -1;
        MemberValue* target = FindValue(setting->key.substr(6), p, memberIndex)
                                  ? GetClassValue(p, memberIndex)
                                  : nullptr;
        MemberValue::Reading reading;
        if (target == nullptr || !target->Read(setting->value, reading, &reason)) {
            ForgetPositions();
            return objectmodel::Refuse(*setting, target == nullptr ? kNoSuchValue : reason, error,
                                       errorLine);
        }
        writes.emplace_back(target, reading);
    }
    for (const auto& write : writes) write.first->Write(write.second);
    itemGuid = guid;
    classSlot = found->AddInterfaceComb(this);
    // A registry that cannot take the class (out of memory) leaves it unregistered: the class
    // refuses, and its group does not load without it.
    if (classSlot < 0) {
        ForgetPositions();
        error = "the registry could not take the class";
        return false;
    }
    configured = true;
    registry = found;
    return true;
}
