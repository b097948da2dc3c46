// InstanceIndex.h - The class instances of a host session by name and by object, kept beside the
// engine's groups so that a command finds an instance in logarithmic time whatever their number.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class ClassInstanceChannel;
class HostEngine;
class Zem_ChannelGroup;

// Where a class instance is: its group slot and its index in that group.
struct InstanceAt {
    ClassInstanceChannel* instance = nullptr;
    int group = -1;
    int channel = -1;
    std::string name;  // its channel name, or #ID when it has none
};

// An instance's channel name, or #ID when it has none: InstanceAt::name.
std::string InstanceName(ClassInstanceChannel& instance);

class InstanceIndex {
public:
    // Indexes the instances of the groups the engine loaded since the last call (start-up's
    // included). Each costs its own channels once.
    void CatchUp(HostEngine& engine);
    // An instance the host itself added to a group.
    void Add(ClassInstanceChannel* instance, int group, int channel);
    // An instance the host is about to delete: a new one may later get its address.
    void Remove(const ClassInstanceChannel* instance);

    // By name, with the rule of Names.h. False with the reason (none, or several) in error. What
    // is found is checked to be still where it was; when it is not, the index is built anew from
    // the engine's groups.
    bool FindByName(HostEngine& engine, const std::string& name, InstanceAt& found,
                    std::string& error);
    // Where the instance lies, checked likewise; false when no group holds it.
    bool FindByObject(HostEngine& engine, const ClassInstanceChannel* instance, InstanceAt& found);
    // Whether an instance has a name that matches this one by the rule.
    bool NameTaken(const std::string& name) const;
    // Names that start with prefix, letter case aside, in order.
    std::vector<std::string> NamesStartingWith(const std::string& prefix) const;

private:
    void IndexGroup(HostEngine& engine, Zem_ChannelGroup* group);
    void Rebuild(HostEngine& engine);
    bool StillThere(HostEngine& engine, const InstanceAt& at) const;
    // The entries that match name by the rule (exact ones first if any).
    std::vector<const InstanceAt*> Matching(const std::string& name) const;

    // The entries themselves, by object; byName points into it (its nodes never move).
    std::unordered_map<const ClassInstanceChannel*, InstanceAt> byObject;
    std::multimap<std::string, InstanceAt*> byName;  // folded name
};
