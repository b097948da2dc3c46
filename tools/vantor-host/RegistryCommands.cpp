// RegistryCommands.cpp - The registry family of commands: load, load-all, registries, groups,
// channels, types, include and event4.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "CommandHandlers.h"
#include "CommandText.h"
#include "DefinitionFileNotes.h"
#include "FileSaves.h"
#include "GuidText.h"
#include "HostCommands.h"
#include "HostSession.h"
#include "SampleObjectModel.h"
#include "profiler/ProfileOO.h"
#include "registry/Oru_InterfaceUnique.h"

namespace commands {

bool Load(HostCommands& host, const Words& args, std::string& error) {
    const bool isClass = args[0] == "class";
    InterfaceDef def{};
    if (!host.ResolveItem(isClass ? DefinitionKind::Class : DefinitionKind::Interface, args[1], def,
                          error)) {
        return false;
    }
    HostSession& session = host.Session();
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
    std::ostream& out = host.Out();
    out << args[0] << " ";
    if (name.empty()) {  // found items always have one
        out << FormatDefText(def) << ": not found";
        // The module passes over a file it cannot use without a word; the host names it.
        const std::string unusable = UnusableFileDeclaring(session, def);
        out << (unusable.empty() ? std::string() : "; " + unusable) << "\n";
        return true;
    }
    out << name << ": slot " << slot << ", " << FormatDefText(found)
        << (registered ? ", registered already" : ", loaded") << " from "
        << session.Shorten(file != nullptr ? file : "(no file)") << "\n";
    return true;
}

bool LoadAll(HostCommands& host, const Words&, std::string&) {
    const int before = host.GroupCount();
    host.Session().Registry()->LoadAllProjectFiles();
    host.Out() << Counted(host.GroupCount() - before, "more group")
               << " loaded from the project's definition files\n";
    return true;
}

bool Registries(HostCommands& host, const Words&, std::string&) {
    HostSession& session = host.Session();
    Oru_InterfaceUnique* registry = session.Registry();
    HostEngine& engine = session.Engine();
    const auto groupOf = [&](Zem_Channel* channel) {
        return host.GroupLabel(engine.FindChannelGroupIndex(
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
    host.WriteTable(rows);
    return true;
}

bool Groups(HostCommands& host, const Words&, std::string&) {
    HostSession& session = host.Session();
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
    host.WriteTable(rows);
    return true;
}

bool Channels(HostCommands& host, const Words& args, std::string& error) {
    HostSession& session = host.Session();
    Zem_ChannelGroup* group = nullptr;
    int slot = session.ProjectIndex();
    if (args.empty()) {
        group = session.Engine().GetChannelGroup(slot);
    } else if (!host.FindGroup(args[0], group, slot, error)) {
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
        std::string feedback;
        rows.push_back({host.ChannelLabel(slot, c),
                        !typeName.empty()                  ? typeName
                        : GuidIsZero(type.channelTypeGuid) ? std::string("-")
                                                           : FormatGuidText(type.channelTypeGuid),
                        WrittenFeedback(channel, feedback) ? TypedText(feedback) : "-"});
    }
    std::ostream& out = host.Out();
    out << host.GroupLabel(slot) << ":\n";
    host.WriteTable(rows, host.GroupLabel(slot) + " has no channels");
    return true;
}

bool Types(HostCommands& host, const Words&, std::string&) {
    HostSession& session = host.Session();
    const std::vector<StandInEngine::ChannelTypeListing> types =
        session.Engine().ListChannelTypes();
    Rows rows{{"type", "GUID", "module"}};
    std::map<std::string, std::vector<const StandInEngine::ChannelTypeListing*>> byName;
    for (const StandInEngine::ChannelTypeListing& type : types) {
        rows.push_back({type.name.empty() ? "-" : type.name, FormatGuidText(type.guid),
                        type.moduleFile.empty() ? "(built in)" : session.Shorten(type.moduleFile)});
        if (!type.name.empty()) byName[type.name].push_back(&type);
    }
    host.WriteTable(rows);
    // Channel lines name a type; of two of one name, the first registered is the one they get.
    for (const auto& entry : byName) {
        if (entry.second.size() < 2) continue;
        std::vector<std::string> which;
        for (const StandInEngine::ChannelTypeListing* type : entry.second) {
            which.push_back(FormatGuidText(type->guid) + " from " +
                            (type->moduleFile.empty() ? std::string("the host")
                                                      : session.Shorten(type->moduleFile)));
        }
        host.Out() << "warning: " << Counted(static_cast<long>(entry.second.size()), "type")
                   << " are named " << Quoted(entry.first) << ": " << Join(which, " and ")
                   << "; a Channel line naming it gets the first\n";
    }
    // A module of a GUID another module registered before takes its place.
    for (const StandInEngine::ChannelTypeListing& type : types) {
        if (type.replacedModuleFile.empty()) continue;
        host.Out() << "warning: " << session.Shorten(type.moduleFile) << " registers "
                   << FormatGuidText(type.guid) << " again, in the place of "
                   << session.Shorten(type.replacedModuleFile)
                   << "; channels of that GUID come from the later\n";
    }
    return true;
}

bool Include(HostCommands& host, const Words&, std::string&) {
    namespace fs = std::filesystem;
    HostSession& session = host.Session();
    const std::string directory = session.ProjectIncludeDirectory();
    Rows rows{{"file", "bytes"}};
    std::error_code failure;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(directory, failure), end; !failure && it != end;
         it.increment(failure)) {
        // A save's temporary file is no file of the project (and goes with the next copy).
        if (!IsSaveTemporaryName(it->path().filename().string())) entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        const bool regular = entry.is_regular_file(ignored);
        rows.push_back({entry.path().filename().string(),
                        regular ? std::to_string(entry.file_size(ignored)) : "-"});
    }
    std::ostream& out = host.Out();
    if (rows.size() > 1) out << session.Shorten(directory) << ":\n";
    host.WriteTable(rows, "no files in " + session.Shorten(directory));
    return true;
}

bool Event4(HostCommands& host, const Words&, std::string&) {
    HostSession& session = host.Session();
    session.Engine().SendEvent(4, 0);
    ProfileOO* profiler = session.Registry()->GetProfiler();
    host.Out() << "event 4 sent: a new definition manager (its scans start over) and a new "
                  "profiler ("
               << Counted(profiler != nullptr ? profiler->records.GetItemCount() : 0, "record")
               << ")\n";
    return true;
}

}  // namespace commands
