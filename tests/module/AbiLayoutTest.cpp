// AbiLayoutTest.cpp - The binary interface other modules rely on, in the Itanium C++ ABI: the slot
// of every virtual operation of the registry channel and of the profiler, and the byte offset of
// every data member (AbiLayout.inc, shared with the MSVC-ABI build's check).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "definitions/InterfaceGroupScan.h"
#include "definitions/InterfaceManagement.h"
#include "profiler/FunctionTimeRecord.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 plus the byte offset
// of its slot in the virtual table.
template <typename MemberFunction>
long SlotOf(MemberFunction f) {
    // The two words are the function word and the adjustment to this; only the first is needed to
    // find the slot.
    static_assert(sizeof f == 2 * sizeof(uintptr_t), "Itanium member function pointer");
    uintptr_t raw[2];
    // The language has no cast from a member function pointer to an integer, so the bytes are
    // copied out instead.
    std::memcpy(raw, &f, sizeof raw);
    // A result of -1 equals no expected slot, so an operation that stops being virtual fails its
    // check instead of having its code address read as an offset.
    if ((raw[0] & 1u) == 0) return -1;  // not virtual
    // With 8-byte pointers, slot 2 starts at byte 16 and is stored as 17, and (17 - 1) / 8 gives 2
    // again.
    return static_cast<long>((raw[0] - 1) / sizeof(void*));
}

// One row of the comparison: the slot the interface promises, the label printed on a mismatch, and
// the slot the compiler really assigned, worked out by SlotOf when the table is initialised.
struct Slot {
    long expected;  // written out: a slot inserted anywhere moves every later operation
    const char* name;
    long actual;
};

using R = Oru_InterfaceUnique;

// Slots 0 and 1 hold the complete and the deleting destructor.
const std::vector<Slot> kRegistrySlots = {
    {2, "CallChannel", SlotOf(&R::CallChannel)},
    {3, "OneTimeInitialize", SlotOf(&R::OneTimeInitialize)},
    {4, "DoEvent", SlotOf(&R::DoEvent)},
    {5, "GetChannelType", SlotOf(&R::GetChannelType)},
    {6, "SaveChannel", SlotOf(&R::SaveChannel)},
    {7, "LoadChannel", SlotOf(&R::LoadChannel)},
    {8, "SetChannelInterfaceType", SlotOf(&R::SetChannelInterfaceType)},
    {9, "GetChannelFromChannel", SlotOf(&R::GetChannelFromChannel)},
    {10, "GetTimeStamp", SlotOf(&R::GetTimeStamp)},
    {11, "SetTimeStamp", SlotOf(&R::SetTimeStamp)},
    {12, "DoDependencyInit", SlotOf(&R::DoDependencyInit)},
    {13, "CheckIndexNrRemoval", SlotOf(&R::CheckIndexNrRemoval)},
    {14, "GetInternalChild", SlotOf(&R::GetInternalChild)},
    {15, "CheckPublicChannelInstanceRemoval", SlotOf(&R::CheckPublicChannelInstanceRemoval)},
    {16, "AddMetaData", SlotOf(&R::AddMetaData)},
    {17, "SetChannelGroup", SlotOf(&R::SetChannelGroup)},
    {18, "GetFeedbackClass", SlotOf(&R::GetFeedbackClass)},
    {19, "SetContextRenderCountName", SlotOf(&R::SetContextRenderCountName)},
    {20, "GetContextRenderCountName", SlotOf(&R::GetContextRenderCountName)},
    {21, "AddInterface", SlotOf(&R::AddInterface)},
    {22, "RemoveInterface", SlotOf(&R::RemoveInterface)},
    {23, "GetInterface(InterfaceDef)",
     SlotOf(static_cast<Interface* (R::*)(InterfaceDef)>(&R::GetInterface))},
    {24, "GetInterface(int)", SlotOf(static_cast<Interface* (R::*)(int)>(&R::GetInterface))},
    {25, "GetInterfaceCount", SlotOf(&R::GetInterfaceCount)},
    {26, "AddInterfaceComb", SlotOf(&R::AddInterfaceComb)},
    {27, "RemoveInterfaceComb", SlotOf(&R::RemoveInterfaceComb)},
    {28, "GetInterfaceComb(ClassDef)",
     SlotOf(static_cast<InterfaceCombination* (R::*)(ClassDef)>(&R::GetInterfaceComb))},
    {29, "GetInterfaceComb(int)",
     SlotOf(static_cast<InterfaceCombination* (R::*)(int)>(&R::GetInterfaceComb))},
    {30, "GetNewUniqueClassInstanceID", SlotOf(&R::GetNewUniqueClassInstanceID)},
    {31, "GetUniqueCombinationInstanceInfo", SlotOf(&R::GetUniqueCombinationInstanceInfo)},
    {32, "RemoveUniqueCombinationInstanceInfo", SlotOf(&R::RemoveUniqueCombinationInstanceInfo)},
    {33, "GetInterfaceClassCount", SlotOf(&R::GetInterfaceClassCount)},
    {34, "ReleaseCacheLink", SlotOf(&R::ReleaseCacheLink)},
    {35, "InitCacheLink", SlotOf(&R::InitCacheLink)},
    {36, "GetOrInitInterface", SlotOf(&R::GetOrInitInterface)},
    {37, "GetOrInitInterfaceComb", SlotOf(&R::GetOrInitInterfaceComb)},
    {38, "ResetMemerInstance", SlotOf(&R::ResetMemerInstance)},
    {39, "SetLoadingGroup", SlotOf(&R::SetLoadingGroup)},
    {40, "GetClassInstanceIDRef", SlotOf(&R::GetClassInstanceIDRef)},
    {41, "GetIfReferenceIsValid", SlotOf(&R::GetIfReferenceIsValid)},
    {42, "ReleaseClassInstanceIDRef", SlotOf(&R::ReleaseClassInstanceIDRef)},
    {43, "InvalidateClassInstanceIDRefs", SlotOf(&R::InvalidateClassInstanceIDRefs)},
    {44, "GetMember", SlotOf(&R::GetMember)},
    {45, "GetMemberOfInterface", SlotOf(&R::GetMemberOfInterface)},
    {46, "GetMemberOfClass", SlotOf(&R::GetMemberOfClass)},
    {47, "SetCurrentFunctionThisID", SlotOf(&R::SetCurrentFunctionThisID)},
    {48, "GetCurrentFunction", SlotOf(&R::GetCurrentFunction)},
    {49, "GetCurrentThisID", SlotOf(&R::GetCurrentThisID)},
    {50, "MorphClassInstance", SlotOf(&R::MorphClassInstance)},
    {51, "CheckPrivateState", SlotOf(&R::CheckPrivateState)},
    {52, "SetEnableProfiling", SlotOf(&R::SetEnableProfiling)},
    {53, "GetEnableProfiling", SlotOf(&R::GetEnableProfiling)},
    {54, "AddFunctionTime", SlotOf(&R::AddFunctionTime)},
    {55, "LookupMember", SlotOf(&R::LookupMember)},
    {56, "CacheMiss", SlotOf(&R::CacheMiss)},
    {57, "LoadAllProjectFiles", SlotOf(&R::LoadAllProjectFiles)},
    {58, "GetProfiler", SlotOf(&R::GetProfiler)},
    {59, "GetReferenceLists", SlotOf(&R::GetReferenceLists)},
};

// Rows are checked in slot order without stopping at a mismatch. An operation inserted in the
// middle shifts all those after it, so the first name reported shows where the table changed.
TEST(RegistryVirtualTable, EveryOperationSitsInItsSlot) {
    for (const Slot& slot : kRegistrySlots) EXPECT_EQ(slot.actual, slot.expected) << slot.name;
    // Slots count from 0, so a last slot of 59 means 60 entries: the 2 destructors and the 58
    // operations listed from slot 2 on.
    EXPECT_EQ(kRegistrySlots.back().expected, 59) << "the table has 60 slots, destructors included";
}

// Virtual functions take their slots in the order they are declared, not the order they are
// called: EndFrame must stay declared ahead of BeginFrame, although a frame begins before it ends.
TEST(ProfilerVirtualTable, EveryOperationSitsInItsSlot) {
    EXPECT_EQ(SlotOf(&ProfileOO::AddFunctionTime), 2);
    EXPECT_EQ(SlotOf(&ProfileOO::EndFrame), 3);
    EXPECT_EQ(SlotOf(&ProfileOO::BeginFrame), 4);
    EXPECT_EQ(SlotOf(&ProfileOO::ClearRecords), 5);
}

// Slot 0 also rules out a virtual destructor declared ahead of the operation: it would take slots
// 0 and 1 and push the operation to 2.
TEST(DefinitionClasses, HaveTheirOneVirtualOperationFirst) {
    EXPECT_EQ(SlotOf(&InterfaceGroupScan::LoadAll), 0);
    EXPECT_EQ(SlotOf(&InterfaceManagement::LoadAllProjectFiles), 0);
}

// Every data member of the Selected classes at its byte offset, and their sizes, from the one list
// of the binary interface's layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <typename... Selected>
void ExpectLayoutOf() {
// Each member line of AbiLayout.inc expands to one such block, and the fold over Selected keeps it
// only when its class was asked for, so one list can serve several tests. The class and member
// names do not depend on the template parameters, so the compiler looks them up even in a dropped
// block: the header of every listed class must be included above.
#define IU_ABI_MEMBER(Class, member, offset)                                        \
    if constexpr ((std::is_same_v<Class, Selected> || ...)) {                       \
        EXPECT_EQ(offsetof(Class, member), static_cast<size_t>(offset)) << #member; \
    }
// The size catches what the offsets cannot: a member added at the end leaves every earlier offset
// as it was but can make the object larger.
#define IU_ABI_SIZE(Class, size)                                                 \
    if constexpr ((std::is_same_v<Class, Selected> || ...)) {                    \
        EXPECT_EQ(sizeof(Class), static_cast<size_t>(size)) << "sizeof " #Class; \
    }
#include "AbiLayout.inc"
#undef IU_ABI_MEMBER
#undef IU_ABI_SIZE
}
#pragma GCC diagnostic pop

// The base class is checked along with the registry because its members come first in the object:
// if Zem_Channel grew, the registry's own members could all move although nothing in the registry
// had changed.
TEST(RegistryDataMembers, SitAtTheirByteOffsetsAfterTheBase) {
    ExpectLayoutOf<Zem_Channel, Oru_InterfaceUnique>();
}

// Other modules read the record lent by GetUniqueCombinationInstanceInfo by offset.
TEST(InstanceRecord, HasItsFieldsAtTheirOffsets) {
    ExpectLayoutOf<UniqueCombinationInstanceInfo>();
}

TEST(ProfilerDataMembers, SitAtTheirByteOffsets) {
    // A class named here is checked only through its lines in AbiLayout.inc, so a new data member
    // needs a line there as well as its place in the class.
    ExpectLayoutOf<ProfileOO, FunctionTimeRecord>();
}

}  // namespace
