// Names.h - The one rule by which vantor-host matches a name typed by the user against the names
// of groups, classes, interfaces and instances alike: a name spelled exactly so wins; without
// one, the names that differ from it only in the case of ASCII letters match.
#pragma once

#include <string>
#include <vector>

// The name with ASCII letters in lower case: what two names that match share.
std::string FoldedName(const std::string& name);

// Collects the candidates that match one wanted name by that rule.
template <typename T>
class NameMatches {
public:
    explicit NameMatches(std::string wanted)
        : wanted(std::move(wanted)), folded(FoldedName(this->wanted)) {}

    // True when name matches (and value was kept).
    bool Consider(const std::string& name, const T& value) {
        if (name == wanted) {
            exact.push_back(value);
            return true;
        }
        if (FoldedName(name) != folded) return false;
        caseOnly.push_back(value);
        return true;
    }
    // The exact matches when there are any, else those that differ only in letter case.
    const std::vector<T>& Found() const { return exact.empty() ? caseOnly : exact; }

private:
    std::string wanted;
    std::string folded;
    std::vector<T> exact;
    std::vector<T> caseOnly;
};
