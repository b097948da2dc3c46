// MsvcTestFiles.h - What the MSVC-ABI host test needs of the system: text on standard output,
// and a tree of stamped group files in the current directory, made afresh for each run.
#pragma once

#include "Win32FileApi.h"

void Say(const char* text);
void SayNumber(int value);

struct TestTree {
    static constexpr int kPathSize = 300;
    char application[kPathSize];  // <cwd>\app, with channels\ (the module) and Include\Lib.CGR
    char modulePath[kPathSize];   // the module in the build's channels directory
    char hostFile[kPathSize];     // <application>\Include\Lib.CGR, group kLibraryGroup
    char projectFile[kPathSize];  // <cwd>\project\Project.CGR
    char projectCopy[kPathSize];  // <cwd>\project\Include\Lib.CGR, where the copy goes
};

// Makes the tree (an older copy in the project is removed first). modulePath comes from the
// build (IU_MODULE_PATH). False when a file or directory cannot be made.
bool MakeTestTree(TestTree& tree);

// True when both files hold the same bytes.
bool SameFileBytes(const char* a, const char* b);
