// InterfaceManagement.h - Where a missing definition comes from: follows the host's current
// project, keeps one scan over the project tree and one over the host's Include tree, loads
// definition groups by GUID, and copies host definitions into the project's Include directory.
#pragma once

#include "definitions/InterfaceGroupScan.h"
#include "definitions/PathText.h"
#include "vantor/Guid.h"

class InterfaceManagement final {
public:
    InterfaceManagement();
    InterfaceManagement(const InterfaceManagement&) = delete;
    InterfaceManagement& operator=(const InterfaceManagement&) = delete;
    ~InterfaceManagement();  // not virtual (the class is final): owned only by the registry channel

    void SetLoadingGroup(const char* path);
    virtual void LoadAllProjectFiles();
    void LoadGroupForInterface(InterfaceDef def);
    void LoadGroupForClass(ClassDef def);
    void RefreshProject();
    void LoadGroupByGuid(const GUID& groupGuid);
    void CopyToProjectInclude(const char* sourcePath);

private:
    // CopyToProjectInclude's copy, which may throw from the host's file services.
    void CopyIntoInclude(const char* sourcePath);

public:
    bool projectScanned;
    GUID projectGuid;
    char projectFileName[kPathTextSize];
    char currentProjectPath[kPathTextSize];
    InterfaceGroupScan projectScan;
    InterfaceGroupScan includeScan;
    char loadingGroupPath[kPathTextSize];
    bool includeScanned;

    // The registry channel's bookkeeping (see registry/ManagementCall.h): its calls into this
    // object still running, a renewal (host event 4) waiting for them to return, and the
    // channel deleted while they ran (the outermost call then frees this object).
    int activeCalls = 0;
    bool renewalPending = false;
    bool registryGone = false;
};
