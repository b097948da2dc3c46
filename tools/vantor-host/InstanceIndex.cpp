// InstanceIndex.cpp - Class instances indexed by folded name and by object as their groups load.
#include "InstanceIndex.h"

#include <iterator>

#include "CommandText.h"
#include "HostSession.h"
#include "Names.h"
#include "SampleObjectModel.h"

// Keeps two views of the same entries: byObject owns them, and byName points at them under the
// folded channel name. Both finders first take in newly loaded groups, then ask the engine whether
// an entry still matches its recorded slot and index, and start over from the engine's groups when
// it does not. Entry pointers are therefore good only until the next Rebuild or Remove, so callers
// receive copies.
std::string InstanceName(ClassInstanceChannel& instance) {
    return NameOr(instance.GetChannelName(), "#" + std::to_string(instance.GetUniqueID(0)));
}

void InstanceIndex::CatchUp(HostEngine& engine) {
    for (Zem_ChannelGroup* group : engine.TakeLoadedGroups()) IndexGroup(engine, group);
}

void InstanceIndex::IndexGroup(HostEngine& engine, Zem_ChannelGroup* group) {
    const int slot = engine.FindChannelGroupIndex(group);
    // An entry without a slot could not pass StillThere, so such a group is left out.
    if (slot < 0) return;
    for (int c = 0; c < group->GetChannelCount(); ++c) {
        // The cast gives null for an empty position and for other kinds of channel, so both are
        // passed over.
        if (auto* instance = dynamic_cast<ClassInstanceChannel*>(group->GetChannel(c))) {
            Add(instance, slot, c);
        }
    }
}

void InstanceIndex::Add(ClassInstanceChannel* instance, int group, int channel) {
    // An instance added by the host can be met again when its group is indexed. Without this check
    // byName would gain a second pointer to the same entry, and a unique name would be reported as
    // ambiguous.
    if (instance == nullptr || byObject.count(instance) != 0) return;
    const char* name = instance->GetChannelName();
    InstanceAt& entry =
        byObject.emplace(instance, InstanceAt{instance, group, channel, InstanceName(*instance)})
            .first->second;
    // An instance without a name can be found by object only; the #ID text kept in its entry is no
    // key here.
    if (name != nullptr && *name != '\0') byName.emplace(FoldedName(name), &entry);
}

void InstanceIndex::Remove(const ClassInstanceChannel* instance) {
    const auto found = byObject.find(instance);
    if (found == byObject.end()) return;
    // The key is worked out from the instance's present name, so Remove has to run while the
    // instance still exists and bears the name it was added under.
    const char* name = found->second.instance->GetChannelName();
    if (name != nullptr) {
        const auto range = byName.equal_range(FoldedName(name));
        for (auto it = range.first; it != range.second;) {
            // Other instances may share the folded name, so only the pointer to this entry goes.
            // The step forward is made here because erase invalidates the iterator.
            it = it->second == &found->second ? byName.erase(it) : std::next(it);
        }
    }
    byObject.erase(found);
}

void InstanceIndex::Rebuild(HostEngine& engine) {
    byObject.clear();
    byName.clear();
    // The list is taken and dropped, because the loop below goes over every group anyway.
    engine.TakeLoadedGroups();
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        if (Zem_ChannelGroup* group = engine.GetChannelGroup(g)) IndexGroup(engine, group);
    }
}

bool InstanceIndex::StillThere(HostEngine& engine, const InstanceAt& at) const {
    Zem_ChannelGroup* group = engine.GetChannelGroup(at.group);
    return group != nullptr && group->GetChannel(at.channel) == at.instance;
}

std::vector<const InstanceAt*> InstanceIndex::Matching(const std::string& name) const {
    NameMatches<const InstanceAt*> matches(name);
    const auto range = byName.equal_range(FoldedName(name));
    for (auto it = range.first; it != range.second; ++it) {
        // With "Lamp" and "lamp" stored, "lamp" finds only the second, while "LAMP" finds both.
        matches.Consider(it->second->instance->GetChannelName(), it->second);
    }
    return matches.Found();
}

bool InstanceIndex::FindByName(HostEngine& engine, const std::string& name, InstanceAt& found,
                               std::string& error) {
    CatchUp(engine);
    std::vector<const InstanceAt*> matches = Matching(name);
    for (const InstanceAt* match : matches) {
        if (!StillThere(engine, *match)) {
            Rebuild(engine);
            // Rebuild destroyed the entries the old matches point to, so they are fetched again
            // and the loop is left at once.
            matches = Matching(name);
            break;
        }
    }
    if (matches.empty()) {
        error = "no class instance is named " + Quoted(name) + " (instances lists them)";
        return false;
    }
    if (matches.size() > 1) {
        std::vector<std::string> places;
        for (const InstanceAt* match : matches) {
            places.push_back(match->name + " (#" + std::to_string(match->instance->GetUniqueID(0)) +
                             ")");
        }
        error = Quoted(name) + " names " +
                Counted(static_cast<long>(matches.size()), "class instance") + ": " +
                Join(places, " and ") + "; give its #ID";
        return false;
    }
    found = *matches.front();
    return true;
}

bool InstanceIndex::FindByObject(HostEngine& engine, const ClassInstanceChannel* instance,
                                 InstanceAt& found) {
    CatchUp(engine);
    auto it = byObject.find(instance);
    if (it != byObject.end() && !StillThere(engine, it->second)) {
        Rebuild(engine);
        it = byObject.find(instance);
    }
    if (it == byObject.end()) return false;
    found = it->second;
    return true;
}

bool InstanceIndex::NameTaken(const std::string& name) const {
    return byName.count(FoldedName(name)) != 0;
}

std::vector<std::string> InstanceIndex::NamesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    const std::string folded = FoldedName(prefix);
    // Keys with a common prefix lie side by side in the sorted map, so the walk ends at the first
    // one without it. An empty prefix yields every named instance.
    for (auto it = byName.lower_bound(folded);
         it != byName.end() && it->first.compare(0, folded.size(), folded) == 0; ++it) {
        names.push_back(it->second->instance->GetChannelName());
    }
    return names;
}
