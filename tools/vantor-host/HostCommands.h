// HostCommands.h - The stand-in host's command language: one command a line, each answered in a
// short line or a small table (aligned, TSV or JSON Lines), followed by what the module had the
// host do meanwhile.
// The commands themselves are in the table of CommandTable.h; this class runs them and holds
// what they share: the lookups of names, the session, the output.
#pragma once

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "CommandText.h"
#include "DefinitionCatalogue.h"
#include "InstanceIndex.h"
#include "OutputFormat.h"
#include "vantor/Vantor.h"

class ClassInstanceChannel;
class HostSession;
class InterfaceChannel;
class MemberValue;

// Splits a line into words: blanks separate them, double quotes keep blanks inside a word (\"
// and \\ stand for " and \ there). False, with the reason, for an open quote or a control
// character.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

// A member named "<Label>.<Member>" of an instance's class.
struct MemberAt {
    int position = -1;
    int memberIndex = -1;
    InterfaceChannel* item = nullptr;
    bool firstPosition = false;  // the first position holding that interface
};

// A channel of a loaded group.
struct ChannelAt {
    Zem_Channel* channel = nullptr;
    int group = -1;
    int index = -1;
};

class HostCommands {
public:
    HostCommands(HostSession& session, std::ostream& out);

    // Runs one command line. False, with the reason in error, when the line is refused (an
    // unknown command, a missing or malformed argument, a name that names nothing, a failed
    // expect): a refused line changes nothing. What the module did is reported by
    // ReportActivity, not here.
    bool Run(const std::string& line, std::string& error);
    // Writes what the module had the host do since the last call: group files loaded and
    // directories listed (indented by nesting), files new in the project's Include directory,
    // notes on what the module could not do, and the messages the sinks received.
    void ReportActivity();
    bool QuitRequested() const { return quit; }
    void RequestQuit() { quit = true; }

    // The words that could stand where the last word of line (possibly empty) is being typed:
    // command names first, then the names each argument takes by the command table.
    std::vector<std::string> Complete(const std::string& line);

    // Runs a script file for source: FILE as the user gave it, and where it was found. Set by
    // whoever reads the commands (ScriptRunner); false with the reason when the script stops.
    using ScriptSourcing = std::function<bool(const std::string& given, std::string& error)>;
    void SetScriptSourcing(ScriptSourcing sourcing) { sourceScript = std::move(sourcing); }
    const ScriptSourcing& ScriptSource() const { return sourceScript; }

    // ---- What the handlers share ----
    HostSession& Session() { return session; }
    std::ostream& Out() { return out; }
    // Writes a table (rows[0] is its header) in the session's format: aligned text, or TSV or
    // JSON Lines (OutputFormat.h). A text table without rows is replaced by whenEmpty when given.
    void WriteTable(const Rows& rows, const std::string& whenEmpty = std::string());
    OutputFormat Format() const { return format; }
    // Where long commands show their progress (a terminal), or null for nowhere.
    std::ostream* ProgressOutput() const { return progress; }
    void SetProgressOutput(std::ostream* to) { progress = to; }
    void SetFormat(OutputFormat chosen) { format = chosen; }

    bool ResolveItem(DefinitionKind kind, const std::string& text, InterfaceDef& def,
                     std::string& error);
    // Every instance of every group, in group and channel order (for listings).
    std::vector<InstanceAt> AllInstances() const;
    // By name (the rule of Names.h) or #ID.
    bool FindInstance(const std::string& text, InstanceAt& found, std::string& error);
    InstanceIndex& Instances() { return instances; }
    // The class-instance ID of an instance (by name or #ID) and its name. With gone, #ID is taken
    // as given, also when no instance has it any more (as references are tested and released),
    // and name is then empty.
    bool FindInstanceID(const std::string& text, bool gone, int& id, std::string& name,
                        std::string& error);
    // By name (the rule of Names.h, over every loaded group) or GROUP:INDEX.
    bool FindChannel(const std::string& text, ChannelAt& found, std::string& error) const;
    bool LocateMember(ClassInstanceChannel* instance, const std::string& path, MemberAt& at,
                      std::string& error) const;
    // Read through the registry's member lookup where it finds that position.
    MemberValue* ValueOf(ClassInstanceChannel* instance, const MemberAt& at) const;
    bool FindGroup(const std::string& text, Zem_ChannelGroup*& group, int& slot,
                   std::string& error) const;
    std::vector<int> ValidReferences(int id) const;
    std::string GroupLabel(int slot) const;
    std::string ChannelLabel(int group, int channel) const;
    int GroupCount() const;

private:
    // Adds the names completion offers for that word of a command's pattern.
    void AddNamesOf(const CommandPattern::Word& word, const Words& before,
                    const std::string& prefix, std::set<std::string>& names);

    HostSession& session;
    std::ostream& out;
    InstanceIndex instances;
    ScriptSourcing sourceScript;
    OutputFormat format = OutputFormat::Text;
    std::ostream* progress = nullptr;
    bool quit = false;
    bool notedInclude = false;
};
