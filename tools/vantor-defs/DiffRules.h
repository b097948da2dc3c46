// DiffRules.h - The rules that classify each difference between two declarations of one group:
// breaking (a caller that holds a GUID or a position now reaches something else, or nothing),
// compatible (only additions at the end), or a note (names, defaults, where a file lies).
#pragma once

#include <string>
#include <vector>

#include "DefinitionModel.h"

enum class ChangeClass { Breaking, Compatible, Note };

struct Change {
    ChangeClass changeClass = ChangeClass::Note;
    std::string kind;      // the rule, e.g. "member-moved"; what an allowance names
    std::string identity;  // what changed, e.g. "{G}/{I}.Gold"; what an allowance names
    std::string file;      // where it shows: in the new file, or the old one for what is gone
    int line = 0;
    std::string subject;  // "Inventory ({G}/{I})", or "group {G}"
    std::string message;
    bool allowed = false;  // a breaking change the allow file accepts
    std::string reason;    // the allow file's reason
};

const char* ClassWord(ChangeClass changeClass);

// Appends one change, its fields as given.
void AddChange(std::vector<Change>& changes, ChangeClass changeClass, const std::string& kind,
               const std::string& identity, const std::string& file, int line,
               const std::string& subject, const std::string& message);

// Appends every change from before to after (two declarations of one group, or of one file whose
// group GUID changed). oldFile and newFile are the paths the lines are shown in.
void DiffGroups(const GroupDeclared& before, const std::string& oldFile, const GroupDeclared& after,
                const std::string& newFile, std::vector<Change>& changes);
