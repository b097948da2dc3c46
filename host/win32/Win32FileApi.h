// Win32FileApi.h - The Windows file services and tick counter the module calls, by their Windows
// names. On Windows this is the real API; elsewhere a small POSIX layer (Win32FilePosix.cpp)
// provides the same functions with the results Windows gives. Tests may replace any of them
// through one call table on both (on Windows, in test programs built with Win32CallsWindows.cpp).
#pragma once

#if defined(_WIN32) && __has_include(<windows.h>)
// Only the system's core services, and no min/max or COM macros over the callers' own names.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#define WIN32LAYER_API
#else

// Elsewhere, and on Windows without the system's headers (clang for the MSVC ABI has only its own
// C headers), the functions are declared here by their Windows names and types: the POSIX layer
// defines them, kernel32 exports them.
#include <stdint.h>

#if defined(_WIN32)
#define WIN32LAYER_API __declspec(dllimport)
#elif defined(WIN32LAYER_BUILDING)
#define WIN32LAYER_API __attribute__((visibility("default")))
#else
#define WIN32LAYER_API
#endif

typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef void* HANDLE;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

#define TRUE 1
#define FALSE 0

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define DELETE 0x00010000u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_OUTOFMEMORY 14u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_NEGATIVE_SEEK 131u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILE_TOO_LARGE 223u

extern "C" {
WIN32LAYER_API DWORD GetFileAttributesA(LPCSTR fileName);
WIN32LAYER_API HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                  LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                                  DWORD flagsAndAttributes, HANDLE templateFile);
WIN32LAYER_API DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
WIN32LAYER_API DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                                    DWORD moveMethod);
WIN32LAYER_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead,
                             LPDWORD numberOfBytesRead, LPOVERLAPPED overlapped);
WIN32LAYER_API BOOL CloseHandle(HANDLE object);
WIN32LAYER_API BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                                FILETIME* lastWriteTime);
WIN32LAYER_API LONG CompareFileTime(const FILETIME* fileTime1, const FILETIME* fileTime2);
WIN32LAYER_API BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);
WIN32LAYER_API DWORD GetTickCount();
WIN32LAYER_API DWORD GetLastError();
WIN32LAYER_API void SetLastError(DWORD errorCode);
}

#endif

// The replaceable call table behind the functions above. Tests swap an entry to inject a fault
// or a clock and restore it afterwards (Win32Layer_Restore puts every default back). The
// defaults are the POSIX layer's functions, or on Windows the system's own.
struct Win32LayerCalls {
    DWORD (*getFileAttributes)(LPCSTR);
    HANDLE (*createFile)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    DWORD (*getFileSize)(HANDLE, LPDWORD);
    DWORD (*setFilePointer)(HANDLE, LONG, PLONG, DWORD);
    BOOL (*readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL (*closeHandle)(HANDLE);
    BOOL (*getFileTime)(HANDLE, FILETIME*, FILETIME*, FILETIME*);
    BOOL (*createDirectory)(LPCSTR, LPSECURITY_ATTRIBUTES);
    DWORD (*getTickCount)();
};

// A directory lister that has just listed a directory holds it while the names it listed are
// asked for, and releases it when it is done (or lists another): meanwhile the POSIX layer looks
// those names up from the held directory instead of resolving each path from the root. One
// directory per thread is held; a new hold ends the one before. The hold's number (0: nothing is
// held) is what the release names, so a lister never ends another's hold. Windows has no such
// step: there both do nothing.
#if defined(_WIN32)
inline unsigned Win32Layer_HoldListedDirectory(const char*) { return 0; }
inline void Win32Layer_ReleaseListedDirectory(unsigned) {}
#else
extern "C" {
WIN32LAYER_API unsigned Win32Layer_HoldListedDirectory(const char* directory);
WIN32LAYER_API void Win32Layer_ReleaseListedDirectory(unsigned hold);
}
#endif

extern "C" {
WIN32LAYER_API Win32LayerCalls* Win32Layer_Calls();
WIN32LAYER_API const Win32LayerCalls* Win32Layer_Defaults();
WIN32LAYER_API void Win32Layer_Restore();
}
