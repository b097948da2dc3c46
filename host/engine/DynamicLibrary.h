// DynamicLibrary.h - Dynamic libraries of the stand-in host: loading a channel module file,
// finding its exported functions, unloading it.
//
// posix/DynamicLibrary.cpp (dlopen) and windows/DynamicLibrary.cpp (LoadLibraryA) implement it;
// the build picks one.
#pragma once

#include <string>

#include "vantor/Export.h"

namespace hostlib {

// The file path names, in one spelling for every path that names it (links and relative parts
// resolved); false when path is no regular file, so nothing else is ever loaded.
VANTOR_API bool CanonicalRegularFile(const std::string& path, std::string& canonical);
// Loads the library at path (a canonical path); null when it is no loadable library.
VANTOR_API void* OpenLibrary(const std::string& path);
// The exported function of that name, or null.
VANTOR_API void* FindSymbol(void* library, const char* name);
VANTOR_API void CloseLibrary(void* library);
// Whether the library file at path is loaded in this process at the moment.
VANTOR_API bool IsLibraryLoaded(const std::string& path);

}  // namespace hostlib
