// MemberValue.h - One typed value of the sample object model (a number or a text) and the
// declaration of an interface member.
#pragma once

#include <cstdint>
#include <string>

#include "ObjectModelTypes.h"

// Numbered as they are saved; never renumber.
enum class MemberKind : int32_t { Number = 1, Text = 2 };

// The word a member declaration uses for the kind ("number", "text").
VANTOR_OBJECTS_API const char* MemberKindName(MemberKind kind);

// A member's value: what GetStoredMember and GetMemberInstance hand out. Its kind is fixed at
// construction; writes of the other kind are refused. "Assigned" says whether the value was
// written since it last took its default.
class VANTOR_OBJECTS_API MemberValue : public MemberInstance {
public:
    explicit MemberValue(MemberKind kind = MemberKind::Number) : kind(kind) {}

    MemberKind GetKind() const { return kind; }
    double GetNumber() const { return number; }          // 0 for a text
    const std::string& GetText() const { return text; }  // empty for a number

    // False, and nothing changed, when the value is of the other kind.
    bool SetNumber(double value);
    bool SetText(const std::string& value);
    // Writes the value from its text form: a finite number written in full (C syntax), or any
    // text. False with a reason, and nothing changed, when the text is no value of this kind.
    bool SetFromText(const std::string& value, std::string* error);
    // The text form that SetFromText reads back to the same value.
    std::string ToText() const;

    bool IsAssigned() const { return assigned; }
    // Takes over the other value's content (same kind only) without marking it assigned:
    // defaults and values carried over from a saved copy.
    bool Restore(const MemberValue& other);
    void SetAssigned(bool value) { assigned = value; }

private:
    MemberKind kind;
    double number = 0.0;
    std::string text;
    bool assigned = false;
};

// One member as an interface declares it.
struct MemberDeclaration {
    std::string name;
    MemberKind kind = MemberKind::Number;
    bool isPrivate = false;
    MemberValue defaultValue;
};
