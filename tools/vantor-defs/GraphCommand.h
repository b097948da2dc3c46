// GraphCommand.h - vantor-defs graph: the definition set of an application and a project as a
// Graphviz DOT graph, or rendered to SVG by Graphviz's dot.
#pragma once

#include <string>

// Prints the DOT text, or writes the SVG to svgFile when it is not empty. Exit status as the
// program's: 0 done, 1 a file could not be read or parsed, or dot failed.
int RunGraph(const std::string& app, const std::string& projectFile, const std::string& svgFile);
