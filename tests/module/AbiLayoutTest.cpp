// AbiLayoutTest.cpp - The binary interface other modules rely on: the slot of every virtual
// operation of the registry channel and of the profiler, and the order of the data members.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "definitions/InterfaceGroupScan.h"
#include "definitions/InterfaceManagement.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 plus the byte offset
// of its slot in the virtual table.
template <typename MemberFunction>
long SlotOf(MemberFunction f) {
    static_assert(sizeof f == 2 * sizeof(uintptr_t), "Itanium member function pointer");
    uintptr_t raw[2];
    std::memcpy(raw, &f, sizeof raw);
    if ((raw[0] & 1u) == 0) return -1;  // not virtual
    return static_cast<long>((raw[0] - 1) / sizeof(void*));
}

struct Slot {
    const char* name;
    long actual;
};

using R = Oru_InterfaceUnique;

// Slots 0 and 1 hold the complete and the deleting destructor.
const std::vector<Slot> kRegistrySlots = {
    {"CallChannel", SlotOf(&R::CallChannel)},
    {"OneTimeInitialize", SlotOf(&R::OneTimeInitialize)},
    {"DoEvent", SlotOf(&R::DoEvent)},
    {"GetChannelType", SlotOf(&R::GetChannelType)},
    {"SaveChannel", SlotOf(&R::SaveChannel)},
    {"LoadChannel", SlotOf(&R::LoadChannel)},
    {"SetChannelInterfaceType", SlotOf(&R::SetChannelInterfaceType)},
    {"GetChannelFromChannel", SlotOf(&R::GetChannelFromChannel)},
    {"GetTimeStamp", SlotOf(&R::GetTimeStamp)},
    {"SetTimeStamp", SlotOf(&R::SetTimeStamp)},
    {"DoDependencyInit", SlotOf(&R::DoDependencyInit)},
    {"CheckIndexNrRemoval", SlotOf(&R::CheckIndexNrRemoval)},
    {"GetInternalChild", SlotOf(&R::GetInternalChild)},
    {"CheckPublicChannelInstanceRemoval", SlotOf(&R::CheckPublicChannelInstanceRemoval)},
    {"AddMetaData", SlotOf(&R::AddMetaData)},
    {"SetChannelGroup", SlotOf(&R::SetChannelGroup)},
    {"GetFeedbackClass", SlotOf(&R::GetFeedbackClass)},
    {"SetContextRenderCountName", SlotOf(&R::SetContextRenderCountName)},
    {"GetContextRenderCountName", SlotOf(&R::GetContextRenderCountName)},
    {"AddInterface", SlotOf(&R::AddInterface)},
    {"RemoveInterface", SlotOf(&R::RemoveInterface)},
    {"GetInterface(InterfaceDef)",
     SlotOf(static_cast<Interface* (R::*)(InterfaceDef)>(&R::GetInterface))},
    {"GetInterface(int)", SlotOf(static_cast<Interface* (R::*)(int)>(&R::GetInterface))},
    {"GetInterfaceCount", SlotOf(&R::GetInterfaceCount)},
    {"AddInterfaceComb", SlotOf(&R::AddInterfaceComb)},
    {"RemoveInterfaceComb", SlotOf(&R::RemoveInterfaceComb)},
    {"GetInterfaceComb(ClassDef)",
     SlotOf(static_cast<InterfaceCombination* (R::*)(ClassDef)>(&R::GetInterfaceComb))},
    {"GetInterfaceComb(int)",
     SlotOf(static_cast<InterfaceCombination* (R::*)(int)>(&R::GetInterfaceComb))},
    {"GetNewUniqueClassInstanceID", SlotOf(&R::GetNewUniqueClassInstanceID)},
    {"GetUniqueCombinationInstanceInfo", SlotOf(&R::GetUniqueCombinationInstanceInfo)},
    {"RemoveUniqueCombinationInstanceInfo", SlotOf(&R::RemoveUniqueCombinationInstanceInfo)},
    {"GetInterfaceClassCount", SlotOf(&R::GetInterfaceClassCount)},
    {"ReleaseCacheLink", SlotOf(&R::ReleaseCacheLink)},
    {"InitCacheLink", SlotOf(&R::InitCacheLink)},
    {"GetOrInitInterface", SlotOf(&R::GetOrInitInterface)},
    {"GetOrInitInterfaceComb", SlotOf(&R::GetOrInitInterfaceComb)},
    {"ResetMemerInstance", SlotOf(&R::ResetMemerInstance)},
    {"SetLoadingGroup", SlotOf(&R::SetLoadingGroup)},
    {"GetClassInstanceIDRef", SlotOf(&R::GetClassInstanceIDRef)},
    {"GetIfReferenceIsValid", SlotOf(&R::GetIfReferenceIsValid)},
    {"ReleaseClassInstanceIDRef", SlotOf(&R::ReleaseClassInstanceIDRef)},
    {"InvalidateClassInstanceIDRefs", SlotOf(&R::InvalidateClassInstanceIDRefs)},
    {"GetMember", SlotOf(&R::GetMember)},
    {"GetMemberOfInterface", SlotOf(&R::GetMemberOfInterface)},
    {"GetMemberOfClass", SlotOf(&R::GetMemberOfClass)},
    {"SetCurrentFunctionThisID", SlotOf(&R::SetCurrentFunctionThisID)},
    {"GetCurrentFunction", SlotOf(&R::GetCurrentFunction)},
    {"GetCurrentThisID", SlotOf(&R::GetCurrentThisID)},
    {"MorphClassInstance", SlotOf(&R::MorphClassInstance)},
    {"CheckPrivateState", SlotOf(&R::CheckPrivateState)},
    {"SetEnableProfiling", SlotOf(&R::SetEnableProfiling)},
    {"GetEnableProfiling", SlotOf(&R::GetEnableProfiling)},
    {"AddFunctionTime", SlotOf(&R::AddFunctionTime)},
    {"LookupMember", SlotOf(&R::LookupMember)},
    {"CacheMiss", SlotOf(&R::CacheMiss)},
    {"LoadAllProjectFiles", SlotOf(&R::LoadAllProjectFiles)},
    {"GetProfiler", SlotOf(&R::GetProfiler)},
    {"GetReferenceLists", SlotOf(&R::GetReferenceLists)},
};

TEST(RegistryVirtualTable, EveryOperationSitsInItsSlot) {
    for (size_t i = 0; i < kRegistrySlots.size(); ++i) {
        EXPECT_EQ(kRegistrySlots[i].actual, static_cast<long>(i) + 2) << kRegistrySlots[i].name;
    }
}

TEST(ProfilerVirtualTable, EveryOperationSitsInItsSlot) {
    EXPECT_EQ(SlotOf(&ProfileOO::AddFunctionTime), 2);
    EXPECT_EQ(SlotOf(&ProfileOO::EndFrame), 3);
    EXPECT_EQ(SlotOf(&ProfileOO::BeginFrame), 4);
    EXPECT_EQ(SlotOf(&ProfileOO::ClearRecords), 5);
}

TEST(DefinitionClasses, HaveTheirOneVirtualOperationFirst) {
    EXPECT_EQ(SlotOf(&InterfaceGroupScan::LoadAll), 0);
    EXPECT_EQ(SlotOf(&InterfaceManagement::LoadAllProjectFiles), 0);
}

// Declaration order, read off the members' addresses.
bool InAddressOrder(const std::vector<const void*>& members) {
    for (size_t i = 1; i < members.size(); ++i) {
        if (static_cast<const char*>(members[i - 1]) >= static_cast<const char*>(members[i])) {
            return false;
        }
    }
    return true;
}

TEST(RegistryDataMembers, AreDeclaredInInterfaceOrderAfterTheBase) {
    const R registry;
    const R* r = &registry;
    const std::vector<const void*> members = {static_cast<const Zem_Channel*>(r),
                                              &r->interfaces,
                                              &r->classes,
                                              &r->instanceInfos,
                                              &r->interfaceManagement,
                                              &r->referenceLists,
                                              &r->currentFunction,
                                              &r->currentThisID,
                                              &r->forceNewID_,
                                              &r->enableProfiling,
                                              &r->profiler};
    EXPECT_TRUE(InAddressOrder(members));
}

// Other modules read the record lent by GetUniqueCombinationInstanceInfo by offset.
TEST(InstanceRecord, HasItsFieldsAtTheirOffsets) {
    using Record = UniqueCombinationInstanceInfo;
    EXPECT_EQ(offsetof(Record, classIndex), 0u);
    EXPECT_EQ(offsetof(Record, instanceIndex), 4u);
    EXPECT_EQ(offsetof(Record, instance), 8u);
    EXPECT_EQ(sizeof(Record), 8u + sizeof(void*));
}

TEST(ProfilerDataMembers, AreDeclaredInOrder) {
    const ProfileOO profiler;
    const ProfileOO* p = &profiler;
    EXPECT_TRUE(InAddressOrder(
        {&p->groupLists, &p->records, &p->msSinceReport, &p->lastTick, &p->timeSource}));
    const FunctionTimeRecord record;
    const FunctionTimeRecord* f = &record;
    EXPECT_TRUE(InAddressOrder({&f->timeThisFrame, &f->percentSum, &f->timeSum, &f->averagePercent,
                                &f->averageMs, &f->storedCallCount, &f->lastCallTime,
                                &f->frameCount, &f->groupIndex, &f->channelIndex, &f->callCount,
                                &f->interfaceDef, &f->extraValue}));
}

}  // namespace
