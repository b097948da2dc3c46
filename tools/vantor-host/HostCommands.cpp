// HostCommands.cpp - The commands of the stand-in host, each checking every argument before it
// calls the registry or the object model, so a refused line changes nothing.
#include "HostCommands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "GuidText.h"
#include "HostSession.h"
#include "SampleObjectModel.h"
#include "StandInFeedback.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr size_t kMaximumNameLength = Zem_Channel::kNameSize - 1;
constexpr long kMaximumFrames = 10000;
constexpr long kMaximumFrameMilliseconds = 1000;
constexpr long kMaximumCalls = 100;
constexpr long kMaximumCallMicroseconds = 10000;
constexpr char kUnnamed[] = "(unnamed)";

// The first row is the header. Columns are padded to their widest cell; the last is not.
void PrintTable(std::ostream& out, const Rows& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    for (const auto& row : rows) {
        std::string line = " ";
        for (size_t c = 0; c < row.size(); ++c) {
            line += " " + row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 1, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    }
}

// The table, or the line that says it is empty when it has no row below its header.
void PrintTableOr(std::ostream& out, const Rows& rows, const std::string& whenEmpty) {
    if (rows.size() > 1) {
        PrintTable(out, rows);
    } else {
        out << whenEmpty << "\n";
    }
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// "1 call", "4 calls".
std::string Counted(long count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string NameOr(const char* name, const std::string& otherwise) {
    return name != nullptr && *name != '\0' ? name : otherwise;
}

std::string Join(const std::vector<std::string>& parts, const char* separator = ", ") {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

// A whole decimal number within [minimum, maximum]; what names it in the error.
bool ParseNumber(const std::string& text, long minimum, long maximum, const char* what, long& value,
                 std::string& error) {
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    const bool digits = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                          (text[0] == '-' && text.size() > 1));
    if (!digits || end == nullptr || *end != '\0' || errno == ERANGE || parsed < minimum ||
        parsed > maximum) {
        error = std::string(what) + " must be a whole number from " + std::to_string(minimum) +
                " to " + std::to_string(maximum) + ", not " + Quoted(text);
        return false;
    }
    value = parsed;
    return true;
}

bool IsInstanceName(const std::string& name) {
    if (name.empty() || name.size() > kMaximumNameLength || name[0] == '#') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

bool SameDef(const InterfaceDef& a, const InterfaceDef& b) {
    return GuidEquals(a.groupGuid, b.groupGuid) && GuidEquals(a.itemGuid, b.itemGuid);
}

ClassDef AsClassDef(const InterfaceDef& def) { return ClassDef{def.groupGuid, def.itemGuid}; }

std::string FileStem(const char* path) {
    if (path == nullptr) return std::string();
    return std::filesystem::path(path).stem().string();
}

std::string ItemName(Interface* item) {
    Zem_Channel* channel = item != nullptr ? item->GetInterfaceChannel() : nullptr;
    return channel != nullptr ? NameOr(channel->GetChannelName(), kUnnamed) : kUnnamed;
}

std::string ClassName(InterfaceCombination* item) {
    auto* channel = dynamic_cast<ClassChannel*>(item);
    return channel != nullptr ? NameOr(channel->GetChannelName(), kUnnamed) : kUnnamed;
}

const char* GroupFileOf(Zem_Channel* channel) {
    Zem_ChannelGroup* group = channel != nullptr ? channel->GetChannelGroup() : nullptr;
    return group != nullptr ? group->GetFileName() : nullptr;
}

std::string ValueText(const MemberValue& value) {
    return value.GetKind() == MemberKind::Text ? "\"" + value.ToText() + "\"" : value.ToText();
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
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

// ---- The command table ----

const HostCommands::Command HostCommands::kCommands[] = {
    {"help", "[COMMAND]", "list the commands, or show one", 0, 1, &HostCommands::Help},
    {"load", "class|interface ITEM", "find a definition, loading its group file when needed", 2, 2,
     &HostCommands::Load},
    {"load-all", "", "load every definition file of the project not loaded yet", 0, 0,
     &HostCommands::LoadAll},
    {"create", "NAME CLASS", "a new instance of CLASS in the project group", 2, 2,
     &HostCommands::Create},
    {"get", "INSTANCE [LABEL.MEMBER]", "read a value (every value without LABEL.MEMBER)", 1, 2,
     &HostCommands::Get},
    {"set", "INSTANCE LABEL.MEMBER VALUE", "write a value (quote a text with blanks)", 3, 3,
     &HostCommands::Set},
    {"reset", "INSTANCE LABEL.MEMBER", "set a value back to its default", 2, 2,
     &HostCommands::Reset},
    {"ref", "take|test|release INSTANCE [REF]", "take, test or give back a reference", 2, 3,
     &HostCommands::Ref},
    {"morph", "INSTANCE CLASS", "make the instance an instance of another loaded class", 2, 2,
     &HostCommands::Morph},
    {"private", "GROUP INTERFACE MEMBER", "may channels of GROUP use that member?", 3, 3,
     &HostCommands::Private},
    {"function", "INSTANCE LABEL.MEMBER CALLS MICROSECONDS",
     "a script function that every frame calls CALLS times", 4, 4, &HostCommands::Function},
    {"profile", "on|off", "switch the registry's profiling on or off", 1, 1,
     &HostCommands::Profile},
    {"frames", "COUNT [MILLISECONDS]", "run frames: event 2, the functions, event 3", 1, 2,
     &HostCommands::Frames},
    {"event4", "", "send host event 4: the module starts its scans and its profile over", 0, 0,
     &HostCommands::Event4},
    {"registries", "", "the registered interfaces and classes by slot", 0, 0,
     &HostCommands::Registries},
    {"instances", "", "the class instances with their IDs and valid references", 0, 0,
     &HostCommands::Instances},
    {"groups", "", "the loaded channel groups by slot", 0, 0, &HostCommands::Groups},
    {"channels", "[GROUP]", "a group's channels (the project's by default) and feedback texts", 0,
     1, &HostCommands::Channels},
    {"include", "", "the files in the project's Include directory", 0, 0, &HostCommands::Include},
    {"feedback", "", "the profiler's records and the feedback texts it wrote", 0, 0,
     &HostCommands::Feedback},
    {"messages", "", "every message the engine's sinks received", 0, 0, &HostCommands::Messages},
    {"quit", "", "end the session", 0, 0, &HostCommands::Quit},
};

const HostCommands::Command* HostCommands::FindCommand(const std::string& name) {
    for (const Command& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

HostCommands::HostCommands(HostSession& session, std::ostream& out) : session(session), out(out) {}

bool HostCommands::Run(const std::string& line, std::string& error) {
    Words words;
    if (!SplitWords(line, words, error)) return false;
    if (words.empty()) return true;
    const Command* command = FindCommand(words[0]);
    if (command == nullptr) {
        error = "unknown command " + Quoted(words[0]) + " (help lists the commands)";
        return false;
    }
    const Words args(words.begin() + 1, words.end());
    if (args.size() < command->minimumArguments || args.size() > command->maximumArguments) {
        error = std::string("usage: ") + command->name +
                (*command->arguments != '\0' ? std::string(" ") + command->arguments : "");
        return false;
    }
    return (this->*command->run)(args, error);
}

// ---- What the module did ----

void HostCommands::ReportActivity() {
    const std::vector<HostActivity> activity = session.TakeActivity();
    for (size_t i = 0; i < activity.size(); ++i) {
        const HostActivity& step = activity[i];
        const std::string indent(2 + 2 * static_cast<size_t>(step.depth), ' ');
        if (step.kind != HostActivity::ListedDirectory) {
            out << indent << "load " << session.Shorten(step.path)
                << (step.kind == HostActivity::FailedGroup ? "  (failed)" : "") << "\n";
            continue;
        }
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
                               std::string& error) const {
    const char* what = kind == DefinitionKind::Class ? "class" : "interface";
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
    const bool byGuid = !text.empty() && text[0] == '{';
    if (byGuid && !ParseGuidText(text, item)) {
        error = Quoted(text) + " is no GUID {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
        return false;
    }
    std::vector<InterfaceDef> matches;
    const auto consider = [&](const std::string& name, const InterfaceDef& candidate) {
        const bool match = byGuid ? GuidEquals(candidate.itemGuid, item) : name == text;
        if (!match) return;
        for (const InterfaceDef& known : matches) {
            if (SameDef(known, candidate)) return;
        }
        matches.push_back(candidate);
    };
    // What the registry holds first; then what the definition files declare.
    Oru_InterfaceUnique* registry = session.Registry();
    if (kind == DefinitionKind::Class) {
        for (int slot = 0; slot < registry->GetInterfaceClassCount(); ++slot) {
            InterfaceCombination* found = registry->GetInterfaceComb(slot);
            if (found == nullptr) continue;
            const ClassDef classDef = found->GetDef();
            consider(ClassName(found), InterfaceDef{classDef.groupGuid, classDef.itemGuid});
        }
    } else {
        for (int slot = 0; slot < registry->GetInterfaceCount(); ++slot) {
            Interface* found = registry->GetInterface(slot);
            if (found != nullptr) consider(ItemName(found), found->GetDef());
        }
    }
    if (matches.empty()) {
        for (const CatalogueEntry& entry :
             ReadCatalogue({session.ProjectDirectory(), session.HostIncludeDirectory()})) {
            if (entry.kind == kind) consider(entry.name, entry.def);
        }
    }
    if (matches.empty()) {
        error = std::string("no ") + what + (byGuid ? " with the item GUID " : " named ") + text +
                " is registered or declared in <project> or <app>/Include";
        return false;
    }
    if (matches.size() > 1) {
        std::vector<std::string> identities;
        for (const InterfaceDef& match : matches) identities.push_back(FormatDefText(match));
        error = Quoted(text) + " names " + std::to_string(matches.size()) + " " +
                (kind == DefinitionKind::Class ? "classes" : "interfaces") +
                "; give the identity: " + Join(identities, " or ");
        return false;
    }
    def = matches.front();
    return true;
}

std::vector<HostCommands::InstanceAt> HostCommands::AllInstances() const {
    std::vector<InstanceAt> found;
    HostEngine& engine = session.Engine();
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(g);
        for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
            if (auto* instance = dynamic_cast<ClassInstanceChannel*>(group->GetChannel(c))) {
                found.push_back({instance, g, c,
                                 NameOr(instance->GetChannelName(),
                                        "#" + std::to_string(instance->GetUniqueID(0)))});
            }
        }
    }
    return found;
}

bool HostCommands::FindInstance(const std::string& text, InstanceAt& found,
                                std::string& error) const {
    const std::vector<InstanceAt> instances = AllInstances();
    if (!text.empty() && text[0] == '#') {
        long id = -1;
        if (!ParseNumber(text.substr(1), 0, INT32_MAX, "a class-instance ID", id, error)) {
            return false;
        }
        for (const InstanceAt& at : instances) {
            if (at.instance->GetUniqueID(0) == id) {
                found = at;
                return true;
            }
        }
        error = "no class instance has the ID " + std::to_string(id);
        return false;
    }
    for (const InstanceAt& at : instances) {
        if (text == at.instance->GetChannelName()) {
            found = at;
            return true;
        }
    }
    error = "no class instance is named " + Quoted(text) + " (instances lists them)";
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
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* candidate = engine.GetChannelGroup(g);
        if (candidate == nullptr) continue;
        const std::string stem = FileStem(candidate->GetFileName());
        const bool match =
            byGuid ? GuidEquals(candidate->GetGroupGuid(), guid)
                   : stem.size() == text.size() &&
                         std::equal(stem.begin(), stem.end(), text.begin(), [](char a, char b) {
                             return std::tolower(static_cast<unsigned char>(a)) ==
                                    std::tolower(static_cast<unsigned char>(b));
                         });
        if (match) {
            group = candidate;
            slot = g;
            return true;
        }
    }
    error = "no loaded channel group is " + Quoted(text) + " (give a slot, a file name or a GUID)";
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

// ---- Commands ----

bool HostCommands::Help(const Words& args, std::string& error) {
    if (!args.empty()) {
        const Command* command = FindCommand(args[0]);
        if (command == nullptr) {
            error = "no command " + Quoted(args[0]) + " (help lists the commands)";
            return false;
        }
        out << command->name << " " << command->arguments << ": " << command->summary << "\n";
        return true;
    }
    out << "ITEM: a name, {item GUID} or {group GUID}/{item GUID}; INSTANCE: a name or #ID; "
           "GROUP: a slot, a file name or {GUID}\n";
    Rows rows{{"command", "arguments", "what it does"}};
    for (const Command& command : kCommands) {
        rows.push_back({command.name, command.arguments, command.summary});
    }
    PrintTable(out, rows);
    return true;
}

bool HostCommands::Load(const Words& args, std::string& error) {
    const bool isClass = args[0] == "class";
    if (!isClass && args[0] != "interface") {
        error = "load takes class or interface, not " + Quoted(args[0]);
        return false;
    }
    InterfaceDef def{};
    if (!ResolveItem(isClass ? DefinitionKind::Class : DefinitionKind::Interface, args[1], def,
                     error)) {
        return false;
    }
    Oru_InterfaceUnique* registry = session.Registry();
    std::string name;
    int slot = -1;
    InterfaceDef found{};
    const char* file = nullptr;
    bool registered = false;
    if (isClass) {
        registered = registry->GetInterfaceComb(AsClassDef(def)) != nullptr;
        if (InterfaceCombination* item = registry->GetOrInitInterfaceComb(AsClassDef(def))) {
            auto* channel = dynamic_cast<ClassChannel*>(item);
            name = ClassName(item);
            slot = channel != nullptr ? channel->GetClassSlot() : -1;
            found = AsInterfaceDef(item->GetDef());
            file = GroupFileOf(channel);
        }
    } else {
        registered = registry->GetInterface(def) != nullptr;
        if (Interface* item = registry->GetOrInitInterface(def)) {
            name = ItemName(item);
            slot = item->GetInterfaceID();
            found = item->GetDef();
            file = GroupFileOf(item->GetInterfaceChannel());
        }
    }
    out << args[0] << " ";
    if (name.empty()) {  // found items always have one
        out << FormatDefText(def) << ": not found\n";
        return true;
    }
    out << name << ": slot " << slot << ", " << FormatDefText(found)
        << (registered ? ", registered already" : ", loaded") << " from "
        << session.Shorten(file != nullptr ? file : "(no file)") << "\n";
    return true;
}

bool HostCommands::LoadAll(const Words&, std::string&) {
    const int before = GroupCount();
    session.Registry()->LoadAllProjectFiles();
    out << Counted(GroupCount() - before, "more group")
        << " loaded from the project's definition files\n";
    return true;
}

bool HostCommands::Create(const Words& args, std::string& error) {
    const std::string& name = args[0];
    if (!IsInstanceName(name)) {
        error = "an instance name is 1 to " + std::to_string(kMaximumNameLength) +
                " of A-Z a-z 0-9 _ - . and does not start with #, not " + Quoted(name);
        return false;
    }
    InstanceAt existing;
    std::string ignored;
    if (FindInstance(name, existing, ignored)) {
        error = "an instance named " + Quoted(name) + " exists already";
        return false;
    }
    InterfaceDef def{};
    if (!ResolveItem(DefinitionKind::Class, args[1], def, error)) return false;
    StandInChannelGroup* project = session.Project();
    std::string reason;
    ClassInstanceChannel* instance =
        ClassInstanceChannel::Create(&session.Engine(), AsClassDef(def), project, &reason);
    if (instance == nullptr) {
        error = "cannot create " + name + ": " + reason;
        return false;
    }
    instance->SetChannelName(name.c_str());
    const int channel = project->GetChannelCount();
    project->AddChannel(instance);  // the project group owns it from now on
    out << name << ": a new " << ClassName(instance->GetClass()) << " in the project ("
        << session.ProjectIndex() << ":" << channel << "), ID " << instance->GetUniqueID(0) << "\n";
    return true;
}

bool HostCommands::Get(const Words& args, std::string& error) {
    InstanceAt at;
    if (!FindInstance(args[0], at, error)) return false;
    ClassInstanceChannel* instance = at.instance;
    if (args.size() == 2) {
        MemberAt member;
        if (!LocateMember(instance, args[1], member, error)) return false;
        const MemberValue* value = ValueOf(instance, member);
        if (value == nullptr) {
            error = "the registry has no value " + args[1] + " for " + at.name;
            return false;
        }
        out << at.name << " " << args[1] << " = " << ValueText(*value)
            << (value->IsAssigned() ? "" : "  (default)") << "\n";
        return true;
    }
    ClassChannel* owner = instance->GetClass();
    if (owner == nullptr) {
        error = at.name + " has no class any more";
        return false;
    }
    out << at.name << ", a " << ClassName(owner) << " with the ID " << instance->GetUniqueID(0)
        << ":\n";
    Rows rows{{"member", "kind", "value", ""}};
    for (int p = 0; p < owner->GetClassInterfaceCount(); ++p) {
        InterfaceChannel* item = owner->GetPositionInterface(p);
        for (int m = 0; item != nullptr && m < item->GetMemberCount(); ++m) {
            const MemberValue* value = instance->GetValue(p, m);
            if (value == nullptr) continue;
            rows.push_back({owner->GetPositionLabel(p) + "." + item->GetDeclaration(m)->name,
                            MemberKindName(value->GetKind()), ValueText(*value),
                            value->IsAssigned() ? "" : "(default)"});
        }
    }
    PrintTable(out, rows);
    return true;
}

bool HostCommands::Set(const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    if (!FindInstance(args[0], at, error) || !LocateMember(at.instance, args[1], member, error)) {
        return false;
    }
    std::string reason;
    if (!at.instance->SetValue(args[1], args[2], &reason)) {
        error = "cannot set " + args[1] + ": " + reason;
        return false;
    }
    out << at.name << " " << args[1] << " = " << ValueText(*at.instance->GetValue(args[1])) << "\n";
    return true;
}

bool HostCommands::Reset(const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    if (!FindInstance(args[0], at, error) || !LocateMember(at.instance, args[1], member, error)) {
        return false;
    }
    if (member.firstPosition) {
        session.Registry()->ResetMemerInstance(at.instance, member.item->GetDef(),
                                               member.memberIndex);
    } else {
        at.instance->ResetValue(args[1]);
    }
    const MemberValue* value = at.instance->GetValue(member.position, member.memberIndex);
    if (value == nullptr) {
        out << at.name << " " << args[1] << " has no value after the reset\n";
        return true;
    }
    out << at.name << " " << args[1] << " = " << ValueText(*value)
        << (value->IsAssigned() ? "  (still assigned)" : ", its default") << "\n";
    return true;
}

bool HostCommands::Ref(const Words& args, std::string& error) {
    const std::string& action = args[0];
    const bool take = action == "take";
    if (!take && action != "test" && action != "release") {
        error = "ref takes take, test or release, not " + Quoted(action);
        return false;
    }
    if (take != (args.size() == 2)) {
        error = take ? "usage: ref take INSTANCE" : "usage: ref " + action + " INSTANCE REF";
        return false;
    }
    // Tests and releases name an ID by number even once no instance has it.
    long id = -1;
    std::string who;
    InstanceAt at;
    if (!take && !args[1].empty() && args[1][0] == '#') {
        if (!ParseNumber(args[1].substr(1), 0, INT32_MAX, "a class-instance ID", id, error)) {
            return false;
        }
        who = "ID " + std::to_string(id);
    } else {
        if (!FindInstance(args[1], at, error)) return false;
        id = at.instance->GetUniqueID(0);
        if (id < 0) {
            error = args[1] + " has no class-instance ID";
            return false;
        }
        who = std::string(at.instance->GetChannelName()) + " (ID " + std::to_string(id) + ")";
    }
    Oru_InterfaceUnique* registry = session.Registry();
    const int instanceID = static_cast<int>(id);
    if (take) {
        out << "reference " << registry->GetClassInstanceIDRef(instanceID) << " to " << who << "\n";
        return true;
    }
    long reference = -1;
    if (!ParseNumber(args[2], 0, INT32_MAX, "a reference", reference, error)) return false;
    const int referenceID = static_cast<int>(reference);
    if (action == "test") {
        out << "reference " << reference << " to " << who << ": "
            << (registry->GetIfReferenceIsValid(instanceID, referenceID) ? "valid" : "not valid")
            << "\n";
        return true;
    }
    registry->ReleaseClassInstanceIDRef(instanceID, referenceID);
    out << "reference " << reference << " to " << who << " released\n";
    return true;
}

bool HostCommands::Morph(const Words& args, std::string& error) {
    InstanceAt at;
    if (!FindInstance(args[0], at, error)) return false;
    InterfaceDef def{};
    if (!ResolveItem(DefinitionKind::Class, args[1], def, error)) return false;
    Oru_InterfaceUnique* registry = session.Registry();
    auto* target = dynamic_cast<ClassChannel*>(registry->GetInterfaceComb(AsClassDef(def)));
    if (target == nullptr) {
        error = "class " + args[1] + " is not loaded, and a morph loads nothing (load class " +
                args[1] + " first)";
        return false;
    }
    ClassInstanceChannel* instance = at.instance;
    ClassChannel* before = instance->GetClass();
    const int id = instance->GetUniqueID(0);
    if (before == nullptr || id < 0) {
        error = at.name + " has no class or no class-instance ID to morph";
        return false;
    }
    std::vector<std::string> shared;
    for (int p = 0; p < before->GetClassInterfaceCount(); ++p) {
        Interface* item = before->GetClassInterface(p);
        for (int q = 0; item != nullptr && q < target->GetClassInterfaceCount(); ++q) {
            if (target->GetClassInterface(q) == item) {
                shared.push_back(ItemName(item));
                break;
            }
        }
    }
    const size_t references = ValidReferences(id).size();
    const std::string oldClass = ClassName(before);
    const bool morphed = instance->MorphInto(AsClassDef(def));
    const int after = instance->GetUniqueID(0);
    out << at.name << ": " << oldClass << " -> " << ClassName(instance->GetClass()) << ", "
        << (morphed ? "" : "NOT morphed, ") << "ID " << id
        << (after == id ? " kept" : " became " + std::to_string(after)) << ", "
        << ValidReferences(after).size() << " of " << references
        << " references valid, values carried over for "
        << (shared.empty() ? std::string("none") : Join(shared)) << "\n";
    return true;
}

bool HostCommands::Private(const Words& args, std::string& error) {
    Zem_ChannelGroup* group = nullptr;
    int slot = -1;
    if (!FindGroup(args[0], group, slot, error)) return false;
    InterfaceDef def{};
    if (!ResolveItem(DefinitionKind::Interface, args[1], def, error)) return false;
    Oru_InterfaceUnique* registry = session.Registry();
    auto* item = dynamic_cast<InterfaceChannel*>(registry->GetInterface(def));
    if (item == nullptr) {
        error = "interface " + args[1] + " is not loaded (load interface " + args[1] + " first)";
        return false;
    }
    int member = item->FindMember(args[2]);
    if (member < 0 && !args[2].empty() && std::isdigit(static_cast<unsigned char>(args[2][0]))) {
        long index = -1;
        if (!ParseNumber(args[2], 0, item->GetMemberCount() - 1, "a member index", index, error)) {
            return false;
        }
        member = static_cast<int>(index);
    }
    if (member < 0) {
        error = ItemName(item) + " has no member " + Quoted(args[2]);
        return false;
    }
    const MemberDeclaration* declaration = item->GetDeclaration(member);
    const bool allowed = registry->CheckPrivateState(group, item->GetDef(), member);
    const int owner = session.Engine().FindChannelGroupIndex(item->GetChannelGroup());
    out << ItemName(item) << "." << declaration->name << " ("
        << (declaration->isPrivate ? "private" : "public") << ", member " << member
        << ") asked from " << GroupLabel(slot) << ": " << (allowed ? "allowed" : "refused")
        << (declaration->isPrivate ? "; " + ItemName(item) + " belongs to " + GroupLabel(owner)
                                   : "")
        << "\n";
    return true;
}

bool HostCommands::Function(const Words& args, std::string& error) {
    InstanceAt at;
    MemberAt member;
    long calls = 0;
    long microseconds = 0;
    if (!FindInstance(args[0], at, error) || !LocateMember(at.instance, args[1], member, error) ||
        !ParseNumber(args[2], 1, kMaximumCalls, "CALLS", calls, error) ||
        !ParseNumber(args[3], 0, kMaximumCallMicroseconds, "MICROSECONDS", microseconds, error)) {
        return false;
    }
    std::vector<std::string> sharing;
    for (const ScriptFunction& other : session.Functions()) {
        if (other.groupIndex == at.group && other.channelIndex == at.channel &&
            other.path != args[1]) {
            sharing.push_back(other.path);
        }
    }
    session.SetFunction(ScriptFunction{at.name, args[1], at.group, at.channel,
                                       member.item->GetDef(), member.memberIndex,
                                       static_cast<int>(calls), static_cast<int>(microseconds)});
    out << "function " << at.name << " " << args[1] << ": " << Counted(calls, "call") << " of "
        << microseconds << " us a frame, shown in " << ChannelLabel(at.group, at.channel)
        << "'s feedback"
        << (sharing.empty() ? "" : " (one profiler record with " + Join(sharing) + ")") << "\n";
    return true;
}

bool HostCommands::Profile(const Words& args, std::string& error) {
    if (args[0] != "on" && args[0] != "off") {
        error = "profile takes on or off, not " + Quoted(args[0]);
        return false;
    }
    session.Registry()->SetEnableProfiling(args[0] == "on");
    out << "profiling " << (session.Registry()->GetEnableProfiling() ? "on" : "off") << ", "
        << session.Functions().size() << " script functions\n";
    return true;
}

bool HostCommands::Frames(const Words& args, std::string& error) {
    long count = 0;
    long milliseconds = 0;
    if (!ParseNumber(args[0], 1, kMaximumFrames, "COUNT", count, error) ||
        (args.size() == 2 && !ParseNumber(args[1], 0, kMaximumFrameMilliseconds, "MILLISECONDS",
                                          milliseconds, error))) {
        return false;
    }
    const HostSession::FrameRun run =
        session.RunFrames(static_cast<int>(count), static_cast<int>(milliseconds));
    out << Counted(count, "frame") << " in " << Fixed(run.seconds, 2) << " s, profiling "
        << (session.Registry()->GetEnableProfiling() ? "on" : "off") << ": "
        << Counted(run.feedbackTexts, "feedback text") << " written\n";
    return true;
}

bool HostCommands::Event4(const Words&, std::string&) {
    session.Engine().SendEvent(4, 0);
    ProfileOO* profiler = session.Registry()->GetProfiler();
    out << "event 4 sent: a new definition manager (its scans start over) and a new profiler ("
        << (profiler != nullptr ? profiler->records.GetItemCount() : 0) << " records)\n";
    return true;
}

bool HostCommands::Registries(const Words&, std::string&) {
    Oru_InterfaceUnique* registry = session.Registry();
    HostEngine& engine = session.Engine();
    const auto groupOf = [&](Zem_Channel* channel) {
        return GroupLabel(engine.FindChannelGroupIndex(
            channel != nullptr ? channel->GetChannelGroup() : nullptr));
    };
    Rows rows{{"registry", "slot", "name", "group", "identity"}};
    for (int slot = 0; slot < registry->GetInterfaceCount(); ++slot) {
        Interface* item = registry->GetInterface(slot);
        if (item == nullptr) {
            rows.push_back({"interface", std::to_string(slot), "(free)", "", ""});
            continue;
        }
        rows.push_back({"interface", std::to_string(slot), ItemName(item),
                        groupOf(item->GetInterfaceChannel()), FormatDefText(item->GetDef())});
    }
    for (int slot = 0; slot < registry->GetInterfaceClassCount(); ++slot) {
        InterfaceCombination* item = registry->GetInterfaceComb(slot);
        if (item == nullptr) {
            rows.push_back({"class", std::to_string(slot), "(free)", "", ""});
            continue;
        }
        rows.push_back({"class", std::to_string(slot), ClassName(item),
                        groupOf(dynamic_cast<ClassChannel*>(item)),
                        FormatDefText(AsInterfaceDef(item->GetDef()))});
    }
    PrintTable(out, rows);
    return true;
}

bool HostCommands::Instances(const Words&, std::string&) {
    Rows rows{{"instance", "at", "class", "ID", "valid references"}};
    for (const InstanceAt& at : AllInstances()) {
        const int id = at.instance->GetUniqueID(0);
        std::vector<std::string> references;
        for (int r : ValidReferences(id)) references.push_back(std::to_string(r));
        rows.push_back(
            {NameOr(at.instance->GetChannelName(), kUnnamed),
             std::to_string(at.group) + ":" + std::to_string(at.channel),
             at.instance->GetClass() != nullptr ? ClassName(at.instance->GetClass()) : "(none)",
             std::to_string(id), references.empty() ? "-" : Join(references)});
    }
    PrintTableOr(out, rows, "no class instances");
    return true;
}

bool HostCommands::Groups(const Words&, std::string&) {
    HostEngine& engine = session.Engine();
    Rows rows{{"slot", "GUID", "channels", "file"}};
    for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
        Zem_ChannelGroup* group = engine.GetChannelGroup(g);
        if (group == nullptr) continue;
        rows.push_back({std::to_string(g), FormatGuidText(group->GetGroupGuid()),
                        std::to_string(group->GetChannelCount()),
                        session.Shorten(NameOr(group->GetFileName(), "(no file)")) +
                            (g == session.ProjectIndex() ? "  (the project)" : "")});
    }
    PrintTable(out, rows);
    return true;
}

bool HostCommands::Channels(const Words& args, std::string& error) {
    Zem_ChannelGroup* group = nullptr;
    int slot = session.ProjectIndex();
    if (args.empty()) {
        group = session.Engine().GetChannelGroup(slot);
    } else if (!FindGroup(args[0], group, slot, error)) {
        return false;
    }
    if (group == nullptr) {
        error = "there is no project group (name a group)";
        return false;
    }
    Rows rows{{"channel", "type", "feedback text"}};
    for (int c = 0; c < group->GetChannelCount(); ++c) {
        Zem_Channel* channel = group->GetChannel(c);
        if (channel == nullptr) continue;
        const ChannelType type = channel->GetChannelType();
        const std::string typeName(type.channelName,
                                   strnlen(type.channelName, sizeof type.channelName));
        auto* feedback = dynamic_cast<StandInFeedback*>(channel->GetFeedbackClass());
        rows.push_back({ChannelLabel(slot, c),
                        !typeName.empty()                  ? typeName
                        : GuidIsZero(type.channelTypeGuid) ? std::string("-")
                                                           : FormatGuidText(type.channelTypeGuid),
                        feedback != nullptr && feedback->GetUpdateCount() > 0
                            ? "\"" + feedback->GetFeedbackText() + "\""
                            : "-"});
    }
    out << GroupLabel(slot) << ":\n";
    PrintTableOr(out, rows, GroupLabel(slot) + " has no channels");
    return true;
}

bool HostCommands::Include(const Words&, std::string&) {
    namespace fs = std::filesystem;
    const std::string directory = session.ProjectIncludeDirectory();
    Rows rows{{"file", "bytes"}};
    std::error_code failure;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(directory, failure), end; !failure && it != end;
         it.increment(failure)) {
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        const bool regular = entry.is_regular_file(ignored);
        rows.push_back({entry.path().filename().string(),
                        regular ? std::to_string(entry.file_size(ignored)) : "-"});
    }
    if (rows.size() > 1) out << session.Shorten(directory) << ":\n";
    PrintTableOr(out, rows, "no files in " + session.Shorten(directory));
    return true;
}

bool HostCommands::Feedback(const Words&, std::string&) {
    Oru_InterfaceUnique* registry = session.Registry();
    ProfileOO* profiler = registry->GetProfiler();
    Rows rows{{"channel", "function", "calls", "share", "time", "feedback text"}};
    for (int r = 0; profiler != nullptr && r < profiler->records.GetItemCount(); ++r) {
        const auto* record = static_cast<const FunctionTimeRecord*>(profiler->records.GetItem(r));
        if (record == nullptr) continue;
        auto* item = dynamic_cast<InterfaceChannel*>(registry->GetInterface(record->interfaceDef));
        const MemberDeclaration* member =
            item != nullptr ? item->GetDeclaration(record->extraValue) : nullptr;
        Zem_ChannelGroup* group = session.Engine().GetChannelGroup(record->groupIndex);
        Zem_Channel* channel = group != nullptr ? group->GetChannel(record->channelIndex) : nullptr;
        auto* feedback = dynamic_cast<StandInFeedback*>(
            channel != nullptr ? channel->GetFeedbackClass() : nullptr);
        rows.push_back(
            {ChannelLabel(record->groupIndex, record->channelIndex),
             item != nullptr && member != nullptr ? ItemName(item) + "." + member->name : "?",
             std::to_string(record->storedCallCount), Fixed(record->averagePercent, 2) + "%",
             Fixed(record->averageMs, 3) + " ms",
             feedback != nullptr && feedback->GetUpdateCount() > 0
                 ? "\"" + feedback->GetFeedbackText() + "\" (" +
                       std::to_string(feedback->GetUpdateCount()) + " written)"
                 : "-"});
    }
    PrintTableOr(
        out, rows,
        "the profiler has no records (profiling off, no functions, or renewed by event 4)");
    return true;
}

bool HostCommands::Messages(const Words&, std::string&) {
    HostEngine& engine = session.Engine();
    const std::pair<const char*, const ShowDebugMessage*> sinks[] = {
        {"A", &engine.messageSinkA}, {"B", &engine.messageSinkB}, {"C", &engine.messageSinkC}};
    Rows rows{{"sink", "message"}};
    for (const auto& sink : sinks) {
        for (const DebugMessage& message : sink.second->Messages()) {
            rows.push_back({sink.first, session.Shorten(message.ToString())});
        }
    }
    PrintTableOr(out, rows, "the sinks received no messages");
    return true;
}

bool HostCommands::Quit(const Words&, std::string&) {
    quit = true;
    return true;
}
