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
// 24 bytes: the table pointer; a number, a short text's bytes (up to 8) or the pointer to a longer
// text's bytes (a block of its own); the text's length, the kind and the assigned flag.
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
        if (!IsText() || textLength == 0) return std::string_view();
        return std::string_view(HoldsBlock() ? text : shortText, textLength);
    }

    // False, and nothing changed, when the value is of the other kind.
    bool SetNumber(double value);
    bool SetText(std::string_view value);
    // Writes the value from its text form: a finite number written in full (C syntax), or any
    // text. False with a reason, and nothing changed, when the text is no value of this kind.
    bool SetFromText(std::string_view value, std::string* error);
    // Whether SetFromText would take the text (the reason in error when not); changes nothing.
    bool Accepts(std::string_view value, std::string* error) const;
    // SetFromText in two steps, so that several values can all be checked before any is
    // written, each text read once: Read checks the text and keeps what it gives (a number,
    // or a view of the text, whose bytes must outlive the reading), Write writes it.
    struct Reading {
        double number = 0.0;
        std::string_view text;
    };
    bool Read(std::string_view value, Reading& reading, std::string* error) const;
    // Throws std::bad_alloc, changing nothing, when a text's bytes find no memory.
    void Write(const Reading& reading);
    // The text form that SetFromText reads back to the same value.
    std::string ToText() const;

    bool IsAssigned() const { return assigned; }
    // Takes over the other value's content (same kind only) without marking it assigned:
    // defaults and values carried over from a saved copy.
    bool Restore(const MemberValue& other);
    void SetAssigned(bool value) { assigned = value; }
    // Gives a text's bytes back (the text becomes empty); a number stays as it is.
    void FreeText() {
        if (!IsText()) return;
        if (HoldsBlock()) delete[] text;
        text = nullptr;
        textLength = 0;
    }

private:
    static constexpr uint32_t kShortText = 8;  // bytes a text holds without a block
    bool IsText() const { return kindCode == static_cast<uint8_t>(MemberKind::Text); }
    bool HoldsBlock() const { return IsText() && textLength > kShortText; }
    // Replaces the text's bytes; throws std::bad_alloc, changing nothing, when out of memory.
    void AssignText(std::string_view value);
    // Moves the other value's number or text bytes here (kind and length already copied), leaving
    // it without text.
    void TakeContent(MemberValue& other) noexcept;

    union {
        double number = 0.0;         // a number's value
        char* text;                  // a longer text's bytes
        char shortText[kShortText];  // a short text's bytes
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
