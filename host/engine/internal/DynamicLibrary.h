// DynamicLibrary.h - Dynamic libraries of the stand-in host: checking and loading a channel module
// file, finding its exported functions, unloading it.
//
// posix/DynamicLibrary.cpp (ELF files, dlopen) and windows/DynamicLibrary.cpp (PE files,
// LoadLibraryA) implement it; the build picks one.
#pragma once

#include <string>

#include "vantor/Export.h"

namespace hostlib {

// The file path names, in one spelling for every path that names it (links and relative parts
// resolved); false when path is no regular file, so nothing else is ever loaded. reason
// (optional) then says why, in words.
VANTOR_API bool CanonicalRegularFile(const std::string& path, std::string& canonical,
                                     std::string* reason = nullptr);
// Whether the file at path is a whole shared library of this platform and machine: its headers
// and every part the loader maps lie inside the file. The system's loader is never handed a
// file that fails this (a file cut short can crash it); false with the reason in words.
VANTOR_API bool CheckLibraryFile(const std::string& path, std::string& reason);
// Loads the library at path (a canonical path) once CheckLibraryFile accepts it; null when it is
// no loadable library, and then error (optional) holds the check's or the system loader's
// reason, with a hint where the cause is a usual one (a library it needs is missing).
VANTOR_API void* OpenLibrary(const std::string& path, std::string* error = nullptr);
// The exported function of that name, or null.
VANTOR_API void* FindSymbol(void* library, const char* name);
VANTOR_API void CloseLibrary(void* library);
// Whether the library file at path is loaded in this process at the moment.
VANTOR_API bool IsLibraryLoaded(const std::string& path);

}  // namespace hostlib
