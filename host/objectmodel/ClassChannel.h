// ClassChannel.h - The sample object model's class: a channel that combines interfaces at named
// positions, keeps its own values and its instances' storage in them, and adopts instances
// when they are morphed into it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "AttachedInstance.h"
#include "InterfaceChannel.h"
#include "ObjectModelTypes.h"
#include "SlotTable.h"
#include "StandInConfigurable.h"
#include "StandInSettingsCheck.h"

// Settings (see docs/OBJECT_MODEL.md): Guid = {item GUID}; interface.<Label> = {group}/{item},
// one per position in position order; value.<Label>.<Member> = value for the class's own
// values. Configure resolves every interface through the registry (which may load their
// definition groups), and the class then registers itself; it leaves the registry when destroyed.
class VANTOR_OBJECTS_API ClassChannel : public Zem_Channel,
                                        public InterfaceCombination,
                                        public StandInConfigurable,
                                        public StandInSettingsCheck {
public:
    ClassChannel();
    // Instances still attached lose their class and give up their IDs.
    ~ClassChannel() override;

    // ---- InterfaceCombination ----
    ClassDef GetDef() override;
    // Every position whose interface has that item GUID becomes null.
    void CheckInterfaceRemoval(InterfaceDef def) override;
    int GetClassInterfaceCount() override { return static_cast<int>(positions.size()); }
    Interface* GetClassInterface(int position) override;
    // The member of the first position holding the interface with that ID.
    MemberInstance* GetInstanceMember(int interfaceID, int instanceIndex, int memberIndex) override;
    int GetClassStorageIndex(int position) override;
    void ResetInstanceMember(int instanceIndex, int interfaceID, int memberIndex) override;
    int GetInstanceStorageIndex(int instanceIndex, int position) override;
    // Takes an instance of this object model over (AttachedInstance::MoveToClass): its old
    // registration is given up through RemoveUniqueCombinationInstanceInfo (its old class
    // releases its storage), it gets fresh storage here with default values, and it is registered
    // once more through GetNewUniqueClassInstanceID. Under the registry's forced ID (a morph) it
    // keeps its ID.
    void AdoptInstance(ClassInstance* instance) override;

    // ---- Configuration ----
    bool Configure(ChannelSettings settings, std::string& error, int& errorLine) override;
    // What Configure checks before it resolves the interfaces: the keys, the GUID, the
    // identities, and that each value names a position.
    bool CheckSettings(ChannelSettings settings, std::string& error, int& errorLine) const override;
    bool IsConfigured() const { return configured; }

    // ---- For instances and host programs ----
    // The class's slot in the registry (as AddInterfaceComb returned it), or -1.
    int GetClassSlot() const { return classSlot; }
    // The position with that label, or -1.
    int FindPosition(std::string_view label) const;
    const std::string& GetPositionLabel(int position) const;
    InterfaceChannel* GetPositionInterface(int position) const;
    // The value of the class itself, or of one of its instances, at a position; or null.
    MemberValue* GetClassValue(int position, int memberIndex);
    MemberValue* GetInstanceValue(int instanceIndex, int position, int memberIndex);
    // Attached instances, by instance index (null for a free index).
    int GetInstanceSlotCount() const { return instances.Size(); }
    AttachedInstance* GetInstance(int instanceIndex) const {
        AttachedInstance* const* found = instances.Get(instanceIndex);
        return found != nullptr ? *found : nullptr;
    }

private:
    // An instance attaches and detaches itself (AttachInstance, DetachInstance).
    friend class ClassInstanceChannel;
    // Releases the class storage of every position and forgets the positions (a refused
    // configuration).
    void ForgetPositions();
    struct Position {
        std::string label;
        InterfaceChannel* item;  // null once its interface was removed
        int classStorage;
    };
    // Gives the instance fresh storage with default values; returns its instance index.
    int AttachInstance(AttachedInstance* instance);
    // Releases the instance's storage and frees its index.
    void DetachInstance(int instanceIndex);
    // The storage index of an attached instance at a position (both valid).
    int& StorageAt(int instanceIndex, size_t position) {
        return instanceStorage[static_cast<size_t>(instanceIndex) * positions.size() + position];
    }
    int FindInterfacePosition(int interfaceID) const;
    // The position and member index that a value path ("<Label>.<Member>") names; false when
    // the class has no such value.
    bool FindValue(std::string_view path, int& position, int& memberIndex) const;
    // FindValue for an instance's ordinal-th value setting. Instances of a class mostly give the
    // same values in the same order: the answer for the instance before is kept per ordinal and
    // taken when the path is the same.
    bool LocateValue(std::string_view path, size_t ordinal, int& position, int& memberIndex);

    bool configured = false;
    GUID itemGuid{};
    int classSlot = -1;
    Oru_InterfaceUnique* registry = nullptr;  // the one it registered with
    std::vector<Position> positions;
    std::unordered_map<std::string, int> positionsByLabel;
    objectmodel::SlotTable<AttachedInstance*> instances;  // by instance index
    // Per instance index one storage index per position, -1 where the position is null: one row
    // for every instance rather than an allocation each.
    std::vector<int> instanceStorage;
    struct LocatedValue {
        std::string path;
        int position;
        int memberIndex;
    };
    std::vector<LocatedValue> locatedValues;  // by ordinal, for LocateValue
};
