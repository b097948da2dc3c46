// Oru_InterfaceUnique.h - The InterfaceUnique channel: the single registry of the scripting
// layer's interfaces and classes, its class-instance IDs and references, member lookup, morphing
// and function profiling.
//
// Sibling modules call the virtual operations by their position in the virtual table, so the
// order of declaration below is binary interface: never reorder, only append.
#pragma once

#include <stdint.h>

#include "module/ModuleExport.h"
#include "registry/UniqueCombinationInstanceInfo.h"
#include "vantor/Vantor.h"

class InterfaceManagement;
class ProfileOO;

// Reference slot markers; a slot is valid exactly when its value exceeds kReferenceValidAbove.
inline constexpr intptr_t kReferenceLive = 50000;
inline constexpr intptr_t kReferenceInvalidated = 20000;
inline constexpr intptr_t kReferenceValidAbove = 40000;

class ORU_EXPORT Oru_InterfaceUnique : public Zem_Channel {
public:
    Oru_InterfaceUnique();
    // A registry is never copied: a copy would share the owned objects with its source.
    Oru_InterfaceUnique(const Oru_InterfaceUnique&) = delete;
    Oru_InterfaceUnique& operator=(const Oru_InterfaceUnique&) = delete;
    ~Oru_InterfaceUnique() override;

    // Life and events (RegistryChannel.cpp).
    // Subscribes to host events 2, 3 and 4.
    void OneTimeInitialize() override;
    // Event 4 renews the owned InterfaceManagement and ProfileOO; events 2 and 3 open and close a
    // profiled frame while profiling is on; other events do nothing.
    void DoEvent(int event, uint64_t argument) override;

    // ---- Interface and class registries (RegistryChannel.cpp) ----
    // One slot per registered interface or class (added once), found by item GUID or slot; a
    // removed interface is first announced to every class (CheckInterfaceRemoval).
    virtual int AddInterface(Interface* item);
    virtual void RemoveInterface(Interface* item);
    // The MSVC C++ ABI lays adjacent overloads out in reverse order of declaration: there each
    // pair below is declared the other way round, so that in every ABI the table has the
    // identity form first and the slot-index form after it.
#if defined(_MSC_VER)
    virtual Interface* GetInterface(int slot);
    virtual Interface* GetInterface(InterfaceDef def);
#else
    virtual Interface* GetInterface(InterfaceDef def);
    virtual Interface* GetInterface(int slot);
#endif
    virtual int GetInterfaceCount();
    virtual int AddInterfaceComb(InterfaceCombination* item);
    virtual void RemoveInterfaceComb(InterfaceCombination* item);
#if defined(_MSC_VER)  // reversed for the MSVC ABI, as GetInterface above
    virtual InterfaceCombination* GetInterfaceComb(int slot);
    virtual InterfaceCombination* GetInterfaceComb(ClassDef def);
#else
    virtual InterfaceCombination* GetInterfaceComb(ClassDef def);
    virtual InterfaceCombination* GetInterfaceComb(int slot);
#endif

    // ---- Class-instance IDs (InstanceIds.cpp) ----
    // An ID names one record (class slot, instance number, instance) until it is removed; while
    // a morph forces an ID (forceNewID_), the next new ID is that one.
    virtual int GetNewUniqueClassInstanceID(int classIndex, int instanceIndex,
                                            ClassInstance* instance);
    virtual UniqueCombinationInstanceInfo* GetUniqueCombinationInstanceInfo(int id);
    virtual void RemoveUniqueCombinationInstanceInfo(int id, bool tellInstance);

    virtual int GetInterfaceClassCount();

    // ---- Cache links (MemberLookup.cpp) and get-or-load (GetOrLoad.cpp) ----
    // A lookup of what is registered, else the definition group found on disk, copied into the
    // project when it lies in the host's Include, and loaded; null when nothing defines it.
    virtual void ReleaseCacheLink(InterfaceCacheLink* link, InterfaceDef def);
    virtual void InitCacheLink(InterfaceDef def, InterfaceCacheLink* link, int memberIndex);
    virtual Interface* GetOrInitInterface(InterfaceDef def);
    virtual InterfaceCombination* GetOrInitInterfaceComb(ClassDef def);
    virtual void ResetMemerInstance(ClassInstance* instance, InterfaceDef def, int memberIndex);
    virtual void SetLoadingGroup(const char* path, GUID groupGuid);

    // ---- References (InstanceIds.cpp) ----
    // Weak references to an ID: valid until released, invalidated with the ID, never reused.
    virtual int GetClassInstanceIDRef(int id);
    virtual bool GetIfReferenceIsValid(int id, int referenceID);
    virtual void ReleaseClassInstanceIDRef(int id, int referenceID);
    virtual void InvalidateClassInstanceIDRefs(int id);

    // ---- Members, current function, private state (MemberLookup.cpp); morphing (Morph.cpp) ----
    // Members are found through the instance's class by interface and index; a morph carries
    // the shared interfaces' values to the new class under the same ID.
    virtual MemberInstance* GetMember(int id, InterfaceDef def, int memberIndex);
    virtual MemberInstance* GetMemberOfInterface(InterfaceDef def, int memberIndex);
    virtual MemberInstance* GetMemberOfClass(ClassDef classDef, InterfaceDef def, int memberIndex);
    virtual void SetCurrentFunctionThisID(IItemFunction* function, int thisID);
    virtual IItemFunction* GetCurrentFunction();
    virtual int GetCurrentThisID();
    virtual void MorphClassInstance(int id, ClassDef classDef);
    virtual bool CheckPrivateState(Zem_ChannelGroup* group, InterfaceDef def, int memberIndex);

    // ---- Profiling (Profiling.cpp, ProfileOO) and the rest ----
    // Function times reach the profiler only while profiling is on; LookupMember and CacheMiss
    // are hooks that do nothing (MemberLookup.cpp); LoadAllProjectFiles (GetOrLoad.cpp) loads the
    // project's definitions; GetReferenceLists (InstanceIds.cpp) lends out the reference slots.
    virtual void SetEnableProfiling(bool enable);
    virtual bool GetEnableProfiling();
    virtual void AddFunctionTime(double time, int groupIndex, int channelIndex,
                                 const InterfaceDef& def, int extraValue);
    virtual void LookupMember();
    virtual void CacheMiss();
    virtual void LoadAllProjectFiles();
    virtual ProfileOO* GetProfiler();
    virtual Zem_List* GetReferenceLists();

    // Data members, in binary-interface order.
    Zem_List interfaces;                       // Interface*, not owned; index = slot number
    Zem_List classes;                          // InterfaceCombination*, not owned
    Zem_List instanceInfos;                    // owned records; index = class-instance ID
    InterfaceManagement* interfaceManagement;  // owned; renewed on event 4
    Zem_List referenceLists;                   // owned Zem_List per class-instance ID
    IItemFunction* currentFunction;            // not owned
    int32_t currentThisID;                     // -1 until SetCurrentFunctionThisID
    int32_t forceNewID_;                       // -1, or the ID the next new ID must take
    bool enableProfiling;
    ProfileOO* profiler;  // owned; renewed on event 4
};
