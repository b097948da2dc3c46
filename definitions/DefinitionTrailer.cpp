// DefinitionTrailer.cpp - The definition trailer rule and the read of a file's last 53 bytes.
#include "definitions/DefinitionTrailer.h"

#include "Win32FileApi.h"
#include "module/Bytes.h"

GUID TrailerGuidOfBytes(const uint8_t* bytes, size_t count) {
    GUID guid{};
    if (bytes == nullptr || count != static_cast<size_t>(kTrailerSize)) return guid;
    const size_t markerLength = sizeof kTrailerMarker - 1;
    // The searched text ends at the first zero byte, or at the trailer's end.
    const void* firstZero = FindByte(bytes, 0, count);
    const size_t textLength =
        firstZero ? static_cast<size_t>(static_cast<const uint8_t*>(firstZero) - bytes) : count;
    for (size_t start = 0; start + markerLength <= textLength; ++start) {
        if (SameBytes(bytes + start, kTrailerMarker, markerLength)) {
            CopyBytes(&guid, bytes + kTrailerGuidOffset, sizeof guid);
            return guid;
        }
    }
    return guid;
}

GUID TrailerGuidOfContents(const void* contents, size_t size) {
    if (contents == nullptr || size < static_cast<size_t>(kTrailerSize)) return GUID{};
    return TrailerGuidOfBytes(static_cast<const uint8_t*>(contents) + (size - kTrailerSize),
                              kTrailerSize);
}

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
    SetFilePointer(file, static_cast<LONG>(size - static_cast<DWORD>(kTrailerSize)), nullptr,
                   FILE_BEGIN);
    uint8_t trailer[kTrailerSize];
    DWORD got = 0;
    if (!ReadFile(file, trailer, kTrailerSize, &got, nullptr)) got = 0;
    CloseHandle(file);
    return TrailerGuidOfBytes(trailer, got);
}
