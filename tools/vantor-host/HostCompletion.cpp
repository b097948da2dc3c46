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

// Offers the words that can continue the line typed at the prompt. Complete cuts the line at its
// last blank into finished words and a prefix, asks the command table which pattern words may
// stand at that place, and hands each to AddNamesOf. That method gathers the candidates by the
// kind of word, from the table, the registry, the loaded groups or a folder. All of them land in
// one set, which sorts them and drops duplicates. Except for instances and files, the test against
// the prefix is made here, on the folded forms of both.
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
    // For "describe Fo" the last blank is at 8, so start is 9, before holds the one word
    // "describe" and prefix is "Fo".
    Words before;
    std::string ignored;
    if (!SplitWords(line.substr(0, start), before, ignored)) return {};
    const std::string prefix = line.substr(start);
    std::set<std::string> names;
    // No finished word means the command itself is being typed; an empty line therefore offers the
    // whole table.
    if (before.empty()) {
        for (const CommandSpec& command : CommandTable())
            AddStartingWith(prefix, command.name, names);
        return std::vector<std::string>(names.begin(), names.end());
    }
    const CommandSpec* command = FindCommand(before[0]);
    if (command == nullptr) return {};
    // WordsAt gets the arguments without the command name, while AddNamesOf gets before with it,
    // so before.back() exists there even at the first argument.
    const Words args(before.begin() + 1, before.end());
    for (const CommandPattern::Word* word : WordsAt(*command, args)) {
        AddNamesOf(*word, before, prefix, names);
    }
    return std::vector<std::string>(names.begin(), names.end());
}

// Needs a non-empty before, since several kinds read the word just before the typed one. A lookup
// that fails adds no names, and its error text is dropped.
void HostCommands::AddNamesOf(const CommandPattern::Word& word, const Words& before,
                              const std::string& prefix, std::set<std::string>& names) {
    const auto addDefinitions = [&](bool classes, bool interfaces) {
        const auto add = [&](const std::string& name, const InterfaceDef&) {
            AddStartingWith(prefix, name, names);
        };
        if (classes) ForEachRegistered(session.Registry(), DefinitionKind::Class, add);
        if (interfaces) ForEachRegistered(session.Registry(), DefinitionKind::Interface, add);
    };
    HostEngine& engine = session.Engine();
    switch (word.kind) {
        case ArgumentKind::Value:
            break;
        case ArgumentKind::Literal: {
            // For "on|off" the first round finds the bar at 2 and offers "on"; the second starts
            // at 3, finds none, takes 6 as the end and offers "off"; from is then 7 and the loop
            // ends.
            const std::string words(word.text, word.length);
            for (size_t from = 0; from <= words.size();) {
                size_t bar = words.find('|', from);
                if (bar == std::string::npos) bar = words.size();
                AddStartingWith(prefix, words.substr(from, bar - from), names);
                from = bar + 1;
            }
            break;
        }
        case ArgumentKind::Command:
            for (const CommandSpec& command : CommandTable())
                AddStartingWith(prefix, command.name, names);
            break;
        case ArgumentKind::Instance:
            // The names come from the index and not from a walk over the groups, so the index has
            // to catch up with the engine first.
            instances.CatchUp(engine);
            for (const std::string& name : instances.NamesStartingWith(prefix)) names.insert(name);
            break;
        case ArgumentKind::Class:
            addDefinitions(true, false);
            break;
        case ArgumentKind::Interface:
            addDefinitions(false, true);
            break;
        case ArgumentKind::Item:
            // By the word before: class or interface, or either after any other word.
            addDefinitions(before.back() != "interface", before.back() != "class");
            break;
        case ArgumentKind::Group:
            for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
                if (Zem_ChannelGroup* group = engine.GetChannelGroup(g)) {
                    AddStartingWith(prefix, FileStem(group->GetFileName()), names);
                }
            }
            break;
        case ArgumentKind::Channel:
            for (int g = 0; g < engine.GetChannelGroupCount(); ++g) {
                Zem_ChannelGroup* group = engine.GetChannelGroup(g);
                for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
                    const char* name = group->GetChannel(c)->GetChannelName();
                    if (name != nullptr) AddStartingWith(prefix, name, names);
                }
            }
            break;
        case ArgumentKind::File: {
            // "sub/ab" lists "sub" for names starting with "ab"; "ab" lists the current directory;
            // "sub/" has an empty stem and offers everything in "sub".
            const fs::path typed(prefix);
            const fs::path folder = typed.has_parent_path() ? typed.parent_path() : fs::path(".");
            const std::string stem = typed.has_parent_path() ? typed.filename().string() : prefix;
            std::error_code failure;
            // A folder that is missing or cannot be read sets failure, which ends the loop without
            // names instead of throwing.
            for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
                 it.increment(failure)) {
                const std::string name = it->path().filename().string();
                // File names are compared exactly, letter case included, unlike the folded names
                // of the other kinds.
                if (name.compare(0, stem.size(), stem) != 0) continue;
                std::error_code ignored;
                // The folder typed so far is put back in front, because the prefix being completed
                // contains it.
                const std::string shown =
                    typed.has_parent_path() ? (typed.parent_path() / name).string() : name;
                // A directory ends in a separator, so typing can go on inside it.
                names.insert(it->is_directory(ignored) ? shown + kPathSeparatorText : shown);
            }
            break;
        }
        case ArgumentKind::InstanceMember: {
            InstanceAt at;
            std::string ignored;
            ClassChannel* owner =
                FindInstance(before.back(), at, ignored) ? at.instance->GetClass() : nullptr;
            // An instance that is not found, or has no class, leaves owner null and the loop does
            // not run. The names have the form LABEL.MEMBER that LocateMember takes apart.
            for (int p = 0; owner != nullptr && p < owner->GetClassInterfaceCount(); ++p) {
                InterfaceChannel* item = owner->GetPositionInterface(p);
                for (int m = 0; item != nullptr && m < item->GetMemberCount(); ++m) {
                    AddStartingWith(
                        prefix, owner->GetPositionLabel(p) + "." + item->GetDeclaration(m)->name,
                        names);
                }
            }
            break;
        }
        case ArgumentKind::InterfaceMember: {
            InterfaceDef def{};
            std::string ignored;
            // ResolveItem also accepts definitions that are only declared in files or written as
            // an identity; those need not be in the registry, and the cast then gives null and no
            // names.
            auto* item =
                ResolveItem(DefinitionKind::Interface, before.back(), def, ignored)
                    ? dynamic_cast<InterfaceChannel*>(session.Registry()->GetInterface(def))
                    : nullptr;
            for (int m = 0; item != nullptr && m < item->GetMemberCount(); ++m) {
                AddStartingWith(prefix, item->GetDeclaration(m)->name, names);
            }
            break;
        }
    }
}
