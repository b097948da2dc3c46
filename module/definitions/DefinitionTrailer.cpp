// DefinitionTrailer.cpp - The read of a file's last 53 bytes, judged by the contract's rule.
#include "definitions/DefinitionTrailer.h"

#include "Win32FileApi.h"

bool IsRegularFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool LastFailureWasMemory() {
    const DWORD error = GetLastError();
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
}

GUID ReadTrailerGuid(const char* path) {
    if (path == nullptr || !IsRegularFile(path)) return GUID{};
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GUID{};
    // The position comes from the low 32 bits of the size. For a file shorter than the trailer the
    // move fails and the read starts at 0 and comes back short, which the rule refuses.
    const DWORD size = GetFileSize(file, nullptr);
    SetFilePointer(file, static_cast<LONG>(size - static_cast<DWORD>(kDefinitionTrailerSize)),
                   nullptr, FILE_BEGIN);
    uint8_t trailer[kDefinitionTrailerSize];
    DWORD got = 0;
    if (!ReadFile(file, trailer, kDefinitionTrailerSize, &got, nullptr)) got = 0;
    CloseHandle(file);
    GUID guid{};
    AcceptDefinitionTrailer(trailer, got, guid);
    return guid;
}
