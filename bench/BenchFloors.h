// BenchFloors.h - The floors of the hot paths: the least work each path's calls can cost, done
// on plain vectors with nothing of the registry around them. Compiled apart from the fakes
// (BenchFloors.cpp sees only the host contract), so every call into a host object stays a real
// virtual call, as it is for the registry.
#pragma once

#include <vector>

#include "profiler/FunctionTimeRecord.h"
#include "vantor/Vantor.h"

namespace floors {

// The first interface whose GetDef has the asked item GUID: one virtual GetDef (32 bytes back by
// value) per non-null entry, the count read anew at each step.
Interface* FindInterface(const std::vector<Interface*>& list, const InterfaceDef& def);
InterfaceCombination* FindClass(const std::vector<InterfaceCombination*>& list,
                                const ClassDef& def);

// Probes of what a step of that walk costs. The same walk with the count read once:
Interface* FindInterfaceCountReadOnce(const std::vector<Interface*>& list, const InterfaceDef& def);
// and with a virtual call that returns an int in a register instead of 32 bytes in memory (the
// sum of every entry's GetInterfaceID).
int SumInterfaceIds(const std::vector<Interface*>& list);

// One record of the member lookup's floor: class slot and instance index.
struct InstanceRecord {
    int classIndex;
    int instanceIndex;
};

// The member of the instance's class that a member lookup by class-instance ID finds, behind a
// virtual call with the registry's signature (the call by which every caller in another module
// reaches the registry's GetMember): record by index, class by index, then per position
// GetClassInterfaceCount, GetClassInterface and GetDef until the first match, then
// GetInterfaceID and GetInstanceMember.
class MemberLookup {
public:
    MemberLookup(const std::vector<InstanceRecord>& records,
                 const std::vector<InterfaceCombination*>& classes)
        : records(records), classes(classes) {}
    virtual ~MemberLookup();
    virtual MemberInstance* GetMember(int id, InterfaceDef def, int memberIndex);

private:
    const std::vector<InstanceRecord>& records;
    const std::vector<InterfaceCombination*>& classes;
};

// The least of a frame end over records: per record the profiler's own update of the record
// and the three engine lookups of its feedback area, without a report; the records are walked
// by index with the count read anew at each step.
void EndFrame(const std::vector<FunctionTimeRecord*>& records, EngineInterface& engine,
              double frameTime);

// A probe of that floor: the three engine lookups of every record's feedback area alone, the
// records walked the same way, nothing else.
void FeedbackLookups(const std::vector<FunctionTimeRecord*>& records, EngineInterface& engine);

}  // namespace floors
