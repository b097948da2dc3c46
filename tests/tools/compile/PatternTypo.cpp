// PatternTypo.cpp - Compiled by the suite, not built: a command pattern with a word in capitals
// that no argument kind has must stop the build, and the same pattern spelled right compiles.
#include "CommandPattern.h"

#ifdef IU_SPELLED_RIGHT
constexpr CommandPattern kPattern("INSTANCE LABEL.MEMBER [VALUE]");
#else
constexpr CommandPattern kPattern("INSTANSE LABEL.MEMBER [VALUE]");
#endif

int main() { return static_cast<int>(kPattern.FormCount()) - 1; }
