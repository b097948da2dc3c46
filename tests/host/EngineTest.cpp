// EngineTest.cpp - The stand-in engine's own channel types, its channel modules and the registry
// channel it creates from the InterfaceUnique module file, and the order in which it ends them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "DynamicLibrary.h"
#include "EngineFixture.h"
#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "TestGuids.h"

namespace {

// Drives the engine that the fixture provides through its channel types, its module manager and
// its group files, and checks what comes back. Tests ask for a channel by type GUID, by a type
// name in a group file they write, or straight from a module file. A refusal shows as a null
// result, and several tests also count the lines gathered in messageSinkC, so an extra or lost
// message fails them. The temporary tree holds group files and whole application directories,
// which lets a test put a broken or wrong module in place without touching the build. The last
// test deletes the engine itself to observe the order of teardown.
class Engine : public EngineFixture {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests use the tree
    // and the built application without checking them again.
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        ASSERT_FALSE(BuiltApplication().empty())
            << "IU_APP_DIR names the built application directory";
    }
    TempTree tree;
};

TEST_F(Engine, TheTimeSourceMeasuresTheTimeSinceItsPreviousReading) {
    // Taken before the channel exists, so that the total below encloses the first reading, which
    // counts from creation.
    const auto start = std::chrono::steady_clock::now();
    Zem_Channel* channel = engine->CreateChannelOfType(kTimeSourceChannelType, 0, 0);
    auto* clock = dynamic_cast<Zem_TimeSource*>(channel);
    ASSERT_NE(clock, nullptr);
    EXPECT_STREQ(channel->GetChannelType().channelName, "TimeSource");
    EXPECT_TRUE(GuidEquals(channel->GetChannelType().channelTypeGuid, kTimeSourceChannelType));
    EXPECT_EQ(channel->engine, engine);

    // sleep_for waits at least as long as asked, so the lower bounds of 0.02 hold on a busy
    // machine too. Neither reading has a fixed upper bound, because a sleep may run long.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double first = clock->GetElapsedTime();  // since creation
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double second = clock->GetElapsedTime();  // since the first reading
    // Read after the second reading, so it covers both. Readings of 0.021 and 0.022 add up to
    // 0.043 and fit. A clock that kept counting from creation would give about 0.021 and 0.043,
    // and their sum of 0.064 would exceed the total.
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    EXPECT_GE(first, 0.02);
    EXPECT_GE(second, 0.02);
    // Readings cover disjoint stretches: together never more than the whole time.
    EXPECT_LE(first + second, total.count());
    // No group has taken this channel, so the test deletes it.
    delete channel;
}

// Recognised by its class through dynamic_cast, not by the value it returns, which no test here
// reads.
class FixedClock : public Zem_TimeSource {
public:
    double GetElapsedTime() override { return 0.25; }
};

TEST_F(Engine, ATestCanInstallItsOwnTimeSourceUnderTheSameTypeAndName) {
    // The new factory takes the place of the engine's own for this GUID. The type keeps its name,
    // which the group file further down depends on.
    engine->RegisterChannelType(kTimeSourceChannelType, [] { return new FixedClock(); });
    Zem_Channel* channel = engine->CreateChannelOfType(kTimeSourceChannelType, 0, 0);
    ASSERT_NE(dynamic_cast<FixedClock*>(channel), nullptr);
    EXPECT_STREQ(channel->GetChannelType().channelName, "TimeSource");
    delete channel;

    // The second way to the factory: the group file gives the type by name, so the name must lead
    // to the same GUID and from there to the replaced factory.
    const std::string path =
        tree.Write("clock.cgr",
                   "VantorGroup 1\nGuid {00000000-0000-0000-0000-000000000001}\n"
                   "Channel TimeSource\n");
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(dynamic_cast<FixedClock*>(group->GetChannel(0)), nullptr);
}

TEST_F(Engine, TheDefinitionChannelGivesItsGroupsGuidAndZeroWithoutAGroup) {
    Zem_Channel* channel = engine->CreateChannelOfType(kDefinitionChannelType, 0, 0);
    auto* definition = dynamic_cast<Zem_DefinitionChannel*>(channel);
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(channel->GetChannelType().channelName, "Definition");
    // A definition channel outside a group must answer with zero GUIDs instead of following a
    // group pointer it does not have.
    EXPECT_TRUE(GuidIsZero(definition->GetDef().groupGuid));
    EXPECT_TRUE(GuidIsZero(definition->GetDef().itemGuid));

    // The engine takes over the group and the group takes over the channel, so this test deletes
    // neither.
    auto* group = new StandInChannelGroup("g.cgr", TestGuid(8));
    engine->AddChannelGroup(group);
    group->AddChannel(channel);
    // The same channel now gives another answer, so the GUID has to come from the group at the
    // time of the call and cannot be fixed at creation.
    EXPECT_TRUE(GuidEquals(definition->GetDef().groupGuid, TestGuid(8)));
    EXPECT_TRUE(GuidIsZero(definition->GetDef().itemGuid));
    EXPECT_EQ(group->FindTypedChannel(&kDefinitionChannelType), channel);
}

TEST_F(Engine, ApplicationPathAndProjectFollowWhatTheHostSets) {
    // All three trailing separators go, not just one, so paths can be joined to the result without
    // doubling them.
    engine->SetApplicationPath(Native("/apps/shapes///").c_str());
    EXPECT_EQ(engine->GetApplicationPath(), Native("/apps/shapes"));
    // -1 stands for no project, since 0 would be a valid index. The value is set through manager
    // and read through channelManager, which must share it.
    EXPECT_EQ(engine->channelManager->GetProjectGroupIndex(), -1);
    engine->manager.SetProjectGroupIndex(3);
    EXPECT_EQ(engine->channelManager->GetProjectGroupIndex(), 3);
}

TEST_F(Engine, OnlyChannelModulesLoadAndEachFileLoadsOnce) {
    IU_SKIP_ON_WINDOWS("symbolic links and FIFOs");
    const std::string directory = BuiltModule("Directory");
    // A second name for the same file. Loading through it must give the module already loaded,
    // which a comparison of path texts would miss.
    ASSERT_TRUE(testplatform::MakeSymbolicLink(directory, tree.Path("Other.so")));
    // Opening a FIFO to read normally waits for a writer. None ever comes here, so a check that
    // simply opened the path would hang the test.
    const std::string fifo = tree.Path("pipe.so");
    ASSERT_TRUE(testplatform::MakeFifo(fifo));
    const std::string notModules[] = {
        tree.Path("missing.so"), tree.Write("text.so", "not a library"), fifo, tree.Root(),
        VANTOR_LIBRARY  // a real library, but without GetType and InitDLL
    };
    for (const std::string& path : notModules) {
        EXPECT_EQ(engine->channelManager->CreateChannelFromModule(path.c_str()), nullptr) << path;
    }
    EXPECT_EQ(engine->channelManager->CreateChannelFromModule(nullptr), nullptr);

    const StandInChannelManager::Module* once = engine->manager.LoadModule(directory.c_str());
    ASSERT_NE(once, nullptr);
    // Comparing the pointers shows that the manager returned its existing record and did not add a
    // second one for the link.
    EXPECT_EQ(engine->manager.LoadModule(tree.Path("Other.so").c_str()), once);
    // The module is shared but its channels are not: each call makes a new one, which belongs to
    // the caller and is deleted below.
    Zem_Channel* a = engine->channelManager->CreateChannelFromModule(directory.c_str());
    Zem_Channel* b = engine->channelManager->CreateChannelFromModule(directory.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->engine, engine);
    EXPECT_TRUE(GuidEquals(a->GetChannelType().channelTypeGuid, kDirectoryListChannelType));
    delete a;
    delete b;
}

// The same without links and FIFOs, on every platform: another spelling of the path, files that
// are no library, a directory, and a library that is no channel module.
TEST_F(Engine, OnlyChannelModulesLoadAndAFileLoadsOnceHoweverItsPathIsSpelt) {
    const std::string directory = BuiltModule("Directory");
    // The extra "./" changes the text of the path but not the file it names, so it does the work
    // of the symbolic link in the test above.
    const std::string otherSpelling =
        BuiltApplication() + "/channels/./Directory" + kDynamicLibraryExtension;
    const std::string notModules[] = {tree.Path(std::string("missing") + kDynamicLibraryExtension),
                                      tree.Write("text.dll", "not a library"), tree.Root(),
                                      VANTOR_LIBRARY};
    for (const std::string& path : notModules) {
        EXPECT_EQ(engine->channelManager->CreateChannelFromModule(path.c_str()), nullptr) << path;
    }
    const StandInChannelManager::Module* once = engine->manager.LoadModule(directory.c_str());
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(engine->manager.LoadModule(otherSpelling.c_str()), once);
    Zem_Channel* channel = engine->channelManager->CreateChannelFromModule(otherSpelling.c_str());
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(GuidEquals(channel->GetChannelType().channelTypeGuid, kDirectoryListChannelType));
    delete channel;
}

TEST_F(Engine, ChannelModulesOfTheApplicationRegisterTheirTypesByName) {
    const std::string app = tree.MakeDirectory("app");
    tree.MakeDirectory("app/channels");
    const std::string broken = std::string("Broken") + kDynamicLibraryExtension;
    // The module is copied so that a broken neighbour can sit beside it in a directory of the
    // test's own.
    std::filesystem::copy_file(
        BuiltModule("Directory"),
        tree.Path(std::string("app/channels/Directory") + kDynamicLibraryExtension));
    tree.Write("app/channels/" + broken, "not a library");
    tree.Write("app/channels/readme.txt", "not a module either, and not looked at");
    engine->SetApplicationPath(app.c_str());

    // One of the three files counts. The broken library is tried, fails and is reported without
    // stopping the others, while readme.txt lacks the library extension and causes no message.
    // That leaves exactly one line in the sink.
    EXPECT_EQ(engine->LoadChannelModules(), 1);
    const auto lines = Lines(engine->messageSinkC);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(broken), std::string::npos) << lines[0];

    GUID type{};
    ASSERT_TRUE(engine->FindChannelTypeByName("Directory", type));
    EXPECT_TRUE(GuidEquals(type, kDirectoryListChannelType));
    // The word after the type name becomes the channel's own name, here "files".
    const std::string path =
        tree.Write("lister.cgr",
                   "VantorGroup 1\nGuid {00000000-0000-0000-0000-000000000001}\n"
                   "Channel Directory files\n");
    Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
    ASSERT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    EXPECT_NE(dynamic_cast<Zem_DirectoryList*>(group->GetChannel(0)), nullptr);
    EXPECT_STREQ(group->GetChannel(0)->GetChannelName(), "files");
}

TEST_F(Engine, AModuleTypeMakesChannelsAgainAfterTheModulesWereUnloaded) {
    const std::string app = tree.MakeDirectory("app");
    tree.MakeDirectory("app/channels");
    const std::string module =
        tree.Path(std::string("app/channels/Directory") + kDynamicLibraryExtension);
    std::filesystem::copy_file(BuiltModule("Directory"), module);
    engine->SetApplicationPath(app.c_str());
    ASSERT_EQ(engine->LoadChannelModules(), 1);
    // Unloads are counted from here, so the checks do not depend on what happened before this
    // point.
    const int unloads = engine->manager.GetUnloadCount();
    // The first round uses the module as LoadChannelModules left it. The second finds it unloaded,
    // so the registered type must load the file again by itself.
    for (int round = 0; round < 2; ++round) {
        for (int made = 0; made < 2; ++made) {
            Zem_Channel* channel = engine->CreateChannelOfType(kDirectoryListChannelType, 0, 0);
            ASSERT_NE(channel, nullptr) << "round " << round;
            EXPECT_NE(dynamic_cast<Zem_DirectoryList*>(channel), nullptr);
            // The channel must go before UnloadModules, because its destructor is code inside the
            // module.
            delete channel;
        }
        engine->manager.UnloadModules();
        EXPECT_FALSE(hostlib::IsLibraryLoaded(module)) << "round " << round;
        // Rounds 0 and 1 expect one and two unloads above the starting count, so making two
        // channels in a round must not load the module twice.
        EXPECT_EQ(engine->manager.GetUnloadCount(), unloads + round + 1);
    }
}

TEST_F(Engine, TheRegistryChannelComesFromItsModuleOnceAndEndsOnRequest) {
    engine->SetApplicationPath(BuiltApplication().c_str());
    Zem_Channel* registry = engine->CreateRegistryChannel();
    ASSERT_NE(registry, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
    EXPECT_STREQ(registry->GetChannelName(), "InterfaceUnique");
    EXPECT_EQ(registry->engine, engine);
    EXPECT_EQ(engine->GetRegistryChannel(), registry);
    // One listener for each event the registry channel registers for. A channel that registered
    // twice would show 2.
    for (int event : {2, 3, 4}) EXPECT_EQ(engine->GetListenerCount(event), 1) << event;
    // A second request returns the existing channel and makes no other.
    EXPECT_EQ(engine->CreateRegistryChannel(), registry);

    engine->EndRegistryChannel();
    EXPECT_EQ(engine->GetRegistryChannel(), nullptr);
    // A listener left behind would still be called after its channel had ended.
    for (int event : {2, 3, 4}) EXPECT_EQ(engine->GetListenerCount(event), 0) << event;
}

TEST_F(Engine, WithoutTheModuleFileThereIsNoRegistryChannelAndOneMessage) {
    // The root of the tree has no channels directory, so the module file cannot be found.
    engine->SetApplicationPath(tree.Root().c_str());
    EXPECT_EQ(engine->CreateRegistryChannel(), nullptr);
    EXPECT_EQ(engine->GetRegistryChannel(), nullptr);
    EXPECT_EQ(engine->messageSinkC.Messages().size(), 1u);
}

// An application directory of the test's own whose channels/ holds file under the registry
// module's name (a link to it, or a copy on Windows).
std::string ApplicationWithRegistryModule(const TempTree& tree, const std::string& file) {
    const std::string app = tree.MakeDirectory("app");
    tree.MakeDirectory("app/channels");
    const std::string inPlace =
        tree.Path(std::string("app/channels/") + kRegistryModuleName + kDynamicLibraryExtension);
    // Any failure to make the link leads to a copy, not just a missing feature of the platform.
    // copy_file throws when it fails, so no test goes on with an empty channels directory.
    if (!testplatform::MakeSymbolicLink(file, inPlace)) std::filesystem::copy_file(file, inPlace);
    return app;
}

TEST_F(Engine, AnotherModuleInTheRegistrysPlaceIsRefusedAndNeverCalledAsTheRegistry) {
    const struct {
        std::string module;
        std::string reason;
    } cases[] = {
        // Its descriptor names another type.
        {BuiltModule("Class"), "is the module of channel type 'Class'"},
        // Its descriptor claims the registry's type, but the channel it makes has its own.
        {IU_IMPOSTOR_MODULE, "its InitDLL made a channel of another type: 'Impostor'"},
    };
    for (const auto& c : cases) {
        // The helper uses the same fixed names each time, so a shared tree would still hold the
        // first case's module when the second is put in place.
        TempTree own;
        ASSERT_TRUE(own.Ok());
        engine->SetApplicationPath(ApplicationWithRegistryModule(own, c.module).c_str());
        EXPECT_EQ(engine->CreateRegistryChannel(), nullptr) << c.module;
        EXPECT_EQ(engine->GetRegistryChannel(), nullptr);
        // The refusal must leave nothing registered, even for the impostor, whose InitDLL has
        // already run by then.
        for (int event : {2, 3, 4}) EXPECT_EQ(engine->GetListenerCount(event), 0) << event;
        const auto lines = Lines(engine->messageSinkC);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find("The InterfaceUnique module cannot be loaded: "),
                  std::string::npos);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        // Emptied so that the next case again expects exactly one line.
        engine->messageSinkC.Clear();
    }
}

// Notes, when deleted, whether the engine still had its registry channel.
class RegistryWatcher : public Zem_Channel {
public:
    explicit RegistryWatcher(bool* sawRegistry) : sawRegistry(sawRegistry) {}
    // Reads the engine field, so that must be set before the watcher is deleted, and the engine
    // must still be able to answer while it is being destroyed.
    ~RegistryWatcher() override {
        *sawRegistry = static_cast<StandInEngine*>(engine)->GetRegistryChannel() != nullptr;
    }
    // Points to a flag of the test's, because the watcher is gone by the time the result is read.
    bool* sawRegistry;
};

TEST_F(Engine, EndingTheEngineDeletesGroupsThenTheRegistryThenUnloadsTheModules) {
    engine->SetApplicationPath(BuiltApplication().c_str());
    ASSERT_NE(engine->CreateRegistryChannel(), nullptr);
    // Starts false, so the test also fails if the watcher is never deleted.
    bool sawRegistry = false;
    auto* group = new StandInChannelGroup(nullptr, TestGuid(1));
    engine->AddChannelGroup(group);
    auto* watcher = new RegistryWatcher(&sawRegistry);
    // Set by hand because this channel is constructed directly and not through the engine.
    watcher->engine = engine;
    group->AddChannel(watcher);

    const std::string module = BuiltModule(kRegistryModuleName);
    delete engine;
    // The fixture shares this pointer, so it is cleared to keep the deleted engine from being used
    // again.
    engine = nullptr;
    EXPECT_TRUE(sawRegistry) << "the registry must outlive the groups";
    // Unloading has to come last: the registry channel's destructor is in the module, so the
    // library must stay until that channel is gone.
    EXPECT_FALSE(hostlib::IsLibraryLoaded(module)) << "the module must be unloaded at the end";
}

}  // namespace
