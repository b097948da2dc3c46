// MsvcTestObjects.h - The object-model channels the MSVC-ABI host test hands the registry: an
// interface with values per storage, a class of positions, an instance, a cache link, a function
// item, and the identities they carry.
#pragma once

#include "registry/Oru_InterfaceUnique.h"
#include "vantor/Vantor.h"

inline constexpr GUID Guid(uint32_t first, uint8_t last) {
    return GUID{first, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, last}};
}

inline constexpr GUID kProjectGroup = Guid(0xA0000001, 0x01);
inline constexpr GUID kLibraryGroup = Guid(0xA0000002, 0x02);
inline constexpr GUID kModelGroup = Guid(0xA0000003, 0x03);
inline constexpr InterfaceDef kAreaInterface = {kModelGroup, Guid(0xB0000001, 0x11)};
inline constexpr InterfaceDef kLegsInterface = {kModelGroup, Guid(0xB0000002, 0x12)};
inline constexpr InterfaceDef kLampInterface = {kLibraryGroup, Guid(0xB0000003, 0x13)};
inline constexpr InterfaceDef kMissingInterface = {Guid(0xA00000FF, 0xFF), Guid(0xB00000FF, 0xFF)};
inline constexpr ClassDef kShapeClass = {kModelGroup, Guid(0xC0000001, 0x21)};
inline constexpr ClassDef kTableClass = {kModelGroup, Guid(0xC0000002, 0x22)};

class TestValue final : public MemberInstance {};

class TestFunction final : public IItemFunction {};

class TestCacheLink final : public InterfaceCacheLink {
public:
    int GetLinkIndex() override { return index; }
    void SetLinkIndex(int value) override { index = value; }
    int index = -1;
};

class TestMember final : public MemberDefinition {
public:
    explicit TestMember(TestValue* value, const bool* isPrivate)
        : value(value), isPrivate(isPrivate) {}
    MemberInstance* GetMemberInstance() override { return value; }
    bool IsPrivate() override { return *isPrivate; }

private:
    TestValue* value;
    const bool* isPrivate;
};

// An interface: one int value per storage, saved and loaded through the transfer objects.
class TestInterface final : public Interface {
public:
    static constexpr int kStorages = 64;

    TestInterface(const InterfaceDef& def, int id)
        : def(def), id(id), member(&ownValue, &privateMember) {}
    InterfaceDef GetDef() override { return def; }
    int GetInterfaceID() override { return id; }
    MemberDefinition* GetMemberDefinition(int index) override {
        return index >= 0 ? &member : nullptr;
    }
    MemberInstance* GetStoredMember(int storage, int memberIndex) override {
        return Stored(storage, memberIndex);
    }
    void AddCacheLink(InterfaceCacheLink* link, int memberIndex) override {
        ++links;
        link->SetLinkIndex(memberIndex);
    }
    void RemoveCacheLink(InterfaceCacheLink*) override { --links; }
    Zem_Channel* GetInterfaceChannel() override { return &carrier; }
    void SaveDescription(ZemFileSaver& saver, int) override { saver.SaveInt(id); }
    InterfaceDescription* LoadDescription(ZemFileLoader& loader, Zem_ChannelGroup*) override {
        int32_t saved = 0;
        loader.ReadInt(saved);
        return reinterpret_cast<InterfaceDescription*>(&descriptionMark);
    }
    void FreeDescription(InterfaceDescription*) override { ++descriptionsFreed; }
    void SaveInstanceValues(ZemFileSaver& saver, int storage, int) override {
        saver.SaveInt(values[Valid(storage)]);
    }
    void LoadInstanceValues(ZemFileLoader& loader, int storage, Zem_ChannelGroup*,
                            InterfaceDescription*) override {
        int32_t value = 0;
        if (loader.ReadInt(value)) values[Valid(storage)] = value;
    }
    void SaveInstanceExtras(ZemFileSaver&, int) override {}
    void LoadInstanceExtras(ZemFileLoader&, int, Zem_ChannelGroup*,
                            InterfaceDescription*) override {}

    TestValue* Stored(int storage, int memberIndex) {
        return &stored[Valid(storage * 4 + memberIndex)];
    }

    InterfaceDef def;
    int id;
    int links = 0;
    int descriptionsFreed = 0;
    int descriptionMark = 0;
    bool privateMember = false;
    int values[kStorages] = {};
    TestValue ownValue;
    TestValue stored[kStorages];
    Zem_Channel carrier;

private:
    static int Valid(int index) { return index >= 0 && index < kStorages ? index : 0; }
    TestMember member;
};

// A class: interfaces at positions; an instance's storage at each position is 10 + 4 * its
// instance index + the position.
class TestClass final : public InterfaceCombination {
public:
    static constexpr int kMaxPositions = 4;

    explicit TestClass(const ClassDef& def) : def(def) {}
    void Add(TestInterface* item) {
        if (count < kMaxPositions) positions[count++] = item;
    }
    static int StorageOf(int instanceIndex, int position) {
        return 10 + 4 * instanceIndex + position;
    }
    TestValue* InstanceMember(int interfaceID, int instanceIndex, int memberIndex) {
        return &values[(interfaceID * 7 + instanceIndex * 3 + memberIndex) % 32];
    }

    ClassDef GetDef() override { return def; }
    void CheckInterfaceRemoval(InterfaceDef) override { ++removalNotices; }
    int GetClassInterfaceCount() override { return count; }
    Interface* GetClassInterface(int position) override {
        return position >= 0 && position < count ? positions[position] : nullptr;
    }
    MemberInstance* GetInstanceMember(int interfaceID, int instanceIndex,
                                      int memberIndex) override {
        return InstanceMember(interfaceID, instanceIndex, memberIndex);
    }
    int GetClassStorageIndex(int position) override { return position; }
    void ResetInstanceMember(int, int, int) override {}
    int GetInstanceStorageIndex(int instanceIndex, int position) override {
        return StorageOf(instanceIndex, position);
    }
    // As a class does in a morph: the old registration goes, the instance is registered once.
    void AdoptInstance(ClassInstance* instance) override {
        if (registry == nullptr || instance == nullptr) return;
        const int oldID = instance->GetUniqueID(0);
        if (oldID >= 0) registry->RemoveUniqueCombinationInstanceInfo(oldID, false);
        registry->GetNewUniqueClassInstanceID(slot, nextInstance++, instance);
    }

    ClassDef def;
    Oru_InterfaceUnique* registry = nullptr;
    int slot = -1;
    int nextInstance = 1;
    int removalNotices = 0;

private:
    TestInterface* positions[kMaxPositions] = {};
    int count = 0;
    TestValue values[32];
};

class TestInstance final : public ClassInstance {
public:
    void ReleaseUniqueID(int value) override { released = value; }
    void SetUniqueID(int value) override { id = value; }
    int GetUniqueID(int) override { return id; }

    int id = -1;
    int released = -1;
};
