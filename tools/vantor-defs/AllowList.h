// AllowList.h - The file of accepted breaking changes that diff takes with --allow: one a line,
// "KIND IDENTITY: REASON", matched by the rule and the identity of a change.
#pragma once

#include <string>
#include <vector>

#include "DiffRules.h"

struct Allowance {
    std::string kind;
    std::string identity;  // GUIDs in upper case
    std::string reason;
    int line = 0;
    bool matched = false;
};

// Reads the allow file: blank lines and lines starting with '#' are skipped; every other line is
// "KIND IDENTITY: REASON" with a reason that is not empty. False with the line and the reason
// when it cannot be read (line 0) or a line has another shape.
bool ReadAllowList(const std::string& path, std::vector<Allowance>& allowances, int& errorLine,
                   std::string& error);

// Marks each breaking change that an allowance names allowed, with its reason, and each
// allowance that names one matched. Compatible changes and notes need no allowance.
void ApplyAllowances(std::vector<Change>& changes, std::vector<Allowance>& allowances);
