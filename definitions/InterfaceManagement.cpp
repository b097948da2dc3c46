// InterfaceManagement.cpp - Project tracking and definition loading. Not built yet: loads nothing.
#include "definitions/InterfaceManagement.h"

// Construction sets both scan flags to false and value-initializes the GUID and path members; the
// operations below have empty bodies, so calling them in any order leaves that state unchanged.
InterfaceManagement::InterfaceManagement()
    : projectScanned(false),
      projectGuid{},
      projectFileName{},
      currentProjectPath{},
      loadingGroupPath{},
      includeScanned(false) {}
// Adds no release step of its own: cleanup rests on the members' own destructors.
InterfaceManagement::~InterfaceManagement() = default;
void InterfaceManagement::SetLoadingGroup(const char*) {}
void InterfaceManagement::LoadAllProjectFiles() {}
void InterfaceManagement::LoadGroupForInterface(InterfaceDef) {}
void InterfaceManagement::LoadGroupForClass(ClassDef) {}
void InterfaceManagement::RefreshProject() {}
void InterfaceManagement::LoadGroupByGuid(const GUID&) {}
void InterfaceManagement::CopyToProjectInclude(const char*) {}
