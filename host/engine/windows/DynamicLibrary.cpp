// DynamicLibrary.cpp - Channel module files on Windows, through LoadLibraryA and GetProcAddress.
#include "DynamicLibrary.h"

#include <windows.h>

namespace hostlib {

bool CanonicalRegularFile(const std::string& path, std::string& canonical) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    const HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Devices and pipes are no library files; the final path resolves links and letter case.
    char resolved[MAX_PATH * 4];
    const DWORD length =
        GetFileType(file) == FILE_TYPE_DISK
            ? GetFinalPathNameByHandleA(file, resolved, sizeof resolved, FILE_NAME_NORMALIZED)
            : 0;
    CloseHandle(file);
    if (length == 0 || length >= sizeof resolved) return false;
    canonical.assign(resolved, length);
    // The final path comes as \\?\C:\...; the plain form is what LoadLibraryA and users take.
    if (canonical.compare(0, 4, "\\\\?\\") == 0 && canonical.compare(4, 4, "UNC\\") != 0) {
        canonical.erase(0, 4);
    }
    return true;
}

void* OpenLibrary(const std::string& path) {
    // No error box for a file that is no library: the caller only needs to know it failed.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path.c_str());
    SetErrorMode(previous);
    return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
    // Cast through the generic function type: the caller knows the real one.
    return reinterpret_cast<void*>(
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), name)));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool IsLibraryLoaded(const std::string& path) {
    HMODULE library = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(),
                              &library) != FALSE;
}

}  // namespace hostlib
