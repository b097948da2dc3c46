// BenchFakes.h - Minimal object-model channels for benchmarks: every call does the least it can,
// so a figure measures the registry and not the fake. Their operations are defined out of line
// (BenchFakes.cpp), so neither the registry nor a floor benchmark can see through a call.
#pragma once

#include <cstdint>
#include <vector>

#include "vantor/Vantor.h"

// A GUID whose bytes follow from n, never all zero.
inline GUID BenchGuid(uint32_t n) {
    GUID g{};
    g.Data1 = n;
    g.Data2 = static_cast<uint16_t>(n >> 16);
    g.Data3 = 0x4000;
    g.Data4[0] = 0x80;
    g.Data4[7] = static_cast<uint8_t>(n);
    return g;
}

class BenchInstance final : public ClassInstance {
public:
    void ReleaseUniqueID(int) override;
    void SetUniqueID(int id) override;
    int GetUniqueID(int) override;
    int uniqueId = -1;
};

class BenchInterface final : public Interface {
public:
    explicit BenchInterface(const InterfaceDef& d) : def(d) {}
    InterfaceDef GetDef() override;
    int GetInterfaceID() override;
    MemberDefinition* GetMemberDefinition(int) override;
    MemberInstance* GetStoredMember(int, int) override;
    void AddCacheLink(InterfaceCacheLink*, int) override;
    void RemoveCacheLink(InterfaceCacheLink*) override;
    Zem_Channel* GetInterfaceChannel() override;
    void SaveDescription(ZemFileSaver&, int) override;
    InterfaceDescription* LoadDescription(ZemFileLoader&, Zem_ChannelGroup*) override;
    void FreeDescription(InterfaceDescription*) override;
    void SaveInstanceValues(ZemFileSaver&, int, int) override;
    void LoadInstanceValues(ZemFileLoader&, int, Zem_ChannelGroup*, InterfaceDescription*) override;
    void SaveInstanceExtras(ZemFileSaver&, int) override;
    void LoadInstanceExtras(ZemFileLoader&, int, Zem_ChannelGroup*, InterfaceDescription*) override;

    InterfaceDef def;
    int interfaceId = 0;
};

class BenchClass final : public InterfaceCombination {
public:
    explicit BenchClass(const ClassDef& d) : def(d) {}
    ClassDef GetDef() override;
    void CheckInterfaceRemoval(InterfaceDef) override;
    int GetClassInterfaceCount() override;
    // The interface at p, or null outside the positions (no further call to find the count).
    Interface* GetClassInterface(int p) override;
    MemberInstance* GetInstanceMember(int, int, int) override;
    int GetClassStorageIndex(int p) override;
    void ResetInstanceMember(int, int, int) override;
    int GetInstanceStorageIndex(int instanceIndex, int p) override;
    void AdoptInstance(ClassInstance*) override;

    ClassDef def;
    std::vector<Interface*> positions;
    MemberInstance member;
};

// A channel group that only holds channels by index.
class BenchChannelGroup final : public Zem_ChannelGroup {
public:
    const char* GetFileName() override;
    GUID GetGroupGuid() override;
    int GetChannelCount() override;
    Zem_Channel* GetChannel(int index) override;
    int GetTypedChannelCount() override;
    Zem_Channel* GetTypedChannel(int index) override;
    Zem_Channel* FindTypedChannel(const GUID* channelType) override;

    std::vector<Zem_Channel*> channels;  // not owned
};

// A time source that reports a fixed 16 ms frame.
class BenchFrameClock final : public Zem_TimeSource {
public:
    BenchFrameClock();
    double GetElapsedTime() override;
};

// An engine that only holds channel groups by index and makes BenchFrameClock time sources.
class BenchEngine final : public EngineInterface {
public:
    const char* GetApplicationPath() override;
    int GetChannelGroupCount() override;
    Zem_ChannelGroup* GetChannelGroup(int index) override;
    Zem_ChannelGroup* LoadChannelGroup(const char*, int) override;
    void AddEventListener(Zem_Channel*, int) override;
    void RemoveEventListener(Zem_Channel*, int) override;
    Zem_Channel* CreateChannelOfType(const GUID& channelType, int, int) override;

    std::vector<Zem_ChannelGroup*> groups;  // not owned
};
