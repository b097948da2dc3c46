// MockObjectModel.h - GoogleMock stand-ins for the object-model channels the registry calls.
//
// Use NiceMock<> where only some calls matter; the Fake* helpers give each mock a fixed identity.
#pragma once

#include <gmock/gmock.h>

#include "vantor/FileTransfer.h"
#include "vantor/ObjectModel.h"

// These mocks stand in for interfaces, classes, instances, member definitions and cache links, so
// a test can script the answers the registry gets and check the calls it makes. No mock keeps
// state of its own: a setter records its call, and a getter answers a default-built value (null,
// 0, false) until the test gives it an action. An identity set with WithDef is a default, not an
// expectation, so GetDef may be called any number of times or not at all.
class MockInterface : public Interface {
public:
    MOCK_METHOD(InterfaceDef, GetDef, (), (override));
    MOCK_METHOD(int, GetInterfaceID, (), (override));
    MOCK_METHOD(MemberDefinition*, GetMemberDefinition, (int), (override));
    MOCK_METHOD(MemberInstance*, GetStoredMember, (int, int), (override));
    MOCK_METHOD(void, AddCacheLink, (InterfaceCacheLink*, int), (override));
    MOCK_METHOD(void, RemoveCacheLink, (InterfaceCacheLink*), (override));
    MOCK_METHOD(Zem_Channel*, GetInterfaceChannel, (), (override));
    MOCK_METHOD(void, SaveDescription, (ZemFileSaver&, int), (override));
    MOCK_METHOD(InterfaceDescription*, LoadDescription, (ZemFileLoader&, Zem_ChannelGroup*),
                (override));
    MOCK_METHOD(void, FreeDescription, (InterfaceDescription*), (override));
    MOCK_METHOD(void, SaveInstanceValues, (ZemFileSaver&, int, int), (override));
    MOCK_METHOD(void, LoadInstanceValues,
                (ZemFileLoader&, int, Zem_ChannelGroup*, InterfaceDescription*), (override));
    MOCK_METHOD(void, SaveInstanceExtras, (ZemFileSaver&, int), (override));
    MOCK_METHOD(void, LoadInstanceExtras,
                (ZemFileLoader&, int, Zem_ChannelGroup*, InterfaceDescription*), (override));

    // Answers GetDef with def from now on.
    MockInterface& WithDef(const InterfaceDef& def) {
        // Return keeps its own copy of def, so the caller's may go out of scope. The newest
        // ON_CALL wins, so a second WithDef changes the identity.
        ON_CALL(*this, GetDef()).WillByDefault(::testing::Return(def));
        return *this;
    }
};

// The interface count is 0 by default, so a loop over the positions ends at once. A test that
// raises the count must also script GetClassInterface, which otherwise answers null.
class MockClass : public InterfaceCombination {
public:
    MOCK_METHOD(ClassDef, GetDef, (), (override));
    MOCK_METHOD(void, CheckInterfaceRemoval, (InterfaceDef), (override));
    MOCK_METHOD(int, GetClassInterfaceCount, (), (override));
    MOCK_METHOD(Interface*, GetClassInterface, (int), (override));
    MOCK_METHOD(MemberInstance*, GetInstanceMember, (int, int, int), (override));
    MOCK_METHOD(int, GetClassStorageIndex, (int), (override));
    MOCK_METHOD(void, ResetInstanceMember, (int, int, int), (override));
    MOCK_METHOD(int, GetInstanceStorageIndex, (int, int), (override));
    MOCK_METHOD(void, AdoptInstance, (ClassInstance*), (override));

    MockClass& WithDef(const ClassDef& def) {
        ON_CALL(*this, GetDef()).WillByDefault(::testing::Return(def));
        return *this;
    }
};

// SetUniqueID stores nothing: after SetUniqueID(7), GetUniqueID still answers 0 unless the test
// connects the two.
class MockClassInstance : public ClassInstance {
public:
    MOCK_METHOD(void, ReleaseUniqueID, (int), (override));
    MOCK_METHOD(void, SetUniqueID, (int), (override));
    MOCK_METHOD(int, GetUniqueID, (int), (override));
};

class MockMemberDefinition : public MemberDefinition {
public:
    MOCK_METHOD(MemberInstance*, GetMemberInstance, (), (override));
    MOCK_METHOD(bool, IsPrivate, (), (override));
};

// As with the unique IDs above, an index given to SetLinkIndex is not read back by GetLinkIndex
// without an action.
class MockCacheLink : public InterfaceCacheLink {
public:
    MOCK_METHOD(int, GetLinkIndex, (), (override));
    MOCK_METHOD(void, SetLinkIndex, (int), (override));
};
