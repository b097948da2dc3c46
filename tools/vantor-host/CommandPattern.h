// CommandPattern.h - A command's arguments as one pattern, read when the program is compiled:
// from it come the usage, the argument counts and what completion offers for each argument.
//
// A pattern is words separated by single blanks. A word in lower case stands for itself, with
// alternatives separated by | ("on|off"); a word in capitals stands for a name or a value of the
// kind the table below gives; [WORD] may be left out. A command of several forms ("expect value
// INSTANCE LABEL.MEMBER VALUE", "expect class INSTANCE CLASS") gives one pattern per form, each
// starting with the word that chooses it. A word the table does not know stops the build.
#pragma once

#include <cstddef>

// What an argument is, and so what completion offers for it.
enum class ArgumentKind : unsigned char {
    Literal,          // the pattern's own words
    Value,            // a new name, a number or a text: nothing to offer
    Command,          // a command's name
    File,             // a path
    Instance,         // a class instance, by name
    Class,            // a class
    Interface,        // an interface
    Item,             // a class or an interface, by the word before (class, interface, or either)
    Group,            // a loaded channel group
    InstanceMember,   // LABEL.MEMBER of the instance named before
    InterfaceMember,  // a member of the interface named before
    Channel,          // a channel of a loaded group
};

namespace commandpattern {

struct Placeholder {
    const char* word;
    ArgumentKind kind;
};

// Every word in capitals a pattern may use.
inline constexpr Placeholder kPlaceholders[] = {
    {"COMMAND", ArgumentKind::Command},
    {"FILE", ArgumentKind::File},
    {"INSTANCE", ArgumentKind::Instance},
    {"CLASS", ArgumentKind::Class},
    {"INTERFACE", ArgumentKind::Interface},
    {"ITEM", ArgumentKind::Item},
    {"GROUP", ArgumentKind::Group},
    {"LABEL.MEMBER", ArgumentKind::InstanceMember},
    {"MEMBER", ArgumentKind::InterfaceMember},
    {"CHANNEL", ArgumentKind::Channel},
    {"NAME", ArgumentKind::Value},
    {"VALUE", ArgumentKind::Value},
    {"TEXT", ArgumentKind::Value},
    {"REF", ArgumentKind::Value},
    {"CALLS", ArgumentKind::Value},
    {"MICROSECONDS", ArgumentKind::Value},
    {"COUNT", ArgumentKind::Value},
    {"MILLISECONDS", ArgumentKind::Value},
};

inline constexpr size_t kMaxWords = 6;
inline constexpr size_t kMaxForms = 6;

// Not constant expressions: a pattern that reaches one of these does not compile, and the
// compiler's message names what is wrong.
inline void UnknownWordInCapitals() {}
inline void TooManyWordsInAPattern() {}
inline void TooManyFormsOfACommand() {}
inline void AFormOfSeveralDoesNotStartWithItsOwnWord() {}
inline void AMalformedWordInAPattern() {}

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

constexpr bool SameText(const char* a, size_t length, const char* b) {
    for (size_t i = 0; i < length; ++i) {
        if (b[i] != a[i]) return false;
    }
    return b[length] == '\0';
}

// A word of a pattern: where it stands in the pattern's text (without brackets) and its kind.
struct Word {
    const char* text = nullptr;
    size_t length = 0;
    ArgumentKind kind = ArgumentKind::Value;
    bool optional = false;
};

struct Form {
    const char* text = nullptr;  // the whole pattern, as usage shows it
    Word words[kMaxWords] = {};
    size_t count = 0;
    size_t required = 0;  // the words that are not optional
};

constexpr ArgumentKind KindOf(const char* text, size_t length) {
    if (IsLower(text[0])) {
        for (size_t i = 0; i < length; ++i) {
            const char c = text[i];
            if (!(IsLower(c) || c == '|' || c == '-' || (c >= '0' && c <= '9'))) {
                AMalformedWordInAPattern();
            }
        }
        return ArgumentKind::Literal;
    }
    for (const Placeholder& placeholder : kPlaceholders) {
        if (SameText(text, length, placeholder.word)) return placeholder.kind;
    }
    UnknownWordInCapitals();
    return ArgumentKind::Value;
}

constexpr Form ReadForm(const char* text) {
    Form form;
    form.text = text;
    for (size_t at = 0; text[at] != '\0';) {
        size_t end = at;
        while (text[end] != '\0' && text[end] != ' ') ++end;
        Word word;
        word.optional = text[at] == '[';
        const size_t from = word.optional ? at + 1 : at;
        const size_t to = word.optional ? end - 1 : end;
        if (to <= from || (word.optional && text[end - 1] != ']')) AMalformedWordInAPattern();
        word.text = text + from;
        word.length = to - from;
        word.kind = KindOf(word.text, word.length);
        if (form.count == kMaxWords) TooManyWordsInAPattern();
        form.words[form.count++] = word;
        if (!word.optional) ++form.required;
        at = text[end] == ' ' ? end + 1 : end;
    }
    return form;
}

}  // namespace commandpattern

class CommandPattern {
public:
    using Form = commandpattern::Form;
    using Word = commandpattern::Word;

    // "" for a command without arguments.
    constexpr CommandPattern(const char* form) : forms{commandpattern::ReadForm(form)}, count(1) {}
    template <typename... More>
    constexpr CommandPattern(const char* first, const char* second, More... more)
        : forms{}, count(0) {
        const char* all[] = {first, second, more...};
        for (const char* text : all) {
            if (count == commandpattern::kMaxForms) commandpattern::TooManyFormsOfACommand();
            forms[count] = commandpattern::ReadForm(text);
            const Form& form = forms[count++];
            if (form.count == 0 || form.words[0].optional ||
                form.words[0].kind != ArgumentKind::Literal) {
                commandpattern::AFormOfSeveralDoesNotStartWithItsOwnWord();
            }
        }
    }

    size_t FormCount() const { return count; }
    const Form& FormAt(size_t index) const { return forms[index]; }
    bool HasForms() const { return count > 1; }

private:
    Form forms[commandpattern::kMaxForms];
    size_t count;
};
