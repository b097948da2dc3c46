// RegistryGroupTest.cpp - Group files whose channels register interfaces with a real
// InterfaceUnique registry channel loaded from its module file, as object-model channels do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EmptyInterface.h"
#include "EngineFixture.h"
#include "GuidText.h"
#include "HostTestSupport.h"
#include "ModuleFiles.h"
#include "ProbeChannel.h"
#include "TestGuids.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

Oru_InterfaceUnique* RegistryOf(EngineInterface* engine) {
    auto* standIn = dynamic_cast<StandInEngine*>(engine);
    return standIn ? static_cast<Oru_InterfaceUnique*>(standIn->GetRegistryChannel()) : nullptr;
}

// An interface channel: "item = {GUID}" names it; it registers while it is configured and
// leaves the registry when deleted. "uses = {GUID}" refuses unless that interface is registered.
class TestInterfaceChannel : public Zem_Channel, public EmptyInterface, public StandInConfigurable {
public:
    static ChannelType Descriptor() {
        ChannelType type;
        std::snprintf(type.channelName, sizeof type.channelName, "TestInterface");
        type.typeGuid = type.channelTypeGuid = TestGuid(910);
        return type;
    }

    ~TestInterfaceChannel() override {
        // registry is still null when Configure was never called or refused a setting, so such a
        // channel has nothing to remove.
        if (registry != nullptr) registry->RemoveInterface(this);
    }

    bool Configure(ChannelSettings settings, std::string& error, int& errorLine) override {
        for (const ChannelSetting& s : settings) {
            // Set before the value is looked at, so that a refusal points at the line that caused
            // it. Every value must be a GUID, whatever its key.
            errorLine = s.line;
            GUID guid{};
            if (!ParseGuidText(s.value, guid)) {
                error = "not a GUID";
                return false;
            }
            if (s.key == "item") item = guid;
            // The group half of the definition stays zero here: the item GUID alone finds an
            // interface.
            if (s.key == "uses" &&
                RegistryOf(engine)->GetInterface(InterfaceDef{{}, guid}) == nullptr) {
                error = "uses an interface that is not registered";
                return false;
            }
        }
        // Registering comes after the loop: by then item is set, which GetDef reports, and a
        // refused setting has left nothing in the registry.
        registry = RegistryOf(engine);
        slot = registry->AddInterface(this);
        return true;
    }

    InterfaceDef GetDef() override {
        // Without a group the group GUID is zero; the item GUID does not depend on the group.
        return InterfaceDef{GetChannelGroup() ? GetChannelGroup()->GetGroupGuid() : GUID{}, item};
    }
    int GetInterfaceID() override { return slot; }
    Zem_Channel* GetInterfaceChannel() override { return this; }

private:
    GUID item{};
    int slot = -1;
    Oru_InterfaceUnique* registry = nullptr;
};

// The text ends with a newline and stays within the channel, so a caller can append further
// settings such as a "uses" line.
std::string InterfaceChannel(uint32_t item) {
    return "Channel TestInterface\nitem = " + FormatGuidText(TestGuid(item)) + "\n";
}

class RegistryGroups : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        const std::string app = tree.Path("app");
        std::string error;
        ASSERT_TRUE(CopyBuiltApplication(app, error)) << error;
        // The path must be set before the registry channel is created, because that channel comes
        // from a module file of the copied application.
        engine->SetApplicationPath(app.c_str());
        ASSERT_NE(engine->CreateRegistryChannel(), nullptr)
            << ::testing::PrintToString(Lines(engine->messageSinkC));
        registry = RegistryOf(engine);
        engine->RegisterChannelType(TestInterfaceChannel::Descriptor(),
                                    [] { return new TestInterfaceChannel(); });
        ProbeChannel::Register(*engine);
    }

    // A failed load is reported here with the engine's messages, but the test runs on; callers
    // that use the group must assert that it is not null.
    Zem_ChannelGroup* Load(const std::string& name, const std::string& content) {
        const std::string path = tree.Write(name, content);
        Zem_ChannelGroup* group = engine->LoadChannelGroup(path.c_str(), 0);
        EXPECT_NE(group, nullptr) << ::testing::PrintToString(Lines(engine->messageSinkC));
        return group;
    }

    TempTree tree;
    Oru_InterfaceUnique* registry = nullptr;
};

TEST_F(RegistryGroups, InterfacesOfALoadedGroupAreInTheRegistryUntilTheGroupGoes) {
    Zem_ChannelGroup* group =
        Load("Shapes.CGR", DefinitionGroupText(1, InterfaceChannel(11) + InterfaceChannel(12)));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(registry->GetInterfaceCount(), 2);
    // Channel 0 is the Definition channel, so registry slot 0 belongs to channel 1 and slot 1 to
    // channel 2.
    EXPECT_EQ(registry->GetInterface(0), dynamic_cast<Interface*>(group->GetChannel(1)));
    EXPECT_EQ(registry->GetInterface(1), dynamic_cast<Interface*>(group->GetChannel(2)));
    // No group has GUID 99, yet item 12 is found; its own definition then names the real group, 1.
    Interface* second = registry->GetInterface(InterfaceDef{TestGuid(99), TestGuid(12)});
    ASSERT_EQ(second, registry->GetInterface(1));
    EXPECT_TRUE(GuidEquals(second->GetDef().groupGuid, TestGuid(1)));

    engine->RemoveChannelGroup(engine->FindChannelGroupIndex(group));
    // The slots can still be asked for after the group is gone, and answer null.
    EXPECT_EQ(registry->GetInterface(0), nullptr);
    EXPECT_EQ(registry->GetInterface(1), nullptr);
    EXPECT_TRUE(engine->messageSinkA.Messages().empty()) << "each left exactly once";
}

TEST_F(RegistryGroups, AFailedLoadLeavesNoInterfaceRegistered) {
    // The interface channel stands before the refusing probe, so undoing the load has to take an
    // interface out again.
    const std::string path = tree.Write(
        "Bad.CGR", DefinitionGroupText(1, InterfaceChannel(11) + "Channel Probe\nrefuse = no\n"));
    EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
    EXPECT_EQ(registry->GetInterface(0), nullptr);
    EXPECT_EQ(registry->GetInterface(InterfaceDef{TestGuid(1), TestGuid(11)}), nullptr);
    EXPECT_TRUE(engine->messageSinkA.Messages().empty());
    EXPECT_EQ(engine->messageSinkC.Messages().size(), 1u);
}

TEST_F(RegistryGroups, AnInterfaceFromAGroupLoadedDuringTheLoadIsThereForTheNextChannel) {
    const std::string base =
        tree.Write("Include/Base.CGR", DefinitionGroupText(2, InterfaceChannel(21)));
    // The probe loads Base.CGR from within its own Configure. Interface 21 is therefore registered
    // before the next channel's "uses" line asks for it; otherwise that channel would refuse and
    // the whole load would fail.
    Zem_ChannelGroup* group =
        Load("Derived.CGR",
             DefinitionGroupText(1, "Channel Probe\nneed = " + base + "\n" + InterfaceChannel(11) +
                                        "uses = " + FormatGuidText(TestGuid(21)) + "\n"));
    ASSERT_NE(group, nullptr);
    // One interface is 21 from the base group, the other 11 from the derived one.
    EXPECT_EQ(registry->GetInterfaceCount(), 2);
    EXPECT_NE(registry->GetInterface(InterfaceDef{{}, TestGuid(21)}), nullptr);
    EXPECT_NE(registry->GetInterface(InterfaceDef{{}, TestGuid(11)}), nullptr);
}

}  // namespace
