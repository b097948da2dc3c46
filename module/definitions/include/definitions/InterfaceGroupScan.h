// InterfaceGroupScan.h - One list of definition group files, built by walking a directory tree
// and recognising each file by its 53-byte trailer; at most one file per group GUID.
#pragma once

#include "definitions/GroupFileEntry.h"
#include "definitions/GuidIndex.h"
#include "definitions/PathText.h"
#include "vantor/Guid.h"
#include "vantor/Zem_List.h"

class Zem_DirectoryList;

class InterfaceGroupScan final {
public:
    InterfaceGroupScan();
    InterfaceGroupScan(const InterfaceGroupScan&) = delete;
    InterfaceGroupScan& operator=(const InterfaceGroupScan&) = delete;
    ~InterfaceGroupScan();  // not virtual: the scan is only ever embedded by value

    // Deletes every entry and empties the list.
    void Clear();
    // The root the last Rescan with a path stored (never null).
    const char* GetRootDirectory() const;
    // The group GUID of the file's trailer, or all zero.
    GUID ReadGroupGuid(const char* path);
    // The first entry in list order with that group GUID, or null.
    GroupFileEntry* FindEntry(const GUID& groupGuid);
    // Has the engine load the file listed for that GUID; true when the engine returned a group.
    // May re-enter the module and rebuild this list.
    bool LoadEntry(const GUID& groupGuid);
    // Offers a new entry (path and group GUID filled). True: the list owns it now; false: the
    // caller deletes it. Per group GUID the earliest created file stays; on equal times the one
    // offered first.
    bool AddEntry(GroupFileEntry* entry);
    // Loads every listed file whose group no loaded definition channel carries yet.
    virtual void LoadAll();
    // Adds the definition group files of that directory tree (directory without a trailing
    // separator): a directory's files before its subdirectories, subdirectories depth first.
    void ScanDirectory(const char* directory);
    // Clears, stores the directory of path as the root and scans it; false when nothing was
    // scanned (null path, or a root of fewer than kMinimumScanRootLength characters) or the scan
    // was cut short.
    bool Rescan(const char* path);
    // True when the last Rescan was cut short by a failure (memory running out, the host's
    // listing failing): the list is then empty, as no file of the tree is known for sure.
    bool CutShort() const { return cutShort; }

    Zem_List entries;                   // owned GroupFileEntry pointers
    char rootDirectory[kPathTextSize];  // the root the last Rescan stored

private:
    // AddEntry for a path that names a regular file (its attributes are not asked again).
    bool AddRegularFileEntry(GroupFileEntry* entry);
    // ScanDirectory with the Directory module's path composed once for the whole tree.
    void ScanTree(const char* directory, const char* modulePath);
    // ScanTree's walk over one directory, with its listing channel and search pattern.
    void ScanListedDirectory(Zem_DirectoryList& lister, const char* directory, const char* pattern,
                             const char* modulePath);

    // Slot of the one entry of each group GUID. Kept in step with entries by Clear and AddEntry,
    // the only changes the list ever sees, so a lookup answers what a walk in list order would.
    GuidIndex slotByGuid;
    bool cutShort = false;  // a failure ended the running or the last scan early
};
