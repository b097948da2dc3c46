// MsvcBuiltInChannels.h - The host channels the MSVC-ABI stand-in engine creates itself: the
// directory lister (over FindFirstFileA) and the time source.
#pragma once

#include "vantor/Vantor.h"

// Two host channels that keep their whole state inside the object. The lister stores names in
// fixed arrays that its getters point into, so a returned name lasts until the next ReadDirectory
// or the object's end. The time source measures nothing and returns one preset figure at each
// reading.
class MsvcDirectoryList final : public Zem_DirectoryList {
public:
    static constexpr int kMaxNames = 64;
    static constexpr int kNameSize = 260;

    MsvcDirectoryList();
    void SetExtensionFilter(const char* extension) override;
    bool ReadDirectory(const char* searchPattern) override;
    int GetListedFileCount() override { return fileCount; }
    const char* GetListedFileName(int index) override;
    int GetListedDirectoryCount() override { return directoryCount; }
    const char* GetListedDirectoryName(int index) override;

private:
    char extension[16] = {};
    // 64 names of 260 bytes make 16640 bytes per table.
    char files[kMaxNames][kNameSize];
    char directories[kMaxNames][kNameSize];
    int fileCount = 0;
    int directoryCount = 0;
};

class MsvcTimeSource final : public Zem_TimeSource {
public:
    explicit MsvcTimeSource(double elapsed) : elapsed(elapsed) {}
    double GetElapsedTime() override { return elapsed; }

private:
    double elapsed;
};
