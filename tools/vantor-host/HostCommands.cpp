// HostCommands.cpp - Running a command line through the command table, the lookups of names the
// commands share, completion, and the report of what the module had the host do.
#include "HostCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

#include "CommandText.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "HostSession.h"
#include "Names.h"
#include "SampleObjectModel.h"
#include "registry/Oru_InterfaceUnique.h"

namespace fs = std::filesystem;

namespace {

const char* KindName(DefinitionKind kind) {
    return kind == DefinitionKind::Class ? "class" : "interface";
}

// The registered classes or interfaces, each with its name and identity.
template <typename Visit>
void ForEachRegistered(Oru_InterfaceUnique* registry, DefinitionKind kind, Visit visit) {
    if (kind == DefinitionKind::Class) {
        for (int slot = 0; slot < registry->GetInterfaceClassCount(); ++slot) {
            InterfaceCombination* found = registry->GetInterfaceComb(slot);
            if (found != nullptr) visit(ClassName(found), AsInterfaceDef(found->GetDef()));
        }
    } else {
        for (int slot = 0; slot < registry->GetInterfaceCount(); ++slot) {
            Interface* found = registry->GetInterface(slot);
            if (found != nullptr) visit(ItemName(found), found->GetDef());
        }
    }
}

std::vector<InterfaceDef> Distinct(const std::vector<InterfaceDef>& defs) {
    std::vector<InterfaceDef> distinct;
    for (const InterfaceDef& def : defs) {
        const bool known = std::any_of(distinct.begin(), distinct.end(),
                                       [&](const InterfaceDef& d) { return SameDef(d, def); });
        if (!known) distinct.push_back(def);
    }
    return distinct;
}

void AddStartingWith(const std::string& prefix, const std::string& name,
                     std::set<std::string>& names) {
    if (!name.empty() && FoldedName(name).compare(0, prefix.size(), FoldedName(prefix)) == 0) {
        names.insert(name);
    }
}

}  // namespace

// ---- Words ----

bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::vector<std::string> found;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            error = "the line holds a control character (code " +
                    std::to_string(static_cast<unsigned char>(c)) + ")";
            return false;
        }
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size() &&
                       (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord) found.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a quote is not closed";
        return false;
    }
    if (inWord) found.push_back(word);
    words.swap(found);
    return true;
}

// ---- Running a line ----

HostCommands::HostCommands(HostSession& session, std::ostream& out) : session(session), out(out) {}

bool HostCommands::Run(const std::string& line, std::string& error) {
    Words words;
    if (!SplitWords(line, words, error)) return false;
    if (words.empty()) return true;
    const CommandSpec* command = FindCommand(words[0]);
    if (command == nullptr) {
        error = "unknown command " + Quoted(words[0]) + " (help lists the commands)";
        return false;
    }
    const Words args(words.begin() + 1, words.end());
    if (args.size() < command->minimumArguments || args.size() > command->maximumArguments) {
        error = "usage: " + UsageOf(*command) + " (help " + command->name + " says more)";
        return false;
    }
    return command->run(*this, args, error);
}

// ---- What the module did ----

void HostCommands::ReportActivity() {
    const std::vector<HostActivity> activity = session.TakeActivity();
    bool listedHostTree = false;
    const std::string hostInclude = session.HostIncludeDirectory();
    for (size_t i = 0; i < activity.size(); ++i) {
        const HostActivity& step = activity[i];
        const std::string indent(2 + 2 * static_cast<size_t>(step.depth), ' ');
        if (step.kind != HostActivity::ListedDirectory) {
            out << indent << "load " << session.Shorten(step.path)
                << (step.kind == HostActivity::FailedGroup ? "  (failed)" : "") << "\n";
            continue;
        }
        if (step.path == hostInclude) listedHostTree = true;
        // The directories of one walk share a line: a walk lists its root, then what is below.
        std::vector<std::string> listed{session.Shorten(step.path)};
        const std::string below = step.path + kPathSeparatorText;
        while (i + 1 < activity.size() && activity[i + 1].kind == HostActivity::ListedDirectory &&
               activity[i + 1].depth == step.depth &&
               activity[i + 1].path.compare(0, below.size(), below) == 0) {
            listed.push_back(session.Shorten(activity[++i].path));
        }
        out << indent << "list " << Join(listed) << "\n";
    }
    const std::vector<std::string> copied = session.TakeIncludeChanges();
    if (!copied.empty()) {
        out << "  new in " << session.Shorten(session.ProjectIncludeDirectory()) << ": "
            << Join(copied) << "\n";
    }
    for (const std::string& failure : session.TakeFailedCopies())
        out << "  note: " << failure << "\n";
    if (listedHostTree && !notedInclude) {
        // The module copies host definitions into the project without a word when it cannot;
        // what the host can see of the reason, it says once.
        const std::string why = session.WhyIncludeIsNotWritable();
        if (!why.empty()) {
            notedInclude = true;
            out << "  note: " << why << "\n";
        }
    }
    for (const std::string& message : session.TakeMessages()) out << "  sink " << message << "\n";
}

// ---- Lookups ----

int HostCommands::GroupCount() const {
    int count = 0;
    for (int i = 0; i < session.Engine().GetChannelGroupCount(); ++i) {
        if (session.Engine().GetChannelGroup(i) != nullptr) ++count;
    }
    return count;
}

std::string HostCommands::GroupLabel(int slot) const {
    Zem_ChannelGroup* group = session.Engine().GetChannelGroup(slot);
    if (group == nullptr) return "group " + std::to_string(slot);
    return "group " + std::to_string(slot) + " " + FileStem(group->GetFileName());
}

std::string HostCommands::ChannelLabel(int group, int channel) const {
    Zem_ChannelGroup* found = session.Engine().GetChannelGroup(group);
    Zem_Channel* item = found != nullptr ? found->GetChannel(channel) : nullptr;
    return (item != nullptr ? NameOr(item->GetChannelName(), kUnnamed) : std::string("(none)")) +
           " (" + std::to_string(group) + ":" + std::to_string(channel) + ")";
}

bool HostCommands::ResolveItem(DefinitionKind kind, const std::string& text, InterfaceDef& def,
                               std::string& error) {
    const char* what = KindName(kind);
    if (text.empty()) {
        error = std::string("an empty ") + what + " name";
        return false;
    }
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
    if (matches.Found().empty()) {
        for (const CatalogueEntry& entry :
             ReadCatalogue({session.ProjectDirectory(), session.HostIncludeDirectory()})) {
            consider(entry.kind == kind ? matches : ofOtherKind, entry.name, entry.def);
        }
        ForEachRegistered(registry, other,
                          [&](const std::string& name, const InterfaceDef& candidate) {
                              consider(ofOtherKind, name, candidate);
                          });
    }
    const std::vector<InterfaceDef> found = Distinct(matches.Found());
    if (found.empty()) {
        if (!ofOtherKind.Found().empty()) {
            error = Quoted(text) + " is " +
                    (other == DefinitionKind::Class ? "a class" : "an interface") + ", not " +
                    (kind == DefinitionKind::Class ? "a class" : "an interface") + " (describe " +
                    text + " shows it)";
            return false;
        }
        error = std::string("no ") + what + (byGuid ? " with the item GUID " : " named ") + text +
                " is registered or declared in <project> or " + JoinPath("<app>", "Include");
        return false;
    }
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

bool HostCommands::FindInstance(const std::string& text, InstanceAt& found, std::string& error) {
    HostEngine& engine = session.Engine();
    if (text.empty() || text[0] != '#') return instances.FindByName(engine, text, found, error);
    long id = -1;
    if (!ParseNumber(text.substr(1), 0, INT32_MAX, "a class-instance ID", id, error)) return false;
    // The registry's record leads to the instance in one step; the index says where it lies.
    const UniqueCombinationInstanceInfo* record =
        session.Registry()->GetUniqueCombinationInstanceInfo(static_cast<int>(id));
    auto* instance =
        dynamic_cast<ClassInstanceChannel*>(record != nullptr ? record->instance : nullptr);
    if (instance != nullptr && instance->GetUniqueID(0) == id &&
        instances.FindByObject(engine, instance, found)) {
        return true;
    }
    error = "no class instance has the ID " + std::to_string(id);
    return false;
}

bool HostCommands::LocateMember(ClassInstanceChannel* instance, const std::string& path,
                                MemberAt& at, std::string& error) const {
    const size_t dot = path.find('.');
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
    MemberAt located;
    located.position = owner->FindPosition(label);
    located.item = owner->GetPositionInterface(located.position);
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

MemberValue* HostCommands::ValueOf(ClassInstanceChannel* instance, const MemberAt& at) const {
    // The registry finds a member by its interface, so at the first position holding it.
    if (at.firstPosition) {
        return dynamic_cast<MemberValue*>(session.Registry()->GetMember(
            instance->GetUniqueID(0), at.item->GetDef(), at.memberIndex));
    }
    return instance->GetValue(at.position, at.memberIndex);
}

bool HostCommands::FindGroup(const std::string& text, Zem_ChannelGroup*& group, int& slot,
                             std::string& error) const {
    HostEngine& engine = session.Engine();
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        long index = -1;
        if (!ParseNumber(text, 0, INT32_MAX, "a group slot", index, error)) return false;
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
        if (!matches.Consider(FileStem(file), g) && file != nullptr) {
            matches.Consider(fs::path(file).filename().string(), g);
        }
    }
    const std::vector<int>& found = matches.Found();
    if (found.size() == 1) {
        slot = found.front();
        group = engine.GetChannelGroup(slot);
        return true;
    }
    if (found.empty()) {
        error = "no loaded channel group is " + Quoted(text) +
                " (give a slot, a file name or a GUID; groups lists them)";
        return false;
    }
    std::vector<std::string> labels;
    for (int g : found) labels.push_back(GroupLabel(g));
    error = Quoted(text) + " names " + Counted(static_cast<long>(found.size()), "group") + ": " +
            Join(labels, " and ") + "; give its slot";
    return false;
}

std::vector<int> HostCommands::ValidReferences(int id) const {
    std::vector<int> valid;
    Oru_InterfaceUnique* registry = session.Registry();
    const auto* list = static_cast<const Zem_List*>(registry->GetReferenceLists()->GetItem(id));
    for (int r = 0; list != nullptr && r < list->GetItemCount(); ++r) {
        if (registry->GetIfReferenceIsValid(id, r)) valid.push_back(r);
    }
    return valid;
}

// ---- Completion ----

std::vector<std::string> HostCommands::Complete(const std::string& line) {
    // The words before the one being typed; an open quote or a control character offers nothing.
    const size_t start =
        line.find_last_of(" \t") == std::string::npos ? 0 : line.find_last_of(" \t") + 1;
    Words before;
    std::string ignored;
    if (!SplitWords(line.substr(0, start), before, ignored)) return {};
    const std::string prefix = line.substr(start);
    std::set<std::string> names;
    if (before.empty()) {
        for (const CommandSpec& command : CommandTable())
            AddStartingWith(prefix, command.name, names);
        return std::vector<std::string>(names.begin(), names.end());
    }
    const CommandSpec* command = FindCommand(before[0]);
    if (command == nullptr) return {};
    Words kinds;
    SplitWords(command->completes, kinds, ignored);
    const size_t argument = before.size() - 1;
    if (argument >= kinds.size()) return {};
    return NamesOf(kinds[argument], before, prefix);
}

std::vector<std::string> HostCommands::NamesOf(const std::string& kinds, const Words& before,
                                               const std::string& prefix) {
    std::set<std::string> names;
    for (size_t from = 0; from <= kinds.size();) {
        size_t bar = kinds.find('|', from);
        if (bar == std::string::npos) bar = kinds.size();
        AddNamesOf(kinds.substr(from, bar - from), before, prefix, names);
        from = bar + 1;
    }
    return std::vector<std::string>(names.begin(), names.end());
}

void HostCommands::AddNamesOf(const std::string& kind, const Words& before,
                              const std::string& prefix, std::set<std::string>& names) {
    if (kind.empty() || kind == "-") return;
    if (std::islower(static_cast<unsigned char>(kind[0]))) {
        AddStartingWith(prefix, kind, names);
    } else if (kind == "COMMAND") {
        for (const CommandSpec& command : CommandTable())
            AddStartingWith(prefix, command.name, names);
    } else if (kind == "INSTANCE") {
        instances.CatchUp(session.Engine());
        for (const std::string& name : instances.NamesStartingWith(prefix)) names.insert(name);
    } else if (kind == "CLASS" || kind == "INTERFACE" || kind == "ITEM" || kind == "DEFINITION") {
        const std::string previous = before.back();
        const bool classes =
            kind == "CLASS" || (kind == "ITEM" && previous != "interface") || kind == "DEFINITION";
        const bool interfaces =
            kind == "INTERFACE" || (kind == "ITEM" && previous != "class") || kind == "DEFINITION";
        const auto add = [&](const std::string& name, const InterfaceDef&) {
            AddStartingWith(prefix, name, names);
        };
        if (classes) ForEachRegistered(session.Registry(), DefinitionKind::Class, add);
        if (interfaces) ForEachRegistered(session.Registry(), DefinitionKind::Interface, add);
    } else if (kind == "GROUP") {
        HostEngine& engine = session.Engine();
        for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
            if (Zem_ChannelGroup* group = engine.GetChannelGroup(g)) {
                AddStartingWith(prefix, FileStem(group->GetFileName()), names);
            }
        }
    } else if (kind == "FILE") {
        const fs::path typed(prefix);
        const fs::path folder = typed.has_parent_path() ? typed.parent_path() : fs::path(".");
        const std::string stem = typed.has_parent_path() ? typed.filename().string() : prefix;
        std::error_code failure;
        for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
             it.increment(failure)) {
            const std::string name = it->path().filename().string();
            if (name.compare(0, stem.size(), stem) != 0) continue;
            std::error_code ignored;
            const std::string shown =
                typed.has_parent_path() ? (typed.parent_path() / name).string() : name;
            names.insert(it->is_directory(ignored) ? shown + kPathSeparatorText : shown);
        }
    } else if (kind == "MEMBER") {
        InstanceAt at;
        std::string ignored;
        ClassChannel* owner =
            FindInstance(before.back(), at, ignored) ? at.instance->GetClass() : nullptr;
        for (int p = 0; owner != nullptr && p < owner->GetClassInterfaceCount(); ++p) {
            InterfaceChannel* item = owner->GetPositionInterface(p);
            for (int m = 0; item != nullptr && m < item->GetMemberCount(); ++m) {
                AddStartingWith(prefix,
                                owner->GetPositionLabel(p) + "." + item->GetDeclaration(m)->name,
                                names);
            }
        }
    }
}
