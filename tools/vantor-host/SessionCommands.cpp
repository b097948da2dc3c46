// SessionCommands.cpp - The session family of commands: help, source, format, quit and exit.
#include "CommandHandlers.h"
#include "CommandText.h"
#include "HostCommands.h"

namespace commands {

// Looks at the first word only: a known command gets its full account, an unknown one is refused
// through error, and no word at all lists the whole command table.
bool Help(HostCommands& host, const Words& args, std::string& error) {
    std::ostream& out = host.Out();
    if (!args.empty()) {
        const CommandSpec* command = FindCommand(args[0]);
        if (command == nullptr) {
            error = "no command " + Quoted(args[0]) + " (help lists the commands)";
            return false;
        }
        // Both leads are seven characters wide, so a command's second and later forms line up
        // under its first.
        const char* lead = "usage: ";
        for (const std::string& usage : FormUsages(*command)) {
            out << lead << usage << "\n";
            lead = "       ";
        }
        out << "  " << command->summary << ".\n  " << command->details
            << "\n  example: " << command->example << "\n";
        return true;
    }
    out << "ITEM: a name, {item GUID} or {group GUID}/{item GUID}; INSTANCE: a name or #ID; "
           "GROUP: a slot, a file name (with or without its extension) or {GUID}. Names match "
           "in either letter case when none matches exactly. help COMMAND shows one in full.\n";
    Rows rows{{"command", "arguments", "what it does"}};
    for (const CommandSpec& command : CommandTable()) {
        const std::string usage = UsageOf(command);
        // Cuts the usage at its first blank, since the name has a column of its own: "name A B"
        // leaves "A B", and a usage without a blank leaves an empty cell.
        const size_t blank = usage.find(' ');
        rows.push_back({command.name, blank == std::string::npos ? "" : usage.substr(blank + 1),
                        command.summary});
    }
    host.WriteTable(rows);
    return true;
}

// Hands the path to the callback the host holds, whose result and error become this command's own.
// args[0] is read unchecked, so the caller must ensure one argument.
bool Source(HostCommands& host, const Words& args, std::string& error) {
    if (!host.ScriptSource()) {
        error = "source is not available here";
        return false;
    }
    return host.ScriptSource()(args[0], error);
}

bool Format(HostCommands& host, const Words& args, std::string&) {
    // The command table has checked the word.
    OutputFormat format = host.Format();
    // Without an argument the current format is set again and merely reported.
    if (!args.empty()) ParseOutputFormat(args[0], format);
    host.SetFormat(format);
    host.Out() << "tables as " << OutputFormatName(format) << "\n";
    return true;
}

// Only records the request and succeeds; RunHost ends the session after RunCommands returns.
bool Quit(HostCommands& host, const Words&, std::string&) {
    host.RequestQuit();
    return true;
}

}  // namespace commands
