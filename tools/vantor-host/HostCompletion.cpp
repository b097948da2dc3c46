// HostCompletion.cpp - Completion at the prompt: the command names, then the names each argument
// takes by the command table.
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "CommandText.h"
#include "HostCommands.h"
#include "HostFiles.h"
#include "HostSession.h"
#include "Names.h"
#include "RegisteredDefinitions.h"
#include "SampleObjectModel.h"

namespace fs = std::filesystem;

namespace {

void AddStartingWith(const std::string& prefix, const std::string& name,
                     std::set<std::string>& names) {
    if (!name.empty() && FoldedName(name).compare(0, prefix.size(), FoldedName(prefix)) == 0) {
        names.insert(name);
    }
}

}  // namespace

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
