// PathText.h - Fixed path texts of 260 characters, of which at most 258 are used.
#pragma once

inline constexpr int kPathTextSize = 260;       // buffer size, ending zero included
inline constexpr int kPathTextMaxLength = 258;  // characters a path text holds at most
