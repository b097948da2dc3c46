// MorphBench.cpp - Morphing a class instance of the sample object model between two classes that
// share every interface: the cost per value carried, and that no file is touched.
//
// The sample object model is used rather than fakes: its interfaces really write every member's
// value, kind and assigned flag through the saver and read them back through the loader, and its
// classes really re-register the instance under the forced ID, so "linear in the values carried"
// is a property of real values travelling, not of a fake that writes nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchFakes.h"
#include "BenchTargets.h"
#include "SampleObjectModel.h"
#include "StandInEngine.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

constexpr int kMembers = 20;

// An engine with a registry; `shared` interfaces of kMembers members each (every fifth a text,
// the rest numbers); classes A (the interfaces in order) and B (in reverse order); and one
// instance of A whose every value is assigned.
class MorphRig {
public:
    explicit MorphRig(int shared) {
        engine.SetEcho(false);
        globalEngine = &engine;
        registry = new Oru_InterfaceUnique();
        engine.SetRegistryChannel(registry);
        definitions = new StandInChannelGroup(nullptr, BenchGuid(1));
        engine.AddChannelGroup(definitions);
        instances = new StandInChannelGroup(nullptr, BenchGuid(2));
        engine.AddChannelGroup(instances);

        for (int i = 0; i < shared; ++i) {
            OwnedChannelSettings settings{{"Guid", FormatGuidText(BenchGuid(100 + i)), 1}};
            for (int m = 0; m < kMembers; ++m) {
                settings.push_back(
                    {"member.M" + std::to_string(m), IsText(m) ? "text none" : "number 0", 2});
            }
            interfaces.push_back(Configured<InterfaceChannel>(settings));
        }
        OwnedChannelSettings a{{"Guid", FormatGuidText(BenchGuid(200)), 1}};
        OwnedChannelSettings b{{"Guid", FormatGuidText(BenchGuid(201)), 1}};
        for (int i = 0; i < shared; ++i) {
            a.push_back({"interface.P" + std::to_string(i), FormatDefText(Def(i)), 2});
            b.push_back({"interface.P" + std::to_string(i), FormatDefText(Def(shared - 1 - i)), 2});
        }
        classA = Configured<ClassChannel>(a);
        classB = Configured<ClassChannel>(b);

        std::string error;
        instance = ClassInstanceChannel::Create(&engine, classA->GetDef(), instances, &error);
        for (int i = 0; i < shared; ++i) {
            for (int m = 0; m < kMembers; ++m) {
                const std::string path = "P" + std::to_string(i) + ".M" + std::to_string(m);
                instance->SetValue(path, IsText(m) ? "text " + path : std::to_string(i * m + 0.5),
                                   nullptr);
            }
        }
        id = instance != nullptr ? instance->GetUniqueID(0) : -1;
    }

    ~MorphRig() {
        // Channels leave the registry while it still exists; then the registry goes.
        delete instance;
        for (int i = engine.GetChannelGroupCount() - 1; i >= 0; --i) engine.RemoveChannelGroup(i);
        engine.SetRegistryChannel(nullptr);
        delete registry;
        globalEngine = nullptr;
    }

    // True when the instance has every value it was given, in whichever class it is now.
    bool CarriedEverything() const {
        for (int i = 0; i < static_cast<int>(interfaces.size()); ++i) {
            for (int m = 0; m < kMembers; ++m) {
                const MemberValue* value = instance->GetValue(Def(i), m);
                if (value == nullptr || !value->IsAssigned()) return false;
            }
        }
        return true;
    }

    static bool IsText(int member) { return member % 5 == 4; }
    InterfaceDef Def(int i) const { return interfaces[static_cast<size_t>(i)]->GetDef(); }

    StandInEngine engine;
    Oru_InterfaceUnique* registry = nullptr;
    StandInChannelGroup* definitions = nullptr;
    StandInChannelGroup* instances = nullptr;
    std::vector<InterfaceChannel*> interfaces;
    ClassChannel* classA = nullptr;
    ClassChannel* classB = nullptr;
    ClassInstanceChannel* instance = nullptr;
    int id = -1;

private:
    template <typename Channel>
    Channel* Configured(const OwnedChannelSettings& settings) {
        auto* channel = new Channel();
        definitions->AddChannel(channel);
        std::string error;
        int line = 0;
        return channel->Configure(settings, error, line) ? channel : nullptr;
    }
};

// One morph per iteration, A to B and back; items are the values carried (shared interfaces
// times members). The file calls of the loop (opens by name, Win32 file services) must be none.
void BM_MorphClassInstance(benchmark::State& state) {
    const int shared = static_cast<int>(state.range(0));
    MorphRig rig(shared);
    if (rig.instance == nullptr || rig.classB == nullptr) {
        state.SkipWithError("the sample object model refused the set-up");
        return;
    }
    const ClassDef into[2] = {rig.classB->GetDef(), rig.classA->GetDef()};
    int next = 0;
    bench::FileCallsPerIteration fileCalls;
    for (auto _ : state) {
        rig.registry->MorphClassInstance(rig.id, into[next]);
        next ^= 1;
    }
    fileCalls.Finish(state, 0);
    if (!rig.CarriedEverything()) state.SkipWithError("a value was not carried");
    bench::Items(state, shared * kMembers);
}
BENCHMARK(BM_MorphClassInstance)->ArgName("shared")->Arg(5)->Arg(10)->Arg(20);

// The interfaces' own part of carrying the same values: per interface a memory saver, its three
// saves, a loader on the saved bytes, its loads and the description freed, into the same
// storage. No registry, no search for the shared interfaces, no adoption.
void BM_MorphClassInstance_Floor(benchmark::State& state) {
    const int shared = static_cast<int>(state.range(0));
    MorphRig rig(shared);
    if (rig.instance == nullptr) {
        state.SkipWithError("the sample object model refused the set-up");
        return;
    }
    const int instanceIndex = rig.instance->GetInstanceIndex();
    for (auto _ : state) {
        for (int i = 0; i < shared; ++i) {
            InterfaceChannel* item = rig.interfaces[static_cast<size_t>(i)];
            const int storage = rig.classA->GetInstanceStorageIndex(instanceIndex, i);
            ZemFileSaver saver;
            saver.OpenSaveMemory();
            item->SaveDescription(saver, 0);
            item->SaveInstanceValues(saver, storage, 0);
            item->SaveInstanceExtras(saver, storage);
            ZemFileLoader loader;
            loader.SetBuffer(saver.GetSaveMemory(), saver.GetSaveMemorySize(), false);
            InterfaceDescription* description = item->LoadDescription(loader, rig.instances);
            item->LoadInstanceValues(loader, storage, rig.instances, description);
            item->LoadInstanceExtras(loader, storage, rig.instances, description);
            item->FreeDescription(description);
        }
    }
    bench::Items(state, shared * kMembers);
}
BENCHMARK(BM_MorphClassInstance_Floor)->ArgName("shared")->Arg(5)->Arg(10)->Arg(20);

}  // namespace
