// InterfaceGroupScan.h - One list of definition group files, built by walking a directory tree
// and recognising each file by its 53-byte trailer; at most one file per group GUID.
#pragma once

#include "definitions/GroupFileEntry.h"
#include "definitions/PathText.h"
#include "vantor/Guid.h"
#include "vantor/Zem_List.h"

class InterfaceGroupScan final {
public:
    InterfaceGroupScan();
    InterfaceGroupScan(const InterfaceGroupScan&) = delete;
    InterfaceGroupScan& operator=(const InterfaceGroupScan&) = delete;
    ~InterfaceGroupScan();  // not virtual: the scan is only ever embedded by value

    void Clear();
    const char* GetRootDirectory() const;
    GUID ReadGroupGuid(const char* path);
    GroupFileEntry* FindEntry(const GUID& groupGuid);
    bool LoadEntry(const GUID& groupGuid);
    bool AddEntry(GroupFileEntry* entry);
    virtual void LoadAll();
    void ScanDirectory(const char* directory);
    bool Rescan(const char* path);

    Zem_List entries;                   // owned GroupFileEntry pointers
    char rootDirectory[kPathTextSize];  // the root the last Rescan stored
};
