// ObjectModel.h - The scripting layer's object-model channels as the registry sees them.
//
// Sibling modules implement these; the registry only calls the operations below. Virtual orders
// are binary interface: never reorder, only append.
#pragma once

#include "vantor/Channel.h"
#include "vantor/Guid.h"

class ZemFileLoader;
class ZemFileSaver;
class Zem_ChannelGroup;
class ClassInstance;

// The value of one member: passed through and stored by the registry, never called.
class MemberInstance {
public:
    virtual ~MemberInstance() = default;
};

// A script function item: remembered by the registry as the current function, never called.
class IItemFunction {
public:
    virtual ~IItemFunction() = default;
};

// What an interface's LoadDescription returns and FreeDescription releases; defined by the
// interface's own implementation.
struct InterfaceDescription;

// One member of an interface, as the interface defines it.
class MemberDefinition {
public:
    virtual ~MemberDefinition() = default;
    // The value that the member definition itself holds (the interface's own value).
    virtual MemberInstance* GetMemberInstance() = 0;
    virtual bool IsPrivate() = 0;
};

// A caller's link to an interface member; -1 as link index means no interface holds it.
class InterfaceCacheLink {
public:
    virtual ~InterfaceCacheLink() = default;
    virtual int GetLinkIndex() = 0;
    virtual void SetLinkIndex(int index) = 0;
};

class Interface {
public:
    virtual ~Interface() = default;
    virtual InterfaceDef GetDef() = 0;
    virtual int GetInterfaceID() = 0;
    virtual MemberDefinition* GetMemberDefinition(int memberIndex) = 0;
    virtual MemberInstance* GetStoredMember(int storageIndex, int memberIndex) = 0;
    virtual void AddCacheLink(InterfaceCacheLink* link, int memberIndex) = 0;
    virtual void RemoveCacheLink(InterfaceCacheLink* link) = 0;
    // The channel that carries this interface.
    virtual Zem_Channel* GetInterfaceChannel() = 0;

    // Value transfer for morphing; each load reads back what its save wrote.
    virtual void SaveDescription(ZemFileSaver& saver, int reserved) = 0;
    virtual InterfaceDescription* LoadDescription(ZemFileLoader& loader,
                                                  Zem_ChannelGroup* group) = 0;
    virtual void FreeDescription(InterfaceDescription* description) = 0;
    virtual void SaveInstanceValues(ZemFileSaver& saver, int storageIndex, int reserved) = 0;
    virtual void LoadInstanceValues(ZemFileLoader& loader, int storageIndex,
                                    Zem_ChannelGroup* group, InterfaceDescription* description) = 0;
    virtual void SaveInstanceExtras(ZemFileSaver& saver, int storageIndex) = 0;
    virtual void LoadInstanceExtras(ZemFileLoader& loader, int storageIndex,
                                    Zem_ChannelGroup* group, InterfaceDescription* description) = 0;
};

// A class: an ordered combination of interfaces, with instances.
class InterfaceCombination {
public:
    virtual ~InterfaceCombination() = default;
    virtual ClassDef GetDef() = 0;
    // Notice that the interface with this identity is being removed.
    virtual void CheckInterfaceRemoval(InterfaceDef def) = 0;
    virtual int GetClassInterfaceCount() = 0;
    // The interface at that position, or null.
    virtual Interface* GetClassInterface(int position) = 0;
    virtual MemberInstance* GetInstanceMember(int interfaceID, int instanceIndex,
                                              int memberIndex) = 0;
    virtual int GetClassStorageIndex(int position) = 0;
    virtual void ResetInstanceMember(int instanceIndex, int interfaceID, int memberIndex) = 0;
    virtual int GetInstanceStorageIndex(int instanceIndex, int position) = 0;
    // Makes instance an instance of this class (used while morphing).
    virtual void AdoptInstance(ClassInstance* instance) = 0;
};

// A class instance: a channel with a class-instance ID from the registry.
class ClassInstance : public Zem_Channel {
public:
    // The record for id is being given up or replaced.
    virtual void ReleaseUniqueID(int id) = 0;
    // The instance's record is now stored under id.
    virtual void SetUniqueID(int id) = 0;
    virtual int GetUniqueID(int reserved) = 0;
};
