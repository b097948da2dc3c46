// FileTransfer.h - Byte transfer between files, memory and channels, and the path-name helper.
#pragma once

#include <stdint.h>

#include "vantor/Export.h"

// A file being saved, as the engine library keeps it.
struct EngineFile;

// Reads a whole file, or a caller's buffer, and hands its bytes out in order.
class VANTOR_API ZemFileLoader {
public:
    ZemFileLoader();
    ZemFileLoader(const ZemFileLoader&) = delete;
    ZemFileLoader& operator=(const ZemFileLoader&) = delete;
    ~ZemFileLoader();

    // Reads the whole file into the loader's own buffer; false (and an empty buffer) on failure.
    bool LoadFile(const char* path);
    // Reads from the given bytes from now on. With takeOwnership false the caller keeps them;
    // with true the loader frees them as storage of the engine library's own.
    void SetBuffer(void* data, int size, bool takeOwnership);
    void* GetBuffer() const { return buffer; }
    int GetBufferSize() const { return bufferSize; }

    // Sequential reads from the buffer: false, and nothing copied, when fewer bytes remain.
    bool ReadData(void* out, int size);
    bool ReadInt(int32_t& value);
    bool ReadDouble(double& value);
    // A text written by ZemFileSaver::SaveText: copied zero-ended into out (cut to outSize - 1).
    bool ReadText(char* out, int outSize);
    int GetReadPosition() const { return readPosition; }

private:
    void Reset();

    uint8_t* buffer;
    int bufferSize;
    int readPosition;
    bool ownsBuffer;
};

// Writes bytes to a file or to memory.
//
// A file is written beside its target under a temporary name and renamed over the target only
// by a successful CloseSaveFile, so a failed or interrupted save never leaves a partial file.
class VANTOR_API ZemFileSaver {
public:
    ZemFileSaver();
    ZemFileSaver(const ZemFileSaver&) = delete;
    ZemFileSaver& operator=(const ZemFileSaver&) = delete;
    ~ZemFileSaver();  // an unfinished file save is abandoned: the temporary file is removed

    // Starts a file save to path; flag is reserved (false). Replaces an existing target on close.
    bool OpenSaveFile(const char* path, bool flag);
    bool SaveDataToFile(const void* data, int size);
    // Finishes the file save; false when anything failed, and then the target is untouched.
    bool CloseSaveFile();

    // From now on everything written is kept in memory.
    void OpenSaveMemory();
    void* GetSaveMemory() const;
    int GetSaveMemorySize() const;

    // Typed writes, read back by the loader's typed reads.
    bool SaveInt(int32_t value);
    bool SaveDouble(double value);
    bool SaveText(const char* text);

private:
    void AbandonFile();

    EngineFile* pending;  // the file save in progress (the engine's own), or null
    bool failed;
    bool toMemory;
    uint8_t* memory;
    int memorySize;
    int memoryCapacity;
};

class VANTOR_API Zem_String {
public:
    // Reduces path in place to the file's name with its extension; returns path.
    char* MakeFULLName(char* path);
};
