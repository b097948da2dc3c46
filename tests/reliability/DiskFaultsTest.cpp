// DiskFaultsTest.cpp - What lies on disk never crashes or stalls the host: definitions loaded as
// the module loads them, through the stand-in host's real Directory module and group loading, on
// temporary trees with FIFOs, sockets, devices, directories and links named like group files, a
// tree deeper than the path limit, names too long to compose, files that change between the
// steps of a scan, and copies into the project that cannot be made.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DefinitionTestSupport.h"
#include "TestGuids.h"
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

// A Unix socket bound at path for the life of the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        bound = fd >= 0 && path.size() < sizeof address.sun_path;
        if (bound) {
            path.copy(address.sun_path, path.size());
            bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
    }
    ~BoundSocket() {
        if (fd >= 0) close(fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool Bound() const { return bound; }

private:
    int fd;
    bool bound = false;
};

// Removes name below the directory parent, whatever its depth: every step is relative to an
// open directory, so paths longer than the system allows are no obstacle.
void RemoveBelow(int parent, const char* name) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parent, name, 0);
        return;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* item = readdir(dir)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            names.push_back(item->d_name);
        }
    }
    for (const std::string& child : names) RemoveBelow(fd, child.c_str());
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// Writes bytes to name in the open directory dir.
bool WriteAt(int dir, const char* name, const std::string& bytes) {
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return written;
}

// Runs body in a forked child and returns its exit status, -1 when it did not exit by itself.
int RunInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    // Every file below the project directory left behind by an unfinished save.
    Paths Temporaries() const {
        Paths found;
        std::error_code ignored;
        for (const auto& item :
             std::filesystem::recursive_directory_iterator(tree.Path({"proj"}), ignored)) {
            const std::string name = item.path().filename().string();
            if (name.find(".part-") != std::string::npos) found.push_back(name);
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

TEST_F(DiskFaults, NamesLikeGroupFilesThatAreNoRegularFileAreNeverLoadedAndTheRestIs) {
    OpenProject();
    const std::string a = Definition({"proj", "A.CGR"}, 1);
    const std::string inner = Definition({"proj", "folder.CGR", "B.CGR"}, 2);
    const std::string z = Definition({"proj", "Z.CGR"}, 3);
    const std::string fifo = tree.Path({"proj", "pipe.CGR"});
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sock = tree.Path({"proj", "sock.CGR"});
    BoundSocket bound(sock);
    ASSERT_TRUE(bound.Bound());
    const std::string device = tree.Path({"proj", "null.CGR"});
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    const std::string dangling = tree.Path({"proj", "dangling.CGR"});
    ASSERT_EQ(symlink(tree.Path({"proj", "nowhere.CGR"}).c_str(), dangling.c_str()), 0);
    const std::string loop = tree.Path({"proj", "loop.CGR"});
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    ASSERT_EQ(symlink("..", tree.Path({"proj", "folder.CGR", "up"}).c_str()), 0);

    registry->LoadAllProjectFiles();
    EXPECT_EQ(engine->loads, (Paths{a, z, inner}));
    EXPECT_TRUE(SinkC().empty()) << ::testing::PrintToString(SinkC());

    // Asked for by name, the host refuses each at once with one message naming it.
    for (const std::string& path : {fifo, sock, device, dangling, loop, tree.Path({"proj"})}) {
        SCOPED_TRACE(path);
        engine->messageSinkC.Clear();
        EXPECT_EQ(engine->LoadChannelGroup(path.c_str(), 0), nullptr);
        ExpectOneMessageAbout(path);
        EXPECT_NE(SinkC().front().find(": cannot be read: "), std::string::npos);
    }
}

TEST_F(DiskFaults, ADeviceNodeNamedLikeAGroupFileIsPassedOver) {
    const std::string device = tree.Path({"proj", "dev.CGR"});
    tree.MakeDirectory({"proj"});
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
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
    // 380 levels of ten-character names: the deepest path is over 4,100 characters long.
    constexpr int kLevels = 380;
    constexpr char kName[] = "d123456789";
    const int project = open(tree.Path({"proj"}).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(project, 0);
    struct Cleanup {
        int project;
        const char* name;
        ~Cleanup() {
            RemoveBelow(project, name);
            close(project);
        }
    } cleanup{project, kName};
    int level = dup(project);
    for (int depth = 1; depth <= kLevels && level >= 0; ++depth) {
        ASSERT_EQ(mkdirat(level, kName, 0755), 0) << "at depth " << depth;
        const int next = openat(level, kName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(level);
        level = next;
        // A definition near the top, one whose path is too long, and one at the bottom.
        const uint32_t group = depth == 3 ? 1 : depth == 30 ? 4 : depth == kLevels ? 2 : 0;
        if (group != 0) {
            ASSERT_TRUE(WriteAt(level, group == 1 ? "S.CGR" : "D.CGR", DefinitionText(group)));
        }
    }
    ASSERT_GE(level, 0);
    close(level);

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
            EXPECT_EQ(truncate(name, 20), 0);  // what is left cannot hold a trailer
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
        const int loaded = RunInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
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
