// MemberValue.cpp - Typed member values: writes, their text form, and restoring without marking.
#include "MemberValue.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// A finite number written in full, as strtod reads it; false for anything else.
bool ReadNumber(std::string_view value, double& number) {
    if (value.empty()) return false;
    // Most numbers are plain decimals, which from_chars reads as strtod does (both round
    // correctly) at a fraction of the cost; the rest (a sign '+', hexadecimal, blanks, zero,
    // results out of the normal range) are strtod's alone.
    double quick = 0.0;
    const std::from_chars_result read =
        std::from_chars(value.data(), value.data() + value.size(), quick);
    if (read.ec == std::errc() && read.ptr == value.data() + value.size() && std::isfinite(quick) &&
        std::fabs(quick) >= std::numeric_limits<double>::min()) {
        number = quick;
        return true;
    }
    // strtod reads up to a NUL byte: a copy ended by one (numbers are short; a long text is no
    // number, but is read whole so that the answer is strtod's).
    char shortCopy[64];
    std::string longCopy;
    const char* begin = shortCopy;
    if (value.size() < sizeof shortCopy) {
        value.copy(shortCopy, value.size());
        shortCopy[value.size()] = '\0';
    } else {
        longCopy.assign(value);
        begin = longCopy.c_str();
    }
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end != begin + value.size() || errno == ERANGE || !std::isfinite(parsed)) return false;
    number = parsed;
    return true;
}

}  // namespace

const char* MemberKindName(MemberKind kind) { return kind == MemberKind::Text ? "text" : "number"; }

MemberValue::MemberValue(MemberKind kind) : kindCode(static_cast<uint8_t>(kind)) {
    if (IsText()) text = nullptr;
}

MemberValue::MemberValue(const MemberValue& other)
    : MemberInstance(other), kindCode(other.kindCode), assigned(other.assigned) {
    if (other.IsText()) {
        text = nullptr;
        AssignText(other.GetText());
    } else {
        number = other.number;
    }
}

MemberValue::MemberValue(MemberValue&& other) noexcept
    : MemberInstance(other),
      textLength(other.textLength),
      kindCode(other.kindCode),
      assigned(other.assigned) {
    TakeContent(other);
}

MemberValue& MemberValue::operator=(const MemberValue& other) {
    if (this == &other) return *this;
    if (!other.HoldsBlock()) {
        // A number or a short text (every default a storage starts from, mostly): its bytes are
        // copied as they stand, and nothing can fail.
        FreeText();
        std::memcpy(shortText, other.shortText, sizeof shortText);
        textLength = other.textLength;
        kindCode = other.kindCode;
        assigned = other.assigned;
        return *this;
    }
    MemberValue copy(other);
    return *this = std::move(copy);
}

MemberValue& MemberValue::operator=(MemberValue&& other) noexcept {
    if (this == &other) return *this;
    FreeText();
    kindCode = other.kindCode;
    assigned = other.assigned;
    textLength = other.textLength;
    TakeContent(other);
    return *this;
}

void MemberValue::TakeContent(MemberValue& other) noexcept {
    if (other.IsText()) {
        // A block changes hands; a short text's bytes are copied.
        std::memcpy(shortText, other.shortText, sizeof shortText);
        other.text = nullptr;
        other.textLength = 0;
    } else {
        number = other.number;
    }
}

MemberValue::~MemberValue() { FreeText(); }

void MemberValue::AssignText(std::string_view value) {
    if (value.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    // The old block goes last: the value may be a view of it.
    char* old = HoldsBlock() ? text : nullptr;
    if (value.size() > kShortText) {
        char* bytes = new char[value.size()];
        std::memcpy(bytes, value.data(), value.size());
        text = bytes;
    } else {
        char bytes[kShortText] = {};
        if (!value.empty()) std::memcpy(bytes, value.data(), value.size());
        std::memcpy(shortText, bytes, sizeof shortText);
    }
    textLength = static_cast<uint32_t>(value.size());
    delete[] old;
}

bool MemberValue::SetNumber(double value) {
    if (IsText()) return false;
    number = value;
    assigned = true;
    return true;
}

bool MemberValue::SetText(std::string_view value) {
    if (!IsText()) return false;
    AssignText(value);
    assigned = true;
    return true;
}

bool MemberValue::Read(std::string_view value, Reading& reading, std::string* error) const {
    reading = Reading();
    if (IsText()) {
        reading.text = value;
        return true;
    }
    if (ReadNumber(value, reading.number)) return true;
    if (error != nullptr) *error = "\"" + std::string(value) + "\" is not a finite number";
    return false;
}

void MemberValue::Write(const Reading& reading) {
    if (IsText()) {
        SetText(reading.text);
    } else {
        SetNumber(reading.number);
    }
}

bool MemberValue::Accepts(std::string_view value, std::string* error) const {
    Reading reading;
    return Read(value, reading, error);
}

bool MemberValue::SetFromText(std::string_view value, std::string* error) {
    Reading reading;
    if (!Read(value, reading, error)) return false;
    Write(reading);
    return true;
}

std::string MemberValue::ToText() const {
    if (IsText()) return std::string(GetText());
    // The shortest of 15 to 17 significant digits that reads back to the same double, written
    // as printf's %.*g writes it.
    char buffer[32];
    char* end = buffer;
    for (int digits = 15; digits <= 17; ++digits) {
        end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general,
                            digits)
                  .ptr;
        double back = 0.0;
        std::from_chars(buffer, end, back);
        if (back == number) break;
    }
    return std::string(buffer, end);
}

bool MemberValue::Restore(const MemberValue& other) {
    if (other.kindCode != kindCode) return false;
    if (IsText()) {
        AssignText(other.GetText());
    } else {
        number = other.number;
    }
    return true;
}
