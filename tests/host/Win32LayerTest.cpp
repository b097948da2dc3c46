// Win32LayerTest.cpp - The POSIX file layer gives the documented Windows results.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "Win32FileApi.h"

namespace {

class Win32Layer : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/iu_win32_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        Win32Layer_Restore();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string Write(const char* name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    std::string dir;
};

HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(Win32Layer, AttributesTellFilesDirectoriesDevicesAndMissingNames) {
    const std::string file = Write("a.CGR", "x");
    const std::string fifo = dir + "/pipe.CGR";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA(dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(fifo.c_str()), FILE_ATTRIBUTE_DEVICE);
    EXPECT_EQ(GetFileAttributesA((dir + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32Layer, OnlyRegularFilesOpenAndAFifoNeverBlocks) {
    const std::string fifo = dir + "/pipe.CGR";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenForReading(dir), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(OpenForReading(fifo), INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenForReading(dir + "/none"), INVALID_HANDLE_VALUE);
    HANDLE h = OpenForReading(Write("a.CGR", "abc"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Win32Layer, SeekBeforeTheStartFailsAndKeepsThePosition) {
    HANDLE h = OpenForReading(Write("short.CGR", "0123456789"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    EXPECT_EQ(SetFilePointer(h, 10 - 53, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    char buffer[53];
    DWORD got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, 53, &got, nullptr));
    EXPECT_EQ(got, 10u) << "read from the start, short of the count";
    EXPECT_EQ(std::string(buffer, got), "0123456789");
    CloseHandle(h);
}

TEST_F(Win32Layer, SeekAndReadTheLastBytes) {
    HANDLE h = OpenForReading(Write("f.CGR", "headerTAIL"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[8];
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, 8, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "TAIL");
    CloseHandle(h);
}

TEST_F(Win32Layer, ReadsMoveThePositionThatSeeksFromTheCurrentPositionAndTheEndStartFrom) {
    HANDLE h = OpenForReading(Write("p.CGR", "0123456789"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[16];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h, buffer, 3, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "012");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u) << "the read moved the position";
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 5u);
    ASSERT_TRUE(ReadFile(h, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "56");
    EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "789") << "short at the end, and no error";
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
    EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u) << "a failed seek keeps it";
    EXPECT_EQ(SetFilePointer(h, 20, nullptr, FILE_BEGIN), 20u) << "past the end is allowed";
    got = 99;
    EXPECT_TRUE(ReadFile(h, buffer, 4, &got, nullptr));
    EXPECT_EQ(got, 0u);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 8, &high, FILE_BEGIN), 8u);
    EXPECT_EQ(high, 1) << "the high half takes part in the move";
    CloseHandle(h);
}

TEST_F(Win32Layer, TwoHandlesOfOneFileKeepTheirOwnPositions) {
    const std::string path = Write("two.CGR", "abcdef");
    HANDLE a = OpenForReading(path);
    HANDLE b = OpenForReading(path);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    char buffer[2];
    DWORD got = 0;
    SetFilePointer(a, 4, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(b, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "ab");
    ASSERT_TRUE(ReadFile(a, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), "ef");
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(Win32Layer, AnOpenedFileReadsBlockingAsUsual) {
    // The open never blocks (a FIFO is refused); what it opened is read in blocking mode. The
    // descriptor is the one the open added to the process.
    auto descriptors = [] {
        std::vector<int> fds;
        for (int fd = 0; fd < 1024; ++fd) {
            if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
        }
        return fds;
    };
    const std::vector<int> before = descriptors();
    HANDLE h = OpenForReading(Write("b.CGR", "x"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::vector<int> after = descriptors();
    std::vector<int> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    const int flags = fcntl(added[0], F_GETFL);
    EXPECT_EQ(flags & O_NONBLOCK, 0);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_NE(fcntl(added[0], F_GETFD) & FD_CLOEXEC, 0);
    CloseHandle(h);
}

TEST_F(Win32Layer, FileTimesAreTheFilesOwnInFileTimeUnits) {
    const std::string path = Write("times.CGR", "x");
    // 2001-09-09 01:46:40 UTC written, 2004-01-10 13:37:04 UTC accessed, plus fractions.
    const timespec times[2] = {{1073741824, 500000000}, {1000000000, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    HANDLE h = OpenForReading(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created{}, accessed{}, written{};
    ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, nullptr)) << "every time is optional";
    CloseHandle(h);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const uint64_t epoch = 11644473600ull;
    EXPECT_EQ(ticks(written), (1000000000ull + epoch) * 10000000ull + 2500000ull);
    EXPECT_EQ(ticks(accessed), (1073741824ull + epoch) * 10000000ull + 5000000ull);
    EXPECT_NE(ticks(created), 0u);
}

TEST_F(Win32Layer, CreationTimeIsAFileTimeOfAboutNow) {
    HANDLE h = OpenForReading(Write("t.CGR", "x"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created{};
    ASSERT_TRUE(GetFileTime(h, &created, nullptr, nullptr));
    CloseHandle(h);
    const uint64_t ticks =
        (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    const uint64_t seconds = ticks / 10000000ull - 11644473600ull;
    const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    EXPECT_LE(seconds, now + 1);
    EXPECT_GE(seconds + 120, now);
}

TEST(Win32LayerTimes, CompareFileTimeOrdersByTheWhole64Bits) {
    const FILETIME a{0xFFFFFFFFu, 1}, b{0, 2}, c{0, 2};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&b, &c), 0);
}

TEST_F(Win32Layer, CreateDirectoryFailsOnAnExistingName) {
    const std::string sub = dir + "/Include/";
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA(Write("file", "x").c_str(), nullptr));
}

TEST_F(Win32Layer, TheTickCounterCanBeReplacedAndRestored) {
    Win32Layer_Calls()->getTickCount = [] { return DWORD{0xFFFFFFF0u}; };
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    Win32Layer_Restore();
    EXPECT_NE(Win32Layer_Calls()->getTickCount, nullptr);
    EXPECT_EQ(Win32Layer_Calls()->getTickCount, Win32Layer_Defaults()->getTickCount);
}

}  // namespace
