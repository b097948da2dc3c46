// BenchFloors.cpp - The floor walks. Nothing here may see a fake's class: every call into a host
// object must stay an indirect call.
#include "BenchFloors.h"

#include "vantor/Guid.h"

namespace floors {
namespace {

template <typename Item, typename Def>
__attribute__((noinline)) Item* Find(const std::vector<Item*>& list, const Def& def) {
    for (size_t i = 0; i < list.size(); ++i) {
        Item* item = list[i];
        if (item != nullptr && GuidEquals(item->GetDef().itemGuid, def.itemGuid)) return item;
    }
    return nullptr;
}

// The three engine lookups of a record's feedback area, as every counted frame end makes them.
inline void LookUpFeedback(EngineInterface& engine, const FunctionTimeRecord& record) {
    if (Zem_ChannelGroup* group = engine.GetChannelGroup(record.groupIndex)) {
        if (Zem_Channel* channel = group->GetChannel(record.channelIndex)) {
            channel->GetFeedbackClass();
        }
    }
}

}  // namespace

Interface* FindInterface(const std::vector<Interface*>& list, const InterfaceDef& def) {
    return Find(list, def);
}

InterfaceCombination* FindClass(const std::vector<InterfaceCombination*>& list,
                                const ClassDef& def) {
    return Find(list, def);
}

Interface* FindInterfaceCountReadOnce(const std::vector<Interface*>& list,
                                      const InterfaceDef& def) {
    const size_t count = list.size();
    Interface* const* items = list.data();
    for (size_t i = 0; i < count; ++i) {
        Interface* item = items[i];
        if (item != nullptr && GuidEquals(item->GetDef().itemGuid, def.itemGuid)) return item;
    }
    return nullptr;
}

int SumInterfaceIds(const std::vector<Interface*>& list) {
    int sum = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (Interface* item = list[i]) sum += item->GetInterfaceID();
    }
    return sum;
}

MemberLookup::~MemberLookup() = default;

MemberInstance* MemberLookup::GetMember(int id, InterfaceDef def, int memberIndex) {
    if (id < 0 || static_cast<size_t>(id) >= records.size()) return nullptr;
    const InstanceRecord record = records[static_cast<size_t>(id)];
    if (record.classIndex < 0 || static_cast<size_t>(record.classIndex) >= classes.size()) {
        return nullptr;
    }
    InterfaceCombination* combination = classes[static_cast<size_t>(record.classIndex)];
    if (combination == nullptr) return nullptr;
    for (int p = 0; p < combination->GetClassInterfaceCount(); ++p) {
        Interface* item = combination->GetClassInterface(p);
        if (item != nullptr && GuidEquals(item->GetDef().itemGuid, def.itemGuid)) {
            return combination->GetInstanceMember(item->GetInterfaceID(), record.instanceIndex,
                                                  memberIndex);
        }
    }
    return nullptr;
}

void EndFrame(const std::vector<FunctionTimeRecord*>& records, EngineInterface& engine,
              double frameTime) {
    // By index with the count read anew at each step, as every walk of the module goes.
    for (size_t i = 0; i < records.size(); ++i) {
        FunctionTimeRecord* record = records[i];
        AddEndedFrame(*record, frameTime);
        // The feedback area is looked up for every record; no report is due, so it is not used.
        LookUpFeedback(engine, *record);
        StartNextFrame(*record);
    }
}

void FeedbackLookups(const std::vector<FunctionTimeRecord*>& records, EngineInterface& engine) {
    for (size_t i = 0; i < records.size(); ++i) {
        const FunctionTimeRecord* record = records[i];
        LookUpFeedback(engine, *record);
    }
}

}  // namespace floors
