// MsvcFileTransfer.cpp - ZemFileLoader, ZemFileSaver and Zem_String of the MSVC-ABI stand-in
// engine, over the Windows file services (the other engines' FileTransfer.cpp uses the C++
// library, which this build does not have). A file save goes to "<target>.tmp" and replaces the
// target only when closed whole.
#include "ContractServices.h"
#include "Win32FileApi.h"
#include "vantor/FileTransfer.h"
#include "vantor/Platform.h"

extern "C" {
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE, const void*, DWORD, LPDWORD, LPOVERLAPPED);
__declspec(dllimport) BOOL __stdcall MoveFileExA(LPCSTR, LPCSTR, DWORD);
__declspec(dllimport) BOOL __stdcall DeleteFileA(LPCSTR);
}

namespace {

constexpr DWORD kMoveReplaceExisting = 1;
constexpr int kPathSize = 300;

int Length(const char* text) {
    int n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

void Copy(void* target, const void* source, int size) {
    for (int i = 0; i < size; ++i)
        static_cast<char*>(target)[i] = static_cast<const char*>(source)[i];
}

}  // namespace

struct ZemFileSaver::PendingFile {
    HANDLE file;
    char temporaryPath[kPathSize];
    char targetPath[kPathSize];
};

ZemFileLoader::ZemFileLoader()
    : buffer(nullptr), bufferSize(0), readPosition(0), ownsBuffer(false) {}
ZemFileLoader::~ZemFileLoader() { Reset(); }

void ZemFileLoader::Reset() {
    if (ownsBuffer) FreeBytes(buffer);
    buffer = nullptr;
    bufferSize = 0;
    readPosition = 0;
    ownsBuffer = false;
}

bool ZemFileLoader::LoadFile(const char* path) {
    Reset();
    if (path == nullptr) return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= 0x7FFFFFFF;
    uint8_t* data = ok ? static_cast<uint8_t*>(AllocateBytes(size > 0 ? size : 1)) : nullptr;
    DWORD got = 0;
    ok = data != nullptr &&
         (size == 0 || (ReadFile(file, data, size, &got, nullptr) && got == size));
    CloseHandle(file);
    if (!ok) {
        FreeBytes(data);
        return false;
    }
    buffer = data;
    bufferSize = static_cast<int>(size);
    ownsBuffer = true;
    return true;
}

void ZemFileLoader::SetBuffer(void* data, int size, bool takeOwnership) {
    Reset();
    buffer = static_cast<uint8_t*>(data);
    bufferSize = (data != nullptr && size > 0) ? size : 0;
    ownsBuffer = takeOwnership && data != nullptr;
}

bool ZemFileLoader::ReadData(void* out, int size) {
    if (size < 0 || size > bufferSize - readPosition || (out == nullptr && size > 0)) return false;
    Copy(out, buffer + readPosition, size);
    readPosition += size;
    return true;
}

bool ZemFileLoader::ReadInt(int32_t& value) { return ReadData(&value, sizeof value); }
bool ZemFileLoader::ReadDouble(double& value) { return ReadData(&value, sizeof value); }

bool ZemFileLoader::ReadText(char* out, int outSize) {
    const int start = readPosition;
    int32_t length = 0;
    if (!ReadInt(length) || length < 0 || length > bufferSize - readPosition) {
        readPosition = start;
        return false;
    }
    if (out != nullptr && outSize > 0) {
        const int kept = length < outSize - 1 ? length : outSize - 1;
        Copy(out, buffer + readPosition, kept);
        out[kept] = '\0';
    }
    readPosition += length;
    return true;
}

ZemFileSaver::ZemFileSaver()
    : pending(nullptr),
      failed(false),
      toMemory(false),
      memory(nullptr),
      memorySize(0),
      memoryCapacity(0) {}

ZemFileSaver::~ZemFileSaver() {
    AbandonFile();
    FreeBytes(memory);
}

void ZemFileSaver::AbandonFile() {
    if (pending == nullptr) return;
    CloseHandle(pending->file);
    DeleteFileA(pending->temporaryPath);
    FreeBytes(pending);
    pending = nullptr;
}

bool ZemFileSaver::OpenSaveFile(const char* path, bool) {
    AbandonFile();
    toMemory = false;
    failed = false;
    if (path == nullptr || *path == '\0' || Length(path) + 5 > kPathSize) return false;
    auto* started = static_cast<PendingFile*>(AllocateBytes(sizeof(PendingFile)));
    if (started == nullptr) return false;
    const int length = Length(path);
    Copy(started->targetPath, path, length + 1);
    Copy(started->temporaryPath, path, length);
    Copy(started->temporaryPath + length, ".tmp", 5);
    started->file = CreateFileA(started->temporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (started->file == INVALID_HANDLE_VALUE) {
        FreeBytes(started);
        return false;
    }
    pending = started;
    return true;
}

bool ZemFileSaver::SaveDataToFile(const void* data, int size) {
    if (size < 0 || (size > 0 && data == nullptr)) {
        failed = failed || (!toMemory && pending != nullptr);
        return false;
    }
    if (toMemory) {
        if (size > 0x7FFFFFFF - memorySize) return false;
        if (memorySize + size > memoryCapacity) {
            int capacity = memoryCapacity > 0 ? memoryCapacity : 256;
            while (capacity < memorySize + size)
                capacity = capacity > 0x3FFFFFFF ? 0x7FFFFFFF : capacity * 2;
            auto* grown = static_cast<uint8_t*>(AllocateBytes(static_cast<size_t>(capacity)));
            if (grown == nullptr) return false;
            Copy(grown, memory, memorySize);
            FreeBytes(memory);
            memory = grown;
            memoryCapacity = capacity;
        }
        Copy(memory + memorySize, data, size);
        memorySize += size;
        return true;
    }
    if (pending == nullptr) return false;
    DWORD written = 0;
    if (!WriteFile(pending->file, data, static_cast<DWORD>(size), &written, nullptr) ||
        written != static_cast<DWORD>(size)) {
        failed = true;
        return false;
    }
    return true;
}

bool ZemFileSaver::CloseSaveFile() {
    if (pending == nullptr) return false;
    bool ok = CloseHandle(pending->file) != FALSE && !failed;
    pending->file = INVALID_HANDLE_VALUE;
    if (ok)
        ok =
            MoveFileExA(pending->temporaryPath, pending->targetPath, kMoveReplaceExisting) != FALSE;
    if (ok) {
        FreeBytes(pending);
        pending = nullptr;
        return true;
    }
    DeleteFileA(pending->temporaryPath);
    FreeBytes(pending);
    pending = nullptr;
    return false;
}

void ZemFileSaver::OpenSaveMemory() {
    AbandonFile();
    toMemory = true;
    memorySize = 0;
}

void* ZemFileSaver::GetSaveMemory() const { return memory; }
int ZemFileSaver::GetSaveMemorySize() const { return memorySize; }
bool ZemFileSaver::SaveInt(int32_t value) { return SaveDataToFile(&value, sizeof value); }
bool ZemFileSaver::SaveDouble(double value) { return SaveDataToFile(&value, sizeof value); }

bool ZemFileSaver::SaveText(const char* text) {
    if (text == nullptr) text = "";
    const int length = Length(text);
    return SaveInt(length) && SaveDataToFile(text, length);
}

char* Zem_String::MakeFULLName(char* path) {
    if (path == nullptr) return nullptr;
    char* name = nullptr;
    for (char* at = path; *at != '\0'; ++at) {
        if (*at == kPathSeparator) name = at;
    }
    if (name != nullptr) Copy(path, name + 1, Length(name + 1) + 1);
    return path;
}
