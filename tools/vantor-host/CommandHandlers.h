// CommandHandlers.h - The handlers of the command table, by family: each family's file holds
// its commands (RegistryCommands.cpp, InstanceCommands.cpp, MorphCommands.cpp,
// ProfilingCommands.cpp, QueryCommands.cpp, SessionCommands.cpp).
#pragma once

#include "CommandWords.h"

namespace commands {

// Registry: definitions, groups, channel types, the project's Include directory, event 4.
bool Load(HostCommands& host, const Words& args, std::string& error);
// The handlers declared here share one signature, so a table can hold them as pointers of a single
// function type. A change to the parameters of one has to be made to all of them.
bool LoadAll(HostCommands& host, const Words& args, std::string& error);
bool Registries(HostCommands& host, const Words& args, std::string& error);
bool Groups(HostCommands& host, const Words& args, std::string& error);
bool Channels(HostCommands& host, const Words& args, std::string& error);
bool Types(HostCommands& host, const Words& args, std::string& error);
bool Include(HostCommands& host, const Words& args, std::string& error);
bool Event4(HostCommands& host, const Words& args, std::string& error);

// Instances and references.
bool Create(HostCommands& host, const Words& args, std::string& error);
// The namespace keeps short names such as Get, Set and Load apart from other functions. A
// definition written outside it would be a different function, and a use of this one would fail to
// link.
bool Get(HostCommands& host, const Words& args, std::string& error);
bool Set(HostCommands& host, const Words& args, std::string& error);
bool Reset(HostCommands& host, const Words& args, std::string& error);
bool Ref(HostCommands& host, const Words& args, std::string& error);
bool Instances(HostCommands& host, const Words& args, std::string& error);
// The capital is needed here: delete in lower case is a C++ keyword and cannot name a function.
bool Delete(HostCommands& host, const Words& args, std::string& error);

// Morphing.
bool Morph(HostCommands& host, const Words& args, std::string& error);

// Profiling.
bool Function(HostCommands& host, const Words& args, std::string& error);
bool Profile(HostCommands& host, const Words& args, std::string& error);
bool Frames(HostCommands& host, const Words& args, std::string& error);
bool Feedback(HostCommands& host, const Words& args, std::string& error);

// Queries.
bool Describe(HostCommands& host, const Words& args, std::string& error);
// As with Delete, the lower-case word is a keyword.
bool Private(HostCommands& host, const Words& args, std::string& error);
bool Messages(HostCommands& host, const Words& args, std::string& error);
// One function serves several forms of arguments: CommandPattern.h gives "expect value INSTANCE
// LABEL.MEMBER VALUE" and "expect class INSTANCE CLASS" as examples, where the word after the
// command chooses the form.
bool Expect(HostCommands& host, const Words& args, std::string& error);

// The session.
bool Help(HostCommands& host, const Words& args, std::string& error);
bool Source(HostCommands& host, const Words& args, std::string& error);
bool Format(HostCommands& host, const Words& args, std::string& error);
bool Quit(HostCommands& host, const Words& args, std::string& error);

}  // namespace commands
