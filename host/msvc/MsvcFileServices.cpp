// MsvcFileServices.cpp - The MSVC-ABI stand-in engine's files for the contract's byte transfer,
// over the Windows file services: a save goes to "<target>.tmp" (created new) and replaces the
// target only when finished whole.
#include "ContractServices.h"
#include "Win32FileApi.h"

extern "C" {
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE, const void*, DWORD, LPDWORD, LPOVERLAPPED);
__declspec(dllimport) BOOL __stdcall MoveFileExA(LPCSTR, LPCSTR, DWORD);
__declspec(dllimport) BOOL __stdcall DeleteFileA(LPCSTR);
}

struct EngineFile {
    static constexpr int kPathSize = 300;
    HANDLE handle;
    char temporaryPath[kPathSize];
    char targetPath[kPathSize];
};

namespace {

constexpr DWORD kMoveReplaceExisting = 0x1;
constexpr DWORD kMoveWriteThrough = 0x8;
constexpr char kTemporarySuffix[] = ".tmp";

int Length(const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

}  // namespace

EngineFile* OpenWholeFile(const char* path, int& size) {
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    const DWORD length = GetFileSize(handle, &high);
    auto* file = length != INVALID_FILE_SIZE && high == 0 && length <= 0x7FFFFFFF
                     ? static_cast<EngineFile*>(AllocateBytes(sizeof(EngineFile)))
                     : nullptr;
    if (file == nullptr) {
        CloseHandle(handle);
        return nullptr;
    }
    file->handle = handle;
    size = static_cast<int>(length);
    return file;
}

bool ReadWholeAndClose(EngineFile* file, void* bytes, int size) {
    if (file == nullptr) return false;
    DWORD got = 0;
    const bool read =
        bytes != nullptr &&
        (size == 0 || (ReadFile(file->handle, bytes, static_cast<DWORD>(size), &got, nullptr) &&
                       got == static_cast<DWORD>(size)));
    CloseHandle(file->handle);
    FreeBytes(file);
    return read;
}

EngineFile* BeginFileBeside(const char* target) {
    const int length = target != nullptr ? Length(target) : 0;
    if (length == 0 || length + static_cast<int>(sizeof kTemporarySuffix) > EngineFile::kPathSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* file = static_cast<EngineFile*>(AllocateBytes(sizeof(EngineFile)));
    if (file == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    for (int i = 0; i <= length; ++i) file->targetPath[i] = target[i];
    for (int i = 0; i < length; ++i) file->temporaryPath[i] = target[i];
    for (int i = 0; i < static_cast<int>(sizeof kTemporarySuffix); ++i) {
        file->temporaryPath[length + i] = kTemporarySuffix[i];
    }
    file->handle = CreateFileA(file->temporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file->handle == INVALID_HANDLE_VALUE) {
        FreeBytes(file);
        return nullptr;
    }
    return file;
}

bool WriteToFile(EngineFile& file, const void* data, int size) {
    DWORD written = 0;
    return WriteFile(file.handle, data, static_cast<DWORD>(size), &written, nullptr) &&
           written == static_cast<DWORD>(size);
}

bool EndFile(EngineFile* file, bool keep) {
    if (file == nullptr) return false;
    bool kept = CloseHandle(file->handle) != FALSE && keep;
    if (kept) {
        kept = MoveFileExA(file->temporaryPath, file->targetPath,
                           kMoveReplaceExisting | kMoveWriteThrough) != FALSE;
    }
    if (!kept) {
        const DWORD error = GetLastError();
        DeleteFileA(file->temporaryPath);
        SetLastError(error);
    }
    FreeBytes(file);
    return kept;
}
