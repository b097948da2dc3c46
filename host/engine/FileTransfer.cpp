// FileTransfer.cpp - Byte-exact file and memory transfer: ZemFileLoader, ZemFileSaver and
// Zem_String.
//
// Part of the contract every module links: no C++ library. The files themselves are the engine
// library's (ContractServices.h): a whole read, and a save to a file beside its target that
// replaces the target only when finished whole.
#include "vantor/FileTransfer.h"

#include "ContractServices.h"
#include "vantor/Platform.h"

namespace {

void CopyBytes(void* target, const void* source, int count) {
    if (count > 0) __builtin_memcpy(target, source, static_cast<size_t>(count));
}

int TextLength(const char* text) {
    int length = 0;
    while (text[length] != '\0' && length < 0x7FFFFFF0) ++length;
    return length;
}

}  // namespace

// ---- ZemFileLoader ----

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
    int size = 0;
    EngineFile* file = OpenWholeFile(path, size);
    if (file == nullptr) return false;
    auto* data = static_cast<uint8_t*>(AllocateBytes(size > 0 ? static_cast<size_t>(size) : 1));
    if (!ReadWholeAndClose(file, data, size)) {
        FreeBytes(data);
        return false;
    }
    buffer = data;
    bufferSize = size;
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
    CopyBytes(out, buffer + readPosition, size);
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
        CopyBytes(out, buffer + readPosition, kept);
        out[kept] = '\0';
    }
    readPosition += length;
    return true;
}

// ---- ZemFileSaver ----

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
    EndFile(pending, false);
    pending = nullptr;
}

bool ZemFileSaver::OpenSaveFile(const char* path, bool /*flag*/) {
    AbandonFile();
    toMemory = false;
    failed = false;
    pending = BeginFileBeside(path);
    return pending != nullptr;
}

bool ZemFileSaver::SaveDataToFile(const void* data, int size) {
    if (size < 0 || (size > 0 && data == nullptr)) {
        // Bytes a file save was meant to hold are missing: the file must not replace its target.
        failed = failed || (!toMemory && pending != nullptr);
        return false;
    }
    if (toMemory) {
        if (size > 0x7FFFFFFF - memorySize) return false;
        if (memorySize + size > memoryCapacity) {
            int capacity = memoryCapacity > 0 ? memoryCapacity : 256;
            while (capacity < memorySize + size) {
                capacity = capacity > 0x3FFFFFFF ? 0x7FFFFFFF : capacity * 2;
            }
            auto* grown = static_cast<uint8_t*>(AllocateBytes(static_cast<size_t>(capacity)));
            if (grown == nullptr) return false;
            CopyBytes(grown, memory, memorySize);
            FreeBytes(memory);
            memory = grown;
            memoryCapacity = capacity;
        }
        CopyBytes(memory + memorySize, data, size);
        memorySize += size;
        return true;
    }
    if (pending == nullptr) return false;
    if (!WriteToFile(*pending, data, size)) {
        failed = true;
        return false;
    }
    return true;
}

bool ZemFileSaver::CloseSaveFile() {
    if (pending == nullptr) return false;
    EngineFile* file = pending;
    pending = nullptr;
    // Anything that failed leaves the target untouched and the temporary file removed.
    return EndFile(file, !failed);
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
    const int length = TextLength(text);
    if (text[length] != '\0') return false;  // longer than a saved text may be
    return SaveInt(length) && SaveDataToFile(text, length);
}

// ---- Zem_String ----

char* Zem_String::MakeFULLName(char* path) {
    if (path == nullptr) return nullptr;
    char* name = nullptr;
    for (char* at = path; *at != '\0'; ++at) {
        if (*at == kPathSeparator) name = at;
    }
    if (name != nullptr) {
        int i = 0;
        do {
            path[i] = name[1 + i];
        } while (name[1 + i++] != '\0');
    }
    return path;
}
