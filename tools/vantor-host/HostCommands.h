// HostCommands.h - The stand-in host's command language: one command a line, each answered in a
// short line or a small aligned table, followed by what the module had the host do meanwhile.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "DefinitionCatalogue.h"
#include "vantor/Vantor.h"

class ClassChannel;
class ClassInstanceChannel;
class HostSession;
class InterfaceChannel;
class MemberValue;

// Splits a line into words: blanks separate them, double quotes keep blanks inside a word (\"
// and \\ stand for " and \ there). False, with the reason, for an open quote or a control
// character.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

class HostCommands {
public:
    HostCommands(HostSession& session, std::ostream& out);

    // Runs one command line. False, with the reason in error, when the line is refused (an
    // unknown command, a missing or malformed argument, a name that names nothing): a refused
    // line changes nothing. What the module did is reported by ReportActivity, not here.
    bool Run(const std::string& line, std::string& error);
    // Writes what the module had the host do since the last call: group files loaded and
    // directories listed (indented by nesting), files new in the project's Include directory,
    // and the messages the sinks received.
    void ReportActivity();
    bool QuitRequested() const { return quit; }

private:
    using Words = std::vector<std::string>;
    struct Command {
        const char* name;
        const char* arguments;  // as help shows them
        const char* summary;
        size_t minimumArguments;
        size_t maximumArguments;
        bool (HostCommands::*run)(const Words& args, std::string& error);
    };
    static const Command kCommands[];
    static const Command* FindCommand(const std::string& name);
    // Where a class instance is: its group slot and its index in that group.
    struct InstanceAt {
        ClassInstanceChannel* instance = nullptr;
        int group = -1;
        int channel = -1;
        std::string name;  // its channel name, or #ID when it has none
    };
    // A member named "<Label>.<Member>" of an instance's class.
    struct MemberAt {
        int position = -1;
        int memberIndex = -1;
        InterfaceChannel* item = nullptr;
        bool firstPosition = false;  // the first position holding that interface
    };

    bool Help(const Words& args, std::string& error);
    bool Load(const Words& args, std::string& error);
    bool LoadAll(const Words& args, std::string& error);
    bool Create(const Words& args, std::string& error);
    bool Get(const Words& args, std::string& error);
    bool Set(const Words& args, std::string& error);
    bool Reset(const Words& args, std::string& error);
    bool Ref(const Words& args, std::string& error);
    bool Morph(const Words& args, std::string& error);
    bool Private(const Words& args, std::string& error);
    bool Function(const Words& args, std::string& error);
    bool Profile(const Words& args, std::string& error);
    bool Frames(const Words& args, std::string& error);
    bool Event4(const Words& args, std::string& error);
    bool Registries(const Words& args, std::string& error);
    bool Instances(const Words& args, std::string& error);
    bool Groups(const Words& args, std::string& error);
    bool Channels(const Words& args, std::string& error);
    bool Include(const Words& args, std::string& error);
    bool Feedback(const Words& args, std::string& error);
    bool Messages(const Words& args, std::string& error);
    bool Quit(const Words& args, std::string& error);

    bool ResolveItem(DefinitionKind kind, const std::string& text, InterfaceDef& def,
                     std::string& error) const;
    std::vector<InstanceAt> AllInstances() const;
    bool FindInstance(const std::string& text, InstanceAt& found, std::string& error) const;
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

    HostSession& session;
    std::ostream& out;
    bool quit = false;
};
