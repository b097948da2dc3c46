// MemberValue.cpp - Typed member values: writes, their text form, and restoring without marking.
#include "MemberValue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* MemberKindName(MemberKind kind) { return kind == MemberKind::Text ? "text" : "number"; }

bool MemberValue::SetNumber(double value) {
    if (kind != MemberKind::Number) return false;
    number = value;
    assigned = true;
    return true;
}

bool MemberValue::SetText(const std::string& value) {
    if (kind != MemberKind::Text) return false;
    text = value;
    assigned = true;
    return true;
}

bool MemberValue::SetFromText(const std::string& value, std::string* error) {
    if (kind == MemberKind::Text) return SetText(value);
    const char* begin = value.c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (value.empty() || end != begin + value.size() || errno == ERANGE || !std::isfinite(parsed)) {
        if (error != nullptr) *error = "\"" + value + "\" is not a finite number";
        return false;
    }
    return SetNumber(parsed);
}

std::string MemberValue::ToText() const {
    if (kind == MemberKind::Text) return text;
    // The shortest of 15 to 17 significant digits that reads back to the same double.
    char buffer[32];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
        if (std::strtod(buffer, nullptr) == number) break;
    }
    return buffer;
}

bool MemberValue::Restore(const MemberValue& other) {
    if (other.kind != kind) return false;
    number = other.number;
    text = other.text;
    return true;
}
