// ProbeChannel.h - A configurable test channel type "Probe" for group-loading tests: it records
// its settings and its initialization and, on request, refuses them, throws, or loads further
// group files.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "GuidText.h"
#include "StandInConfigurable.h"
#include "StandInEngine.h"
#include "TestGuids.h"

// Settings it acts on (any other key is only recorded):
//   refuse = reason         Configure fails with reason, pointing at this line
//   throw = text            Configure throws std::runtime_error(text)
//   load = path             loads that group file; the result (maybe null) is kept in loaded
//   need = path             the same, but Configure fails when the load fails
//   require-loaded = {GUID} Configure fails unless a loaded group's definition channel has it
class ProbeChannel : public Zem_Channel, public StandInConfigurable {
public:
    static GUID Type() { return TestGuid(900); }
    static ChannelType Descriptor() {
        ChannelType type;
        std::snprintf(type.channelName, sizeof type.channelName, "Probe");
        type.typeGuid = type.channelTypeGuid = Type();
        return type;
    }
    static void Register(StandInEngine& engine) {
        engine.RegisterChannelType(Descriptor(), [] { return new ProbeChannel(); });
    }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }

    ProbeChannel() { ++Alive(); }
    ~ProbeChannel() override { --Alive(); }

    void OneTimeInitialize() override {
        ++initializations;
        configuredBeforeInitialize = configured;
    }

    bool Configure(ChannelSettings given, std::string& error, int& errorLine) override {
        configured = true;
        // The views die with the load: the probe keeps copies.
        settings.clear();
        for (const ChannelSetting& s : given)
            settings.push_back({std::string(s.key), std::string(s.value), s.line});
        for (const OwnedChannelSetting& s : settings) {
            errorLine = s.line;
            if (s.key == "refuse") {
                error = s.value;
                return false;
            }
            if (s.key == "throw") throw std::runtime_error(s.value);
            if (s.key == "load" || s.key == "need") {
                loaded = engine->LoadChannelGroup(s.value.c_str(), 0);
                if (loaded == nullptr && s.key == "need") {
                    error = "could not load " + s.value;
                    return false;
                }
            }
            if (s.key == "require-loaded" && !DefinitionLoaded(s.value)) {
                error = "group " + s.value + " is not loaded";
                return false;
            }
        }
        return true;
    }

    std::vector<OwnedChannelSetting> settings;
    Zem_ChannelGroup* loaded = nullptr;
    bool configured = false;
    int initializations = 0;
    bool configuredBeforeInitialize = false;

private:
    // Walks the engine's groups the way the registry looks for a loaded definition group.
    bool DefinitionLoaded(const std::string& guidText) {
        GUID wanted{};
        if (!ParseGuidText(guidText, wanted)) return false;
        for (int i = 0; i < engine->GetChannelGroupCount(); ++i) {
            Zem_ChannelGroup* group = engine->GetChannelGroup(i);
            if (group == nullptr) continue;
            auto* definition = dynamic_cast<Zem_DefinitionChannel*>(
                group->FindTypedChannel(&kDefinitionChannelType));
            if (definition != nullptr && GuidEquals(definition->GetDef().groupGuid, wanted)) {
                return true;
            }
        }
        return false;
    }
};
