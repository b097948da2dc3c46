// CommandTable.h - vantor-host's command language as one table: each command's name, argument
// pattern, help texts, an example, and its handler. help, the usage checks, completion at the
// prompt and the command reference of docs/HOST_COMMANDS.md (CommandReference.h) all come from
// this table, so they cannot drift apart.
#pragma once

#include <string>
#include <vector>

#include "CommandPattern.h"
#include "CommandWords.h"

struct CommandSpec {
    const char* name;
    // The arguments after the name (CommandPattern.h): usage, counts and completion come from it.
    CommandPattern arguments;
    const char* summary;  // one line, for help's list
    const char* details;  // help COMMAND: the answer and what the arguments may be
    // For the command reference: how the answer reads (its lines, its table's columns); "" when
    // details say enough.
    const char* answer;
    const char* example;  // a line that runs on the bundled example after the demo's steps
    CommandHandler run;
};

// Every command, in the order help lists them.
const std::vector<CommandSpec>& CommandTable();
// The command of that name, or null.
const CommandSpec* FindCommand(const std::string& name);
// "name arguments": how help and the command reference head a command; a command of several
// forms shows the words that choose them ("expect value|class ...").
std::string UsageOf(const CommandSpec& command);
// Each form as a line would be typed ("expect class INSTANCE CLASS"), one for most commands.
std::vector<std::string> FormUsages(const CommandSpec& command);
// The form args (the words after the name) take, or null with the reason: a usage message, or
// a word of the pattern's own that is not one it allows.
const CommandPattern::Form* MatchForm(const CommandSpec& command, const Words& args,
                                      std::string& error);
// A literal word's alternatives ("on|off": on, off).
std::vector<std::string> AlternativesOf(const CommandPattern::Word& word);
// What the argument at that place may be, by every form and every way of leaving out optional
// words: args are the words typed before it (after the name).
std::vector<const CommandPattern::Word*> WordsAt(const CommandSpec& command, const Words& args);
