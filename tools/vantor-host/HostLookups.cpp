// HostLookups.cpp - The lookups of names the commands share: classes and interfaces by name, GUID
// or identity; instances by name or #ID; members by LABEL.MEMBER; groups by slot, file or GUID.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

#include "CommandText.h"
#include "GuidText.h"
#include "HostCommands.h"
#include "HostSession.h"
#include "Names.h"
#include "RegisteredDefinitions.h"
#include "SampleObjectModel.h"
#include "registry/Oru_InterfaceUnique.h"

namespace fs = std::filesystem;

namespace {

// Turns what a user types for a class, interface, instance, channel, group or member into the
// object or position it stands for. The first character or a separator in the text decides how it
// is read: as an identity, GUID, ID, slot or position, and otherwise as a name. Names are gathered
// in a NameMatches, and more than one match is refused with a message that says how to be exact.
// The lookups that can fail return false and put the reason into error. Nothing is cached here:
// the engine, the registry and the instance index are asked on each call.
const char* KindName(DefinitionKind kind) {
    return kind == DefinitionKind::Class ? "class" : "interface";
}

// Keeps the first of equal definitions and the order of the rest: A, B, A becomes A, B. Without
// this, one definition found twice would be refused as an ambiguous name.
std::vector<InterfaceDef> Distinct(const std::vector<InterfaceDef>& defs) {
    std::vector<InterfaceDef> distinct;
    for (const InterfaceDef& def : defs) {
        const bool known = std::any_of(distinct.begin(), distinct.end(),
                                       [&](const InterfaceDef& d) { return SameDef(d, def); });
        if (!known) distinct.push_back(def);
    }
    return distinct;
}

// The one candidate that text names; else why not: none is named so (whenNone), or several are
// (each by its label, and how to name one instead).
template <typename T, typename Label>
bool TheOneFound(const std::vector<T>& found, const std::string& text, const char* noun,
                 const std::string& whenNone, Label label, const char* instead, T& one,
                 std::string& error) {
    // Only this branch writes one; after a failure the caller's variable still holds what it held
    // before.
    if (found.size() == 1) {
        one = found.front();
        return true;
    }
    if (found.empty()) {
        error = whenNone;
        return false;
    }
    std::vector<std::string> labels;
    for (const T& candidate : found) labels.push_back(label(candidate));
    error = Quoted(text) + " names " + Counted(static_cast<long>(found.size()), noun) + ": " +
            Join(labels, " and ") + "; give " + instead;
    return false;
}

}  // namespace

// Slots can be empty, so this is not the upper bound for slot numbers: with slots 0 and 2 filled
// and 1 empty it gives 2, though slot 2 is in use.
int HostCommands::GroupCount() const {
    int count = 0;
    for (int i = 0; i < session.Engine().GetChannelGroupCount(); ++i) {
        if (session.Engine().GetChannelGroup(i) != nullptr) ++count;
    }
    return count;
}

// Also works for an empty slot, which is labelled by its number alone, so messages can name a slot
// whatever it holds.
std::string HostCommands::GroupLabel(int slot) const {
    Zem_ChannelGroup* group = session.Engine().GetChannelGroup(slot);
    if (group == nullptr) return "group " + std::to_string(slot);
    return "group " + std::to_string(slot) + " " + FileStem(group->GetFileName());
}

// Ends in the GROUP:INDEX form that FindChannel reads, so a label shown in an error can be typed
// back. A place without a channel gives "(none) (1:4)" for group 1, index 4.
std::string HostCommands::ChannelLabel(int group, int channel) const {
    Zem_ChannelGroup* found = session.Engine().GetChannelGroup(group);
    Zem_Channel* item = found != nullptr ? found->GetChannel(channel) : nullptr;
    return (item != nullptr ? NameOr(item->GetChannelName(), kUnnamed) : std::string("(none)")) +
           " (" + std::to_string(group) + ":" + std::to_string(channel) + ")";
}

// Reads text as an identity if it has a slash, as an item GUID if it starts with a brace, and
// otherwise as a name. def is written only on success.
bool HostCommands::ResolveItem(DefinitionKind kind, const std::string& text, InterfaceDef& def,
                               std::string& error) {
    const char* what = KindName(kind);
    if (text.empty()) {
        error = std::string("an empty ") + what + " name";
        return false;
    }
    // An identity is taken from the text alone. Success here does not mean that the registry or a
    // file knows the definition, so a caller that needs the object must still check for it.
    if (text.find('/') != std::string::npos) {
        InterfaceDef parsed{};
        if (!ParseDefText(text, parsed)) {
            error = Quoted(text) + " is no identity {group GUID}/{item GUID}";
            return false;
        }
        def = parsed;
        return true;
    }
    GUID item{};
    const bool byGuid = text[0] == '{';
    if (byGuid && !ParseGuidText(text, item)) {
        error = Quoted(text) + " is no GUID {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
        return false;
    }
    const DefinitionKind other =
        kind == DefinitionKind::Class ? DefinitionKind::Interface : DefinitionKind::Class;
    // Names match by the one rule; a GUID matches the item GUID. What the registry holds first,
    // then what the definition files declare.
    NameMatches<InterfaceDef> matches(text);
    NameMatches<InterfaceDef> ofOtherKind(text);
    // For a GUID the comparison is made here, and text is then passed as the candidate's name so
    // that the collector, which was built with the same text, accepts it.
    const auto consider = [&](NameMatches<InterfaceDef>& into, const std::string& name,
                              const InterfaceDef& candidate) {
        if (byGuid) {
            if (GuidEquals(candidate.itemGuid, item)) into.Consider(text, candidate);
        } else {
            into.Consider(name, candidate);
        }
    };
    Oru_InterfaceUnique* registry = session.Registry();
    ForEachRegistered(registry, kind, [&](const std::string& name, const InterfaceDef& candidate) {
        consider(matches, name, candidate);
    });
    // Declarations in files the module cannot find or load: named when nothing else matches.
    NameMatches<size_t> unusable(text);
    // Declared outside the branch because unusable holds positions in this list, and the error
    // message below still reads an entry through them.
    std::vector<CatalogueEntry> catalogue;
    // The definition files are read only when the registry has no match. A registered definition
    // therefore wins over one of the same name that is only declared, and the two are not reported
    // as ambiguous.
    if (matches.Found().empty()) {
        catalogue =
            ReadCatalogue({session.ProjectDirectory(), session.HostIncludeDirectory()}, true);
        for (size_t i = 0; i < catalogue.size(); ++i) {
            const CatalogueEntry& entry = catalogue[i];
            if (entry.problem.empty()) {
                // A usable entry of the other kind is kept too, only so that the error can say
                // what the name really is.
                consider(entry.kind == kind ? matches : ofOtherKind, entry.name, entry.def);
            } else if (entry.kind == kind &&
                       (byGuid ? GuidEquals(entry.def.itemGuid, item) : true)) {
                // Only the entry's position is kept, since its definition must not be returned as
                // a match; its problem becomes the error if nothing better turns up.
                unusable.Consider(byGuid ? text : entry.name, i);
            }
        }
        // The registered items of the other kind serve the error message alone, so they are not
        // walked when matches were found in the registry.
        ForEachRegistered(registry, other,
                          [&](const std::string& name, const InterfaceDef& candidate) {
                              consider(ofOtherKind, name, candidate);
                          });
    }
    const std::vector<InterfaceDef> found = Distinct(matches.Found());
    // The reasons are tried from the most to the least specific: the name belongs to the other
    // kind, its declaration cannot be used, or nothing is known by it.
    if (found.empty()) {
        if (!ofOtherKind.Found().empty()) {
            error = Quoted(text) + " is " +
                    (other == DefinitionKind::Class ? "a class" : "an interface") + ", not " +
                    (kind == DefinitionKind::Class ? "a class" : "an interface") + " (describe " +
                    text + " shows it)";
            return false;
        }
        if (!unusable.Found().empty()) {
            error = DescribeUnusable(catalogue[unusable.Found().front()]);
            return false;
        }
        error = std::string("no ") + what + (byGuid ? " with the item GUID " : " named ") + text +
                " is registered or declared in <project> or " + JoinPath("<app>", "Include");
        return false;
    }
    // Different definitions share the name. None is picked; the message lists their identities, a
    // form this method accepts and which names exactly one.
    if (found.size() > 1) {
        std::vector<std::string> identities;
        for (const InterfaceDef& match : found) identities.push_back(FormatDefText(match));
        error = Quoted(text) + " names " + std::to_string(found.size()) + " " +
                (kind == DefinitionKind::Class ? "classes" : "interfaces") +
                "; give the identity: " + Join(identities, " or ");
        return false;
    }
    def = found.front();
    return true;
}

// Lists the instances by group slot, then by channel index. The cast drops channels of other
// types. The pointers belong to the loaded groups, so the list must not be kept past the removal
// of a group.
std::vector<InstanceAt> HostCommands::AllInstances() const {
    std::vector<InstanceAt> found;
    HostEngine& engine = session.Engine();
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(g);
        for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
            if (auto* instance = dynamic_cast<ClassInstanceChannel*>(group->GetChannel(c))) {
                found.push_back({instance, g, c, InstanceName(*instance)});
            }
        }
    }
    return found;
}

// "#12" means the instance with ID 12; anything else, empty text included, goes to the index as a
// name.
bool HostCommands::FindInstance(const std::string& text, InstanceAt& found, std::string& error) {
    HostEngine& engine = session.Engine();
    if (text.empty() || text[0] != '#') return instances.FindByName(engine, text, found, error);
    long id = -1;
    // The upper bound keeps the later cast to int from changing the number.
    if (!ParseNumber(text.substr(1), 0, INT32_MAX, "a class-instance ID", id, error)) return false;
    // The registry's record leads to the instance in one step; the index says where it lies.
    const UniqueCombinationInstanceInfo* record =
        session.Registry()->GetUniqueCombinationInstanceInfo(static_cast<int>(id));
    auto* instance =
        dynamic_cast<ClassInstanceChannel*>(record != nullptr ? record->instance : nullptr);
    // A record alone is not enough: the object must still carry this ID, and the index must know
    // where it lies, as found needs its group and channel.
    if (instance != nullptr && instance->GetUniqueID(0) == id &&
        instances.FindByObject(engine, instance, found)) {
        return true;
    }
    error = "no class instance has the ID " + std::to_string(id);
    return false;
}

// A colon decides: "2:5" is channel 5 of the group in slot 2, and a text with a colon is not tried
// as a name. Without one, the channels of all loaded groups are compared by name.
bool HostCommands::FindChannel(const std::string& text, ChannelAt& found,
                               std::string& error) const {
    HostEngine& engine = session.Engine();
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        long group = -1;
        long index = -1;
        if (!ParseNumber(text.substr(0, colon), 0, INT32_MAX, "a group slot", group, error) ||
            !ParseNumber(text.substr(colon + 1), 0, INT32_MAX, "a channel index", index, error)) {
            return false;
        }
        // An empty slot gives a null group and a wrong index a null channel; both end in the same
        // message.
        Zem_ChannelGroup* in = engine.GetChannelGroup(static_cast<int>(group));
        Zem_Channel* channel = in != nullptr ? in->GetChannel(static_cast<int>(index)) : nullptr;
        if (channel == nullptr) {
            error = "no channel is at " + text + " (channels GROUP lists them)";
            return false;
        }
        found = {channel, static_cast<int>(group), static_cast<int>(index)};
        return true;
    }
    // Each match keeps its group and index, so that an ambiguous name can be answered with labels
    // that tell the channels apart.
    NameMatches<ChannelAt> matches(text);
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(g);
        for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
            Zem_Channel* channel = group->GetChannel(c);
            if (channel != nullptr && channel->GetChannelName() != nullptr) {
                matches.Consider(channel->GetChannelName(), ChannelAt{channel, g, c});
            }
        }
    }
    return TheOneFound(
        matches.Found(), text, "channel",
        "no channel of a loaded group is named " + Quoted(text) +
            " (give its name or GROUP:INDEX; channels lists them)",
        [&](const ChannelAt& at) { return ChannelLabel(at.group, at.index); }, "GROUP:INDEX", found,
        error);
}

// With gone set, "#ID" is accepted as a number without looking for the instance, and name comes
// back empty; this lets a caller ask about an instance that no longer exists. Otherwise the
// instance has to be found and name is its name.
bool HostCommands::FindInstanceID(const std::string& text, bool gone, int& id, std::string& name,
                                  std::string& error) {
    if (gone && !text.empty() && text[0] == '#') {
        long number = -1;
        if (!ParseNumber(text.substr(1), 0, INT32_MAX, "a class-instance ID", number, error)) {
            return false;
        }
        id = static_cast<int>(number);
        name.clear();
        return true;
    }
    InstanceAt at;
    if (!FindInstance(text, at, error)) return false;
    id = at.instance->GetUniqueID(0);
    // A negative value means that the instance has no ID, so there is nothing to look up in the
    // registry by it.
    if (id < 0) {
        error = at.name + " has no class-instance ID";
        return false;
    }
    name = at.name;
    return true;
}

// Splits LABEL.MEMBER and finds the position in the instance's class, then the member in the
// interface held there. The errors list the labels or members that do exist.
bool HostCommands::LocateMember(ClassInstanceChannel* instance, const std::string& path,
                                MemberAt& at, std::string& error) const {
    const size_t dot = path.find('.');
    // Exactly one dot is allowed, with text on both sides: ".x", "A." and "A.b.c" are all refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == path.size() ||
        path.find('.', dot + 1) != std::string::npos) {
        error = Quoted(path) + " is no member path LABEL.MEMBER";
        return false;
    }
    ClassChannel* owner = instance->GetClass();
    if (owner == nullptr) {
        error = std::string(instance->GetChannelName()) + " has no class any more";
        return false;
    }
    const std::string label = path.substr(0, dot);
    const std::string member = path.substr(dot + 1);
    // Filled step by step and copied to at only at the end, so a failure leaves the caller's value
    // alone.
    MemberAt located;
    located.position = owner->FindPosition(label);
    located.item = owner->GetPositionInterface(located.position);
    // This test is also what catches a label the class does not have, since the result of
    // FindPosition is passed on unchecked.
    if (located.item == nullptr) {
        std::vector<std::string> labels;
        for (int p = 0; p < owner->GetClassInterfaceCount(); ++p) {
            labels.push_back(owner->GetPositionLabel(p));
        }
        error = std::string(instance->GetChannelName()) + "'s class " + ClassName(owner) +
                " has no position " + Quoted(label) + " (it has " + Join(labels) + ")";
        return false;
    }
    located.memberIndex = located.item->FindMember(member);
    if (located.memberIndex < 0) {
        std::vector<std::string> members;
        for (int m = 0; m < located.item->GetMemberCount(); ++m) {
            members.push_back(located.item->GetDeclaration(m)->name);
        }
        error = ItemName(located.item) + " has no member " + Quoted(member) + " (it has " +
                Join(members) + ")";
        return false;
    }
    // Finds the first position that holds the same interface. If one interface sits at positions 0
    // and 2 and the path names 2, the loop stops at 0 and firstPosition becomes false; ValueOf
    // depends on this.
    Interface* asInterface = located.item;
    for (int p = 0; p < owner->GetClassInterfaceCount(); ++p) {
        if (owner->GetClassInterface(p) == asInterface) {
            located.firstPosition = p == located.position;
            break;
        }
    }
    at = located;
    return true;
}

// Expects an at that LocateMember filled for this same instance. The result is null when the
// registry's member is not a MemberValue.
MemberValue* HostCommands::ValueOf(ClassInstanceChannel* instance, const MemberAt& at) const {
    // The registry finds a member by its interface, so at the first position holding it.
    if (at.firstPosition) {
        return dynamic_cast<MemberValue*>(session.Registry()->GetMember(
            instance->GetUniqueID(0), at.item->GetDef(), at.memberIndex));
    }
    // At a later position the interface's identity would lead to the first one's value, so the
    // instance is asked by position instead.
    return instance->GetValue(at.position, at.memberIndex);
}

// Text that starts with a digit is read as a slot only, and a brace starts a GUID; the rest is
// compared with file names.
bool HostCommands::FindGroup(const std::string& text, Zem_ChannelGroup*& group, int& slot,
                             std::string& error) const {
    HostEngine& engine = session.Engine();
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        long index = -1;
        if (!ParseNumber(text, 0, INT32_MAX, "a group slot", index, error)) return false;
        // Here group and slot are written even when the slot is empty: group is then null and the
        // result false.
        group = engine.GetChannelGroup(static_cast<int>(index));
        slot = static_cast<int>(index);
        if (group == nullptr) error = "no channel group in slot " + text + " (groups lists them)";
        return group != nullptr;
    }
    GUID guid{};
    const bool byGuid = !text.empty() && text[0] == '{';
    if (byGuid && !ParseGuidText(text, guid)) {
        error = Quoted(text) + " is no GUID";
        return false;
    }
    // A file name with or without its extension, by the one rule of names.
    NameMatches<int> matches(text);
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* candidate = engine.GetChannelGroup(g);
        if (candidate == nullptr) continue;
        if (byGuid) {
            if (GuidEquals(candidate->GetGroupGuid(), guid)) matches.Consider(text, g);
            continue;
        }
        const char* file = candidate->GetFileName();
        // The full file name is tried only if the stem did not match. Entering a group twice would
        // make a single group look ambiguous.
        if (!matches.Consider(FileStem(file), g) && file != nullptr) {
            matches.Consider(fs::path(file).filename().string(), g);
        }
    }
    if (!TheOneFound(
            matches.Found(), text, "group",
            "no loaded channel group is " + Quoted(text) +
                " (give a slot, a file name or a GUID; groups lists them)",
            [&](int g) { return GroupLabel(g); }, "its slot", slot, error)) {
        return false;
    }
    group = engine.GetChannelGroup(slot);
    return true;
}

// Returns positions in the reference list of id, in rising order, and not the references
// themselves. They fit only as long as that list does not change. An id without a list gives an
// empty result.
std::vector<int> HostCommands::ValidReferences(int id) const {
    std::vector<int> valid;
    Oru_InterfaceUnique* registry = session.Registry();
    const auto* list = static_cast<const Zem_List*>(registry->GetReferenceLists()->GetItem(id));
    for (int r = 0; list != nullptr && r < list->GetItemCount(); ++r) {
        if (registry->GetIfReferenceIsValid(id, r)) valid.push_back(r);
    }
    return valid;
}
