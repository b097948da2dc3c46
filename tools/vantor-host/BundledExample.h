// BundledExample.h - Where the bundled example lies beside the running program, and the scratch
// copy of it that the default run works in.
#pragma once

#include <string>

// The project group file of the bundled example project.
inline constexpr char kBundledProjectFile[] = "Workshop.CGR";

struct BundledExample {
    std::string applicationDirectory;  // holds channels/ and Include/
    std::string projectDirectory;      // the stamped example project
    std::string script;                // the demo script
};

// Finds the bundled example from the program's path: the application directory is the parent of
// the program's bin/, the project lies beside it (build tree: <app>/../example) or inside it
// (installed: <app>/example), and the demo script is <app>/share/vantor-host/demo.vhs. False,
// with what is missing in error.
bool FindBundledExample(const std::string& programPath, BundledExample& found, std::string& error);

// A fresh scratch directory with a copy of the bundled example: app/Include and example/ are
// copies, app/channels shows the built modules (which the module only reads: a link to them, or
// on Windows a copy). The copies are what the module writes into, so the build tree is never
// touched.
struct ScratchCopy {
    std::string root;
    std::string applicationDirectory;
    std::string projectFile;
};

// Makes the directory in the system's temporary directory (on POSIX $TMPDIR, else the system
// default; on Windows %TMP%, %TEMP% or the user's own) with MakeScratchDirectory. On failure
// nothing is left behind and error says why.
bool MakeScratchCopy(const BundledExample& bundled, ScratchCopy& copy, std::string& error);

// Removes the scratch directory and everything in it; links are removed, never followed. False
// when something could not be removed, with the reason in error.
bool RemoveScratch(const std::string& root, std::string& error);
