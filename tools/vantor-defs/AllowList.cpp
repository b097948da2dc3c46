// AllowList.cpp - Reading the allow file and matching its entries against the changes found.
#include "AllowList.h"

#include <cctype>
#include <sstream>

#include "GroupFileParser.h"
#include "HostFiles.h"

namespace {

// GUIDs may be written in either case: the text inside braces is compared in upper case.
std::string CanonicalIdentity(std::string identity) {
    // Only letters inside braces change: {ab1}/{cd2}.Name becomes {AB1}/{CD2}.Name, so names
    // outside them still match by case.
    bool inBraces = false;
    for (char& c : identity) {
        if (c == '{') inBraces = true;
        if (c == '}') inBraces = false;
        if (inBraces) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return identity;
}

}  // namespace

bool ReadAllowList(const std::string& path, std::vector<Allowance>& allowances, int& errorLine,
                   std::string& error) {
    // On a refused line the entries read before it stay in the list, so it counts only when the
    // result is true.
    allowances.clear();
    errorLine = 0;
    std::string bytes;
    if (!ReadRegularFile(path, bytes, error)) return false;
    std::istringstream lines(bytes);
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        // Counted before blank lines and comments are skipped, so the number is the line's place
        // in the file.
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string_view line = TrimGroupFileLine(raw);
        if (line.empty() || line.front() == '#') continue;
        std::string_view kind;
        std::string_view rest;
        SplitGroupFileWord(line, kind, rest);
        // The first colon followed by a space ends the identity: "a:b: why: because" gives the
        // identity a:b and the reason "why: because". Without that separator the reason is empty
        // and the line is refused.
        const std::size_t colon = rest.find(": ");
        const std::string_view identity =
            colon == std::string_view::npos ? rest : TrimGroupFileLine(rest.substr(0, colon));
        const std::string_view reason = colon == std::string_view::npos
                                            ? std::string_view()
                                            : TrimGroupFileLine(rest.substr(colon + 2));
        if (kind.empty() || identity.empty() || reason.empty()) {
            errorLine = number;
            error = "expected \"KIND IDENTITY: REASON\" (an accepted break and why)";
            return false;
        }
        // The views point into raw, which the next getline overwrites, so the entry takes copies.
        allowances.push_back({std::string(kind), CanonicalIdentity(std::string(identity)),
                              std::string(reason), number, false});
    }
    return true;
}

// Kind and identity must both be equal as text. One allowance may cover several changes, but of
// two entries with the same kind and identity only the first is used; the second is not marked
// here.
void ApplyAllowances(std::vector<Change>& changes, std::vector<Allowance>& allowances) {
    for (Change& change : changes) {
        if (change.changeClass != ChangeClass::Breaking) continue;
        for (Allowance& allowance : allowances) {
            if (allowance.kind == change.kind && allowance.identity == change.identity) {
                change.allowed = true;
                change.reason = allowance.reason;
                allowance.matched = true;
                break;
            }
        }
    }
}
