// DiskFaultsTest.cpp - What lies on disk never crashes or stalls the host: definitions loaded as
// the module loads them, through the stand-in host's real Directory module and group loading, on
// temporary trees with FIFOs, sockets, devices, directories and links named like group files, a
// tree deeper than the path limit, names too long to compose, files that change between the
// steps of a scan, and copies into the project that cannot be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "DefinitionTestSupport.h"
#include "ReliabilityPlatform.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "Watchdog.h"
#include "registry/Oru_InterfaceUnique.h"

namespace {

using Paths = std::vector<std::string>;

// A definition group file the host loads: its header, its definition channel, comment lines
// up to about padding bytes, and the trailer.
std::string DefinitionText(uint32_t group, size_t padding = 0) {
    std::string body = GroupHeader(group) + "Channel Definition\n";
    while (body.size() < padding) body += "# " + std::string(60, 'p') + "\n";
    return DefinitionFileBytes(TestGuid(group), body);
}

// A Unix socket bound at path for the life of the object (POSIX only).
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd(testplatform::BindSocket(path)) {}
    ~BoundSocket() { testplatform::CloseSocket(fd); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool Bound() const { return fd >= 0; }

private:
    int fd;
};

class DiskFaults : public RealHostFixture {
protected:
    std::string Definition(const std::vector<std::string>& parts, uint32_t group) {
        return tree.Write(parts, DefinitionText(group));
    }
    // Asks the registry for a class of the group, as a class channel would: the group file is
    // looked for in the project, then in the host's tree (and copied into the project).
    void Request(uint32_t group) {
        EXPECT_EQ(registry->GetOrInitInterfaceComb(TestClassDef(group, 900)), nullptr)
            << "the group files define no classes";
    }
    // Every file below the project directory left behind by an unfinished save: anything but
    // the group files and companions the tests make (a save's temporary name has neither
    // extension) and a file in the place of the Include directory.
    Paths Temporaries() const {
        Paths found;
        std::error_code ignored;
        for (const auto& item :
             std::filesystem::recursive_directory_iterator(tree.Path({"proj"}), ignored)) {
            const std::string name = item.path().filename().string();
            const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
            if (item.is_regular_file(ignored) && extension != ".CGR" && extension != ".iGR" &&
                item.path() != tree.Path({"proj", "Include"})) {
                found.push_back(name);
            }
        }
        return found;
    }
    // The one message of sink C, which must concern path.
    void ExpectOneMessageAbout(const std::string& path) {
        const Paths lines = SinkC();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0].rfind(path + ":", 0), 0u) << lines[0];
    }

    Watchdog watchdog;
};

// FIFOs, sockets and symbolic links, which Windows lacks.
constexpr bool kPosixFiles = testplatform::kHasFifos;

TEST_F(DiskFaults, NamesLikeGroupFilesThatAreNoRegularFileAreNeverLoadedAndTheRestIs) {
    OpenProject();
    const std::string a = Definition({"proj", "A.CGR"}, 1);
    const std::string inner = Definition({"proj", "folder.CGR", "B.CGR"}, 2);
    const std::string z = Definition({"proj", "Z.CGR"}, 3);
    // Names of what is no regular file, asked for by name below: on POSIX a FIFO, a socket, a
    // link to the null device, a dangling link and a link to itself, all in the tree (with a
    // link back up in the folder); on Windows the null device. The project directory on both.
    Paths special;
    std::optional<BoundSocket> bound;
    if (kPosixFiles) {
        const std::string fifo = tree.Path({"proj", "pipe.CGR"});
        ASSERT_TRUE(testplatform::MakeFifo(fifo));
        const std::string sock = tree.Path({"proj", "sock.CGR"});
        bound.emplace(sock);
        ASSERT_TRUE(bound->Bound());
        const std::string device = tree.Path({"proj", "null.CGR"});
        ASSERT_TRUE(testplatform::MakeSymbolicLink("/dev/null", device));
        const std::string dangling = tree.Path({"proj", "dangling.CGR"});
        ASSERT_TRUE(testplatform::MakeSymbolicLink(tree.Path({"proj", "nowhere.CGR"}), dangling));
        const std::string loop = tree.Path({"proj", "loop.CGR"});
        ASSERT_TRUE(testplatform::MakeSymbolicLink(loop, loop));
        ASSERT_TRUE(testplatform::MakeSymbolicLink("..", tree.Path({"proj", "folder.CGR", "up"})));
        special = {fifo, sock, device, dangling, loop};
    } else {
        special = {testplatform::MakeSpecialFile("")};
    }
    special.push_back(tree.Path({"proj"}));

    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{a, z, inner}));
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());

    // Asked for by name, the host refuses each at once with one message naming it.
    for (const std::string& path : special) {
        SCOPED_TRACE(path);
        engine->messageSinkC.Clear();
        EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
        ExpectOneMessageAbout(path);
        EXPECT_NE(SinkC().front().find(": cannot be read: "), std::string::npos);
    }
}

TEST_F(DiskFaults, ADeviceNodeNamedLikeAGroupFileIsPassedOver) {
    IU_SKIP_ON_WINDOWS("device nodes are POSIX");
    const std::string device = tree.Path({"proj", "dev.CGR"});
    tree.MakeDirectory({"proj"});
    std::string error;
    if (!reliabilityplatform::MakeDeviceNode(device, error)) {
        GTEST_SKIP() << "device nodes cannot be made here: " << error;
    }
    OpenProject();
    const std::string a = Definition({"proj", "A.CGR"}, 1);
    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, Paths{a});
    engine->messageSinkC.Clear();
    EXPECT_EQ(engine->LoadChannelGroup(device.c_str(), 0), nullptr);
    ExpectOneMessageAbout(device);
}

TEST_F(DiskFaults, ATreeDeeperThanThePathLimitIsWalkedAsFarAsItsPathsFitAndTheWalkEnds) {
    OpenProject();
    const std::string z = Definition({"proj", "zz", "Z.CGR"}, 3);
    // Levels of ten-character names past every path limit of the platform, with a definition
    // near the top, one whose path is too long (over 330 characters), and one at the bottom.
    constexpr char kName[] = "d123456789";
    const int levels = reliabilityplatform::kDeepTreeLevels;
    const std::map<int, reliabilityplatform::DeepFile> files = {
        {3, {"S.CGR", DefinitionText(1)}},
        {30, {"D.CGR", DefinitionText(4)}},
        {levels, {"D.CGR", DefinitionText(2)}}};
    std::string error;
    ASSERT_TRUE(reliabilityplatform::MakeDeepTree(tree.Path({"proj"}), kName, levels, files, error))
        << error;

    registry->LoadAllProjectFiles();
    const std::string shallow = tree.Path({"proj", kName, kName, kName, "S.CGR"});
    EXPECT_EQ(engine->loads, (Paths{shallow, z}));
    EXPECT_TRUE(SinkC().empty());
}

TEST_F(DiskFaults, NamesWhosePathsWouldPassTheLimitAreSkippedWholeAndNothingIsCut) {
    // The project lies in a directory whose path is 200 characters long.
    const std::string folder(200 - tree.Path({"proj"}).size() - 1, 'p');
    const std::string base = tree.Path({"proj", folder});
    ASSERT_EQ(base.size(), 200u);
    OpenProject({"proj", folder, "Project.CGR"});
    auto name = [](char c, size_t length) { return std::string(length - 4, c) + ".CGR"; };
    const std::string fits = Definition({"proj", folder, name('a', 57)}, 1);
    ASSERT_EQ(fits.size(), 258u);
    Definition({"proj", folder, name('b', 58)}, 2);
    Definition({"proj", folder, std::string(58, 'd'), "x.CGR"}, 3);
    const std::string after = Definition({"proj", folder, "zz", "z.CGR"}, 4);
    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{fits, after}));

    // A host definition whose copy would need a longer path is neither copied nor loaded.
    engine->loads.clear();
    Host({name('h', 60)}, DefinitionText(5));
    Request(5);
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_FALSE(
        Exists(base + kPathSeparatorText + "Include" + kPathSeparatorText + name('h', 60)));
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_TRUE(SinkC().empty());
}

TEST_F(DiskFaults, AHostDefinitionIsCopiedIntoAProjectWhosePathLeavesRoomForItsNameAlone) {
    // The project lies where the copy's path is 258 characters long, the most a path text
    // holds: the copy, written under a temporary name first, must fit there all the same.
    const std::string name = "Shapes.CGR";
    const std::string folder(258 - tree.Path({"proj"}).size() - 1 - (1 + 7 + 1 + name.size()), 'p');
    OpenProject({"proj", folder, "Project.CGR"});
    const std::string copy = tree.Path({"proj", folder, "Include", name});
    ASSERT_EQ(copy.size(), 258u);
    const std::string bytes = DefinitionText(2);
    Host({name}, bytes);
    Host({"Shapes.iGR"}, "companion");
    Request(2);
    EXPECT_EQ(engine->loads, Paths{copy});
    EXPECT_TRUE(GroupLoaded(2));
    EXPECT_EQ(ReadWholeFile(copy), bytes);
    EXPECT_EQ(ReadWholeFile(tree.Path({"proj", folder, "Include", "Shapes.iGR"})), "companion");
    EXPECT_TRUE(Temporaries().empty()) << ::testing::PrintToString(Temporaries());
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());
}

// ---- Files that change between the steps of a scan ----

enum class Change { Vanishes, Shrinks };
enum class Moment { BeforeItsTrailerIsRead, BeforeItIsRanked, BeforeItIsLoaded };

struct ChangeCase {
    const char* name;
    Change change;
    Moment moment;
    bool loadTried;  // the file was listed, so its load is tried and the host reports why it fails
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The file the Win32 layer changes when it is first met at the chosen step.
struct PendingChange {
    std::string path;
    Change change = Change::Vanishes;
    bool done = false;

    void ApplyTo(const char* name) {
        if (done || name == nullptr || path != name) return;
        done = true;
        if (change == Change::Vanishes) {
            std::remove(name);
        } else {
            std::error_code failure;
            std::filesystem::resize_file(name, 20, failure);  // too short to hold a trailer
            EXPECT_FALSE(failure) << failure.message();
        }
    }
};
PendingChange pending;

DWORD ChangeThenAttributes(LPCSTR name) {
    pending.ApplyTo(name);
    return Win32Layer_Defaults()->getFileAttributes(name);
}

// Only the ranking open asks for no sharing at all.
HANDLE ChangeThenOpen(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                      DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (share == 0) pending.ApplyTo(name);
    return Win32Layer_Defaults()->createFile(name, access, share, security, disposition, flags,
                                             templateFile);
}

class ChangingFiles : public DiskFaults, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangingFiles, AFileThatChangesBetweenListingAndLoadingIsNeverHalfReadAndTheRestLoads) {
    const ChangeCase& c = GetParam();
    OpenProject();
    const std::string a = Definition({"proj", "A.CGR"}, 1);
    const std::string b = Definition({"proj", "B.CGR"}, 2);
    const std::string later = Definition({"proj", "C.CGR"}, 3);
    pending = PendingChange{b, c.change, false};
    switch (c.moment) {
        case Moment::BeforeItsTrailerIsRead:
            Win32Layer_Calls()->getFileAttributes = ChangeThenAttributes;
            break;
        case Moment::BeforeItIsRanked:
            Win32Layer_Calls()->createFile = ChangeThenOpen;
            break;
        case Moment::BeforeItIsLoaded:
            engine->realLoading = false;
            engine->loadInstead = [this](const char* path) {
                pending.ApplyTo(path);
                return engine->StandInEngine::LoadChannelGroup(path, 0);
            };
            break;
    }
    registry->LoadAllProjectFiles();
    Win32Layer_Restore();
    EXPECT_TRUE(pending.done);
    EXPECT_EQ(engine->loads, c.loadTried ? (Paths{a, b, later}) : (Paths{a, later}));
    EXPECT_TRUE(GroupLoaded(1));
    EXPECT_FALSE(GroupLoaded(2));
    EXPECT_TRUE(GroupLoaded(3));
    if (c.loadTried) {
        ExpectOneMessageAbout(b);
    } else {
        EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangingFiles,
    ::testing::Values(
        ChangeCase{"VanishesBeforeItsTrailerIsRead", Change::Vanishes,
                   Moment::BeforeItsTrailerIsRead, false},
        ChangeCase{"ShrinksBeforeItsTrailerIsRead", Change::Shrinks, Moment::BeforeItsTrailerIsRead,
                   false},
        ChangeCase{"VanishesBeforeItIsRanked", Change::Vanishes, Moment::BeforeItIsRanked, false},
        ChangeCase{"ShrinksBeforeItIsRanked", Change::Shrinks, Moment::BeforeItIsRanked, true},
        ChangeCase{"VanishesBeforeItIsLoaded", Change::Vanishes, Moment::BeforeItIsLoaded, true},
        ChangeCase{"ShrinksBeforeItIsLoaded", Change::Shrinks, Moment::BeforeItIsLoaded, true}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// ---- Copies into the project that cannot be made ----

enum class CopyFault { IncludeIsAFile, WriteFails, SourceRemoved };

struct CopyCase {
    const char* name;
    CopyFault fault;
    bool laterCopiesWork;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

std::string removedSource;

// The project's Include directory is made just before the files are read: the source goes then.
BOOL RemoveSourceThenCreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
    std::remove(removedSource.c_str());
    return Win32Layer_Defaults()->createDirectory(path, security);
}

class FailedCopies : public DiskFaults, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FailedCopies, LeaveNoPartialFileLoadNothingAndLaterRequestsStillWork) {
    const CopyCase& c = GetParam();
    if (c.fault == CopyFault::WriteFails) {
        IU_SKIP_ON_WINDOWS("no per-process file size limit (RLIMIT_FSIZE)");
    }
    OpenProject();
    const std::string a = Definition({"proj", "A.CGR"}, 1);
    const std::string shapes = Host({"Shapes.CGR"}, DefinitionText(2, 8000));
    Host({"Shapes.iGR"}, "companion");
    Host({"Small.CGR"}, DefinitionText(3));
    const std::string include = tree.Path({"proj", "Include"});
    switch (c.fault) {
        case CopyFault::IncludeIsAFile:
            tree.Write({"proj", "Include"}, "a file, not a directory");
            break;
        case CopyFault::SourceRemoved:
            removedSource = shapes;
            Win32Layer_Calls()->createDirectory = RemoveSourceThenCreateDirectory;
            break;
        case CopyFault::WriteFails:
            break;
    }
    if (c.fault == CopyFault::WriteFails) {
        // Under a file-size limit smaller than the definition, in a child: what it leaves on
        // disk is what counts, and the parent keeps its own limits.
        const int loaded = reliabilityplatform::RunUnderFileSizeLimit(4096, [&] {
            Request(2);
            return (GroupLoaded(2) ? 1 : 0) | (engine->loads.empty() ? 0 : 2);
        });
        EXPECT_EQ(loaded, 0) << "1: the group was loaded, 2: a load was tried";
    } else {
        Request(2);
        Win32Layer_Restore();
        EXPECT_TRUE(engine->loads.empty()) << "neither the copy nor the host's file is loaded";
    }
    EXPECT_FALSE(GroupLoaded(2));
    EXPECT_FALSE(Exists(include + kPathSeparatorText + "Shapes.CGR"));
    EXPECT_TRUE(Temporaries().empty()) << ::testing::PrintToString(Temporaries());
    if (c.fault == CopyFault::IncludeIsAFile) {
        EXPECT_EQ(ReadWholeFile(include), "a file, not a directory");
    }

    // The rest of the project still loads, and other host definitions are still copied.
    registry->LoadAllProjectFiles();
    EXPECT_TRUE(GroupLoaded(1));
    Request(3);
    EXPECT_EQ(GroupLoaded(3), c.laterCopiesWork);
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedCopies,
    ::testing::Values(CopyCase{"AFileHasTheIncludeDirectorysName", CopyFault::IncludeIsAFile,
                               false},
                      CopyCase{"TheWriteFailsUnderAFileSizeLimit", CopyFault::WriteFails, true},
                      CopyCase{"TheSourceIsRemovedBeforeItIsRead", CopyFault::SourceRemoved, true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

}  // namespace
