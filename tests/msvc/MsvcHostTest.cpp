// MsvcHostTest.cpp - The InterfaceUnique module of the MSVC C++ ABI, driven under Wine by a host
// of that ABI as a sibling module would drive it: through the registry's header, so by slot
// position, and for every slot by its number written out.
//
// No C++ library exists for this ABI here, so the program has its own few checks: each failed
// check prints its line, and the exit code is the number of failures.
#include "EmptyInterface.h"
#include "MsvcEngine.h"
#include "MsvcTestFiles.h"
#include "MsvcTestObjects.h"
#include "registry/Oru_InterfaceUnique.h"

extern "C" {
// Declared by hand, so these must agree with the Windows API in calling convention and types. Both
// lookups give null on failure.
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void __stdcall Sleep(DWORD milliseconds);
}

namespace {

// Raised by Check and directly by the slot comparison; main returns it as the exit code.
int failures = 0;

// A macro because only a macro can pass on the text of the condition and the line it stands on.
#define CHECK(condition) Check((condition), #condition, __LINE__)

// Records a failure and returns, so the test goes on after it. Code that would use a null pointer
// next needs a guard of its own, such as an early return or a condition joined with &&.
void Check(bool holds, const char* text, int line) {
    if (holds) return;
    ++failures;
    Say("  failed at line ");
    SayNumber(line);
    Say(": ");
    Say(text);
    Say("\n");
}

// Walks both texts to the first difference or to a shared terminator: "ab" and "abc" differ at
// index 2, where a null meets 'c'. Neither pointer may be null.
bool SameText(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return false;
        if (*a == '\0') return true;
    }
}

// ---- The module, loaded as the host loads a channel module ----

using GetTypeFunction = ChannelType* (*)();
using InitDllFunction = Zem_Channel* (*)();

// A null member means that this step failed. Nothing in this program unloads the library, so the
// pointers hold until it exits.
struct LoadedModule {
    void* handle = nullptr;
    GetTypeFunction getType = nullptr;
    InitDllFunction initDll = nullptr;
};

LoadedModule LoadModule(const char* path) {
    LoadedModule module;
    module.handle = LoadLibraryA(path);
    // Without a handle there is nothing to look up, and both entry points stay null for main to
    // notice.
    if (module.handle == nullptr) return module;
    module.getType = reinterpret_cast<GetTypeFunction>(GetProcAddress(module.handle, "GetType"));
    module.initDll = reinterpret_cast<InitDllFunction>(GetProcAddress(module.handle, "InitDLL"));
    return module;
}

// Creates a channel and initializes it as the host would, which subscribes it to its events. The
// caller owns the result and deletes it. main sets globalEngine before the first call, and that
// order has to stay.
Oru_InterfaceUnique* NewRegistry(const LoadedModule& module) {
    // The cast is unchecked and relies on the module creating this class behind the base pointer.
    auto* channel = static_cast<Oru_InterfaceUnique*>(module.initDll());
    if (channel != nullptr) channel->OneTimeInitialize();
    return channel;
}

// ---- Every slot by its number ----

enum Library { kModule, kEngine };

// One expected entry of the virtual table. The library says whose export the slot must lead to:
// the module's for operations the registry implements, the engine's for those it inherits.
struct SlotRow {
    int slot;
    Library library;
    const char* name;  // the operation's exported (decorated) name
};

// The registry's virtual table in the MSVC ABI: 59 slots, one destructor slot first (the scalar
// deleting destructor, checked by what it does), the overload pairs identity form first.
const SlotRow kSlots[] =
    {
        {1, kEngine, "?CallChannel@Zem_Channel@@UEAAXXZ"},                     // CallChannel
        {2, kModule, "?OneTimeInitialize@Oru_InterfaceUnique@@UEAAXXZ"},       // OneTimeInitialize
        {3, kModule, "?DoEvent@Oru_InterfaceUnique@@UEAAXH_K@Z"},              // DoEvent
        {4, kEngine, "?GetChannelType@Zem_Channel@@UEAA?AUChannelType@@XZ"},   // GetChannelType
        {5, kEngine, "?SaveChannel@Zem_Channel@@UEAA_NAEAVZemFileSaver@@@Z"},  // SaveChannel
        {6, kEngine,
         "?LoadChannel@Zem_Channel@@UEAA_NAEAVZemFileLoader@@PEAVZem_ChannelGroup@@@Z"},  // LoadChannel
        {7, kEngine, "?SetChannelInterfaceType@Zem_Channel@@UEAAXH@Z"},  // SetChannelInterfaceType
        {8, kEngine,
         "?GetChannelFromChannel@Zem_Channel@@UEAAPEAV1@PEAV1@PEAUChildInfo@@@Z"},  // GetChannelFromChannel
        {9, kEngine, "?GetTimeStamp@Zem_Channel@@UEAAIXZ"},                         // GetTimeStamp
        {10, kEngine, "?SetTimeStamp@Zem_Channel@@UEAAXXZ"},                        // SetTimeStamp
        {11, kEngine, "?DoDependencyInit@Zem_Channel@@UEAAXPEAVZem_List@@@Z"},  // DoDependencyInit
        {12, kEngine, "?CheckIndexNrRemoval@Zem_Channel@@UEAAXH@Z"},    // CheckIndexNrRemoval
        {13, kEngine, "?GetInternalChild@Zem_Channel@@UEAAPEAV1@H@Z"},  // GetInternalChild
        {14, kEngine,
         "?CheckPublicChannelInstanceRemoval@Zem_Channel@@UEAAXPEAV1@H@Z"},  // CheckPublicChannelInstanceRemoval
        {15, kEngine, "?AddMetaData@Zem_Channel@@UEAAXAEAVZemFileSaver@@@Z"},  // AddMetaData
        {16, kEngine,
         "?SetChannelGroup@Zem_Channel@@UEAAXPEAVZem_ChannelGroup@@@Z"},  // SetChannelGroup
        {17, kEngine,
         "?GetFeedbackClass@Zem_Channel@@UEAAPEAVChannelFeedback@@XZ"},  // GetFeedbackClass
        {18, kEngine,
         "?SetContextRenderCountName@Zem_Channel@@UEAAXPEAD@Z"},  // SetContextRenderCountName
        {19, kEngine,
         "?GetContextRenderCountName@Zem_Channel@@UEAAPEAUContextRenderCount@@XZ"},  // GetContextRenderCountName
        {20, kModule, "?AddInterface@Oru_InterfaceUnique@@UEAAHPEAVInterface@@@Z"},  // AddInterface
        {21, kModule,
         "?RemoveInterface@Oru_InterfaceUnique@@UEAAXPEAVInterface@@@Z"},  // RemoveInterface
        {22, kModule,
         "?GetInterface@Oru_InterfaceUnique@@UEAAPEAVInterface@@UInterfaceDef@@@Z"},  // GetInterface(identity)
        {23, kModule,
         "?GetInterface@Oru_InterfaceUnique@@UEAAPEAVInterface@@H@Z"},  // GetInterface(slot index)
        {24, kModule, "?GetInterfaceCount@Oru_InterfaceUnique@@UEAAHXZ"},  // GetInterfaceCount
        {25, kModule,
         "?AddInterfaceComb@Oru_InterfaceUnique@@UEAAHPEAVInterfaceCombination@@@Z"},  // AddInterfaceComb
        {26, kModule,
         "?RemoveInterfaceComb@Oru_InterfaceUnique@@UEAAXPEAVInterfaceCombination@@@Z"},  // RemoveInterfaceComb
        {27, kModule,
         "?GetInterfaceComb@Oru_InterfaceUnique@@UEAAPEAVInterfaceCombination@@UClassDef@@@Z"},  // GetInterfaceComb(identity)
        {28, kModule,
         "?GetInterfaceComb@Oru_InterfaceUnique@@UEAAPEAVInterfaceCombination@@H@Z"},  // GetInterfaceComb(slot
                                                                                       // index)
        {29, kModule,
         "?GetNewUniqueClassInstanceID@Oru_InterfaceUnique@@UEAAHHHPEAVClassInstance@@@Z"},  // GetNewUniqueClassInstanceID
        {30, kModule,
         "?GetUniqueCombinationInstanceInfo@Oru_InterfaceUnique@@"
         "UEAAPEAUUniqueCombinationInstanceInfo@@H@Z"},  // GetUniqueCombinationInstanceInfo
        {31, kModule,
         "?RemoveUniqueCombinationInstanceInfo@Oru_InterfaceUnique@@UEAAXH_N@Z"},  // RemoveUniqueCombinationInstanceInfo
        {32, kModule,
         "?GetInterfaceClassCount@Oru_InterfaceUnique@@UEAAHXZ"},  // GetInterfaceClassCount
        {
            33, kModule,
            "?ReleaseCacheLink@Oru_InterfaceUnique@@UEAAXPEAVInterfaceCacheLink@@UInterfaceDef@@@"
            "Z"},  // ReleaseCacheLink
        {34, kModule,
         "?InitCacheLink@Oru_InterfaceUnique@@UEAAXUInterfaceDef@@PEAVInterfaceCacheLink@@H@Z"},  // InitCacheLink
        {35, kModule,
         "?GetOrInitInterface@Oru_InterfaceUnique@@UEAAPEAVInterface@@UInterfaceDef@@@Z"},  // GetOrInitInterface
        {36, kModule,
         "?GetOrInitInterfaceComb@Oru_InterfaceUnique@@UEAAPEAVInterfaceCombination@@UClassDef@@@"
         "Z"},  // GetOrInitInterfaceComb
        {37, kModule,
         "?ResetMemerInstance@Oru_InterfaceUnique@@UEAAXPEAVClassInstance@@UInterfaceDef@@H@Z"},  // ResetMemerInstance
        {38, kModule,
         "?SetLoadingGroup@Oru_InterfaceUnique@@UEAAXPEBDU_GUID@@@Z"},  // SetLoadingGroup
        {39, kModule,
         "?GetClassInstanceIDRef@Oru_InterfaceUnique@@UEAAHH@Z"},  // GetClassInstanceIDRef
        {40, kModule,
         "?GetIfReferenceIsValid@Oru_InterfaceUnique@@UEAA_NHH@Z"},  // GetIfReferenceIsValid
        {41, kModule,
         "?ReleaseClassInstanceIDRef@Oru_InterfaceUnique@@UEAAXHH@Z"},  // ReleaseClassInstanceIDRef
        {42, kModule,
         "?InvalidateClassInstanceIDRefs@Oru_InterfaceUnique@@UEAAXH@Z"},  // InvalidateClassInstanceIDRefs
        {43, kModule,
         "?GetMember@Oru_InterfaceUnique@@UEAAPEAVMemberInstance@@HUInterfaceDef@@H@Z"},  // GetMember
        {
            44, kModule,
            "?GetMemberOfInterface@Oru_InterfaceUnique@@UEAAPEAVMemberInstance@@UInterfaceDef@@H@"
            "Z"},  // GetMemberOfInterface
        {45, kModule,
         "?GetMemberOfClass@Oru_InterfaceUnique@@UEAAPEAVMemberInstance@@UClassDef@@UInterfaceDef@@"
         "H@Z"},  // GetMemberOfClass
        {46, kModule,
         "?SetCurrentFunctionThisID@Oru_InterfaceUnique@@UEAAXPEAVIItemFunction@@H@Z"},  // SetCurrentFunctionThisID
        {47, kModule,
         "?GetCurrentFunction@Oru_InterfaceUnique@@UEAAPEAVIItemFunction@@XZ"},  // GetCurrentFunction
        {48, kModule, "?GetCurrentThisID@Oru_InterfaceUnique@@UEAAHXZ"},         // GetCurrentThisID
        {49, kModule,
         "?MorphClassInstance@Oru_InterfaceUnique@@UEAAXHUClassDef@@@Z"},  // MorphClassInstance
        {
            50, kModule,
            "?CheckPrivateState@Oru_InterfaceUnique@@UEAA_NPEAVZem_ChannelGroup@@UInterfaceDef@@H@"
            "Z"},                                                             // CheckPrivateState
        {51, kModule, "?SetEnableProfiling@Oru_InterfaceUnique@@UEAAX_N@Z"},  // SetEnableProfiling
        {52, kModule, "?GetEnableProfiling@Oru_InterfaceUnique@@UEAA_NXZ"},   // GetEnableProfiling
        {53, kModule,
         "?AddFunctionTime@Oru_InterfaceUnique@@UEAAXNHHAEBUInterfaceDef@@H@Z"},  // AddFunctionTime
        {54, kModule, "?LookupMember@Oru_InterfaceUnique@@UEAAXXZ"},              // LookupMember
        {55, kModule, "?CacheMiss@Oru_InterfaceUnique@@UEAAXXZ"},                 // CacheMiss
        {56, kModule, "?LoadAllProjectFiles@Oru_InterfaceUnique@@UEAAXXZ"},  // LoadAllProjectFiles
        {57, kModule, "?GetProfiler@Oru_InterfaceUnique@@UEAAPEAVProfileOO@@XZ"},  // GetProfiler
        {58, kModule,
         "?GetReferenceLists@Oru_InterfaceUnique@@UEAAPEAVZem_List@@XZ"},  // GetReferenceLists
};

// Where a slot leads: an inherited operation's slot holds the module's import stub (jmp through
// the import table), which is followed to the engine's function.
const void* Target(const void* entry) {
    // Decodes the x64 form of an indirect jump: FF 25, then a four-byte displacement counted from
    // the end of the six-byte instruction. For FF 25 10 20 00 00 the displacement is 0x2010, so
    // the pointer to follow lies at code + 6 + 0x2010.
    const auto* code = static_cast<const unsigned char*>(entry);
    // Code that starts in any other way is the function itself and is returned as it stands.
    if (code[0] == 0xFF && code[1] == 0x25) {
        int offset = 0;
        // The displacement is signed and stored with the low byte first. A top byte of 0x80 or
        // more makes it negative, which points to a table before the stub.
        for (int i = 0; i < 4; ++i) offset |= code[2 + i] << (8 * i);
        // The loader has put the engine function's real address in this table entry, so one read
        // gives what GetProcAddress reports for it.
        return *reinterpret_cast<void* const*>(code + 6 + offset);
    }
    return entry;
}

void EverySlotReachesTheOperationTheTableNames(const LoadedModule& module, void* engineLibrary,
                                               MsvcEngine& engine) {
    // Uses a registry of its own, because the last step destroys it through slot 0.
    Oru_InterfaceUnique* registry = NewRegistry(module);
    CHECK(registry != nullptr);
    if (registry == nullptr) return;
    // In this ABI an object with virtual functions begins with the pointer to its table, so the
    // first word of the object is read as the table's address.
    void* const* table = *reinterpret_cast<void* const* const*>(registry);
    int next = 1;
    for (const SlotRow& row : kSlots) {
        // Counts along with the rows, so a missing, doubled or swapped row fails here rather than
        // shifting the comparison unnoticed.
        CHECK(row.slot == next++);
        // The decorated name encodes class, parameters and result, so a changed signature yields
        // null here as well as a wrong slot below.
        const void* expected =
            GetProcAddress(row.library == kModule ? module.handle : engineLibrary, row.name);
        CHECK(expected != nullptr);
        // Compares addresses, not behaviour: the slot must lead to the very function that is
        // exported under the name.
        if (Target(table[row.slot]) != expected) {
            Say("  slot ");
            SayNumber(row.slot);
            Say(" does not reach ");
            Say(row.name);
            Say("\n");
            ++failures;
        }
    }
    // The 58 rows run from 1 to 58, which leaves the counter at 59, the size of the whole table
    // with slot 0.
    CHECK(next == 59);
    // Slot 0, the scalar deleting destructor, called with "delete" (1): the channel unsubscribes
    // from its three events and is freed.
    const int calls = engine.listenerCalls;
    using Destructor = void* (*)(Oru_InterfaceUnique*, unsigned);
    // A member function takes the object as its first argument on x64, so a plain function pointer
    // can call it. Bit 0 of the flag asks for the memory to be freed too, so the registry must not
    // be used after this line.
    reinterpret_cast<Destructor>(table[0])(registry, 1);
    // Compared with the count taken just before, since the registration calls have already raised
    // it.
    CHECK(engine.listenerCalls == calls + 3);
}

// ---- The module's entry points ----

void TheEntryPointsDescribeAndCreateTheChannel(const LoadedModule& module) {
    CHECK(module.getType != nullptr && module.initDll != nullptr);
    ChannelType* type = module.getType();
    // Asking again must give the same descriptor, not a new one.
    CHECK(type == module.getType());
    CHECK(SameText(type->channelName, "InterfaceUnique"));
    CHECK(type->channelTypeGuid.Data1 == 0x060BCDDB && type->propertyFlags == 63 &&
          type->category == 0 && type->version == 1);
    // Two channels from one module must be separate objects, each deleted here by its creator.
    Oru_InterfaceUnique* a = NewRegistry(module);
    Oru_InterfaceUnique* b = NewRegistry(module);
    CHECK(a != nullptr && b != nullptr && a != b);
    CHECK(SameText(a->GetChannelName(), "InterfaceUnique"));
    delete a;
    delete b;
}

// ---- IDs and references ----

const MsvcMessageCounter& SinkA() {
    // Returns the live counter behind the engine's first message sink, so a test reads it before
    // and after a call and compares. The cast relies on the engine having set up a receiver of
    // this type.
    return *static_cast<const MsvcMessageCounter*>(globalEngine->messageSinkA.GetReceiver());
}

void IdsAndReferences(Oru_InterfaceUnique& registry) {
    TestClass shape(kShapeClass);
    const int classSlot = registry.AddInterfaceComb(&shape);
    TestInstance first;
    TestInstance second;
    // The instance numbers 0 and 1 are the test's choice and the IDs are the registry's. The
    // record checked below must tie the two together.
    const int a = registry.GetNewUniqueClassInstanceID(classSlot, 0, &first);
    const int b = registry.GetNewUniqueClassInstanceID(classSlot, 1, &second);
    CHECK(a >= 0 && b >= 0 && a != b);
    UniqueCombinationInstanceInfo* record = registry.GetUniqueCombinationInstanceInfo(b);
    // The null test stands first, so a missing record fails the check instead of crashing the
    // program.
    CHECK(record != nullptr && record->classIndex == classSlot && record->instanceIndex == 1 &&
          record->instance == &second);
    const int reference = registry.GetClassInstanceIDRef(a);
    CHECK(reference >= 0 && registry.GetIfReferenceIsValid(a, reference));
    // Invalidating makes the references handed out so far stale while the ID itself stays
    // registered, which is why the same pair is refused on the next line.
    registry.InvalidateClassInstanceIDRefs(a);
    CHECK(!registry.GetIfReferenceIsValid(a, reference));
    // An invalidated reference is still released by its holder, and this must be accepted.
    registry.ReleaseClassInstanceIDRef(a, reference);
    // With true the instance is told to give up its ID, which the test instance notes in released.
    registry.RemoveUniqueCombinationInstanceInfo(a, true);
    CHECK(first.released == a);
    CHECK(registry.GetUniqueCombinationInstanceInfo(a) == nullptr);
    // A removal of what was never registered is reported, and changes nothing.
    TestClass stranger(kTableClass);
    // Only the difference counts here, because earlier steps may have sent messages to the same
    // sink.
    const int messages = SinkA().count;
    registry.RemoveInterfaceComb(&stranger);
    CHECK(SinkA().count == messages + 1 && SinkA().lastValue == 0);
    // The registry is shared with the tests that follow and points to locals of this function, so
    // everything still registered is taken out before they go.
    registry.RemoveUniqueCombinationInstanceInfo(b, false);
    registry.RemoveInterfaceComb(&shape);
}

// ---- Member lookup and cache links ----

void MemberLookupAndCacheLinks(Oru_InterfaceUnique& registry) {
    TestInterface area(kAreaInterface, 7);
    TestClass shape(kShapeClass);
    shape.Add(&area);
    // The interface is registered both on its own and as part of the class, because the lookups
    // below start from either side.
    registry.AddInterface(&area);
    const int classSlot = registry.AddInterfaceComb(&shape);
    TestInstance instance;
    const int id = registry.GetNewUniqueClassInstanceID(classSlot, 3, &instance);
    MemberInstance* member = registry.GetMember(id, kAreaInterface, 1);
    // The three numbers trace the route: 7 is the number given to area, 3 the instance number
    // registered above and 1 the member asked for.
    CHECK(member == shape.InstanceMember(7, 3, 1));
    // Looked up by interface alone, with no instance or class, member 0 leads to the interface's
    // own value.
    CHECK(registry.GetMemberOfInterface(kAreaInterface, 0) == &area.ownValue);
    CHECK(registry.GetMemberOfClass(kShapeClass, kAreaInterface, 2) == area.Stored(0, 2));
    TestCacheLink link;
    // The link is the second argument here but the first one in ReleaseCacheLink.
    registry.InitCacheLink(kAreaInterface, &link, 2);
    // The interface counts the link and the link keeps the member index 2. After the release the
    // count is 0 again and the index is -1, which marks an unset link.
    CHECK(area.links == 1 && link.GetLinkIndex() == 2);
    registry.ReleaseCacheLink(&link, kAreaInterface);
    CHECK(area.links == 0 && link.GetLinkIndex() == -1);
    // Private state: a private member is reachable from the carrier's own group only.
    MsvcChannelGroup own("own", kShapeClass.groupGuid);
    // The group that holds the interface's carrier channel is the one that may see private
    // members. Without a group the same question is answered with no.
    own.Add(&area.carrier, kDefinitionChannelType);
    area.privateMember = true;
    CHECK(registry.CheckPrivateState(&own, kAreaInterface, 0));
    CHECK(!registry.CheckPrivateState(nullptr, kAreaInterface, 0));
    TestFunction function;
    registry.SetCurrentFunctionThisID(&function, id);
    CHECK(registry.GetCurrentFunction() == &function && registry.GetCurrentThisID() == id);
    // Taken out from the dependent end: the instance's record, then its class, then the interface
    // the class is made of.
    registry.RemoveUniqueCombinationInstanceInfo(id, false);
    registry.RemoveInterfaceComb(&shape);
    registry.RemoveInterface(&area);
    // The function set above is a local too, so after these removals the registry must no longer
    // hand it out.
    CHECK(registry.GetCurrentFunction() == nullptr);
}

// ---- Morphing, with the shared interface's values carried ----

void MorphCarriesTheSharedValues(Oru_InterfaceUnique& registry) {
    TestInterface area(kAreaInterface, 7);
    TestInterface legs(kLegsInterface, 8);
    TestClass shape(kShapeClass);
    shape.Add(&area);
    TestClass table(kTableClass);
    table.Add(&legs);
    // area sits at position 1 here but at position 0 in shape, so its values arrive only if the
    // morph matches by interface and not by position.
    table.Add(&area);
    registry.AddInterface(&area);
    registry.AddInterface(&legs);
    const int shapeSlot = registry.AddInterfaceComb(&shape);
    // The class that takes over the instance is given the registry and its own slot there. shape
    // gets neither, as nothing morphs into it.
    table.registry = &registry;
    table.slot = registry.AddInterfaceComb(&table);
    TestInstance crate;
    const int id = registry.GetNewUniqueClassInstanceID(shapeSlot, 0, &crate);
    // Taken before the morph and checked after it: a reference held elsewhere has to survive the
    // change of class.
    const int reference = registry.GetClassInstanceIDRef(id);
    // Stored for instance 0 at position 0 of the old class. The value 1234 must turn up again
    // under the new class's storage number.
    area.values[shape.StorageOf(0, 0)] = 1234;
    registry.MorphClassInstance(id, kTableClass);
    UniqueCombinationInstanceInfo* record = registry.GetUniqueCombinationInstanceInfo(id);
    CHECK(record != nullptr && record->classIndex == table.slot && record->instance == &crate);
    // The instance still carries the ID it had before, and the record found under that ID points
    // to the same object.
    CHECK(crate.id == id);
    CHECK(registry.GetIfReferenceIsValid(id, reference));
    // The new instance number comes from the record, because the new class chose it. Position 1 is
    // where area sits in that class.
    CHECK(record != nullptr && area.values[table.StorageOf(record->instanceIndex, 1)] == 1234);
    // One interface is shared, so one description is made and freed; legs has no partner in the
    // old class.
    CHECK(area.descriptionsFreed == 1);
    registry.RemoveUniqueCombinationInstanceInfo(id, false);
    registry.RemoveInterfaceComb(&table);
    registry.RemoveInterfaceComb(&shape);
    registry.RemoveInterface(&legs);
    registry.RemoveInterface(&area);
}

// ---- The profiler's report ----

void TheProfilerReportsIntoTheFeedback(Oru_InterfaceUnique& registry, MsvcEngine& engine) {
    MsvcChannelGroup* scene = static_cast<MsvcChannelGroup*>(engine.GetChannelGroup(0));
    Zem_Channel shown;
    scene->Add(&shown, kTimeSourceChannelType);
    // The channel was added last, so its index is one less than the count. AddFunctionTime names
    // the channel by group index 0 and this index.
    const int channelIndex = scene->GetChannelCount() - 1;
    registry.SetEnableProfiling(true);
    CHECK(registry.GetEnableProfiling());
    // Frames until the once-a-second report is due, each with one timed call.
    for (int frame = 0; frame < 12; ++frame) {
        // Events 2 and 3 enclose the timed call, so each pass of the loop makes one frame.
        engine.SendEvent(2);
        registry.AddFunctionTime(0.05, 0, channelIndex, kAreaInterface, 0);
        // Twelve frames of at least 120 ms add up to at least 1440 ms, which is past the
        // one-second interval. Fewer frames or shorter sleeps could end the loop before any
        // report.
        Sleep(120);
        engine.SendEvent(3);
    }
    auto* feedback = static_cast<MsvcFeedback*>(shown.GetFeedbackClass());
    // Only more than zero is asked for, since the exact number of reports depends on how long the
    // sleeps really take.
    CHECK(feedback->updates > 0);
    CHECK(feedback->text[0] != '\0');
    Say("  report: ");
    Say(feedback->text);
    Say("\n");
    // The registry is still in use by main, so profiling is switched off again.
    registry.SetEnableProfiling(false);
}

// ---- Containment: what a sibling throws stays inside the module ----

class ThrowingInterface final : public EmptyInterface {
public:
    // Throws an int, which a handler for std::exception alone would let through.
    InterfaceDef GetDef() override { throw 42; }
};

void AHostExceptionEndsTheCallWithItsFailureResult(Oru_InterfaceUnique& registry) {
    ThrowingInterface thrower;
    // The interface is taken in although its GetDef throws; the slot index is what later shows
    // that it was removed.
    const int slot = registry.AddInterface(&thrower);
    // A lookup by identity has to ask the registered interface for its definition and so meets the
    // exception. The caller must see an ordinary null, as for an interface that is not there.
    CHECK(registry.GetInterface(kAreaInterface) == nullptr);
    CHECK(registry.GetMemberOfInterface(kAreaInterface, 0) == nullptr);
    registry.RemoveInterface(&thrower);
    // Asks by slot index, which needs no definition, so a null here means that the slot is empty
    // and not that a call threw.
    CHECK(registry.GetInterface(slot) == nullptr);
}

// ---- Get-or-load over a tree of stamped group files, with the project copy ----

class LibraryContents final : public MsvcGroupContents {
public:
    // Plays the content of a group file. The engine calls Fill for a group it loads, and the lamp
    // is registered only for the library group. The lamp belongs to this object, so it must leave
    // the registry before the object goes.
    explicit LibraryContents(Oru_InterfaceUnique& registry) : registry(registry) {}
    void Fill(MsvcChannelGroup& group) override {
        if (GuidEquals(group.GetGroupGuid(), kLibraryGroup)) registry.AddInterface(&lamp);
    }
    Oru_InterfaceUnique& registry;
    TestInterface lamp{kLampInterface, 9};
};

void GetOrLoadCopiesIntoTheProjectAndLoadsTheCopy(Oru_InterfaceUnique& registry, MsvcEngine& engine,
                                                  const TestTree& tree) {
    LibraryContents contents(registry);
    engine.SetGroupContents(&contents);
    // Nothing is registered under this definition yet, so the call has to find the group file,
    // copy it into the project and load it. That load runs Fill, which registers the lamp that is
    // returned here.
    Interface* found = registry.GetOrInitInterface(kLampInterface);
    CHECK(found == &contents.lamp);
    CHECK(engine.loads == 1);
    // The path loaded must be that of the project's copy, not the host's file that it was made
    // from.
    CHECK(SameText(engine.lastLoadPath, tree.projectCopy));
    // Compares the contents, so a truncated or altered copy fails even though the load succeeded.
    CHECK(SameFileBytes(tree.projectCopy, tree.hostFile));
    // Found again without a load; a group that no file defines loads nothing.
    CHECK(registry.GetOrInitInterface(kLampInterface) == &contents.lamp && engine.loads == 1);
    CHECK(registry.GetOrInitInterface(kMissingInterface) == nullptr);
    // Both the registry and the engine outlive contents, so the lamp and the pointer to the
    // contents are withdrawn before it is destroyed.
    registry.RemoveInterface(&contents.lamp);
    engine.SetGroupContents(nullptr);
}

}  // namespace

int main() {
    TestTree tree;
    // Without its files nothing can be tested. The code 100 marks a setup that failed, while a
    // finished run returns the number of failed checks.
    if (!MakeTestTree(tree)) {
        Say("cannot make the test tree\n");
        return 100;
    }
    MsvcEngine engine(tree.application);
    // Set before the module is loaded and any channel is created, since the channels and SinkA
    // work with this engine.
    globalEngine = &engine;
    engine.SetProjectGroup(tree.projectFile, kProjectGroup);
    const LoadedModule module = LoadModule(tree.modulePath);
    // Windows gives the same module for a library that is already loaded, so the addresses looked
    // up in it can be compared with those in the module's import table.
    void* engineLibrary = LoadLibraryA("vantor.dll");
    if (module.initDll == nullptr || engineLibrary == nullptr) {
        Say("cannot load the module or the engine library\n");
        return 100;
    }
    Say("entry points\n");
    TheEntryPointsDescribeAndCreateTheChannel(module);
    Say("every slot by its number\n");
    EverySlotReachesTheOperationTheTableNames(module, engineLibrary, engine);
    // One registry serves all the tests from here on. Each of them has to take out what it added,
    // or the next one would find pointers to destroyed locals.
    Oru_InterfaceUnique* registry = NewRegistry(module);
    if (registry == nullptr) return 100;
    Say("IDs and references\n");
    IdsAndReferences(*registry);
    Say("member lookup and cache links\n");
    MemberLookupAndCacheLinks(*registry);
    Say("morph with value carrying\n");
    MorphCarriesTheSharedValues(*registry);
    Say("host exceptions contained\n");
    AHostExceptionEndsTheCallWithItsFailureResult(*registry);
    Say("get-or-load with the project copy\n");
    GetOrLoadCopiesIntoTheProjectAndLoadsTheCopy(*registry, engine, tree);
    Say("profiler report\n");
    TheProfilerReportsIntoTheFeedback(*registry, engine);
    // Deleted while the engine still exists, because the channel unsubscribes from it on the way
    // out.
    delete registry;
    Say(failures == 0 ? "all checks passed\n" : "some checks failed\n");
    return failures;
}
