// InterfaceChannel.h - The sample object model's interface: a channel that declares typed
// members, keeps their values per storage index, holds cache links, and saves and loads its
// description and instance values for morphing.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "MemberValue.h"
#include "ObjectModelTypes.h"
#include "SlotTable.h"
#include "StandInConfigurable.h"
#include "StandInSettingsCheck.h"
#include "ValueRows.h"

// A member as the registry sees it: its declaration and the interface's own value.
class VANTOR_OBJECTS_API InterfaceMember : public MemberDefinition {
public:
    explicit InterfaceMember(const MemberDeclaration& declaration)
        : declaration(declaration), ownValue(declaration.defaultValue) {}
    MemberInstance* GetMemberInstance() override { return &ownValue; }
    bool IsPrivate() override { return declaration.isPrivate; }

    const MemberDeclaration declaration;
    MemberValue ownValue;
};

// A cache link a caller owns; the interface that holds it sets its index, and sets it back to -1
// when it gives the link up or goes away.
class VANTOR_OBJECTS_API MemberCacheLink : public InterfaceCacheLink {
public:
    int GetLinkIndex() override { return linkIndex; }
    void SetLinkIndex(int index) override { linkIndex = index; }

private:
    int linkIndex = -1;
};

// Settings (see docs/OBJECT_MODEL.md): Guid = {item GUID}; member.<Name> = [private]
// number|text [default], in member-index order. Registers with the registry once configured,
// leaves it when destroyed.
class VANTOR_OBJECTS_API InterfaceChannel : public Zem_Channel,
                                            public Interface,
                                            public StandInConfigurable,
                                            public StandInSettingsCheck {
public:
    InterfaceChannel();
    ~InterfaceChannel() override;

    // ---- Interface ----
    // groupGuid is the GUID of the channel's group (zero without one).
    InterfaceDef GetDef() override;
    // The interface's slot in the registry; -1 while unregistered.
    int GetInterfaceID() override { return interfaceID; }
    MemberDefinition* GetMemberDefinition(int memberIndex) override;
    MemberInstance* GetStoredMember(int storageIndex, int memberIndex) override;
    // Takes the link for that member (a valid index only) and sets its link index.
    void AddCacheLink(InterfaceCacheLink* link, int memberIndex) override;
    void RemoveCacheLink(InterfaceCacheLink* link) override;
    Zem_Channel* GetInterfaceChannel() override { return this; }
    // The saved blocks start with a tag and a count; a load that finds a wrong tag, a count that
    // does not match the description, or too few bytes changes nothing.
    void SaveDescription(ZemFileSaver& saver, int reserved) override;
    InterfaceDescription* LoadDescription(ZemFileLoader& loader, Zem_ChannelGroup* group) override;
    void FreeDescription(InterfaceDescription* description) override;
    void SaveInstanceValues(ZemFileSaver& saver, int storageIndex, int reserved) override;
    void LoadInstanceValues(ZemFileLoader& loader, int storageIndex, Zem_ChannelGroup* group,
                            InterfaceDescription* description) override;
    void SaveInstanceExtras(ZemFileSaver& saver, int storageIndex) override;
    void LoadInstanceExtras(ZemFileLoader& loader, int storageIndex, Zem_ChannelGroup* group,
                            InterfaceDescription* description) override;

    // ---- Configuration ----
    bool Configure(ChannelSettings settings, std::string& error, int& errorLine) override;
    // Everything Configure checks but the registry's taking the interface.
    bool CheckSettings(ChannelSettings settings, std::string& error, int& errorLine) const override;
    bool IsConfigured() const { return configured; }

    // ---- Members and storage, for classes and host programs ----
    int GetMemberCount() const { return static_cast<int>(members.size()); }
    // The member's index, or -1.
    int FindMember(std::string_view name) const;
    const MemberDeclaration* GetDeclaration(int memberIndex) const;
    // A new storage index whose values are the members' defaults.
    int AllocateStorage();
    // Frees the storage; its values' pointers die with it. Unknown indices are ignored.
    void ReleaseStorage(int storageIndex);
    int GetStorageCount() const { return storages.UsedCount(); }  // storages in use
    // Back to the default, not assigned. False for an unknown storage or member.
    bool ResetStoredMember(int storageIndex, int memberIndex);
    // The member a held link was given for, or -1 when this interface does not hold it.
    int GetLinkedMember(InterfaceCacheLink* link) const;

private:
    struct CacheLinkSlot {
        InterfaceCacheLink* link;
        int memberIndex;
    };
    // The values of a storage (StorageWidth() of them), or null.
    MemberValue* Storage(int storageIndex) const { return storages.Row(storageIndex); }
    size_t StorageWidth() const { return storages.Width(); }
    int FindLinkSlot(InterfaceCacheLink* link) const;

    bool configured = false;
    GUID itemGuid{};
    int interfaceID = -1;
    Oru_InterfaceUnique* registry = nullptr;  // the one it registered with
    std::vector<std::unique_ptr<InterfaceMember>> members;
    std::unordered_map<std::string, int> membersByName;
    objectmodel::ValueRows storages;                         // by storage index
    objectmodel::SlotTable<CacheLinkSlot> cacheLinks;        // by link index
    std::unordered_map<InterfaceCacheLink*, int> linkSlots;  // each held link's slot
};
