// InstanceCommands.cpp - The instance and reference family of commands: create, get, set, reset,
// ref, instances and delete.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "CommandHandlers.h"
#include "CommandText.h"
#include "HostCommands.h"
#include "HostSession.h"
#include "SampleObjectModel.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Each handler here carries out one command on class instances or on the references held to them.
// A handler returns false with the reason in error, or writes its result through the host and
// returns true; args is indexed directly, so the caller must already have matched the word count
// to the command. Lookups go through the host's instance index, which has to agree with the
// channel groups: create adds to the group and then to the index, while delete takes the instance
// out of the index before the group. Reference slots live in the registry, filed by instance ID.
constexpr size_t kMaximumNameLength = Zem_Channel::kNameSize - 1;

// The reference markers of the registry's reference lists (a live slot reads above 40000).
constexpr intptr_t kValidAbove = 40000;

// The length limit is one below kNameSize, which leaves room for the terminating null when the
// name is handed on as a C string.
bool IsInstanceName(const std::string& name) {
    if (name.empty() || name.size() > kMaximumNameLength || name[0] == '#') return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

namespace commands {

// The name is checked before the class is resolved, because resolving can load channel groups; a
// refused name therefore loads nothing.
bool Create(HostCommands& host, const Words& args, std::string& error) {
    const std::string& name = args[0];
    if (!IsInstanceName(name)) {
        error = "an instance name is 1 to " + std::to_string(kMaximumNameLength) +
                " of A-Z a-z 0-9 _ - . and does not start with #, not " + Quoted(name);
        return false;
    }
    HostSession& session = host.Session();
    InstanceIndex& index = host.Instances();
    // Groups may have been loaded since the index was last used, so it is brought up to date
    // before it is asked whether the name is free.
    index.CatchUp(session.Engine());
    if (index.NameTaken(name)) {
        error = "an instance named " + Quoted(name) +
                " exists already (names match in either "
                "letter case)";
        return false;
    }
    InterfaceDef def{};
    if (!host.ResolveItem(DefinitionKind::Class, args[1], def, error)) return false;
    StandInChannelGroup* project = session.Project();
    std::string reason;
    ClassInstanceChannel* instance =
        ClassInstanceChannel::Create(&session.Engine(), AsClassDef(def), project, &reason);
    if (instance == nullptr) {
        error = "cannot create " + name + ": " + reason;
        return false;
    }
    instance->SetChannelName(name.c_str());
    // The count before adding is the index the new channel will get: with channels 0 to 2 present
    // it is 3. Read after AddChannel it would be one too high.
    const int channel = project->GetChannelCount();
    project->AddChannel(instance);  // the project group owns it from now on
    // Groups the class's loading brought come first, then the new instance.
    index.CatchUp(session.Engine());
    index.Add(instance, session.ProjectIndex(), channel);
    host.Out() << name << ": a new " << ClassName(instance->GetClass()) << " in the project ("
               << session.ProjectIndex() << ":" << channel << "), ID " << instance->GetUniqueID(0)
               << "\n";
    return true;
}

// With two words it prints one member and marks a default value; with only the instance name it
// tabulates the members of the whole class.
bool Get(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    if (!host.FindInstance(args[0], at, error)) return false;
    ClassInstanceChannel* instance = at.instance;
    std::ostream& out = host.Out();
    if (args.size() == 2) {
        MemberAt member;
        if (!host.LocateMember(instance, args[1], member, error)) return false;
        const MemberValue* value = host.ValueOf(instance, member);
        if (value == nullptr) {
            error = "the registry has no value " + args[1] + " for " + at.name;
            return false;
        }
        out << at.name << " " << args[1] << " = " << ValueText(*value)
            << (value->IsAssigned() ? "" : "  (default)") << "\n";
        return true;
    }
    ClassChannel* owner = instance->GetClass();
    // An instance can outlive its class; without one there are no positions or labels to list, so
    // this ends as an error.
    if (owner == nullptr) {
        error = at.name + " has no class any more";
        return false;
    }
    out << at.name << ", a " << ClassName(owner) << " with the ID " << instance->GetUniqueID(0)
        << ":\n";
    // The marker column has no heading in the text; programs read it by a name.
    Rows rows{{"member", "kind", "value", host.Format() == OutputFormat::Text ? "" : "default"}};
    for (int p = 0; p < owner->GetClassInterfaceCount(); ++p) {
        InterfaceChannel* item = owner->GetPositionInterface(p);
        // The null test sits in the loop condition, so a position without an interface channel
        // adds no rows and the outer loop goes on to the next.
        for (int m = 0; item != nullptr && m < item->GetMemberCount(); ++m) {
            const MemberValue* value = instance->GetValue(p, m);
            if (value == nullptr) continue;
            // The label and member name are joined with a dot, so a label Motor with a member
            // Speed is listed as Motor.Speed.
            rows.push_back({owner->GetPositionLabel(p) + "." + item->GetDeclaration(m)->name,
                            MemberKindName(value->GetKind()), ValueText(*value),
                            value->IsAssigned() ? "" : "(default)"});
        }
    }
    host.WriteTable(rows);
    return true;
}

bool Set(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    if (!host.FindInstance(args[0], at, error) ||
        !host.LocateMember(at.instance, args[1], member, error)) {
        return false;
    }
    std::string reason;
    if (!at.instance->SetValue(args[1], args[2], &reason)) {
        error = "cannot set " + args[1] + ": " + reason;
        return false;
    }
    // The value is read back from the instance, so the output shows what was stored and not the
    // word that was typed.
    host.Out() << at.name << " " << args[1] << " = " << ValueText(*at.instance->GetValue(args[1]))
               << "\n";
    return true;
}

bool Reset(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    if (!host.FindInstance(args[0], at, error) ||
        !host.LocateMember(at.instance, args[1], member, error)) {
        return false;
    }
    // The registry call is given the interface and member index but no position, so it cannot say
    // which of several positions is meant. A member without the firstPosition mark is reset by its
    // full path instead, which includes the label.
    if (member.firstPosition) {
        host.Session().Registry()->ResetMemerInstance(at.instance, member.item->GetDef(),
                                                      member.memberIndex);
    } else {
        at.instance->ResetValue(args[1]);
    }
    // The outcome is read afresh after the reset. A missing value or one that is still assigned is
    // reported as such, and the command still succeeds.
    const MemberValue* value = at.instance->GetValue(member.position, member.memberIndex);
    std::ostream& out = host.Out();
    if (value == nullptr) {
        out << at.name << " " << args[1] << " has no value after the reset\n";
        return true;
    }
    out << at.name << " " << args[1] << " = " << ValueText(*value)
        << (value->IsAssigned() ? "  (still assigned)" : ", its default") << "\n";
    return true;
}

// Handles take, test and release; an action that is neither take nor test runs the release steps
// at the end.
bool Ref(HostCommands& host, const Words& args, std::string& error) {
    const std::string& action = args[0];
    const bool take = action == "take";
    // Tests and releases name an ID by number even once no instance has it.
    int id = -1;
    std::string name;
    // Taking a reference needs an existing instance, so a bare ID number is accepted only for the
    // other actions.
    if (!host.FindInstanceID(args[1], !take, id, name, error)) return false;
    // Gives "pump (ID 7)" when a name is known and "ID 7" when it is not.
    const std::string who =
        (name.empty() ? "" : name + " (") + "ID " + std::to_string(id) + (name.empty() ? "" : ")");
    Oru_InterfaceUnique* registry = host.Session().Registry();
    const int instanceID = id;
    std::ostream& out = host.Out();
    if (take) {
        out << "reference " << registry->GetClassInstanceIDRef(instanceID) << " to " << who << "\n";
        return true;
    }
    long reference = -1;
    // The upper bound keeps the number within int, so the cast below cannot change it.
    if (!ParseNumber(args[2], 0, INT32_MAX, "a reference", reference, error)) return false;
    const int referenceID = static_cast<int>(reference);
    out << "reference " << reference << " to " << who;
    if (action == "test") {
        out << ": "
            << (registry->GetIfReferenceIsValid(instanceID, referenceID) ? "valid" : "not valid")
            << "\n";
        return true;
    }
    // Every slot below a list's end was handed out once: a null one has been given back. Past
    // the end nothing was taken, and the registry is not asked (it would grow the list).
    const auto* list =
        static_cast<const Zem_List*>(registry->GetReferenceLists()->GetItem(instanceID));
    // With three slots in the list, references 0 to 2 go on to the marker check and 3 is answered
    // here.
    if (list == nullptr || referenceID >= list->GetItemCount()) {
        out << " was never taken; nothing released\n";
        return true;
    }
    // The list stores a number in the pointer itself, so the item is converted and compared but
    // must not be dereferenced.
    const intptr_t marker = reinterpret_cast<intptr_t>(list->GetItem(referenceID));
    if (marker == 0) {
        out << " was released already; nothing changed\n";
        return true;
    }
    registry->ReleaseClassInstanceIDRef(instanceID, referenceID);
    // The marker was read before the release, so this tells the state the reference had until
    // then: 40001 counts as valid, 40000 adds the remark.
    out << " released" << (marker > kValidAbove ? "" : " (it was no longer valid)") << "\n";
    return true;
}

bool Instances(HostCommands& host, const Words&, std::string&) {
    Rows rows{{"instance", "at", "class", "ID", "valid references"}};
    for (const InstanceAt& at : host.AllInstances()) {
        const int id = at.instance->GetUniqueID(0);
        std::vector<std::string> references;
        // Only references that are still valid are listed; an instance with none shows a dash.
        for (int r : host.ValidReferences(id)) references.push_back(std::to_string(r));
        rows.push_back(
            {NameOr(at.instance->GetChannelName(), kUnnamed),
             std::to_string(at.group) + ":" + std::to_string(at.channel),
             at.instance->GetClass() != nullptr ? ClassName(at.instance->GetClass()) : "(none)",
             std::to_string(id), references.empty() ? "-" : Join(references)});
    }
    host.WriteTable(rows, "no class instances");
    return true;
}

}  // namespace commands

namespace commands {

bool Delete(HostCommands& host, const Words& args, std::string& error) {
    InstanceAt at;
    if (!host.FindInstance(args[0], at, error)) return false;
    HostSession& session = host.Session();
    // The cast gives null for a missing group as well as for one of another type. It is tested
    // before anything changes, so a refusal leaves the functions, the index and the channel as
    // they were.
    auto* group = dynamic_cast<StandInChannelGroup*>(session.Engine().GetChannelGroup(at.group));
    if (group == nullptr) {
        error = "the group of " + at.name + " cannot remove channels";
        return false;
    }
    // The ID is taken now because the closing message needs it after the instance has been
    // removed.
    const int id = at.instance->GetUniqueID(0);
    // The script functions go first, so that no later frame calls into the place being emptied.
    const int functions = session.RemoveFunctionsAt(at.group, at.channel);
    // Its place in the group stays empty: the other channels, and what the profiler and the
    // functions know them by, keep their indexes.
    host.Instances().Remove(at.instance);
    // This comes after the index entry is dropped, since that step still needs the instance
    // pointer; at.instance must not be used from here on.
    group->RemoveChannel(at.channel);
    host.Out() << at.name << ": deleted from " << at.group << ":" << at.channel << "; the ID " << id
               << " and its references are no longer valid"
               << (functions > 0 ? ", " + Counted(functions, "script function") + " dropped" : "")
               << "\n";
    return true;
}

}  // namespace commands
