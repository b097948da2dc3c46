// CommandTable.cpp - The table of vantor-host's commands: names, arguments, help texts, examples
// and handlers (the handlers live in one file per family, CommandHandlers.h).
#include "CommandTable.h"

#include "CommandHandlers.h"

namespace {

const std::vector<CommandSpec> kCommands = {
    {"help", "[COMMAND]", "list the commands, or show one in full",
     "Without COMMAND: what the argument words mean and one line per command. With COMMAND: its "
     "usage, what it answers, and an example.",
     "help morph", 0, 1, "COMMAND", &commands::Help},
    {"source", "FILE", "run the commands of a script file, then go on",
     "Runs FILE's lines as a script: its account lines are printed, each command is echoed, and "
     "it stops at its first refused line, which refuses the source line with FILE:LINE: reason. "
     "A relative FILE is found beside the script that sources it, or in the current directory "
     "at the prompt. Scripts may source others, 16 deep.",
     "source checks.vhs", 1, 1, "FILE", &commands::Source},
    {"load", "class|interface ITEM", "find a definition, loading its group file when needed",
     "Asks the registry for the class or interface (GetOrInitInterfaceComb, GetOrInitInterface), "
     "which finds its definition group file on disk by its trailer and has the host load it. "
     "Answers its name, registry slot, identity, and whether it was loaded now or registered "
     "already, with the file it came from; or \"not found\".",
     "load class Table", 2, 2, "class|interface ITEM", &commands::Load},
    {"load-all", "", "load every definition file of the project not loaded yet",
     "Has the registry load every definition group file of the project tree that is not loaded "
     "(LoadAllProjectFiles); answers how many groups that added.",
     "load-all", 0, 0, "", &commands::LoadAll},
    {"describe", "[class|interface] ITEM", "a class's or interface's positions, members and group",
     "Loads the definition when needed, as load does, then shows it. A class: its positions (label "
     "and interface), each interface's members with kind and default, the class's own values, and "
     "the group file that defines it. An interface: its members (kind, public or private, "
     "default) and its group. Give class or interface when a name names both.",
     "describe Crate", 1, 2, "class|interface|DEFINITION ITEM", &commands::Describe},
    {"registries", "", "the registered interfaces and classes by slot",
     "One row per slot of the interface registry, then of the class registry: the name, the "
     "group that defines it, and its identity {group GUID}/{item GUID}; a free slot says (free).",
     "registries", 0, 0, "", &commands::Registries},
    {"groups", "", "the loaded channel groups by slot",
     "One row per loaded channel group: its slot, its GUID, how many channels it holds, and its "
     "file; the project is marked.",
     "groups", 0, 0, "", &commands::Groups},
    {"channels", "[GROUP]", "a group's channels (the project's by default) and feedback texts",
     "One row per channel of the group: its name with group:channel, its type (the name its "
     "descriptor gives, else its type GUID), and the text in its feedback area.",
     "channels Geometry", 0, 1, "GROUP", &commands::Channels},
    {"include", "", "the files in the project's Include directory",
     "The files the module copied into <project>/Include, with their sizes.", "include", 0, 0, "",
     &commands::Include},
    {"create", "NAME CLASS", "a new instance of CLASS in the project group",
     "Creates a class instance named NAME in the project group; the registry gives it a "
     "class-instance ID. The class is loaded when needed. NAME is 1 to 63 of A-Z a-z 0-9 _ - . "
     "and is not an existing instance's name in either letter case.",
     "create crate-9 Crate", 2, 2, "- CLASS", &commands::Create},
    {"get", "INSTANCE [LABEL.MEMBER]", "read a value (every value without LABEL.MEMBER)",
     "LABEL is a position of the instance's class, MEMBER a member of the interface there. The "
     "value is read through the registry's member lookup. Without LABEL.MEMBER: a table of every "
     "value with its kind; (default) marks values never written.",
     "get crate-9 Shape.Area", 1, 2, "INSTANCE MEMBER", &commands::Get},
    {"set", "INSTANCE LABEL.MEMBER VALUE", "write a value (quote a text with blanks)",
     "Writes a number (written in full, as in C) or a text; the answer shows the value as it "
     "would be typed.",
     "set crate-9 Label.Tag \"keep dry\"", 3, 3, "INSTANCE MEMBER -", &commands::Set},
    {"reset", "INSTANCE LABEL.MEMBER", "set a value back to its default",
     "Resets the member through the registry (ResetMemerInstance) and shows the value after.",
     "reset crate-9 Label.Tag", 2, 2, "INSTANCE MEMBER", &commands::Reset},
    {"ref", "take|test|release INSTANCE [REF]", "take, test or give back a reference",
     "take: a new reference ID for the instance (GetClassInstanceIDRef). test: whether reference "
     "REF is valid. release: gives REF back, and says whether it was released now, had been "
     "released already, or was never taken. test and release also take #ID for an ID that no "
     "instance has any more.",
     "ref take crate-9", 2, 3, "take|test|release INSTANCE -", &commands::Ref},
    {"instances", "", "the class instances with their IDs and valid references",
     "One row per class instance: name, where it is (group:channel), class, class-instance ID, "
     "and the reference IDs that are valid.",
     "instances", 0, 0, "", &commands::Instances},
    {"morph", "INSTANCE CLASS", "make the instance an instance of another loaded class",
     "Morphs the instance through the registry (MorphClassInstance); the class must be loaded. "
     "Answers whether it kept its ID and its references, then one row per position of the old "
     "class: the interface there and the new class's position that took its values, or dropped. "
     "The k-th position holding an interface goes to the k-th position holding it in the new "
     "class; positions only the new class has start at their defaults.",
     "morph crate-9 Table", 2, 2, "INSTANCE CLASS", &commands::Morph},
    {"private", "GROUP INTERFACE MEMBER", "may channels of GROUP use that member?",
     "Asks the registry's private-access check (CheckPrivateState) for MEMBER (a name or an index) "
     "of INTERFACE, asked from channels of GROUP.",
     "private Workshop Shape Serial", 3, 3, "GROUP INTERFACE -", &commands::Private},
    {"function", "INSTANCE LABEL.MEMBER CALLS MICROSECONDS",
     "a script function that every frame calls CALLS times",
     "Every frame calls it CALLS times (1 to 100), each call busy for MICROSECONDS (0 to 10000); "
     "while profiling is on each call is timed and reported (AddFunctionTime) to show in the "
     "instance's feedback. Functions of one instance share its profiler record.",
     "function crate-9 Shape.Area 2 100", 4, 4, "INSTANCE MEMBER - -", &commands::Function},
    {"profile", "on|off", "switch the registry's profiling on or off",
     "SetEnableProfiling; answers the state and how many script functions there are.", "profile on",
     1, 1, "on|off", &commands::Profile},
    {"frames", "COUNT [MILLISECONDS]", "run frames: event 2, the functions, event 3",
     "Runs COUNT frames (1 to 10000), each at least MILLISECONDS long (0 to 1000, the rest slept). "
     "Ctrl-C stops it after the frame that is running. Answers the time taken and how many "
     "feedback texts the profiler wrote.",
     "frames 3 10", 1, 2, "- -", &commands::Frames},
    {"feedback", "", "the profiler's records and the feedback texts it wrote",
     "One row per profiler record: the channel it reports to, the function, then the last "
     "frame's calls, share of the frame and time, and the channel's feedback text, which the "
     "profiler writes once a second with the figures of the frame that ended then.",
     "feedback", 0, 0, "", &commands::Feedback},
    {"event4", "", "send host event 4: the module starts its scans and its profile over",
     "The registry replaces its definition manager (its scans start over) and its profiler (its "
     "records go).",
     "event4", 0, 0, "", &commands::Event4},
    {"messages", "", "every message the engine's sinks received",
     "Every message sinks A, B and C received in the session, in order per sink.", "messages", 0, 0,
     "", &commands::Messages},
    {"expect", "WHAT ...", "fail the script unless something holds",
     "Checks without changing anything, and refuses the line with \"expected ..., got ...\" when "
     "the check fails (a script then stops with exit status 1). The forms: expect value INSTANCE "
     "LABEL.MEMBER VALUE; expect class INSTANCE CLASS; expect ref INSTANCE REF valid|invalid; "
     "expect message TEXT (a message that a sink received holds TEXT).",
     "expect class crate-9 Table", 2, 4, "value|class|ref|message INSTANCE MEMBER -",
     &commands::Expect},
    {"quit", "", "end the session", "Ends the run; the host then ends in order.", "quit", 0, 0, "",
     &commands::Quit},
    {"exit", "", "end the session (as quit)", "Ends the run; the host then ends in order.", "exit",
     0, 0, "", &commands::Quit},
};

}  // namespace

const std::vector<CommandSpec>& CommandTable() { return kCommands; }

const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

std::string UsageOf(const CommandSpec& command) {
    return *command.arguments != '\0' ? std::string(command.name) + " " + command.arguments
                                      : std::string(command.name);
}
