// CommandTable.h - vantor-host's command language as one table: each command's name, arguments,
// help texts, an example, and its handler. help, completion at the prompt and the checks of
// docs/HOST_COMMANDS.md all read this table, so they cannot drift apart.
#pragma once

#include <string>
#include <vector>

class HostCommands;

using Words = std::vector<std::string>;
// Runs a command whose argument count is already checked against the table. False, with the
// reason in error, when the line is refused; a refused line changes nothing.
using CommandHandler = bool (*)(HostCommands& host, const Words& args, std::string& error);

struct CommandSpec {
    const char* name;
    const char* arguments;  // the usage after the name; "" for none
    const char* summary;    // one line, for help's list
    const char* details;    // help COMMAND: the answer and what the arguments may be
    const char* example;    // a line that runs on the bundled example after the demo's steps
    size_t minimumArguments;
    size_t maximumArguments;
    // What each argument names, for completion, one word per argument separated by blanks:
    // a|b|C where lower-case words stand for themselves and capitals for names of a kind:
    // INSTANCE, CLASS, INTERFACE, ITEM (a class or an interface, by the word before),
    // DEFINITION (a class or an interface), GROUP, MEMBER (of the instance before), COMMAND,
    // FILE; - offers nothing.
    const char* completes;
    CommandHandler run;
};

// Every command, in the order help lists them.
const std::vector<CommandSpec>& CommandTable();
// The command of that name, or null.
const CommandSpec* FindCommand(const std::string& name);
// "name arguments": how usage messages and help write a command.
std::string UsageOf(const CommandSpec& command);
