// CommandReference.h - The command reference of docs/HOST_COMMANDS.md, written from the command
// table: one section per command with its usage, texts, the shape of its answer and its example.
// The page holds it between two marker lines; host-commands-doc (a build target) rewrites it.
#pragma once

#include <string>

// The reference as the page holds it between its markers.
std::string CommandReference();
// page with the text between its markers replaced by CommandReference(); false, with the
// reason, when the page lacks the markers.
bool WithCurrentReference(const std::string& page, std::string& updated, std::string& error);
