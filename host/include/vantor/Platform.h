// Platform.h - The host's native path form: its one separator, its dynamic-library extension,
// and how its file system compares names.
//
// Every rule that composes, cuts, searches or compares paths uses these and no literal.
#pragma once

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline constexpr char kPathSeparatorText[] = "\\";
inline constexpr char kDynamicLibraryExtension[] = ".dll";
inline constexpr bool kPathCaseMatters = false;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kPathSeparatorText[] = "/";
inline constexpr char kDynamicLibraryExtension[] = ".so";
inline constexpr bool kPathCaseMatters = true;
#endif

// True when two path texts are the same as the file system compares names: exactly, or where
// case does not matter (Windows), without regard to the case of ASCII letters.
inline bool SamePathText(const char* a, const char* b) {
    auto fold = [](char c) {
        return (!kPathCaseMatters && c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (;; ++a, ++b) {
        if (fold(*a) != fold(*b)) return false;
        if (*a == '\0') return true;
    }
}
