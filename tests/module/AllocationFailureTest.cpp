// AllocationFailureTest.cpp - Each main operation of the module run with its 1st, 2nd, ...
// allocation failing, the host's among them, until it runs through: nothing may escape, and what
// the operation leaves must be consistent (as before it, or as after it, or with the failed item
// left out); under the sanitize preset the leak check at exit sees whatever was lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "FailingNthAllocation.h"
#include "ObjectModelFixture.h"
#include "ObjectModelGroupFiles.h"
#include "StandInFeedback.h"
#include "TestGuids.h"
#include "TileAndCrate.h"
#include "definitions/InterfaceGroupScan.h"
#include "definitions/InterfaceManagement.h"
#include "module/ModuleEntry.h"
#include "profiler/ProfileOO.h"
#include "registry/ManagementCall.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

// Each series says how many allocation points it failed in turn.
void Report(const char* operation, long points) {
    std::printf("[ points   ] %s: %ld allocations failed in turn\n", operation, points);
    ::testing::Test::RecordProperty("allocation_points", static_cast<int>(points));
}

// A fixture's set-up and tear-down run by hand, once per attempt.
template <typename Fixture>
class World : public Fixture {
public:
    World() { Fixture::SetUp(); }
    ~World() override { Fixture::TearDown(); }
    void TestBody() override {}
    using Fixture::engine;
};

// The scan's list and its GUID index agree: every listed entry is what FindEntry gives for its
// GUID, and a GUID FindEntry knows is that of a listed entry.
void ExpectListAndIndexAgree(InterfaceGroupScan& scan, const std::vector<GUID>& guids) {
    std::set<const GroupFileEntry*> listed;
    for (int i = 0; i < scan.entries.GetItemCount(); ++i) {
        auto* entry = static_cast<GroupFileEntry*>(scan.entries.GetItem(i));
        if (entry == nullptr) continue;
        listed.insert(entry);
        EXPECT_EQ(scan.FindEntry(entry->groupGuid), entry) << entry->path;
    }
    for (const GUID& guid : guids) {
        const GroupFileEntry* found = scan.FindEntry(guid);
        if (found == nullptr) continue;
        EXPECT_TRUE(listed.count(found) == 1) << "the index names an entry the list lacks";
        EXPECT_TRUE(GuidEquals(found->groupGuid, guid));
    }
}

// ---- A scan of a small real tree ----

// The test's own listing channel stands in for the host's Directory module: the module's InitDLL
// gives null when memory runs out, which tells a scan nothing but that there is no lister, while
// the test's lister fails loudly, with std::bad_alloc.
class ScanTree : public DefinitionsFixture {
protected:
    void SetUp() override {
        DefinitionsFixture::SetUp();
        project = tree.Write({"proj", "Project.CGR"}, GroupHeader(50));
        files = {tree.Write({"proj", "A.CGR"}, DefinitionFileBytes(TestGuid(1))),
                 tree.Write({"proj", "B.CGR"}, DefinitionFileBytes(TestGuid(2))),
                 tree.Write({"proj", "lib", "C.CGR"}, DefinitionFileBytes(TestGuid(3))),
                 tree.Write({"proj", "lib", "deep", "D.CGR"}, DefinitionFileBytes(TestGuid(4)))};
        // Another file of group 1, met later in the walk: it never displaces A.
        tree.Write({"proj", "lib", "deep", "E.CGR"}, DefinitionFileBytes(TestGuid(1)));
    }

    std::string project;
    std::vector<std::string> files;
};

TEST_F(ScanTree, NoAllocationFailureEscapesAScanOrLeavesItsListAndIndexApart) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    const std::vector<GUID> guids = {TestGuid(1), TestGuid(2), TestGuid(3), TestGuid(4)};
    const long points = FailEachAllocationInTurn([&](long nth) {
        InterfaceGroupScan scan;
        bool reached = false;
        bool scanned = false;
        {
            FailingNthAllocation failing(nth);
            EXPECT_NO_THROW(scanned = scan.Rescan(project.c_str()));
            reached = failing.Reached();
        }
        EXPECT_EQ(manager.script.alive, 0) << "every listing channel is deleted, at " << nth;
        ExpectListAndIndexAgree(scan, guids);
        // The whole tree, or, cut short, nothing: never a list that names another file of a
        // group in place of the one a whole scan keeps.
        if (scanned) {
            EXPECT_EQ(EntryPaths(scan.entries), files) << "at " << nth;
        } else {
            EXPECT_TRUE(scan.CutShort()) << "at " << nth;
            EXPECT_EQ(scan.entries.GetItemCount(), 0) << "at " << nth;
        }
        // Nothing of the failure stays: the next scan finds the whole tree.
        EXPECT_TRUE(scan.Rescan(project.c_str()));
        EXPECT_EQ(EntryPaths(scan.entries), files) << "after failing allocation " << nth;
        return reached;
    });
    Report("scan of a tree of 6 files in 3 directories", points);
    EXPECT_GT(points, 0);
}

// ---- A get-or-load that copies from the host tree ----

// The engine's own group loading and the sample object model, with the test's listing channel.
class GetOrLoadWorld : public DefinitionsFixture {
protected:
    void SetUp() override {
        DefinitionsFixture::SetUp();
        engine->realLoading = true;
        registry = new Oru_InterfaceUnique();
        engine->SetRegistryChannel(registry);
        registry->OneTimeInitialize();
        RegisterObjectModelTypes(*engine);
        const std::string project = tree.Write({"proj", "Project.CGR"}, GroupHeader(50));
        manager.projectIndex =
            engine->FindChannelGroupIndex(engine->LoadChannelGroup(project.c_str(), 0));
        ASSERT_GE(manager.projectIndex, 0);
    }
    void TearDown() override {
        for (int i = engine->GetChannelGroupCount() - 1; i >= 0; --i) engine->RemoveChannelGroup(i);
        engine->SetRegistryChannel(nullptr);
        delete registry;
        DefinitionsFixture::TearDown();
    }

public:
    void Host(const std::vector<std::string>& parts, const std::string& bytes) {
        std::vector<std::string> full = {"app", "Include"};
        full.insert(full.end(), parts.begin(), parts.end());
        tree.Write(full, bytes);
    }
    using DefinitionsFixture::SinkC;
    using DefinitionsFixture::tree;
    Oru_InterfaceUnique* registry = nullptr;
};

TEST(GetOrLoadFailing, NoAllocationFailureEscapesACopyingLoadOrLeavesAPartialCopy) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    const InterfaceDef def = TestInterfaceDef(1, 10);
    const std::string bytes = InterfaceGroup(1, 10);
    const long points = FailEachAllocationInTurn([&](long nth) {
        World<GetOrLoadWorld> world;
        if (::testing::Test::HasFatalFailure()) return false;
        world.Host({"shapes", "Shapes.CGR"}, bytes);
        world.Host({"shapes", "Shapes.iGR"}, "companion");
        Oru_InterfaceUnique& registry = *world.registry;
        Interface* got = nullptr;
        bool reached = false;
        {
            FailingNthAllocation failing(nth);
            EXPECT_NO_THROW(got = registry.GetOrInitInterface(def));
            reached = failing.Reached();
        }
        EXPECT_EQ(got, registry.GetInterface(def)) << "the answer is what the registry holds";
        // The project's Include directory holds whole copies or nothing.
        const std::string include = world.tree.Path({"proj", "Include"});
        std::error_code ignored;
        for (const auto& file : std::filesystem::directory_iterator(include, ignored)) {
            const std::string name = file.path().filename().string();
            EXPECT_TRUE(name == "Shapes.CGR" || name == "Shapes.iGR") << name << " at " << nth;
            EXPECT_EQ(ReadWholeFile(file.path().string()),
                      name == "Shapes.CGR" ? bytes : std::string("companion"));
        }
        InterfaceManagement* management = registry.interfaceManagement;
        EXPECT_NE(management, nullptr);
        if (management != nullptr) {
            ExpectListAndIndexAgree(management->projectScan, {TestGuid(1), TestGuid(50)});
            ExpectListAndIndexAgree(management->includeScan, {TestGuid(1)});
        }
        // A failed request is as if it had not been made: the next one loads the interface.
        Interface* again = registry.GetOrInitInterface(def);
        EXPECT_NE(again, nullptr) << "after failing allocation " << nth << ": "
                                  << ::testing::PrintToString(world.SinkC());
        if (got != nullptr) {
            EXPECT_EQ(again, got);
        }
        return reached;
    });
    Report("get-or-load copying a definition and its companion from the host tree", points);
    EXPECT_GT(points, 0);
}

// ---- An ID and reference life cycle ----

// A class instance that keeps the ID the registry tells it, allocating nothing.
class PlainInstance : public ClassInstance {
public:
    void ReleaseUniqueID(int released) override {
        if (released == id) id = -1;
    }
    void SetUniqueID(int given) override { id = given; }
    int GetUniqueID(int) override { return id; }
    int id = -1;
};

// Every record names the instance that holds its ID; every instance holding an ID has its record.
void ExpectRecordsNameTheirInstances(Oru_InterfaceUnique& registry,
                                     const std::vector<PlainInstance*>& instances) {
    for (int id = 0; id < registry.instanceInfos.GetItemCount(); ++id) {
        const UniqueCombinationInstanceInfo* record = registry.GetUniqueCombinationInstanceInfo(id);
        if (record == nullptr) continue;
        ASSERT_NE(record->instance, nullptr);
        EXPECT_EQ(record->instance->GetUniqueID(0), id);
    }
    for (PlainInstance* instance : instances) {
        if (instance->id < 0) continue;
        const UniqueCombinationInstanceInfo* record =
            registry.GetUniqueCombinationInstanceInfo(instance->id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->instance, instance);
    }
}

TEST(InstanceIdsFailing, NoAllocationFailureEscapesAnIdAndReferenceLifeCycle) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    const long points = FailEachAllocationInTurn([&](long nth) {
        StandInEngine engine;
        engine.SetEcho(false);
        globalEngine = &engine;
        PlainInstance first, second, third;
        bool reached = false;
        {
            Oru_InterfaceUnique registry;
            int references[3] = {-1, -1, -1};
            {
                FailingNthAllocation failing(nth);
                EXPECT_NO_THROW({
                    registry.GetNewUniqueClassInstanceID(0, 0, &first);
                    registry.GetNewUniqueClassInstanceID(0, 1, &second);
                    references[0] = registry.GetClassInstanceIDRef(first.id);
                    references[1] = registry.GetClassInstanceIDRef(first.id);
                    references[2] = registry.GetClassInstanceIDRef(second.id);
                    registry.GetClassInstanceIDRef(-1);  // the two messages
                    registry.ReleaseClassInstanceIDRef(first.id, references[1]);
                    registry.RemoveUniqueCombinationInstanceInfo(first.id, true);
                    registry.GetNewUniqueClassInstanceID(0, 2, &third);
                });
                reached = failing.Reached();
            }
            ExpectRecordsNameTheirInstances(registry, {&first, &second, &third});
            EXPECT_EQ(first.id, -1) << "the removed instance was told, at " << nth;
            // A reference handed out is valid exactly while its instance holds the ID.
            if (references[2] >= 0) {
                EXPECT_TRUE(registry.GetIfReferenceIsValid(second.id, references[2]));
            }
            if (references[0] >= 0) {
                EXPECT_FALSE(registry.GetIfReferenceIsValid(0, references[0]));
            }
            // The registry goes on working after the failure.
            PlainInstance later;
            const int id = registry.GetNewUniqueClassInstanceID(1, 0, &later);
            EXPECT_GE(id, 0);
            const int reference = registry.GetClassInstanceIDRef(id);
            EXPECT_TRUE(registry.GetIfReferenceIsValid(id, reference));
            ExpectRecordsNameTheirInstances(registry, {&first, &second, &third, &later});
        }
        globalEngine = nullptr;
        return reached;
    });
    Report("ID and reference life cycle (3 IDs, 4 references, a release, a removal)", points);
    EXPECT_GT(points, 0);
}

// ---- A morph through the sample object model ----

class MorphWorld : public TileAndCrate {
protected:
    void SetUp() override {
        TileAndCrate::SetUp();
        reference = registry->GetClassInstanceIDRef(id);
    }

public:
    using TileAndCrate::registry;
    int reference = -1;
};

TEST(MorphFailing, NoAllocationFailureEscapesAMorphOrLosesTheInstance) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    const long points = FailEachAllocationInTurn([&](long nth) {
        World<MorphWorld> world;
        if (::testing::Test::HasFatalFailure()) return false;
        Oru_InterfaceUnique& registry = *world.registry;
        bool reached = false;
        {
            FailingNthAllocation failing(nth);
            EXPECT_NO_THROW(registry.MorphClassInstance(world.id, world.crate->GetDef()));
            reached = failing.Reached();
        }
        EXPECT_EQ(registry.forceNewID_, -1);
        const UniqueCombinationInstanceInfo* record =
            registry.GetUniqueCombinationInstanceInfo(world.id);
        ClassChannel* now = world.instance->GetClass();
        if (now == world.tile) {
            // Given up before anything changed.
            EXPECT_EQ(world.instance->GetUniqueID(0), world.id) << "at " << nth;
            EXPECT_EQ(world.Number("Shape.Area"), 3.5);
            EXPECT_EQ(world.Number("Colour.Hue"), 0.9);
            EXPECT_EQ(world.Number("Weight.Kg"), 20.0);
        }
        if (record != nullptr) {
            EXPECT_EQ(record->instance, world.instance) << "at " << nth;
            EXPECT_EQ(world.instance->GetUniqueID(0), world.id);
            if (now != nullptr) {
                EXPECT_EQ(record->classIndex, now->GetClassSlot());
            }
            EXPECT_TRUE(registry.GetIfReferenceIsValid(world.id, world.reference));
        }
        if (!reached) {
            EXPECT_EQ(now, world.crate);
            EXPECT_EQ(world.Number("Shape.Area"), 3.5);
            EXPECT_EQ(world.Number("Colour.Hue"), 0.9);
        }
        return reached;
    });
    Report("morph of an instance sharing 2 of 3 interfaces with its new class", points);
    EXPECT_GT(points, 0);
}

// ---- A profiled frame end ----

class FrameWorld : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registry = new Oru_InterfaceUnique();
        registry->OneTimeInitialize();
        registry->SetEnableProfiling(true);
        auto* group = new StandInChannelGroup(nullptr, TestGuid(1));
        group->AddChannel(new Zem_Channel());
        group->AddChannel(new Zem_Channel());
        groupIndex = engine->AddChannelGroup(group);
        // Two functions shown in the group's channels, one whose channel is missing.
        for (int channel : {0, 1, 7}) {
            for (int call = 0; call < 3; ++call) {
                registry->AddFunctionTime(0.01, groupIndex, channel, TestInterfaceDef(1, 2), 0);
            }
        }
    }
    void TearDown() override {
        delete registry;
        EngineFixture::TearDown();
    }

public:
    Oru_InterfaceUnique* registry = nullptr;
    int groupIndex = -1;
};

TEST(FrameEndFailing, NoAllocationFailureEscapesAProfiledFrameEndOrLeavesARecordHalfDone) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    const long points = FailEachAllocationInTurn([&](long nth) {
        World<FrameWorld> world;
        bool reached = false;
        {
            FailingNthAllocation failing(nth);
            // The frame's end, the first for this profiler: the time source is made, and a
            // report is due at once.
            EXPECT_NO_THROW(world.engine->SendEvent(3, 0));
            reached = failing.Reached();
        }
        const Zem_List& records = world.registry->GetProfiler()->records;
        EXPECT_EQ(records.GetItemCount(), 3);
        if (records.GetItemCount() != 3) return false;
        const bool counted = static_cast<FunctionTimeRecord*>(records.GetItem(0))->callCount == 0;
        for (int i = 0; i < records.GetItemCount(); ++i) {
            const auto* record = static_cast<const FunctionTimeRecord*>(records.GetItem(i));
            // The frame was counted for every record, or for none (no time source).
            EXPECT_EQ(record->callCount, counted ? 0 : 3) << "record " << i << " at " << nth;
            EXPECT_EQ(record->storedCallCount, counted ? 3 : 0);
            EXPECT_DOUBLE_EQ(record->timeThisFrame, counted ? 0.0 : 0.03);
        }
        // A report is whole or missing.
        Zem_ChannelGroup* group = world.engine->GetChannelGroup(world.groupIndex);
        for (int channel : {0, 1}) {
            auto* feedback =
                static_cast<StandInFeedback*>(group->GetChannel(channel)->GetFeedbackClass());
            const std::string text = feedback->GetFeedbackText();
            if (text.empty()) continue;
            EXPECT_TRUE(counted);
            EXPECT_NE(text.find("% CPU  3X "), std::string::npos) << text;
            EXPECT_EQ(text.substr(text.size() - 2), "ms") << text;
        }
        return reached;
    });
    // The frame end itself allocates nothing: what is failed here is the host's (its time source,
    // its feedback areas and texts), and only where the host's allocations are this program's.
    Report("profiled frame end of 3 records with a report due", points);
}

// ---- InitDLL ----

// Event 4 during a call renews the manager as the call returns; without memory for the fresh
// one the old one stays, and is not renewed at the end of some later call after all.
TEST(RenewalFailing, ARenewalThatFailedForMemoryIsNotRetriedAtALaterCallsEnd) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    StandInEngine engine;
    engine.SetEcho(false);
    globalEngine = &engine;
    {
        Oru_InterfaceUnique registry;
        InterfaceManagement* old = registry.interfaceManagement;
        auto* running = new ManagementCall(registry);
        RenewInterfaceManagement(registry);  // pending while the call runs
        {
            FailingNthAllocation failing(1);  // the fresh manager
            delete running;
            EXPECT_TRUE(failing.Reached());
        }
        EXPECT_EQ(registry.interfaceManagement, old);
        { const ManagementCall later(registry); }
        EXPECT_EQ(registry.interfaceManagement, old) << "the failed renewal is not made later";
    }
    globalEngine = nullptr;
}

TEST(InitDllFailing, WithoutMemoryInitDllGivesNullOrAWholeChannel) {
    if (!FailingNthAllocation::Available()) GTEST_SKIP() << "allocations cannot be failed here";
    StandInEngine engine;
    engine.SetEcho(false);
    globalEngine = &engine;
    const long points = FailEachAllocationInTurn([&](long nth) {
        Zem_Channel* channel = nullptr;
        bool reached = false;
        {
            FailingNthAllocation failing(nth);
            EXPECT_NO_THROW(channel = InitDLL());
            reached = failing.Reached();
        }
        if (channel != nullptr) {
            auto* registry = static_cast<Oru_InterfaceUnique*>(channel);
            EXPECT_NE(registry->interfaceManagement, nullptr) << "at " << nth;
            EXPECT_NE(registry->GetProfiler(), nullptr) << "at " << nth;
        }
        EXPECT_EQ(channel == nullptr, reached) << "only a failure gives null, at " << nth;
        delete channel;
        return reached;
    });
    globalEngine = nullptr;
    Report("InitDLL", points);
    EXPECT_EQ(points, 3) << "the channel, its InterfaceManagement and its ProfileOO";
}

}  // namespace
