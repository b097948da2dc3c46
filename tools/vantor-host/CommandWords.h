// CommandWords.h - What a command of vantor-host is run with: the words of its line after its
// name, and the shape of the handler that runs it (the table and the handlers both use these).
#pragma once

#include <string>
#include <vector>

class HostCommands;

using Words = std::vector<std::string>;
// Runs a command whose argument count is already checked against the table. False, with the
// reason in error, when the line is refused; a refused line changes nothing.
using CommandHandler = bool (*)(HostCommands& host, const Words& args, std::string& error);
