// EmptyInterface.h - An interface whose every slot answers nothing: no identity, no members, no
// values, no carrying channel; saves write nothing and loads read nothing. A test's interface
// derives from it and overrides only the slots its case is about. It needs no C++ library, so
// the MSVC-ABI host test, which has none, takes it as the GoogleTest programs do.
#pragma once

#include "vantor/ObjectModel.h"

class EmptyInterface : public Interface {
public:
    InterfaceDef GetDef() override { return InterfaceDef{}; }
    int GetInterfaceID() override { return 0; }
    MemberDefinition* GetMemberDefinition(int) override { return nullptr; }
    MemberInstance* GetStoredMember(int, int) override { return nullptr; }
    void AddCacheLink(InterfaceCacheLink*, int) override {}
    void RemoveCacheLink(InterfaceCacheLink*) override {}
    Zem_Channel* GetInterfaceChannel() override { return nullptr; }
    void SaveDescription(ZemFileSaver&, int) override {}
    InterfaceDescription* LoadDescription(ZemFileLoader&, Zem_ChannelGroup*) override {
        return nullptr;
    }
    void FreeDescription(InterfaceDescription*) override {}
    void SaveInstanceValues(ZemFileSaver&, int, int) override {}
    void LoadInstanceValues(ZemFileLoader&, int, Zem_ChannelGroup*,
                            InterfaceDescription*) override {}
    void SaveInstanceExtras(ZemFileSaver&, int) override {}
    void LoadInstanceExtras(ZemFileLoader&, int, Zem_ChannelGroup*,
                            InterfaceDescription*) override {}
};
