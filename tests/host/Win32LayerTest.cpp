// Win32LayerTest.cpp - The Windows file services and tick counter give Windows' results: on
// Windows these cases run against the system itself, elsewhere against the POSIX layer, so every
// case here is one where the two must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#endif

#include "HostTestSupport.h"
#include "TestPlatform.h"
#include "Win32FileApi.h"

namespace {

// Small files in a fresh temporary tree are opened, read, sought in and timed through the Windows
// file functions, and the results, error codes and positions are compared with those of Windows.
// Each failure's error code is read before another call can replace it. Cases that make sense on
// one system only skip themselves on the other, and bodies that need POSIX calls are compiled out
// on Windows as well. The tests share no files, but they do share the layer's table of functions,
// which is restored after each fixture test.
class Win32Layer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.Ok()); }
    // Runs after a failed assertion too, so a function replaced by one test does not reach the
    // next.
    void TearDown() override { Win32Layer_Restore(); }
    TempTree tree;
};

// Opens existing files only; a missing name fails and is not created. By default other readers are
// let in, but no writers.
HANDLE Open(const std::string& path, DWORD access = GENERIC_READ, DWORD share = FILE_SHARE_READ) {
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Joins the halves into one count of 100-nanosecond units. A high part of 2 and a low part of 0
// give 2 * 2^32 = 8589934592.
uint64_t Ticks(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Wine reports a file's last write time as its creation time, unlike Windows itself.
bool UnderWine() {
#if defined(_WIN32)
    // Wine's ntdll exports this function and Windows' own does not.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

TEST_F(Win32Layer, AttributesTellFilesDirectoriesAndWhichPartOfAMissingNameIsMissing) {
    const std::string file = tree.Write("a.CGR", "x");
    const struct {
        std::string path;
        DWORD attributes;
        DWORD error;  // when the attributes are INVALID_FILE_ATTRIBUTES
    } cases[] = {
        {file, FILE_ATTRIBUTE_ARCHIVE, 0},
        {tree.Root(), FILE_ATTRIBUTE_DIRECTORY, 0},
        {tree.Root() + kPathSeparatorText, FILE_ATTRIBUTE_DIRECTORY, 0},
        {tree.Path("none"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {tree.Path("none/a.CGR"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {file + kPathSeparatorText + "x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
        // The last error means something only after a failure, so the rows that succeed do not
        // look at it.
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
}

TEST_F(Win32Layer, AFileNobodyMayWriteIsReadOnly) {
    const std::string file = tree.Write("a.CGR", "x");
    namespace fs = std::filesystem;
    // All three write permissions are removed, since one that is left is enough to make the file
    // writable: below, giving back the owner's alone clears the read-only attribute.
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(file, write, fs::perm_options::remove);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(Win32Layer, FifosSocketsAndDevicesHaveNoAttributesAndNeverOpen) {
    IU_SKIP_ON_WINDOWS("FIFOs, sockets and device files are POSIX");
    const std::string fifo = tree.Path("pipe.CGR");
    ASSERT_TRUE(testplatform::MakeFifo(fifo));
    const int socket = testplatform::BindSocket(tree.Path("sock.CGR"));
    ASSERT_GE(socket, 0);
    for (const std::string& path : {fifo, tree.Path("sock.CGR"), std::string("/dev/null")}) {
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
        // The names do exist, so the error is neither of the two "not found" codes.
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << path;
        // Opening a FIFO for reading would block; it is refused instead.
        EXPECT_EQ(Open(path), INVALID_HANDLE_VALUE) << path;
    }
    testplatform::CloseSocket(socket);
}

TEST_F(Win32Layer, TheNullDeviceIsAnArchiveFileThatReadsEmpty) {
    IU_SKIP_UNLESS_WINDOWS("device names are Windows'");
    EXPECT_EQ(GetFileAttributesA("NUL"), FILE_ATTRIBUTE_ARCHIVE);
    HANDLE h = Open("NUL");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[53];
    // Starts at a value no read here can give, so the check for 0 shows that ReadFile stored the
    // count.
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    CloseHandle(h);
}

TEST_F(Win32Layer, OnlyExistingFilesOpenAndFailuresSayWhy) {
    // A directory exists but does not open as a file, which is denied access and not a missing
    // name.
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {tree.Root(), ERROR_ACCESS_DENIED},
        {tree.Path("none"), ERROR_FILE_NOT_FOUND},
        {tree.Path("none/a.CGR"), ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Open(c.path), INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    HANDLE h = Open(tree.Write("a.CGR", "abc"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Win32Layer, ASecondOpenMustBeSharedByTheFirstAndMustShareWhatTheFirstDoes) {
    const std::string file = tree.Write("a.CGR", "abc");
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    // Sharing is checked both ways: the first handle must share the second's access, and the
    // second must share the first's. With a writer that shares everything, a reader sharing only
    // reading passes the first check and fails the second.
    const struct {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool opens;
    } cases[] = {
        {R, SR, R, SR, true},            // readers sharing reading
        {R, 0, R, SR, false},            // the scan's open: nobody else may read meanwhile
        {R, SR, R, 0, false},            // nor may it open while another reader is there
        {R, SR, W, SR, false},           // writing needs the first to share writing
        {R, SR, R, SR | SW, true},       // sharing more than needed is fine
        {W, SR | SW, R, SR, false},      // a reader must share writing with a writer
        {W, SR | SW, R, SR | SW, true},  // and then may read
        {0, 0, R, 0, true},              // a handle without access takes no part
    };
    for (const auto& c : cases) {
        HANDLE first = Open(file, c.firstAccess, c.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(file, c.secondAccess, c.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
            << c.secondShare;
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        } else {
            CloseHandle(second);
        }
        // Both handles must be gone before the next row, or its opens would be judged against
        // leftovers too.
        CloseHandle(first);
    }
    // This open shares nothing, so it would fail if a reading handle from the table were still
    // counted.
    HANDLE again = Open(file, R, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "closed handles share with everyone";
    CloseHandle(again);
}

TEST_F(Win32Layer, AnOpenThatIsNotSharedTruncatesNothing) {
    const std::string file = tree.Write("a.CGR", "abc");
    HANDLE reader = Open(file, GENERIC_READ, 0);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS empties an existing file, so the sharing check has to come before the
    // truncation; in the other order the refused open would already have destroyed "abc".
    EXPECT_EQ(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // The reader shares nothing, so on Windows the file could not be opened for the check below
    // while this handle is there.
    CloseHandle(reader);
    EXPECT_EQ(ReadAll(file), "abc");
}

TEST_F(Win32Layer, ATruncatingOpenLeavesAnEmptyFileToReadAndSeekIn) {
    const std::string file = tree.Write("a.CGR", "abc");
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The three old bytes are gone at once: the size is 0 and the end is at position 0.
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 0u);
    char buffer[4];
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    FILETIME created{};
    EXPECT_TRUE(GetFileTime(h, &created, nullptr, nullptr));
    EXPECT_NE(Ticks(created), 0u);
    CloseHandle(h);
    EXPECT_EQ(ReadAll(file), "");
}

TEST_F(Win32Layer, AHandleThatSharesWritingSeesTheFileGrow) {
    const std::string file = tree.Write("a.CGR", "abc");
    // Sharing writing is what lets the append below open the file on Windows while this handle is
    // held.
    HANDLE h = Open(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 3u);
    std::FILE* append = std::fopen(file.c_str(), "ab");
    ASSERT_NE(append, nullptr);
    std::fputs("more", append);
    // Closing flushes the buffered text; until then the file may still have its old size.
    std::fclose(append);
    EXPECT_EQ(GetFileSize(h, nullptr), 7u);
    // The end is taken at the time of the call: 3 + 4 = 7 bytes, and 7 - 4 = 3, where the added
    // text starts.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 3u);
    char buffer[8];
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "more");
    CloseHandle(h);
}

TEST_F(Win32Layer, SeekBeforeTheStartFailsAndKeepsThePosition) {
    HANDLE h = Open(tree.Write("short.CGR", "0123456789"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    // Without a high part the distance is a signed 32-bit number: 10 - 53 = -43, which lies before
    // the start.
    EXPECT_EQ(SetFilePointer(h, 10 - 53, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // With a high part the two halves form one signed 64-bit distance; -1 above the low half of
    // -100 is again -100.
    LONG high = -1;
    EXPECT_EQ(SetFilePointer(h, -100, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(high, -1) << "a failed move reports no high part";
    char buffer[53];
    DWORD got = 99;
    // Getting all ten bytes proves that neither failed seek moved the position from 0.
    EXPECT_TRUE(ReadFile(h, buffer, 53, &got, nullptr));
    EXPECT_EQ(got, 10u) << "read from the start, short of the count";
    EXPECT_EQ(std::string(buffer, got), "0123456789");
    CloseHandle(h);
}

TEST_F(Win32Layer, SeekAndReadTheLastBytesThenTheEndReadsNothingWithoutFailing) {
    HANDLE h = Open(tree.Write("f.CGR", "headerTAIL"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at 7 to show that the high part is written even when it is 0.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 10u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[8];
    DWORD got = 0;
    // From position 6 only four of the eight bytes asked for are left; a short read succeeds and
    // reports 4.
    EXPECT_TRUE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "TAIL");
    got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(SetFilePointer(h, 100, nullptr, FILE_BEGIN), 100u) << "past the end is a position";
    got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 0u);
    // Counted from the file's end and not from the position 100: 10 - 4 = 6.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    CloseHandle(h);
}

TEST_F(Win32Layer, ReadsMoveThePositionThatSeeksFromTheCurrentPositionAndTheEndStartFrom) {
    HANDLE h = Open(tree.Write("p.CGR", "0123456789"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[16];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 3, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "012");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u) << "the read moved the position";
    // 3 + 2 = 5, so the next two bytes are "56" and leave the position at 7.
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 5u);
    ASSERT_TRUE(ReadFile(h, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "56");
    EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "789") << "short at the end, and no error";
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
    // 10 - 11 = -1 is before the start, so the move is refused and the position stays at 10.
    EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u) << "a failed seek keeps it";
    // The position is 1 * 2^32 + 8 = 4294967304. The low half, 8, is the return value and the high
    // half goes back through the pointer.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 8, &high, FILE_BEGIN), 8u);
    EXPECT_EQ(high, 1) << "the high half takes part in the move";
    // A move by 0 asks for the position. The high half goes in as 0 and comes back as 1, so the
    // variable is both input and output.
    high = 0;
    EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_CURRENT), 8u);
    EXPECT_EQ(high, 1);
    CloseHandle(h);
}

TEST_F(Win32Layer, TwoHandlesOfOneFileKeepTheirOwnPositions) {
    const std::string path = tree.Write("two.CGR", "abcdef");
    HANDLE a = Open(path);
    HANDLE b = Open(path);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    char buffer[2];
    DWORD got = 0;
    // Handle a moves before b reads. If the two shared one position, b would read "ef" and not
    // "ab".
    EXPECT_EQ(SetFilePointer(a, 4, nullptr, FILE_BEGIN), 4u);
    ASSERT_TRUE(ReadFile(b, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "ab");
    ASSERT_TRUE(ReadFile(a, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "ef");
    CloseHandle(a);
    CloseHandle(b);
}

#if !defined(_WIN32)
// The descriptors open in the process, in ascending order.
std::vector<int> OpenDescriptors() {
    std::vector<int> fds;
    // Only the first 1024 numbers are tried. F_GETFD fails on a number that is not open and
    // changes nothing on one that is.
    for (int fd = 0; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
    }
    return fds;
}
#endif

TEST_F(Win32Layer, AnOpenAddsOneReadOnlyDescriptorThatIsClosedOnExecAndReadsWhole) {
    // The skip alone is not enough: fcntl and its flags are not declared on Windows, so the body
    // is left out there.
    IU_SKIP_ON_WINDOWS("the descriptor and its flags are those of the POSIX layer");
#if !defined(_WIN32)
    // The open never blocks (a FIFO is refused); what it opened reads every byte asked for.
    const std::string bytes(300000, 'b');
    const std::string path = tree.Write("b.CGR", bytes);
    // Taken after the file is written, so the comparison sees just what Open adds; descriptors the
    // process already had cancel out.
    const std::vector<int> before = OpenDescriptors();
    HANDLE h = Open(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::vector<int> after = OpenDescriptors();
    std::vector<int> added;
    // set_difference needs both ranges sorted, which the ascending order of OpenDescriptors
    // provides.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    // F_GETFL returns other status flags too, so the access mode is masked out before it is
    // compared.
    EXPECT_EQ(fcntl(added[0], F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(fcntl(added[0], F_GETFD) & FD_CLOEXEC, 0);
    // One byte more than the file has: 300001 are asked for and 300000 must come, which shows that
    // a single call reads up to the end.
    std::string read(bytes.size() + 1, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, &read[0], static_cast<DWORD>(read.size()), &got, nullptr));
    EXPECT_EQ(got, bytes.size());
    CloseHandle(h);
#endif
}

TEST_F(Win32Layer, FileTimesAreTheFilesOwnInFileTimeUnits) {
    const std::string path = tree.Write("times.CGR", "x");
    // Accessed 2004-01-10 13:37:04.5 UTC, written 2001-09-09 01:46:40.25 UTC.
    ASSERT_TRUE(testplatform::SetFileTimes(path, {1073741824, 500000000}, {1000000000, 250000000}));
    HANDLE h = Open(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created{}, accessed{}, written{};
    ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, nullptr)) << "every time is optional";
    CloseHandle(h);
    // The seconds from 1601, where file times start, to 1970. A second has 10000000 units, so the
    // quarter second of the write time is 2500000 and the half second of the access time 5000000.
    const uint64_t epoch = 11644473600ull;
    EXPECT_EQ(Ticks(written), (1000000000ull + epoch) * 10000000ull + 2500000ull);
    EXPECT_EQ(Ticks(accessed), (1073741824ull + epoch) * 10000000ull + 5000000ull);
    // The creation time was not set above, so no exact value can be expected.
    EXPECT_NE(Ticks(created), 0u);
}

#if !defined(_WIN32)
// What the attribute and open services answer for a path: attributes, or the error.
std::string Answers(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The error goes into the text before Open is called, because a failing open sets its own. A
    // missing file in an existing directory gives "error 2, open error 2".
    std::string answer = attributes == INVALID_FILE_ATTRIBUTES
                             ? "error " + std::to_string(GetLastError())
                             : "attributes " + std::to_string(attributes);
    HANDLE h = Open(path);
    if (h == INVALID_HANDLE_VALUE) return answer + ", open error " + std::to_string(GetLastError());
    // Longer contents would be cut to 16 bytes; the files compared here hold three.
    char buffer[16];
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    return answer + ", reads " + std::string(buffer, got);
}
#endif

TEST_F(Win32Layer, NamesInAHeldDirectoryAnswerAsTheirPathsDo) {
    IU_SKIP_ON_WINDOWS("a lister holds the directory it listed in the POSIX file layer only");
#if !defined(_WIN32)
    const std::string held = tree.MakeDirectory("held");
    tree.Write("held/a.CGR", "abc");
    tree.Write("held/sub/b.CGR", "def");
    // The paths cover files and directories in the held directory, deeper names, missing ones, a
    // file used as a directory, a way out and back in through "..", and the directory itself.
    const std::vector<std::string> paths = {
        tree.Path("held/a.CGR"),         tree.Path("held/missing.CGR"),
        tree.Path("held/sub"),           tree.Path("held/sub/b.CGR"),
        tree.Path("held/none/x.CGR"),    tree.Path("held/a.CGR/x"),
        tree.Path("held/../held/a.CGR"), held + "/",
    };
    // The answers without a hold are the reference, so the test needs no expected texts of its
    // own.
    std::vector<std::string> unheld;
    for (const std::string& path : paths) unheld.push_back(Answers(path));

    const unsigned hold = Win32Layer_HoldListedDirectory(held.c_str());
    // 0 means that nothing is held; any other number is what the release takes.
    ASSERT_NE(hold, 0u);
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Answers(paths[i]), unheld[i]) << paths[i];
    Win32Layer_ReleaseListedDirectory(hold);
#endif
}

TEST_F(Win32Layer, AHeldDirectoryThatIsRemovedAndMadeAgainAnswersForTheNewOne) {
    IU_SKIP_ON_WINDOWS("a lister holds the directory it listed in the POSIX file layer only");
#if !defined(_WIN32)
    const std::string held = tree.MakeDirectory("held");
    tree.Write("held/a.CGR", "old");
    const unsigned hold = Win32Layer_HoldListedDirectory(held.c_str());
    ASSERT_NE(hold, 0u);
    std::filesystem::remove_all(held);
    // Error 3 is ERROR_PATH_NOT_FOUND: the directory itself is gone. Were the answer taken from
    // the removed directory still held, only the file would be missing, which is error 2.
    EXPECT_EQ(Answers(tree.Path("held/a.CGR")), "error 3, open error 3");
    // Write makes the directory again under the same path. It is a different directory from the
    // held one, and the answers must come from the new one; attribute 32 is
    // FILE_ATTRIBUTE_ARCHIVE.
    tree.Write("held/a.CGR", "new");
    EXPECT_EQ(Answers(tree.Path("held/a.CGR")), "attributes 32, reads new");
    // A created file lands where its path names, never in a directory held before.
    HANDLE h = CreateFileA(tree.Path("held/c.CGR").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(std::filesystem::exists(tree.Path("held/c.CGR")));
    Win32Layer_ReleaseListedDirectory(hold);
#endif
}

TEST_F(Win32Layer, AHoldKeepsOneDescriptorUntilItsOwnReleaseOrTheNextHold) {
    IU_SKIP_ON_WINDOWS("a lister holds the directory it listed in the POSIX file layer only");
#if !defined(_WIN32)
    const std::string first = tree.MakeDirectory("first");
    const std::string second = tree.MakeDirectory("second");
    // The count before any hold is the baseline; the directories are made first so that making
    // them cannot disturb it.
    const size_t none = OpenDescriptors().size();
    const unsigned a = Win32Layer_HoldListedDirectory(first.c_str());
    ASSERT_NE(a, 0u);
    EXPECT_EQ(OpenDescriptors().size(), none + 1);
    const unsigned b = Win32Layer_HoldListedDirectory(second.c_str());
    ASSERT_NE(b, 0u);
    // The numbers must differ, or the late release of the first hold below would end the second.
    EXPECT_NE(a, b);
    EXPECT_EQ(OpenDescriptors().size(), none + 1) << "the new hold ended the first";
    Win32Layer_ReleaseListedDirectory(a);
    EXPECT_EQ(OpenDescriptors().size(), none + 1) << "an ended hold releases nothing";
    Win32Layer_ReleaseListedDirectory(b);
    EXPECT_EQ(OpenDescriptors().size(), none);
    // Neither a missing path nor a regular file can be held, and the failed tries must leave no
    // descriptor open.
    EXPECT_EQ(Win32Layer_HoldListedDirectory(tree.Path("missing").c_str()), 0u);
    EXPECT_EQ(Win32Layer_HoldListedDirectory(tree.Write("file", "x").c_str()), 0u);
    EXPECT_EQ(OpenDescriptors().size(), none);
#endif
}

TEST_F(Win32Layer, CreationTimeIsAFileTimeOfAboutNowAndStaysWhenTheFileIsWritten) {
    const std::string path = tree.Write("t.CGR", "x");
    HANDLE h = Open(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created{};
    ASSERT_TRUE(GetFileTime(h, &created, nullptr, nullptr));
    CloseHandle(h);
    // Units to seconds, then from 1601 to 1970. A time before 1970 would wrap to a huge unsigned
    // number and fail the upper bound below.
    const uint64_t seconds = Ticks(created) / 10000000ull - 11644473600ull;
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    EXPECT_LE(seconds, now + 1);
    // The file may seem up to 120 seconds old. The allowance is added on the left so that nothing
    // is subtracted from an unsigned number.
    EXPECT_GE(seconds + 120, now);

    // Placed after the first half, so that Wine still checks the creation time of a new file; the
    // append below would move it there.
    if (UnderWine()) GTEST_SKIP() << "Wine reports the last write time as the creation time";
    std::FILE* append = std::fopen(path.c_str(), "ab");
    ASSERT_NE(append, nullptr);
    std::fputs("more", append);
    std::fclose(append);
    h = Open(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME again{}, written{};
    ASSERT_TRUE(GetFileTime(h, &again, nullptr, &written));
    CloseHandle(h);
    EXPECT_EQ(Ticks(again), Ticks(created));
    // Not strictly greater, because both times can fall on the same tick of the file system's
    // clock.
    EXPECT_GE(Ticks(written), Ticks(created));
}

TEST(Win32LayerTimes, CompareFileTimeOrdersByTheWhole64Bits) {
    // The fields are low half, then high half: a is 0x1FFFFFFFF and b is 0x200000000, one unit
    // later. Comparing the low halves first would put them the wrong way round.
    const FILETIME a{0xFFFFFFFFu, 1}, b{0, 2}, c{0, 2};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&b, &c), 0);
}

TEST_F(Win32Layer, CreateDirectoryFailsOnAnExistingNameAndWithoutItsParent) {
    // The trailing separator must be accepted both when the directory is made and when the same
    // name is refused as existing.
    const std::string sub = tree.Path("Include") + kPathSeparatorText;
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {sub, ERROR_ALREADY_EXISTS},
        {tree.Write("file", "x"), ERROR_ALREADY_EXISTS},
        {tree.Path("none/Include"), ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CreateDirectoryA(c.path.c_str(), nullptr)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(Win32Layer, HandlesThatAreNoFilesFailExceptTheProcessHandle) {
    // Clears the last error, so that the check below cannot pass on a code left by an earlier
    // call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // INVALID_HANDLE_VALUE is also the current process's own handle: closing it does nothing.
    EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST_F(Win32Layer, TheTickCounterCanBeReplacedAndRestored) {
    // A lambda without captures converts to the plain function pointer the table holds. The value
    // is 16 ticks before the 32-bit counter wraps to 0.
    Win32Layer_Calls()->getTickCount = []() -> DWORD { return 0xFFFFFFF0u; };
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    Win32Layer_Restore();
    EXPECT_NE(Win32Layer_Calls()->getTickCount, nullptr);
    // Comparing with the defaults shows that the original function is back, and not just some
    // other one.
    EXPECT_EQ(Win32Layer_Calls()->getTickCount, Win32Layer_Defaults()->getTickCount);
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
}

}  // namespace
