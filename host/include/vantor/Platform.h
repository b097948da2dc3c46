// Platform.h - The host's native path form: its one separator and its dynamic-library extension.
//
// Every rule that composes, cuts or searches paths uses these two constants and no literal.
#pragma once

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline constexpr char kPathSeparatorText[] = "\\";
inline constexpr char kDynamicLibraryExtension[] = ".dll";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kPathSeparatorText[] = "/";
inline constexpr char kDynamicLibraryExtension[] = ".so";
#endif
