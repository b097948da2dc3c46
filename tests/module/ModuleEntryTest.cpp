// ModuleEntryTest.cpp - The built module file, loaded as the host loads it: its name, its two
// entry points, the descriptor GetType writes, the channels InitDLL creates, and what it hides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DynamicLibrary.h"
#include "EngineFixture.h"
#include "MockObjectModel.h"
#include "TestGuids.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using GetTypeFunction = ChannelType* (*)();
using InitDllFunction = Zem_Channel* (*)();

// Loads the module afresh for each test and resolves both entry points, so a test body can call
// them at once. A channel a test creates runs code that lives in the module, so it has to be
// deleted in the test body, before TearDown closes the library.
class ModuleFile : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The base fixture has set up the engine by now. A fatal assertion from here on skips the
        // test body, but TearDown still runs.
        handle = hostlib::OpenLibrary(IU_MODULE_PATH);
        ASSERT_NE(handle, nullptr) << IU_MODULE_PATH;
        // The symbol lookup yields an untyped address and the cast is unchecked, so the alias must
        // match the signature the module exports.
        getType = reinterpret_cast<GetTypeFunction>(hostlib::FindSymbol(handle, "GetType"));
        initDll = reinterpret_cast<InitDllFunction>(hostlib::FindSymbol(handle, "InitDLL"));
        ASSERT_NE(getType, nullptr);
        ASSERT_NE(initDll, nullptr);
    }
    void TearDown() override {
        // The handle is null when SetUp stopped at a failed load.
        if (handle != nullptr) hostlib::CloseLibrary(handle);
        EngineFixture::TearDown();
    }

    void* handle = nullptr;
    GetTypeFunction getType = nullptr;
    InitDllFunction initDll = nullptr;
};

const unsigned char kTypeGuidBytes[16] = {0xDB, 0xCD, 0x0B, 0x06, 0x6B, 0xFC, 0x60, 0x43,
                                          0x9E, 0x37, 0xA7, 0xB4, 0x2C, 0x6C, 0x4D, 0x23};

TEST(ModuleFileName, IsTheTypeGuidWithThePlatformExtensionAndNoPrefix) {
    std::string path = IU_MODULE_PATH;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is then
    // taken as the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(name, std::string("060BCDDB-FC6B-4360-9E37-A7B42C6C4D23") + kDynamicLibraryExtension);
}

TEST_F(ModuleFile, GetTypeWritesEveryFieldByteForByte) {
    ChannelType* type = getType();
    // 16 is the 15 characters of the name and its terminating null, so a missing terminator fails
    // too.
    EXPECT_EQ(std::memcmp(type->channelName, "InterfaceUnique", 16), 0);
    EXPECT_EQ(std::memcmp(&type->typeGuid, kTypeGuidBytes, 16), 0);
    EXPECT_EQ(std::memcmp(&type->channelTypeGuid, kTypeGuidBytes, 16), 0);
    EXPECT_EQ(type->propertyFlags, 63);
    EXPECT_EQ(type->category, 0);
    EXPECT_EQ(type->version, 1);
}

TEST_F(ModuleFile, GetTypeLeavesWhatItDoesNotOwnAsTheConstructorGaveIt) {
    const ChannelType fresh;
    ChannelType* type = getType();
    // The comparison starts just past the terminated name, where the module must not write.
    EXPECT_EQ(
        std::memcmp(type->channelName + 16, fresh.channelName + 16, sizeof fresh.channelName - 16),
        0);
    EXPECT_EQ(type->reserved, fresh.reserved);
}

TEST_F(ModuleFile, GetTypeReturnsOneDescriptorAndRestoresOverwrittenFields) {
    ChannelType* first = getType();
    // Every field gets a filler of its own that differs from its proper value, so a field that
    // GetType skips shows up below.
    std::memset(first->channelName, 0xAA, sizeof first->channelName);
    std::memset(&first->typeGuid, 0x11, 16);
    std::memset(&first->channelTypeGuid, 0x22, 16);
    first->reserved = 0x5A5A5A5A;
    first->propertyFlags = first->category = first->version = -7;

    ChannelType* second = getType();
    // Fatal, because the checks below mean something only if the second call returned the very
    // descriptor that was overwritten.
    ASSERT_EQ(first, second);
    EXPECT_EQ(std::memcmp(second->channelName, "InterfaceUnique", 16), 0);
    // Exactly 16 bytes are written: what the host put after them stays.
    for (size_t i = 16; i < sizeof second->channelName; ++i) {
        // Where plain char is signed, the byte 0xAA reads as -86 and would not equal 170, hence
        // the cast.
        EXPECT_EQ(static_cast<unsigned char>(second->channelName[i]), 0xAA) << "byte " << i;
    }
    EXPECT_EQ(std::memcmp(&second->typeGuid, kTypeGuidBytes, 16), 0);
    EXPECT_EQ(std::memcmp(&second->channelTypeGuid, kTypeGuidBytes, 16), 0);
    EXPECT_EQ(second->reserved, 0x5A5A5A5Au) << "the unset field is not the module's";
    EXPECT_EQ(second->propertyFlags, 63);
    EXPECT_EQ(second->category, 0);
    EXPECT_EQ(second->version, 1);
}

TEST_F(ModuleFile, InitDllCreatesDistinctChannelsWithTheirOwnRegistries) {
    Zem_Channel* a = initDll();
    Zem_Channel* b = initDll();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_STREQ(a->GetChannelName(), "InterfaceUnique");

    // The cast is unchecked: it rests on InitDLL creating this class behind the base pointer.
    auto* registryA = static_cast<Oru_InterfaceUnique*>(a);
    auto* registryB = static_cast<Oru_InterfaceUnique*>(b);
    ::testing::NiceMock<MockInterface> item;
    item.WithDef(TestInterfaceDef(1, 2));
    EXPECT_EQ(registryA->AddInterface(&item), 0);
    // One registry counts 1 while the other stays at 0, which shared static storage could not
    // give.
    EXPECT_EQ(registryA->GetInterfaceCount(), 1);
    EXPECT_EQ(registryB->GetInterfaceCount(), 0);
    EXPECT_EQ(registryB->GetInterface(TestInterfaceDef(1, 2)), nullptr);
    EXPECT_NE(registryA->interfaceManagement, registryB->interfaceManagement);
    EXPECT_NE(registryA->profiler, registryB->profiler);
    registryA->RemoveInterface(&item);

    delete a;  // through the virtual destructor, as the host does
    delete b;
}

TEST_F(ModuleFile, InitDllSubscribesNothingUntilOneTimeInitialize) {
    Zem_Channel* channel = initDll();
    ASSERT_NE(channel, nullptr);
    // The test plays the host here and hands over the engine itself, before the initialization
    // that subscribes.
    channel->engine = engine;
    for (int event : {2, 3, 4}) EXPECT_EQ(engine->GetListenerCount(event), 0);
    channel->OneTimeInitialize();
    for (int event : {2, 3, 4}) EXPECT_EQ(engine->GetListenerCount(event), 1) << event;
    // Deleting the channel has to undo all three subscriptions, or the engine would keep listeners
    // whose code goes with the module.
    delete channel;
    for (int event : {2, 3, 4}) EXPECT_EQ(engine->GetListenerCount(event), 0) << event;
}

TEST_F(ModuleFile, ExportsTheRegistryClassButHidesItsHelpers) {
    // These are names in the Itanium C++ ABI, where C1 marks the complete object constructor. They
    // change with the class name or the parameter types, so renaming either means updating them
    // here.
    EXPECT_NE(hostlib::FindSymbol(handle, "_ZN19Oru_InterfaceUniqueC1Ev"), nullptr);
    EXPECT_NE(hostlib::FindSymbol(handle, "_ZN19Oru_InterfaceUnique12AddInterfaceEP9Interface"),
              nullptr);
    EXPECT_EQ(hostlib::FindSymbol(handle, "_ZN19InterfaceManagementC1Ev"), nullptr);
    EXPECT_EQ(hostlib::FindSymbol(handle, "_ZN18InterfaceGroupScanC1Ev"), nullptr);
    EXPECT_EQ(hostlib::FindSymbol(handle, "_ZN9ProfileOOC1Ev"), nullptr);
}

}  // namespace
