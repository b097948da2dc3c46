// CommandText.h - How vantor-host's commands word their answers: aligned tables, counted nouns,
// quoted texts as they are typed, numbers read whole, and the names of the object model's items.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vantor/Vantor.h"

class MemberValue;

using Rows = std::vector<std::vector<std::string>>;

inline constexpr char kUnnamed[] = "(unnamed)";

// The first row is the header. Columns are padded to their widest cell; the last is not.
void PrintTable(std::ostream& out, const Rows& rows);

// 'text', for a word of the user's quoted in an answer.
std::string Quoted(const std::string& text);
// "1 call", "4 calls"; plural given where it is not noun + "s" ("1 class", "2 classes").
std::string Counted(long count, const std::string& noun, const std::string& plural = "");
std::string NameOr(const char* name, const std::string& otherwise);
std::string Join(const std::vector<std::string>& parts, const char* separator = ", ");
std::string Fixed(double value, int decimals);
// A text as a command line would write it: in double quotes, with " and \ escaped, so that
// what an answer shows can be typed back.
std::string TypedText(const std::string& text);
// A value as get shows it: a number as it reads back, a text as TypedText.
std::string ValueText(const MemberValue& value);

// A whole decimal number within [minimum, maximum]; what names it in the error.
bool ParseNumber(const std::string& text, long minimum, long maximum, const char* what, long& value,
                 std::string& error);

bool SameDef(const InterfaceDef& a, const InterfaceDef& b);
ClassDef AsClassDef(const InterfaceDef& def);
// The file name of a path without its folder and extension.
std::string FileStem(const char* path);
std::string ItemName(Interface* item);
std::string ClassName(InterfaceCombination* item);
// The text in the channel's feedback area; false when none was written.
bool WrittenFeedback(Zem_Channel* channel, std::string& text);
// The file of the group a channel belongs to, or null.
const char* GroupFileOf(Zem_Channel* channel);
