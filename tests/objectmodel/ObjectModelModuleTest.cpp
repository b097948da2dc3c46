// ObjectModelModuleTest.cpp - The three channel modules as the engine loads them from the
// application's channels folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ObjectModelFixture.h"

namespace {

using ObjectModelModuleTest = EngineFixture;

// Makes the path from the folder named by IU_APP_DIR, or from the current directory when that is
// not set, so "Class" becomes "./channels/Class" plus the platform's library extension.
std::string ModulePath(const char* name) {
    const char* app = std::getenv("IU_APP_DIR");
    return std::string(app != nullptr ? app : ".") + "/channels/" + name + kDynamicLibraryExtension;
}

TEST_F(ObjectModelModuleTest, EachModuleDescribesItsTypeAndCreatesItsChannel) {
    // The name serves twice, as the module's file name and as the channel name that its type must
    // report.
    struct Case {
        const char* name;
        GUID type;
    };
    for (const Case& c :
         {Case{"Interface", kInterfaceChannelType}, Case{"Class", kClassChannelType},
          Case{"ClassInstance", kClassInstanceChannelType}}) {
        SCOPED_TRACE(c.name);
        const std::string path = ModulePath(c.name);
        const StandInChannelManager::Module* module = engine->manager.LoadModule(path.c_str());
        // This has to be fatal because the next line reads through the pointer.
        ASSERT_NE(module, nullptr) << path;
        const ChannelType* type = module->getType();
        EXPECT_STREQ(type->channelName, c.name);
        EXPECT_TRUE(GuidEquals(type->typeGuid, c.type));
        EXPECT_TRUE(GuidEquals(type->channelTypeGuid, c.type));
        // The test owns the channel, which is deleted at the end of each round, before the next
        // module is loaded.
        std::unique_ptr<Zem_Channel> channel(engine->manager.CreateChannelFromModule(path.c_str()));
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->engine, engine);
        EXPECT_TRUE(GuidEquals(channel->GetChannelType().channelTypeGuid, c.type));
        // The channel was created by code in a library, so this cast also shows that the test and
        // the module agree on the run-time type.
        EXPECT_NE(dynamic_cast<StandInConfigurable*>(channel.get()), nullptr);
    }
}

TEST_F(ObjectModelModuleTest, RegisteredTypesAreCreatedByGuidAsTheirOwnClasses) {
    RegisterObjectModelTypes(*engine);
    std::unique_ptr<Zem_Channel> item(engine->CreateChannelOfType(kInterfaceChannelType, 0, 0));
    std::unique_ptr<Zem_Channel> cls(engine->CreateChannelOfType(kClassChannelType, 0, 0));
    std::unique_ptr<Zem_Channel> instance(
        engine->CreateChannelOfType(kClassInstanceChannelType, 0, 0));
    // All three come back as the same base pointer. The casts show that each GUID led to its own
    // class.
    EXPECT_NE(dynamic_cast<InterfaceChannel*>(item.get()), nullptr);
    EXPECT_NE(dynamic_cast<ClassChannel*>(cls.get()), nullptr);
    EXPECT_NE(dynamic_cast<ClassInstanceChannel*>(instance.get()), nullptr);
}

TEST(GuidText, ParsesAndFormatsTheBracedFormOnly) {
    GUID guid{};
    // Lower-case digits are accepted on reading, while formatting gives upper case.
    ASSERT_TRUE(ParseGuidText("{3b8f2d41-6C0A-4E57-9D13-52A7E0F4C961}", guid));
    EXPECT_TRUE(GuidEquals(guid, kInterfaceChannelType));
    EXPECT_EQ(FormatGuidText(guid), "{3B8F2D41-6C0A-4E57-9D13-52A7E0F4C961}");
    // In order: nothing, empty braces, no braces, a space after the end, a plus in place of a
    // hyphen, a hyphen one place early, and a space in place of a digit.
    for (const char* bad :
         {"", "{}", "3B8F2D41-6C0A-4E57-9D13-52A7E0F4C961",
          "{3B8F2D41-6C0A-4E57-9D13-52A7E0F4C961} ", "{3B8F2D41+6C0A-4E57-9D13-52A7E0F4C961}",
          "{3B8F2D4-16C0A-4E57-9D13-52A7E0F4C961}", "{3B8F2D41-6C0A-4E57-9D13-52A7E0F4C9 1}"}) {
        EXPECT_FALSE(ParseGuidText(bad, guid)) << bad;
    }
    InterfaceDef def{};
    // A def is the group's GUID and the item's GUID with a slash between them. Spaces before and
    // around the slash are accepted here, though a GUID alone is refused with a trailing space,
    // and formatting writes none.
    ASSERT_TRUE(ParseDefText(
        " {3B8F2D41-6C0A-4E57-9D13-52A7E0F4C961} / {A41C7E93-2F58-4B06-8E2D-C3907B15F4A8}", def));
    EXPECT_TRUE(GuidEquals(def.groupGuid, kInterfaceChannelType));
    EXPECT_TRUE(GuidEquals(def.itemGuid, kClassChannelType));
    EXPECT_EQ(FormatDefText(def),
              "{3B8F2D41-6C0A-4E57-9D13-52A7E0F4C961}/{A41C7E93-2F58-4B06-8E2D-C3907B15F4A8}");
}

}  // namespace
