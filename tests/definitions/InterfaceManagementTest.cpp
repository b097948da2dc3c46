// InterfaceManagementTest.cpp - Project tracking, loading by group GUID from the project or the
// host's Include tree, and copying host definitions into the project, on real temporary trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "FileSaves.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "definitions/InterfaceManagement.h"

namespace {

using Paths = std::vector<std::string>;

class Management : public DefinitionsFixture {
protected:
    void SetUp() override {
        DefinitionsFixture::SetUp();
        projectFile = tree.Write({"proj", "Project.CGR"}, "the project's own group file");
    }
    // Makes a group of that file name (null: none) and GUID the engine's current project.
    void SetProject(const std::string& fileName, const GUID& guid) {
        SetProject(fileName.c_str(), guid);
    }
    void SetProject(const char* fileName, const GUID& guid) {
        if (projectSlot >= 0) engine->RemoveChannelGroup(projectSlot);
        projectSlot = engine->AddChannelGroup(new StandInChannelGroup(fileName, guid));
        manager.projectIndex = projectSlot;
    }
    std::string HostFile(const std::vector<std::string>& parts, const std::string& bytes) {
        std::vector<std::string> full = {"app", "Include"};
        full.insert(full.end(), parts.begin(), parts.end());
        return tree.Write(full, bytes);
    }
    std::string ProjectInclude(const std::string& name) const {
        return tree.Path({"proj", "Include", name});
    }
    // Names in the project's Include directory, sorted.
    Paths ProjectIncludeNames() const {
        Paths names;
        std::error_code ignored;
        for (const auto& item :
             std::filesystem::directory_iterator(tree.Path({"proj", "Include"}), ignored)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    size_t Scans() const { return manager.script.patternsRead.size(); }

    InterfaceManagement management;
    std::string projectFile;
    int projectSlot = -1;
};

TEST_F(Management, ALoadingGroupPathThatDoesNotFitIsNoPathAndNullChangesNothing) {
    const std::string fits(258, 'q');
    management.SetLoadingGroup(fits.c_str());
    EXPECT_EQ(std::string(management.loadingGroupPath), fits);
    // Cut to 258 characters it would name another file, in an ancestor of its directory.
    management.SetLoadingGroup((fits + "q").c_str());
    EXPECT_EQ(std::string(management.loadingGroupPath), "");
    management.SetLoadingGroup(projectFile.c_str());
    management.SetLoadingGroup(nullptr);
    EXPECT_EQ(std::string(management.loadingGroupPath), projectFile);
}

TEST_F(Management, WithoutAProjectTheLoadingGroupsTreeIsScannedOnceAndThenLeftAlone) {
    const std::string a = tree.Write({"proj", "a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    management.SetLoadingGroup(projectFile.c_str());
    management.RefreshProject();
    EXPECT_TRUE(management.projectScanned);
    EXPECT_EQ(management.projectScan.GetRootDirectory(), tree.Path({"proj"}));
    EXPECT_EQ(EntryPaths(management.projectScan.entries), Paths{a});
    EXPECT_EQ(std::string(management.currentProjectPath), projectFile);

    tree.Write({"proj", "b.CGR"}, DefinitionFileBytes(TestGuid(2)));
    const size_t scans = Scans();
    management.RefreshProject();
    EXPECT_EQ(Scans(), scans);
    EXPECT_EQ(EntryPaths(management.projectScan.entries), Paths{a});
}

TEST_F(Management, WithoutAProjectAnUnscannableLoadingGroupPathIsTriedAgain) {
    management.RefreshProject();
    EXPECT_FALSE(management.projectScanned) << "no loading group yet";
    management.SetLoadingGroup(projectFile.c_str());
    management.RefreshProject();
    EXPECT_TRUE(management.projectScanned);
}

struct ProjectChange {
    const char* what;
    std::string fileName;
    GUID guid;
    bool rescanned;
};

TEST_F(Management, TheProjectTreeIsRescannedWhenTheProjectsGuidOrFileNameChanges) {
    const std::string other = tree.Write({"other", "Other.CGR"}, "another project");
    const std::vector<ProjectChange> changes = {
        {"the same project", projectFile, TestGuid(50), false},
        {"the name in other letter case", tree.Path({"proj", "PROJECT.cgr"}), TestGuid(50), false},
        {"another GUID, the same name", projectFile, TestGuid(51), true},
        {"another name, the same GUID", other, TestGuid(51), true},
    };
    SetProject(projectFile, TestGuid(50));
    management.RefreshProject();
    ASSERT_TRUE(management.projectScanned);
    EXPECT_TRUE(GuidEquals(management.projectGuid, TestGuid(50)));
    EXPECT_EQ(std::string(management.projectFileName), projectFile);
    for (const ProjectChange& change : changes) {
        SCOPED_TRACE(change.what);
        SetProject(change.fileName, change.guid);
        const size_t scans = Scans();
        management.RefreshProject();
        EXPECT_EQ(Scans() > scans, change.rescanned);
        EXPECT_EQ(std::string(management.currentProjectPath), change.fileName);
        if (change.rescanned) {
            EXPECT_TRUE(GuidEquals(management.projectGuid, change.guid));
            EXPECT_EQ(std::string(management.projectFileName), change.fileName);
        }
    }
    EXPECT_EQ(management.projectScan.GetRootDirectory(), tree.Path({"other"}));
}

TEST_F(Management, AProjectWithoutAFileNameOrAUsableDirectoryRecordsNothing) {
    management.SetLoadingGroup(projectFile.c_str());
    const std::string shortName = std::string("ab") + kPathSeparatorText + "x.CGR";
    for (const char* fileName : {static_cast<const char*>(nullptr), shortName.c_str()}) {
        SCOPED_TRACE(fileName ? fileName : "no file name");
        SetProject(fileName, TestGuid(60));
        management.RefreshProject();
        EXPECT_FALSE(management.projectScanned);
        EXPECT_TRUE(GuidIsZero(management.projectGuid));
        EXPECT_EQ(std::string(management.projectFileName), "");
    }
    EXPECT_EQ(Scans(), 0u);
}

TEST_F(Management, AProjectDefinitionIsLoadedFromTheProjectWithoutLookingAtTheHostTree) {
    const std::string a = tree.Write({"proj", "lib", "a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    HostFile({"a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    SetProject(projectFile, TestGuid(50));
    management.LoadGroupForInterface(InterfaceDef{TestGuid(1), TestGuid(100)});
    EXPECT_EQ(engine->loads, Paths{a});
    EXPECT_FALSE(management.includeScanned);
}

TEST_F(Management, AHostOnlyDefinitionIsCopiedWithItsCompanionIntoTheProjectAndTheCopyLoaded) {
    for (const bool withCompanion : {true, false}) {
        SCOPED_TRACE(withCompanion ? "with companion" : "without companion");
        std::filesystem::remove_all(tree.Path({"app", "Include"}));
        std::filesystem::remove_all(tree.Path({"proj", "Include"}));
        engine->loads.clear();
        InterfaceManagement fresh;
        const std::string bytes = DefinitionFileBytes(TestGuid(2), std::string(3000, 's'));
        HostFile({"shapes", "Shapes.CGR"}, bytes);
        if (withCompanion) HostFile({"shapes", "Shapes.iGR"}, "companion bytes");
        SetProject(projectFile, TestGuid(50));

        fresh.LoadGroupForClass(ClassDef{TestGuid(2), TestGuid(200)});
        EXPECT_EQ(engine->loads, Paths{ProjectInclude("Shapes.CGR")});
        EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.CGR")), bytes);
        if (withCompanion) {
            EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.iGR")), "companion bytes");
            EXPECT_EQ(ProjectIncludeNames(), (Paths{"Shapes.CGR", "Shapes.iGR"}));
        } else {
            EXPECT_EQ(ProjectIncludeNames(), Paths{"Shapes.CGR"});
        }
        EXPECT_TRUE(fresh.projectScanned);
        EXPECT_NE(fresh.projectScan.FindEntry(TestGuid(2)), nullptr);
    }
}

TEST_F(Management, WithoutAUsableProjectDirectoryTheHostFileIsLoadedWhereItLies) {
    const std::string host = HostFile({"sub", "Shapes.CGR"}, DefinitionFileBytes(TestGuid(2)));
    management.LoadGroupForInterface(InterfaceDef{TestGuid(2), TestGuid(100)});
    EXPECT_EQ(engine->loads, Paths{host});
    EXPECT_FALSE(Exists(tree.Path({"proj", "Include"})));
}

TEST_F(Management, ACopyIsNeverWrittenOutsideTheScannedProjectTree) {
    // The first loading group lies in a directory too short to scan; the next one is scanned.
    const std::string host = HostFile({"Shapes.CGR"}, DefinitionFileBytes(TestGuid(2)));
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    const std::string shortPath = std::string("ab") + kPathSeparatorText + "x.CGR";
    management.SetLoadingGroup(shortPath.c_str());
    management.RefreshProject();
    management.SetLoadingGroup(projectFile.c_str());
    management.LoadGroupForInterface(InterfaceDef{TestGuid(2), TestGuid(100)});
    EXPECT_FALSE(Exists(tree.Path({"ab"})));
    EXPECT_EQ(engine->loads, Paths{host});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST_F(Management, PathTextsCompareAsTheFileSystemComparesNames) {
    EXPECT_TRUE(SamePathText("Proj/Sub", "Proj/Sub"));
    EXPECT_FALSE(SamePathText("Proj/Sub", "Proj/Su"));
    EXPECT_EQ(SamePathText("Proj/Sub", "pROJ/sUB"), !kPathCaseMatters);
    // Every letter folds, and nothing beside the letters does.
    const char upper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char lower[] = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(SamePathText(upper, lower), !kPathCaseMatters);
    EXPECT_TRUE(SameTextIgnoringCase(upper, lower));
    for (const char* other : {"@", "[", "`", "{"}) {
        EXPECT_FALSE(SameTextIgnoringCase(other, std::string(1, other[0] ^ 0x20).c_str()));
        EXPECT_FALSE(SamePathText(other, std::string(1, other[0] ^ 0x20).c_str()));
    }
}

TEST_F(Management, AProjectReportedInAnotherCaseIsItsOwnDirectoryWhereCaseDoesNotMatter) {
    const std::string host = HostFile({"Shapes.CGR"}, DefinitionFileBytes(TestGuid(2)));
    SetProject(projectFile, TestGuid(50));
    management.RefreshProject();
    // The same GUID under a name differing in case only: not a new project, so not rescanned.
    SetProject(tree.Path({"PROJ", "Project.CGR"}), TestGuid(50));
    management.LoadGroupForClass(ClassDef{TestGuid(2), TestGuid(200)});
    ASSERT_EQ(engine->loads.size(), 1u);
    if (kPathCaseMatters) {
        // Another directory than the one scanned: nothing is copied there, the host file loads.
        EXPECT_EQ(engine->loads, Paths{host});
        EXPECT_TRUE(ProjectIncludeNames().empty());
    } else {
        EXPECT_EQ(ProjectIncludeNames(), Paths{"Shapes.CGR"});
        EXPECT_TRUE(SamePathText(engine->loads[0].c_str(), ProjectInclude("Shapes.CGR").c_str()))
            << engine->loads[0];
    }
}

TEST_F(Management, AProjectRootOfTwoToFourCharactersIsNoDirectoryToCopyInto) {
    const std::string host = HostFile({"Shapes.CGR"}, DefinitionFileBytes(TestGuid(2)));
    for (const std::string root : {"a", "ab", "abc"}) {
        SCOPED_TRACE(root);
        engine->loads.clear();
        InterfaceManagement fresh;
        SetProject(kPathSeparatorText + root + kPathSeparatorText + "P.CGR", TestGuid(50));
        fresh.LoadGroupForClass(ClassDef{TestGuid(2), TestGuid(200)});
        EXPECT_EQ(engine->loads, Paths{host});
    }
}

TEST_F(Management, WithoutAProjectTheTreeScannedIsTheLoadingGroupsEvenAfterAProjectWasSeen) {
    // A project whose directory is too short to scan leaves its path as the current one.
    SetProject(std::string(kPathSeparatorText) + "a" + kPathSeparatorText + "P.CGR", TestGuid(50));
    management.RefreshProject();
    ASSERT_FALSE(management.projectScanned);
    manager.projectIndex = -1;
    const std::string definition = tree.Write({"proj", "a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    management.SetLoadingGroup(projectFile.c_str());
    management.LoadGroupForClass(ClassDef{TestGuid(1), TestGuid(100)});
    EXPECT_EQ(engine->loads, Paths{definition});
}

TEST_F(Management, TheHostTreeIsScannedOnTheFirstMissAndNeverAgain) {
    SetProject(projectFile, TestGuid(50));
    management.LoadGroupForInterface(InterfaceDef{TestGuid(3), TestGuid(100)});
    EXPECT_TRUE(management.includeScanned);
    EXPECT_EQ(management.includeScan.GetRootDirectory(), tree.Path({"app", "Include"}));
    HostFile({"Late.CGR"}, DefinitionFileBytes(TestGuid(3)));
    management.LoadGroupForInterface(InterfaceDef{TestGuid(3), TestGuid(100)});
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_FALSE(Exists(tree.Path({"proj", "Include"})));
}

TEST_F(Management, LoadAllProjectFilesLoadsTheProjectTreeAndNeverTheHostTree) {
    const std::string a = tree.Write({"proj", "a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    HostFile({"b.CGR"}, DefinitionFileBytes(TestGuid(2)));
    SetProject(projectFile, TestGuid(50));
    management.LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, Paths{a});
    EXPECT_FALSE(management.includeScanned);
}

// ---- Copies that cannot be made ----

class FailedCopy : public Management {
protected:
    void SetUp() override {
        Management::SetUp();
        hostFile =
            HostFile({"Shapes.CGR"}, DefinitionFileBytes(TestGuid(2), std::string(8000, 'x')));
        HostFile({"Shapes.iGR"}, "companion");
        SetProject(projectFile, TestGuid(50));
    }
    void Request() { management.LoadGroupForInterface(InterfaceDef{TestGuid(2), TestGuid(100)}); }
    std::string hostFile;
};

TEST_F(FailedCopy, AFileInThePlaceOfTheIncludeDirectoryStopsTheCopyAndTheLoad) {
    tree.Write({"proj", "Include"}, "a file, not a directory");
    Request();
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_EQ(ReadWholeFile(tree.Path({"proj", "Include"})), "a file, not a directory");
}

TEST_F(FailedCopy, AWriteThatFailsLeavesNoPartialFileAndLoadsNothing) {
    IU_SKIP_ON_WINDOWS("no limit on the size of the files a process writes (RLIMIT_FSIZE)");
    uint64_t old = 0;
    ASSERT_TRUE(testplatform::SetFileSizeLimit(4096, old));
    Request();
    ASSERT_TRUE(testplatform::SetFileSizeLimit(old, old));
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_EQ(ProjectIncludeNames(), Paths{"Shapes.iGR"}) << "only the small companion went in";
}

TEST_F(FailedCopy, ASourceRemovedBeforeTheCopyCopiesAndLoadsNothing) {
    static std::string* doomed = nullptr;
    doomed = &hostFile;
    // The Include directory is made just before the files are read: remove the source then.
    Win32Layer_Calls()->createDirectory = [](LPCSTR path, LPSECURITY_ATTRIBUTES security) {
        std::remove(doomed->c_str());
        return Win32Layer_Defaults()->createDirectory(path, security);
    };
    Request();
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_EQ(ProjectIncludeNames(), Paths{"Shapes.iGR"});
}

TEST_F(FailedCopy, WhileTheProjectScanIsCutShortForMemoryNothingIsTakenFromTheHostTree) {
    tree.Write({"proj", "a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    // Every file of the project tree fails to open for memory; the host tree's open.
    Win32Layer_Calls()->createFile = [](LPCSTR path, DWORD access, DWORD share,
                                        LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flags, HANDLE templateFile) -> HANDLE {
        if (std::string(path).find(std::string(kPathSeparatorText) + "proj" + kPathSeparatorText) !=
            std::string::npos) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return INVALID_HANDLE_VALUE;
        }
        return Win32Layer_Defaults()->createFile(path, access, share, security, disposition, flags,
                                                 templateFile);
    };
    Request();
    EXPECT_TRUE(management.projectScan.CutShort());
    EXPECT_FALSE(management.includeScanned);
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_FALSE(Exists(tree.Path({"proj", "Include"})));
}

TEST_F(FailedCopy, AHostFileThatLostItsTrailerNeverReplacesAProjectFileWithoutOne) {
    tree.Write({"proj", "Include", "Shapes.CGR"}, "the project's own, no trailer");
    static std::string* source = nullptr;
    source = &hostFile;
    // Just before the copy reads it, the host file loses its trailer.
    Win32Layer_Calls()->createDirectory = [](LPCSTR path, LPSECURITY_ATTRIBUTES security) {
        TempTree::WriteAt(*source, "the host's, no trailer either");
        return Win32Layer_Defaults()->createDirectory(path, security);
    };
    Request();
    EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.CGR")), "the project's own, no trailer");
    EXPECT_TRUE(engine->loads.empty());
}

TEST_F(FailedCopy, ACopyThatThrowsIsContained) {
    Win32Layer_Calls()->createDirectory = [](LPCSTR, LPSECURITY_ATTRIBUTES) -> BOOL {
        throw std::runtime_error("the host's file services failed");
    };
    EXPECT_NO_THROW(Request());
    EXPECT_TRUE(engine->loads.empty());
}

// Refuses the save numbered refused (from 1) of those that start while it is set, as a full
// disk or a process ended at that moment would leave it.
class RefusingSaves : public FileSaveWatch {
public:
    explicit RefusingSaves(int refused) : refused(refused) { SetFileSaveWatch(this); }
    ~RefusingSaves() override { SetFileSaveWatch(nullptr); }
    bool Starting(const std::string& target) override {
        started.push_back(target);
        if (static_cast<int>(started.size()) != refused) return true;
        testplatform::SetNoSpaceError();
        return false;
    }
    std::vector<std::string> started;

private:
    int refused;
};

TEST_F(FailedCopy, ACopyCutShortBetweenItsTwoFilesIsMadeWholeByTheNextRequest) {
    {
        const RefusingSaves secondSave(2);
        Request();
        EXPECT_EQ(secondSave.started.size(), 2u);
    }
    // The group is not visible in the project while one of its two files is missing.
    EXPECT_EQ(ProjectIncludeNames(), Paths{"Shapes.iGR"});
    EXPECT_TRUE(engine->loads.empty());

    InterfaceManagement later;  // a later run, on the same project
    later.LoadGroupForInterface(InterfaceDef{TestGuid(2), TestGuid(100)});
    EXPECT_EQ(ProjectIncludeNames(), (Paths{"Shapes.CGR", "Shapes.iGR"}));
    EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.CGR")), ReadWholeFile(hostFile));
    EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.iGR")), "companion");
    EXPECT_EQ(engine->loads, Paths{ProjectInclude("Shapes.CGR")});
}

TEST_F(FailedCopy, ACompanionThatCannotBeReadIsLeftOutAndTheDefinitionCopied) {
    ASSERT_EQ(std::remove(tree.Path({"app", "Include", "Shapes.iGR"}).c_str()), 0);
    tree.MakeDirectory({"app", "Include", "Shapes.iGR"});  // no file to read
    Request();
    EXPECT_EQ(ProjectIncludeNames(), Paths{"Shapes.CGR"});
    EXPECT_EQ(engine->loads, Paths{ProjectInclude("Shapes.CGR")});
}

TEST_F(FailedCopy, AnIncludeThatIsALinkIsNotWrittenThroughAndTheGroupNotLoaded) {
    const std::string outside = tree.MakeDirectory({"elsewhere"});
    if (!testplatform::MakeDirectoryLink(outside, tree.Path({"proj", "Include"}))) {
        GTEST_SKIP() << "directory links cannot be made here";
    }
    Request();
    EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing lands outside the project";
    EXPECT_TRUE(engine->loads.empty()) << ::testing::PrintToString(engine->loads);
}

TEST_F(FailedCopy, AFileOfAnotherGroupInTheProjectIncludeIsNeverReplaced) {
    const std::string own = DefinitionFileBytes(TestGuid(9), "the project's own shapes");
    tree.Write({"proj", "Include", "Shapes.CGR"}, own);
    tree.Write({"proj", "Include", "Shapes.iGR"}, "the project's own companion");
    Request();
    EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.CGR")), own);
    EXPECT_EQ(ReadWholeFile(ProjectInclude("Shapes.iGR")), "the project's own companion");
    EXPECT_TRUE(engine->loads.empty());
}

// ---- Re-entrant loads ----

TEST_F(Management, ANestedRequestThatCopiesAndRescansDuringLoadAllLoadsEverythingOnce) {
    const std::string a = tree.Write({"proj", "a.CGR"}, DefinitionFileBytes(TestGuid(1)));
    const std::string b = tree.Write({"proj", "b.CGR"}, DefinitionFileBytes(TestGuid(2)));
    HostFile({"h.CGR"}, DefinitionFileBytes(TestGuid(3)));
    SetProject(projectFile, TestGuid(50));
    // Loading a asks for the host-only group 3: it is copied, the project list that LoadAll walks
    // is rebuilt, and the copy is loaded, all inside the outer walk.
    engine->onLoaded = [&](const std::string&, const GUID& loaded) {
        if (GuidEquals(loaded, TestGuid(1))) {
            management.LoadGroupForInterface(InterfaceDef{TestGuid(3), TestGuid(300)});
        }
    };
    management.LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{a, ProjectInclude("h.CGR"), b}));
    EXPECT_EQ(engine->pathsChangedDuringLoad, 0);
}

}  // namespace
