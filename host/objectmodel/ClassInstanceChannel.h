// ClassInstanceChannel.h - The sample object model's class instance: a channel that belongs to a
// class, has a class-instance ID from the registry, and holds a value per member of each of its
// class's interface positions. Host programs create, drive and destroy instances through it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AttachedInstance.h"
#include "MemberValue.h"
#include "ObjectModelTypes.h"
#include "StandInConfigurable.h"
#include "StandInSettingsCheck.h"

class ClassChannel;

// Settings (see docs/OBJECT_MODEL.md): Class = {group}/{item}; value.<Label>.<Member> = value.
// Values are named by the class's position label and the interface's member name.
class VANTOR_OBJECTS_API ClassInstanceChannel : public AttachedInstance,
                                                public StandInConfigurable,
                                                public StandInSettingsCheck {
public:
    ClassInstanceChannel();
    // Gives up its class-instance ID (its references turn invalid) and its class storage.
    ~ClassInstanceChannel() override;

    // Instances are made by the hundred thousand: they come from a pool of blocks rather than one
    // heap call each (a larger derived class from the heap). Out of memory, the throwing form
    // throws std::bad_alloc and the nothrow form gives null.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* object) noexcept;
    static void operator delete(void* object, const std::nothrow_t&) noexcept;

    // A new instance of the class with that identity, owned by the caller (delete it to destroy
    // it, before the registry and the engine go). The class is found through the registry,
    // which loads its definition group when it is not loaded yet. group becomes the instance's
    // channel group without taking it over (it must outlive the instance; null for none).
    // Null, with the reason in error, when there is no registry or no such class.
    static ClassInstanceChannel* Create(EngineInterface* engine, const ClassDef& classDef,
                                        Zem_ChannelGroup* group, std::string* error);

    // ---- ClassInstance ----
    void ReleaseUniqueID(int id) override;
    void SetUniqueID(int id) override { uniqueID = id; }
    // The class-instance ID, or -1 while it has none.
    int GetUniqueID(int reserved) override;

    // ---- Configuration ----
    bool Configure(ChannelSettings settings, std::string& error, int& errorLine) override;
    // What Configure checks before it looks the class up: the keys, the identity, and that each
    // value is named LABEL.MEMBER.
    bool CheckSettings(ChannelSettings settings, std::string& error, int& errorLine) const override;

    // ---- Host side ----
    // Null once the class is gone.
    ClassChannel* GetClass() const { return classChannel; }
    int GetInstanceIndex() const { return instanceIndex; }
    // The instance's value at a class position, or null.
    MemberValue* GetValue(int position, int memberIndex) const;
    // By "<Label>.<Member>"; null when the class has no such position or member.
    MemberValue* GetValue(std::string_view path) const;
    // At the first position whose interface has that item GUID; null when none has.
    MemberValue* GetValue(const InterfaceDef& def, int memberIndex) const;
    // Writes a value from its text form; false with the reason in error.
    bool SetValue(const std::string& path, const std::string& text, std::string* error);
    // Back to the member's default; false when there is no such value.
    bool ResetValue(const std::string& path);
    // Morphs the instance into the class with that identity through the registry (the class
    // must be registered). True when the instance then belongs to that class.
    bool MorphInto(const ClassDef& classDef);

private:
    // ---- For its class (AttachedInstance) ----
    void ClassGone() override;
    void MoveToClass(ClassChannel& adopter, Oru_InterfaceUnique& adopterRegistry) override;

    // The settings read: the class's identity and the setting that gives it.
    static bool ReadSettings(ChannelSettings settings, ClassDef& classDef,
                             const ChannelSetting*& classSetting, std::string& error,
                             int& errorLine);
    // Joins the class: storage, the values that settings give (value.<Label>.<Member>; other
    // settings are passed over), then the class-instance ID. False with a reason, and refused
    // the value setting that was refused (null when none was).
    bool Join(const ClassDef& classDef, ChannelSettings settings, std::string& error,
              const ChannelSetting*& refused);
    void GiveUpID();
    // The position and member index that "<Label>.<Member>" names; false when there is none.
    bool Locate(std::string_view path, int& position, int& memberIndex) const;

    ClassChannel* classChannel = nullptr;
    int instanceIndex = -1;
    int uniqueID = -1;
    Oru_InterfaceUnique* registry = nullptr;  // the one it registered with
};
