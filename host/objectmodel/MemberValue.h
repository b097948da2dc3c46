// MemberValue.h - One typed value of the sample object model (a number or a text) and the
// declaration of an interface member.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ObjectModelTypes.h"

// Numbered as they are saved; never renumber.
enum class MemberKind : int32_t { Number = 1, Text = 2 };

// The word a member declaration uses for the kind ("number", "text").
VANTOR_OBJECTS_API const char* MemberKindName(MemberKind kind);

// A member's value: what GetStoredMember and GetMemberInstance hand out. Its kind is fixed at
// construction; writes of the other kind are refused. "Assigned" says whether the value was
// written since it last took its default.
//
// 24 bytes: the table pointer, a number or the pointer to a text's bytes (a block of its own, only
// for a text that is not empty), the text's length, the kind and the assigned flag.
class VANTOR_OBJECTS_API MemberValue : public MemberInstance {
public:
    explicit MemberValue(MemberKind kind = MemberKind::Number);
    MemberValue(const MemberValue& other);
    MemberValue(MemberValue&& other) noexcept;
    MemberValue& operator=(const MemberValue& other);
    MemberValue& operator=(MemberValue&& other) noexcept;
    ~MemberValue() override;

    MemberKind GetKind() const { return static_cast<MemberKind>(kindCode); }
    double GetNumber() const { return IsText() ? 0.0 : number; }  // 0 for a text
    std::string_view GetText() const {                            // empty for a number
        return IsText() && textLength > 0 ? std::string_view(text, textLength) : std::string_view();
    }

    // False, and nothing changed, when the value is of the other kind.
    bool SetNumber(double value);
    bool SetText(std::string_view value);
    // Writes the value from its text form: a finite number written in full (C syntax), or any
    // text. False with a reason, and nothing changed, when the text is no value of this kind.
    bool SetFromText(std::string_view value, std::string* error);
    // Whether SetFromText would take the text (the reason in error when not); changes nothing.
    bool Accepts(std::string_view value, std::string* error) const;
    // The text form that SetFromText reads back to the same value.
    std::string ToText() const;

    bool IsAssigned() const { return assigned; }
    // Takes over the other value's content (same kind only) without marking it assigned:
    // defaults and values carried over from a saved copy.
    bool Restore(const MemberValue& other);
    void SetAssigned(bool value) { assigned = value; }

private:
    bool IsText() const { return kindCode == static_cast<uint8_t>(MemberKind::Text); }
    // Replaces the text's bytes; throws std::bad_alloc, changing nothing, when out of memory.
    void AssignText(std::string_view value);
    void FreeText();
    // Moves the other value's number or text bytes here (kind and length already copied), leaving
    // it without text.
    void TakeContent(MemberValue& other) noexcept;

    union {
        double number = 0.0;  // a number's value
        char* text;           // a text's bytes, null while it is empty
    };
    uint32_t textLength = 0;
    uint8_t kindCode;
    bool assigned = false;
};

// One member as an interface declares it.
struct MemberDeclaration {
    std::string name;
    MemberKind kind = MemberKind::Number;
    bool isPrivate = false;
    MemberValue defaultValue;
};
