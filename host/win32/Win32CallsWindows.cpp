// Win32CallsWindows.cpp - The replaceable call table on Windows, for test programs that link the
// module's classes: their calls of the file services and the tick counter go through it.
//
// A call of a system function goes through an import pointer named __imp_<function>. This file
// defines those pointers for the program it is linked into, so the linker takes them instead of
// the kernel32 import library's. Each leads to a forwarder that calls the table's entry; the
// defaults are the system's own functions, found with GetProcAddress. Module files never link
// this: they always call the system directly.
#include "Win32FileApi.h"

namespace {

template <typename Function>
Function SystemFunction(const char* name) {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Cast through the generic function type: the name fixes the real one.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)));
}

DWORD SystemGetFileAttributes(LPCSTR fileName) {
    static const auto call = SystemFunction<DWORD(WINAPI*)(LPCSTR)>("GetFileAttributesA");
    return call(fileName);
}

HANDLE SystemCreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                        LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                        DWORD flagsAndAttributes, HANDLE templateFile) {
    static const auto call = SystemFunction<HANDLE(WINAPI*)(
        LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)>("CreateFileA");
    return call(fileName, desiredAccess, shareMode, security, creationDisposition,
                flagsAndAttributes, templateFile);
}

DWORD SystemGetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    static const auto call = SystemFunction<DWORD(WINAPI*)(HANDLE, LPDWORD)>("GetFileSize");
    return call(file, fileSizeHigh);
}

DWORD SystemSetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                           DWORD moveMethod) {
    static const auto call =
        SystemFunction<DWORD(WINAPI*)(HANDLE, LONG, PLONG, DWORD)>("SetFilePointer");
    return call(file, distanceToMove, distanceToMoveHigh, moveMethod);
}

BOOL SystemReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead,
                    LPDWORD numberOfBytesRead, LPOVERLAPPED overlapped) {
    static const auto call =
        SystemFunction<BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED)>("ReadFile");
    return call(file, buffer, numberOfBytesToRead, numberOfBytesRead, overlapped);
}

BOOL SystemCloseHandle(HANDLE object) {
    static const auto call = SystemFunction<BOOL(WINAPI*)(HANDLE)>("CloseHandle");
    return call(object);
}

BOOL SystemGetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                       FILETIME* lastWriteTime) {
    static const auto call =
        SystemFunction<BOOL(WINAPI*)(HANDLE, FILETIME*, FILETIME*, FILETIME*)>("GetFileTime");
    return call(file, creationTime, lastAccessTime, lastWriteTime);
}

BOOL SystemCreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES security) {
    static const auto call =
        SystemFunction<BOOL(WINAPI*)(LPCSTR, LPSECURITY_ATTRIBUTES)>("CreateDirectoryA");
    return call(pathName, security);
}

DWORD SystemGetTickCount() {
    static const auto call = SystemFunction<DWORD(WINAPI*)()>("GetTickCount");
    return call();
}

const Win32LayerCalls kDefaults = {
    SystemGetFileAttributes, SystemCreateFile,      SystemGetFileSize,
    SystemSetFilePointer,    SystemReadFile,        SystemCloseHandle,
    SystemGetFileTime,       SystemCreateDirectory, SystemGetTickCount,
};

Win32LayerCalls calls = kDefaults;

DWORD WINAPI ForwardGetFileAttributes(LPCSTR fileName) { return calls.getFileAttributes(fileName); }

HANDLE WINAPI ForwardCreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                                DWORD flagsAndAttributes, HANDLE templateFile) {
    return calls.createFile(fileName, desiredAccess, shareMode, security, creationDisposition,
                            flagsAndAttributes, templateFile);
}

DWORD WINAPI ForwardGetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    return calls.getFileSize(file, fileSizeHigh);
}

DWORD WINAPI ForwardSetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                                   DWORD moveMethod) {
    return calls.setFilePointer(file, distanceToMove, distanceToMoveHigh, moveMethod);
}

BOOL WINAPI ForwardReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead,
                            LPDWORD numberOfBytesRead, LPOVERLAPPED overlapped) {
    return calls.readFile(file, buffer, numberOfBytesToRead, numberOfBytesRead, overlapped);
}

BOOL WINAPI ForwardCloseHandle(HANDLE object) { return calls.closeHandle(object); }

BOOL WINAPI ForwardGetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime,
                               FILETIME* lastWriteTime) {
    return calls.getFileTime(file, creationTime, lastAccessTime, lastWriteTime);
}

BOOL WINAPI ForwardCreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES security) {
    return calls.createDirectory(pathName, security);
}

DWORD WINAPI ForwardGetTickCount() { return calls.getTickCount(); }

}  // namespace

extern "C" {

Win32LayerCalls* Win32Layer_Calls() { return &calls; }
const Win32LayerCalls* Win32Layer_Defaults() { return &kDefaults; }
void Win32Layer_Restore() { calls = kDefaults; }

// The import pointers this program's calls of the system functions go through.
decltype(&ForwardGetFileAttributes) __imp_GetFileAttributesA = &ForwardGetFileAttributes;
decltype(&ForwardCreateFile) __imp_CreateFileA = &ForwardCreateFile;
decltype(&ForwardGetFileSize) __imp_GetFileSize = &ForwardGetFileSize;
decltype(&ForwardSetFilePointer) __imp_SetFilePointer = &ForwardSetFilePointer;
decltype(&ForwardReadFile) __imp_ReadFile = &ForwardReadFile;
decltype(&ForwardCloseHandle) __imp_CloseHandle = &ForwardCloseHandle;
decltype(&ForwardGetFileTime) __imp_GetFileTime = &ForwardGetFileTime;
decltype(&ForwardCreateDirectory) __imp_CreateDirectoryA = &ForwardCreateDirectory;
decltype(&ForwardGetTickCount) __imp_GetTickCount = &ForwardGetTickCount;

}  // extern "C"
