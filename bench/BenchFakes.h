// BenchFakes.h - Minimal object-model channels for benchmarks: every call does the least it can,
// so a figure measures the registry and not the fake.
#pragma once

#include <vector>

#include "vantor/Vantor.h"

class BenchInstance : public ClassInstance {
public:
    void ReleaseUniqueID(int) override {}
    void SetUniqueID(int id) override { uniqueId = id; }
    int GetUniqueID(int) override { return uniqueId; }
    int uniqueId = -1;
};

class BenchInterface : public Interface {
public:
    explicit BenchInterface(const InterfaceDef& d) : def(d) {}
    InterfaceDef GetDef() override { return def; }
    int GetInterfaceID() override { return interfaceId; }
    MemberDefinition* GetMemberDefinition(int) override { return nullptr; }
    MemberInstance* GetStoredMember(int, int) override { return nullptr; }
    void AddCacheLink(InterfaceCacheLink*, int) override {}
    void RemoveCacheLink(InterfaceCacheLink*) override {}
    Zem_Channel* GetInterfaceChannel() override { return nullptr; }
    void SaveDescription(ZemFileSaver&, int) override {}
    InterfaceDescription* LoadDescription(ZemFileLoader&, Zem_ChannelGroup*) override {
        return nullptr;
    }
    void FreeDescription(InterfaceDescription*) override {}
    void SaveInstanceValues(ZemFileSaver&, int, int) override {}
    void LoadInstanceValues(ZemFileLoader&, int, Zem_ChannelGroup*,
                            InterfaceDescription*) override {}
    void SaveInstanceExtras(ZemFileSaver&, int) override {}
    void LoadInstanceExtras(ZemFileLoader&, int, Zem_ChannelGroup*,
                            InterfaceDescription*) override {}

    InterfaceDef def;
    int interfaceId = 0;
};

class BenchClass : public InterfaceCombination {
public:
    explicit BenchClass(const ClassDef& d) : def(d) {}
    ClassDef GetDef() override { return def; }
    void CheckInterfaceRemoval(InterfaceDef) override {}
    int GetClassInterfaceCount() override { return static_cast<int>(positions.size()); }
    Interface* GetClassInterface(int p) override {
        return p >= 0 && p < GetClassInterfaceCount() ? positions[static_cast<size_t>(p)] : nullptr;
    }
    MemberInstance* GetInstanceMember(int, int, int) override { return &member; }
    int GetClassStorageIndex(int p) override { return p; }
    void ResetInstanceMember(int, int, int) override {}
    int GetInstanceStorageIndex(int instanceIndex, int p) override { return instanceIndex + p; }
    void AdoptInstance(ClassInstance*) override {}

    ClassDef def;
    std::vector<Interface*> positions;
    MemberInstance member;
};
