// ObjectModelFixture.h - A stand-in engine with a real registry and the object-model types, and
// helpers that build interfaces, classes and instances from settings as a group file would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "SampleObjectModel.h"
#include "TestGuids.h"
#include "registry/Oru_InterfaceUnique.h"

// Settings in the given order, numbered from line 10 so tests can check the line reported.
inline OwnedChannelSettings Settings(
    std::initializer_list<std::pair<const char*, std::string>> pairs) {
    OwnedChannelSettings settings;
    int line = 10;
    for (const auto& pair : pairs)
        settings.push_back(OwnedChannelSetting{pair.first, pair.second, line++});
    return settings;
}

class ObjectModelFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registry = new Oru_InterfaceUnique();
        engine->SetRegistryChannel(registry);
        RegisterObjectModelTypes(*engine);
    }
    void TearDown() override {
        // Channels leave the registry while it still exists; then the registry goes.
        for (ClassInstanceChannel* instance : hostInstances) delete instance;
        hostInstances.clear();
        for (int i = engine->GetChannelGroupCount() - 1; i >= 0; --i) engine->RemoveChannelGroup(i);
        engine->SetRegistryChannel(nullptr);
        delete registry;
        registry = nullptr;
        EngineFixture::TearDown();
    }

    // A new group with the GUID TestGuid(n), in the engine's table.
    StandInChannelGroup* AddGroup(uint32_t n) {
        auto* group = new StandInChannelGroup(nullptr, TestGuid(n));
        engine->AddChannelGroup(group);
        return group;
    }

    // A channel of the type, added to group and configured; null (and the reason recorded in
    // lastError, lastErrorLine) when Configure refuses. The group keeps a refused channel.
    template <typename Channel>
    Channel* Make(StandInChannelGroup* group, const OwnedChannelSettings& settings) {
        auto* channel = new Channel();
        group->AddChannel(channel);
        lastError.clear();
        lastErrorLine = -1;
        return channel->Configure(settings, lastError, lastErrorLine) ? channel : nullptr;
    }

    // An interface of group g with item GUID TestGuid(item) and the given member declarations.
    InterfaceChannel* MakeInterface(StandInChannelGroup* group, uint32_t item,
                                    std::vector<std::pair<std::string, std::string>> members) {
        OwnedChannelSettings settings{{"Guid", FormatGuidText(TestGuid(item)), 1}};
        for (auto& member : members)
            settings.push_back({"member." + member.first, member.second, 2});
        return Make<InterfaceChannel>(group, settings);
    }

    // A class of the group with item GUID TestGuid(item) and positions label -> interface.
    ClassChannel* MakeClass(StandInChannelGroup* group, uint32_t item,
                            std::vector<std::pair<std::string, InterfaceChannel*>> positions) {
        OwnedChannelSettings settings{{"Guid", FormatGuidText(TestGuid(item)), 1}};
        for (auto& position : positions) {
            settings.push_back(
                {"interface." + position.first, FormatDefText(position.second->GetDef()), 2});
        }
        return Make<ClassChannel>(group, settings);
    }

    // Group 1 with the two interfaces most tests use: Shape (Area number 1, Label text none)
    // and Colour (Hue number 0.5).
    void MakeShapeAndColour() {
        definitions = AddGroup(1);
        shape = MakeInterface(definitions, 100, {{"Area", "number 1"}, {"Label", "text none"}});
        colour = MakeInterface(definitions, 101, {{"Hue", "number 0.5"}});
        ASSERT_TRUE(shape && colour) << lastError;
    }

    // An instance made through the host API, deleted by TearDown unless the test deletes it
    // first (then it must call Forget).
    ClassInstanceChannel* NewInstance(ClassChannel* cls, Zem_ChannelGroup* group = nullptr) {
        std::string error;
        ClassInstanceChannel* instance =
            ClassInstanceChannel::Create(engine, cls->GetDef(), group, &error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr) hostInstances.push_back(instance);
        return instance;
    }
    void Forget(ClassInstanceChannel* instance) {
        for (auto& held : hostInstances) {
            if (held == instance) held = nullptr;
        }
    }

    Oru_InterfaceUnique* registry = nullptr;
    StandInChannelGroup* definitions = nullptr;
    InterfaceChannel* shape = nullptr;
    InterfaceChannel* colour = nullptr;
    std::vector<ClassInstanceChannel*> hostInstances;
    std::string lastError;
    int lastErrorLine = -1;
};
