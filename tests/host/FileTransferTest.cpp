// FileTransferTest.cpp - ZemFileLoader, ZemFileSaver and Zem_String: byte-exact transfer, and
// file saves that replace their target whole or leave it untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FileSaves.h"
#include "HostTestSupport.h"
#include "vantor/FileTransfer.h"

namespace {

// Sends bytes through savers and loaders and checks that they arrive unchanged, and that a save to
// disk replaces its target whole or not at all. A saver is opened on a path or on memory, takes
// its data in pieces and is closed; a file target changes only when that close succeeds. Each
// FileTransfer test has a directory of its own, and Names() lists it afterwards so that a leftover
// temporary file shows. The form of the temporary files and the save watch are settings outside
// the saver objects, so tests that change them must put them back.
std::string AllByteValues() {
    std::string bytes;
    // Three rounds of 256 values make 768 bytes. Among them are zero, line ends and 0x1A, which a
    // string function or a text mode stream would cut at or change.
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// Saves take the named form of systems without unnamed files while the object lives.
class NamedSaveFiles {
public:
    NamedSaveFiles() { UseUnnamedSaveFiles(false); }
    ~NamedSaveFiles() { UseUnnamedSaveFiles(true); }
    // A copy's destructor would switch the setting back while the first object still lives.
    NamedSaveFiles(const NamedSaveFiles&) = delete;
    NamedSaveFiles& operator=(const NamedSaveFiles&) = delete;
};

class FileTransfer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.Ok()); }

    // Every name in the tree's root: a save must leave no temporary file behind.
    std::vector<std::string> Names() const {
        DirectoryListing listing;
        std::string error;
        EXPECT_TRUE(ListDirectory(tree.Root(), nullptr, listing, error));
        std::vector<std::string> names = listing.files;
        // Directories follow the files whatever their names, and the expected lists in the tests
        // rely on that order.
        names.insert(names.end(), listing.directories.begin(), listing.directories.end());
        return names;
    }

    TempTree tree;
};

TEST_F(FileTransfer, FilesTravelByteForByteFromSaverToLoader) {
    const std::string bytes = AllByteValues();
    const std::string path = tree.Path("data.bin");
    ZemFileSaver saver;
    ASSERT_TRUE(saver.OpenSaveFile(path.c_str(), false));
    ASSERT_TRUE(saver.SaveDataToFile(bytes.data(), 100));
    // The second piece carries the remaining 668 of the 768 bytes, so the saver has to append and
    // not start over.
    ASSERT_TRUE(saver.SaveDataToFile(bytes.data() + 100, static_cast<int>(bytes.size()) - 100));
    ASSERT_TRUE(saver.CloseSaveFile());

    ZemFileLoader loader;
    ASSERT_TRUE(loader.LoadFile(path.c_str()));
    ASSERT_EQ(loader.GetBufferSize(), static_cast<int>(bytes.size()));
    EXPECT_EQ(std::memcmp(loader.GetBuffer(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"data.bin"});
}

TEST_F(FileTransfer, MemorySavesReadBackThroughTheLoadersTypedReads) {
    ZemFileSaver saver;
    saver.OpenSaveMemory();
    ASSERT_TRUE(saver.SaveInt(-7));
    ASSERT_TRUE(saver.SaveDouble(2.5));
    ASSERT_TRUE(saver.SaveText("hello"));
    const std::string bytes = AllByteValues();
    ASSERT_TRUE(saver.SaveDataToFile(bytes.data(), static_cast<int>(bytes.size())));
    // The int takes 4 bytes, the double 8 and "hello" 4 more than its 5 characters, with no
    // terminating zero. That makes 21, and 789 with the 768 raw bytes.
    ASSERT_EQ(saver.GetSaveMemorySize(), 4 + 8 + 4 + 5 + static_cast<int>(bytes.size()));

    ZemFileLoader loader;
    loader.SetBuffer(saver.GetSaveMemory(), saver.GetSaveMemorySize(), false);
    int32_t i = 0;
    double d = 0;
    // Room for three characters and the terminating zero, one short of what "hello" needs twice
    // over, so the read has to cut it.
    char text[4];
    ASSERT_TRUE(loader.ReadInt(i));
    ASSERT_TRUE(loader.ReadDouble(d));
    ASSERT_TRUE(loader.ReadText(text, sizeof text));
    EXPECT_EQ(i, -7);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(text, "hel") << "a text is cut to the room given";
    std::string back(bytes.size(), '\0');
    // This read starts at the right byte only if ReadText moved past all five stored characters,
    // although it handed back three.
    ASSERT_TRUE(loader.ReadData(&back[0], static_cast<int>(back.size())));
    EXPECT_EQ(back, bytes);

    // Everything has been read. Reads that fail from here must leave the position where it is, so
    // a caller can still tell where the data ended.
    const int end = loader.GetReadPosition();
    EXPECT_FALSE(loader.ReadInt(i));
    EXPECT_FALSE(loader.ReadData(nullptr, 1));
    EXPECT_EQ(loader.GetReadPosition(), end);
}

TEST_F(FileTransfer, TheTargetKeepsItsOldContentUntilTheSaveIsClosed) {
    const std::string path = tree.Write("Shapes.CGR", "old");
    ZemFileSaver saver;
    ASSERT_TRUE(saver.OpenSaveFile(path.c_str(), false));
    ASSERT_TRUE(saver.SaveDataToFile("new content", 11));
    // Read while the save is open: the new bytes must be somewhere other than in the target until
    // the close.
    EXPECT_EQ(ReadAll(path), "old");
    ASSERT_TRUE(saver.CloseSaveFile());
    EXPECT_EQ(ReadAll(path), "new content");
    EXPECT_EQ(Names(), std::vector<std::string>{"Shapes.CGR"});
}

TEST_F(FileTransfer, ASaveThatIsNeverClosedLeavesNoFileAndTheOldTargetAlone) {
    const std::string fresh = tree.Path("fresh.CGR");
    const std::string existing = tree.Write("existing.CGR", "old");
    {
        // Neither saver is closed, so their destructors at the end of the block must discard what
        // was written. One target is new and the other exists, since each could be damaged in its
        // own way.
        ZemFileSaver a;
        ZemFileSaver b;
        ASSERT_TRUE(a.OpenSaveFile(fresh.c_str(), false));
        ASSERT_TRUE(b.OpenSaveFile(existing.c_str(), false));
        ASSERT_TRUE(a.SaveDataToFile("partial", 7));
        ASSERT_TRUE(b.SaveDataToFile("partial", 7));
    }
    EXPECT_EQ(ReadAll(fresh), "<missing>");
    EXPECT_EQ(ReadAll(existing), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"existing.CGR"});
}

TEST_F(FileTransfer, ASaveThatLostBytesOrCannotBeRenamedIsNotCommitted) {
    const std::string path = tree.Write("Shapes.CGR", "old");
    ZemFileSaver saver;
    ASSERT_TRUE(saver.OpenSaveFile(path.c_str(), false));
    ASSERT_TRUE(saver.SaveDataToFile("abc", 3));
    // Five bytes without a source cannot be written, and the save remembers that. The good write
    // after it does not make up for the loss, so the close must refuse to put "abcdef" in place of
    // the old file.
    EXPECT_FALSE(saver.SaveDataToFile(nullptr, 5));
    ASSERT_TRUE(saver.SaveDataToFile("def", 3));
    EXPECT_FALSE(saver.CloseSaveFile());
    EXPECT_EQ(ReadAll(path), "old");

    // A directory in the target's place cannot be replaced by a file.
    const std::string directory = tree.MakeDirectory("taken.CGR");
    // The same saver opens again after its failed close. Opening succeeds because the target is
    // not replaced until the close, which is where the directory gets in the way.
    ASSERT_TRUE(saver.OpenSaveFile(directory.c_str(), false));
    ASSERT_TRUE(saver.SaveDataToFile("abc", 3));
    EXPECT_FALSE(saver.CloseSaveFile());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Shapes.CGR", "taken.CGR"}));

    // The temporary file goes beside the target, so a missing directory already fails the open.
    EXPECT_FALSE(saver.OpenSaveFile(tree.Path("missing/Shapes.CGR").c_str(), false));
    EXPECT_FALSE(saver.OpenSaveFile("", false));
    EXPECT_FALSE(saver.CloseSaveFile()) << "nothing is open";
}

TEST_F(FileTransfer, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirPermissions) {
    IU_SKIP_ON_WINDOWS("permission bits and the umask");
    // With this umask a new file requested as 0666 comes out as 0600. The existing file's 0640 has
    // a group bit the umask would remove, so a replacement that merely followed the umask would be
    // noticed.
    const unsigned previous = testplatform::SetUmask(077);
    const std::string fresh = tree.Path("fresh.CGR");
    const std::string existing = tree.Write("existing.CGR", "old");
    // Set explicitly, because the umask already applied when the file was written.
    ASSERT_TRUE(testplatform::SetFileMode(existing, 0640));
    for (const std::string& path : {fresh, existing}) {
        ZemFileSaver saver;
        ASSERT_TRUE(saver.OpenSaveFile(path.c_str(), false));
        ASSERT_TRUE(saver.CloseSaveFile());
    }
    // The umask belongs to the whole process, so it is put back before the checks below, which
    // return early when they fail.
    testplatform::SetUmask(previous);
    unsigned mode = 0;
    ASSERT_TRUE(testplatform::GetFileMode(fresh, mode));
    EXPECT_EQ(mode, 0600u);
    ASSERT_TRUE(testplatform::GetFileMode(existing, mode));
    EXPECT_EQ(mode, 0640u);
}

// The longest path the file functions take: the ANSI functions' limit on Windows, PATH_MAX less
// its terminating zero elsewhere; and the longest name most file systems take.
#if defined(_WIN32)
constexpr size_t kLongestPath = 259;
#else
constexpr size_t kLongestPath = 4095;
#endif
constexpr size_t kLongestName = 255;

TEST_F(FileTransfer, ATargetSavesWhereverItsNameFitsForItsTemporaryNameIsNoLonger) {
    const std::string separator = kPathSeparatorText;
    // What is left for the part of the path below the root, after the separator that follows the
    // root.
    const size_t room = kLongestPath - tree.Root().size() - separator.size();
    // A directory whose path leaves room for "Shapes.CGR" and nothing more, in steps that each
    // fit a name.
    std::string deep;
    // The 11 are the ten characters of "Shapes.CGR" and the separator before it. The root must
    // leave at least that much room, as the unsigned subtraction would wrap otherwise.
    for (size_t left = room - 11; left > 0;) {
        // A step that is not the last leaves at least 2, one for the slash and one for a further
        // name. With 201 left the step is 199, then a slash, then a last name of 1. A step of 200
        // would end the path in a slash.
        const size_t step = left <= 200 ? left : std::min<size_t>(200, left - 2);
        deep += std::string(step, 'd') + (step < left ? "/" : "");
        left -= step + (step < left ? 1 : 0);
    }
    const std::string full = tree.MakeDirectory(deep);
    const struct {
        std::string directory;
        std::string name;
    } cases[] = {
        {tree.Root(), "a"},
        {tree.Root(), "ab"},
        {tree.Root(), "abc"},
        {tree.Root(), "Shapes.CGR"},
        {tree.Root(), std::string(std::min(kLongestName, room) - 4, 'n') + ".CGR"},
        {full, "Shapes.CGR"},
    };
    // Confirms the arithmetic above. With a root of 20 characters and a limit of 4095, room is
    // 4074 and deep 4063, and 20 + 1 + 4063 + 1 + 10 gives 4095 again.
    ASSERT_EQ((full + separator + "Shapes.CGR").size(), kLongestPath);
    const NamedSaveFiles named;  // so that the temporary name can be seen while the save runs
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string path = c.directory + separator + c.name;
        ZemFileSaver saver;
        ASSERT_TRUE(saver.OpenSaveFile(path.c_str(), false));
        DirectoryListing listing;
        std::string error;
        ASSERT_TRUE(ListDirectory(c.directory, nullptr, listing, error)) << error;
        // Directories are listed apart from files, so the deep directory under the root does not
        // count here.
        ASSERT_EQ(listing.files.size(), 1u) << "the temporary file, beside the target";
        const std::string& temporary = listing.files[0];
        // Equal length is what makes the temporary name fit wherever the target's name does, both
        // at the limit for a name and at the limit for a path.
        EXPECT_EQ(temporary.size(), c.name.size()) << temporary;
        EXPECT_NE(temporary, c.name);
        EXPECT_EQ(temporary.find(".CGR"), std::string::npos) << "never a name of the target's kind";
        // The shortest recognised form is ".~" and one character, three in all, so the temporary
        // files of "a" and "ab" are too short to be recognised.
        EXPECT_EQ(IsSaveTemporaryName(temporary), c.name.size() >= 3) << temporary;
        ASSERT_TRUE(saver.SaveDataToFile("x", 1));
        ASSERT_TRUE(saver.CloseSaveFile());
        listing = DirectoryListing();
        ASSERT_TRUE(ListDirectory(c.directory, nullptr, listing, error)) << error;
        EXPECT_EQ(listing.files, std::vector<std::string>{c.name});
        EXPECT_EQ(ReadAll(path), "x");
        // Removed so that the next case in the same directory finds its own temporary file and no
        // other.
        ASSERT_EQ(std::remove(path.c_str()), 0) << path;
    }
}

TEST(SaveTemporaryName, IsTheFormASaveGivesItsTemporaryFileAndNoOther) {
    // Two shapes pass: ".~" with a tail of lower case letters and digits, and a dot, three
    // characters, "~" and a tail of eight. Their lengths match real targets: ".~abcdefgh" has the
    // 10 characters of "Shapes.CGR", and ".Fur~0a1b2c3d" the 13 of "Furniture.CGR".
    for (const char* name : {".~abcdefgh", ".Fur~0a1b2c3d", ".~x", ".~a12"}) {
        EXPECT_TRUE(IsSaveTemporaryName(name)) << name;
    }
    // Near misses matter because files of this form can be removed by a later save. They include a
    // capital in the tail, seven characters where eight are needed, a hyphen, an empty tail and a
    // first character that is not a dot.
    for (const char* name : {"Shapes.CGR", ".~abcdefgH", ".Fur~0a1b2c3", ".notes~x", "~x", ".~",
                             ".Fur~0a1b-c3d", "a~abcdefgh"}) {
        EXPECT_FALSE(IsSaveTemporaryName(name)) << name;
    }
}

// Left by a save that was cut short (its process killed): a file of the temporary form that no
// save holds.
TEST_F(FileTransfer, ASaveRemovesStaleTemporaryFilesOfItsDirectoryAndNoneInUse) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files where the system has them" : "named files");
        if (!unnamed) UseUnnamedSaveFiles(false);
        const std::string stale = tree.Write(".Fur~0a1b2c3d", "a killed save's bytes");
        const std::string other = tree.Write(".notes~x", "not of the form");
        // Declared outside the block below, so this save is still open while the other one runs.
        ZemFileSaver running;  // a save of another process, in the named form, still running
        {
            const NamedSaveFiles named;
            ASSERT_TRUE(running.OpenSaveFile(tree.Path("Running.CGR").c_str(), false));
        }
        // The running save's temporary name cannot be known in advance, so it is taken from this
        // listing.
        const std::vector<std::string> withRunning = Names();

        ZemFileSaver saver;
        ASSERT_TRUE(saver.OpenSaveFile(tree.Path("Furniture.CGR").c_str(), false));
        ASSERT_TRUE(saver.SaveDataToFile("x", 1));
        ASSERT_TRUE(saver.CloseSaveFile());
        EXPECT_EQ(ReadAll(stale), "<missing>");
        EXPECT_EQ(ReadAll(other), "not of the form");
        std::vector<std::string> names = Names();
        // A directory is listed in no promised order, so both lists are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {".notes~x", "Furniture.CGR"};
        for (const std::string& name : withRunning) {
            // Of the names seen earlier, the running save's temporary file must survive. The stale
            // file has the same form and is left out by name, because it must be gone.
            if (IsSaveTemporaryName(name) && name != ".Fur~0a1b2c3d") expected.push_back(name);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "the running save's file stays";
        ASSERT_TRUE(running.CloseSaveFile()) << "and the running save completes";
        // Nothing was written to this save, so completing it gives an empty file and not a missing
        // one.
        EXPECT_EQ(ReadAll(tree.Path("Running.CGR")), "");
        UseUnnamedSaveFiles(true);
        // Cleared away so that the second round does not start with the results of the first.
        for (const char* name : {"Furniture.CGR", "Running.CGR", ".notes~x"}) {
            std::remove(tree.Path(name).c_str());
        }
    }
}

// What a host program sees of the saves: every failure with its reason, and a save its watch
// refuses fails as a failing disk fails it.
TEST_F(FileTransfer, TheWatchIsToldOfEveryFailedSaveWithItsReason) {
    struct Watch : FileSaveWatch {
        bool Starting(const std::string& target) override {
            if (target.find("Refused") == std::string::npos) return true;
            // The error is set before the refusal is returned, because the saver reports the
            // system's current error as the reason. The first failure below is compared with
            // exactly that text.
            testplatform::SetNoSpaceError();
            return false;
        }
        void Failed(const std::string& target, const std::string& reason) override {
            failures.push_back(target + ": " + reason);
        }
        std::vector<std::string> failures;
    } watch;
    // The watch is a local variable, so it must be taken out again before the test returns.
    SetFileSaveWatch(&watch);
    ZemFileSaver saver;
    EXPECT_TRUE(saver.OpenSaveFile(tree.Path("Fine.CGR").c_str(), false));
    EXPECT_TRUE(saver.CloseSaveFile());
    EXPECT_FALSE(saver.OpenSaveFile(tree.Path("Refused.CGR").c_str(), false));
    const std::string directory = tree.MakeDirectory("taken.CGR");
    ASSERT_TRUE(saver.OpenSaveFile(directory.c_str(), false));
    EXPECT_FALSE(saver.CloseSaveFile());
    SetFileSaveWatch(nullptr);
    // The refused save fails at its open and the one onto a directory at its close, one report
    // each. The save of Fine.CGR adds nothing.
    ASSERT_EQ(watch.failures.size(), 2u) << ::testing::PrintToString(watch.failures);
    EXPECT_EQ(watch.failures[0],
              tree.Path("Refused.CGR") + ": " + testplatform::NoSpaceErrorText());
    // rfind from position 0 matches only at the start of the text. The reason after the path
    // differs between systems, so it is not compared.
    EXPECT_EQ(watch.failures[1].rfind(directory + ": ", 0), 0u) << watch.failures[1];
    EXPECT_EQ(Names(), (std::vector<std::string>{"Fine.CGR", "taken.CGR"}));
}

TEST_F(FileTransfer, TheLoaderReadsOnlyRegularFilesAndNeverBlocks) {
    ZemFileLoader loader;
    // Loaded first so that the buffer holds "abc", and a failed load that merely kept the old
    // content would be noticed.
    ASSERT_TRUE(loader.LoadFile(tree.Write("a.CGR", "abc").c_str()));
    for (const std::string& path : tree.UnreadablePaths()) {
        EXPECT_FALSE(loader.LoadFile(path.c_str())) << path;
        EXPECT_EQ(loader.GetBufferSize(), 0) << "a failed load leaves an empty buffer";
        EXPECT_EQ(loader.GetBuffer(), nullptr);
    }
    EXPECT_FALSE(loader.LoadFile(nullptr));
}

TEST(ZemString, MakeFullNameKeepsTheNameWithItsExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/apps/Include/Shapes.CGR", "Shapes.CGR"},
                 {"Shapes.CGR", "Shapes.CGR"},
                 {"/apps/Include/", ""},
                 {"", ""}};
    Zem_String helper;
    for (const auto& c : cases) {
        // MakeFULLName changes the text in place, so it needs a writable copy and cannot be given
        // the literals.
        char buffer[64];
        std::strcpy(buffer, Native(c.path).c_str());
        // The result is the caller's own buffer, with the name moved to its start, so there is
        // nothing to free. A path that ends in a separator leaves an empty name.
        EXPECT_EQ(helper.MakeFULLName(buffer), buffer);
        EXPECT_STREQ(buffer, c.name) << c.path;
    }
    // Null is handed back as it came, without being read.
    EXPECT_EQ(helper.MakeFULLName(nullptr), nullptr);
}

}  // namespace
