// InterfaceGroupScan.cpp - Directory walk, trailer reading and loading of definition group files.
// Not built yet: the list stays empty.
#include "definitions/InterfaceGroupScan.h"

InterfaceGroupScan::InterfaceGroupScan() : rootDirectory{} {}
InterfaceGroupScan::~InterfaceGroupScan() { Clear(); }
void InterfaceGroupScan::Clear() {
    for (int i = 0; i < entries.GetItemCount(); ++i) {
        delete static_cast<GroupFileEntry*>(entries.GetItem(i));
    }
    entries.ReleaseItems();
}
const char* InterfaceGroupScan::GetRootDirectory() const { return rootDirectory; }
GUID InterfaceGroupScan::ReadGroupGuid(const char*) { return GUID{}; }
GroupFileEntry* InterfaceGroupScan::FindEntry(const GUID&) { return nullptr; }
bool InterfaceGroupScan::LoadEntry(const GUID&) { return false; }
bool InterfaceGroupScan::AddEntry(GroupFileEntry*) { return false; }
void InterfaceGroupScan::LoadAll() {}
void InterfaceGroupScan::ScanDirectory(const char*) {}
bool InterfaceGroupScan::Rescan(const char*) { return false; }
