// ClassInstanceChannel.cpp - Class instances of the sample object model: joining a class,
// their class-instance ID, member values, and morphing.
#include "ClassInstanceChannel.h"

#include <new>

#include "ClassChannel.h"
#include "SettingsText.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

std::string NoValueReason(std::string_view path) {
    return "the class has no value " + std::string(path);
}

}  // namespace

ClassInstanceChannel::ClassInstanceChannel() {
    SetChannelTypeDescriptor(*ObjectModelChannelType(ObjectModelType::ClassInstance));
}

ClassInstanceChannel::~ClassInstanceChannel() {
    GiveUpID();
    if (classChannel != nullptr) classChannel->DetachInstance(instanceIndex);
}

ClassInstanceChannel* ClassInstanceChannel::Create(EngineInterface* engine,
                                                   const ClassDef& classDef,
                                                   Zem_ChannelGroup* group, std::string* error) {
    auto* instance = new (std::nothrow) ClassInstanceChannel();
    if (instance == nullptr) {
        if (error != nullptr) *error = "out of memory";
        return nullptr;
    }
    instance->engine = engine;
    instance->SetChannelGroup(group);
    std::string reason;
    int valueIndex = -1;
    if (!instance->Join(classDef, PendingValues(), reason, valueIndex)) {
        delete instance;
        if (error != nullptr) *error = reason;
        return nullptr;
    }
    return instance;
}

void ClassInstanceChannel::GiveUpID() {
    if (uniqueID >= 0 && registry != nullptr && ObjectModelRegistry(engine) == registry) {
        registry->RemoveUniqueCombinationInstanceInfo(uniqueID, false);
    }
    uniqueID = -1;
}

void ClassInstanceChannel::ClassGone() {
    GiveUpID();
    classChannel = nullptr;
    instanceIndex = -1;
}

void ClassInstanceChannel::ReleaseUniqueID(int id) {
    if (id == uniqueID) uniqueID = -1;
}

int ClassInstanceChannel::GetUniqueID(int /*reserved*/) { return uniqueID; }

bool ClassInstanceChannel::Join(const ClassDef& classDef, const PendingValues& values,
                                std::string& error, int& valueIndex) {
    if (classChannel != nullptr) {
        error = "the instance belongs to a class already";
        return false;
    }
    Oru_InterfaceUnique* found = ObjectModelRegistry(engine);
    if (found == nullptr) {
        error = "a class instance needs the engine's InterfaceUnique registry, and there is none";
        return false;
    }
    auto* target = dynamic_cast<ClassChannel*>(found->GetOrInitInterfaceComb(classDef));
    if (target == nullptr) {
        error = "no class " + FormatDefText(AsInterfaceDef(classDef)) +
                " of this object model is registered or could be loaded";
        return false;
    }
    classChannel = target;
    instanceIndex = target->AttachInstance(this);
    // Values are all checked first, so a refused one leaves the instance unjoined.
    std::vector<MemberValue*> targets;
    targets.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        MemberValue* value = GetValue(values[i].first);
        if (value == nullptr || !value->Accepts(values[i].second, &error)) {
            if (value == nullptr) error = NoValueReason(values[i].first);
            valueIndex = static_cast<int>(i);
            target->DetachInstance(instanceIndex);
            classChannel = nullptr;
            instanceIndex = -1;
            return false;
        }
        targets.push_back(value);
    }
    for (size_t i = 0; i < targets.size(); ++i) targets[i]->SetFromText(values[i].second, nullptr);
    registry = found;
    registry->GetNewUniqueClassInstanceID(target->GetClassSlot(), instanceIndex, this);
    return true;
}

bool ClassInstanceChannel::ReadSettings(ChannelSettings settings, ClassDef& classDef,
                                        const ChannelSetting*& classSetting, PendingValues& values,
                                        std::vector<const ChannelSetting*>& valueSettings,
                                        std::string& error, int& errorLine) {
    classSetting = nullptr;
    values.reserve(settings.size());
    valueSettings.reserve(settings.size());
    for (const ChannelSetting& setting : settings) {
        if (setting.key == "Class") {
            if (!ParseDefText(setting.value, classDef)) {
                return objectmodel::Refuse(setting, "expected {group GUID}/{class GUID}", error,
                                           errorLine);
            }
            classSetting = &setting;
        } else if (setting.key.substr(0, 6) == "value.") {
            values.emplace_back(setting.key.substr(6), setting.value);
            valueSettings.push_back(&setting);
        } else {
            return objectmodel::Refuse(setting,
                                       "unknown key; a class instance takes Class and "
                                       "value.<Label>.<Member>",
                                       error, errorLine);
        }
    }
    if (classSetting == nullptr) {
        error = "a class instance needs a Class setting";
        errorLine = settings.empty() ? 0 : settings.front().line;
        return false;
    }
    return true;
}

bool ClassInstanceChannel::CheckSettings(ChannelSettings settings, std::string& error,
                                         int& errorLine) const {
    ClassDef classDef{};
    const ChannelSetting* classSetting = nullptr;
    PendingValues values;
    std::vector<const ChannelSetting*> valueSettings;
    if (!ReadSettings(settings, classDef, classSetting, values, valueSettings, error, errorLine)) {
        return false;
    }
    // Which values exist depends on the class, which another file may hold; their shape not.
    for (size_t i = 0; i < values.size(); ++i) {
        std::string_view label;
        std::string_view member;
        if (!objectmodel::SplitValuePath(values[i].first, label, member)) {
            return objectmodel::Refuse(*valueSettings[i], NoValueReason(values[i].first), error,
                                       errorLine);
        }
    }
    return true;
}

bool ClassInstanceChannel::Configure(ChannelSettings settings, std::string& error, int& errorLine) {
    ClassDef classDef{};
    const ChannelSetting* classSetting = nullptr;
    PendingValues values;
    std::vector<const ChannelSetting*> valueSettings;
    if (!ReadSettings(settings, classDef, classSetting, values, valueSettings, error, errorLine)) {
        return false;
    }
    std::string reason;
    int valueIndex = -1;
    if (!Join(classDef, values, reason, valueIndex)) {
        const ChannelSetting& at =
            valueIndex >= 0 ? *valueSettings[static_cast<size_t>(valueIndex)] : *classSetting;
        return objectmodel::Refuse(at, reason, error, errorLine);
    }
    return true;
}

MemberValue* ClassInstanceChannel::GetValue(int position, int memberIndex) const {
    if (classChannel == nullptr) return nullptr;
    return classChannel->GetInstanceValue(instanceIndex, position, memberIndex);
}

bool ClassInstanceChannel::Locate(std::string_view path, int& position, int& memberIndex) const {
    std::string_view label;
    std::string_view member;
    if (classChannel == nullptr || !objectmodel::SplitValuePath(path, label, member)) return false;
    position = classChannel->FindPosition(label);
    InterfaceChannel* item = classChannel->GetPositionInterface(position);
    memberIndex = item != nullptr ? item->FindMember(member) : -1;
    return memberIndex >= 0;
}

MemberValue* ClassInstanceChannel::GetValue(std::string_view path) const {
    int position = -1;
    int memberIndex = -1;
    return Locate(path, position, memberIndex) ? GetValue(position, memberIndex) : nullptr;
}

MemberValue* ClassInstanceChannel::GetValue(const InterfaceDef& def, int memberIndex) const {
    if (classChannel == nullptr) return nullptr;
    for (int p = 0; p < classChannel->GetClassInterfaceCount(); ++p) {
        InterfaceChannel* item = classChannel->GetPositionInterface(p);
        if (item != nullptr && GuidEquals(item->GetDef().itemGuid, def.itemGuid)) {
            return GetValue(p, memberIndex);
        }
    }
    return nullptr;
}

bool ClassInstanceChannel::SetValue(const std::string& path, const std::string& text,
                                    std::string* error) {
    MemberValue* value = GetValue(path);
    if (value == nullptr) {
        if (error != nullptr) *error = "the instance has no value " + path;
        return false;
    }
    return value->SetFromText(text, error);
}

bool ClassInstanceChannel::ResetValue(const std::string& path) {
    int position = -1;
    int memberIndex = -1;
    if (!Locate(path, position, memberIndex)) return false;
    return classChannel->GetPositionInterface(position)->ResetStoredMember(
        classChannel->GetInstanceStorageIndex(instanceIndex, position), memberIndex);
}

bool ClassInstanceChannel::MorphInto(const ClassDef& classDef) {
    if (uniqueID < 0 || registry == nullptr || ObjectModelRegistry(engine) != registry)
        return false;
    registry->MorphClassInstance(uniqueID, classDef);
    return classChannel != nullptr &&
           GuidEquals(classChannel->GetDef().itemGuid, classDef.itemGuid);
}
