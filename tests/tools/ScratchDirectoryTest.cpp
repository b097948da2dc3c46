// ScratchDirectoryTest.cpp - The tools' private scratch directory: a new one at each call, in the
// directory asked for, for this user alone; a clear refusal, with nothing made, where it cannot
// be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "HostTestSupport.h"
#include "ScratchDirectory.h"
#include "TestPlatform.h"

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const std::string& path) {
    // With an error code, a path that is missing gives false and throws nothing.
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// Counts direct entries, not those further down. A directory that cannot be opened leaves the
// iterator at its end and counts 0; an error on the way stops the count where it is.
size_t EntriesIn(const std::string& directory) {
    std::error_code ignored;
    size_t count = 0;
    for (fs::directory_iterator it(directory, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        ++count;
    }
    return count;
}

TEST(ScratchDirectory, EachCallMakesANewDirectoryInTheBaseNamedByThePrefix) {
    TempTree base;
    ASSERT_TRUE(base.Ok());
    std::string first, second, error;
    ASSERT_TRUE(MakeScratchDirectory(base.Root(), "tool-", first, error)) << error;
    ASSERT_TRUE(MakeScratchDirectory(base.Root(), "tool-", second, error)) << error;
    EXPECT_NE(first, second);
    for (const std::string& made : {first, second}) {
        EXPECT_TRUE(IsDirectory(made)) << made;
        EXPECT_EQ(fs::path(made).parent_path(), fs::path(base.Root())) << made;
        EXPECT_EQ(fs::path(made).filename().string().rfind("tool-", 0), 0u) << made;
        EXPECT_EQ(EntriesIn(made), 0u) << made;
    }
}

TEST(ScratchDirectory, OnlyItsUserMayEnterIt) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows keeps no permission bits: the directory is the user's own through "
                    "the temporary directory it is made in";
#endif
    TempTree base;
    ASSERT_TRUE(base.Ok());
    // Whatever the umask lets through, the scratch directory is closed to others.
    const unsigned umaskBefore = testplatform::SetUmask(0);
    std::string made, error;
    const bool ok = MakeScratchDirectory(base.Root(), "tool-", made, error);
    // The umask belongs to the whole process: it goes back before the ASSERT, which would leave
    // the test early.
    testplatform::SetUmask(umaskBefore);
    ASSERT_TRUE(ok) << error;
    unsigned mode = 0;
    ASSERT_TRUE(testplatform::GetFileMode(made, mode));
    // With a umask of 0 the system took no bits away, so 0700 comes from MakeScratchDirectory
    // alone.
    EXPECT_EQ(mode, 0700u);
}

TEST(ScratchDirectory, WhereItCannotBeMadeSaysWhyAndMakesNothing) {
    TempTree tree;
    ASSERT_TRUE(tree.Ok());
    const std::string file = tree.Write("plain-file", "x");
    for (const std::string& base : {tree.Path("missing"), file}) {
        // The marker shows that a refusal leaves the output path as it was.
        std::string made = "untouched", error;
        EXPECT_FALSE(MakeScratchDirectory(base, "tool-", made, error)) << base;
        EXPECT_FALSE(error.empty()) << base;
        EXPECT_EQ(made, "untouched") << base;
    }
    // One entry means that the missing base was not created either.
    EXPECT_EQ(EntriesIn(tree.Root()), 1u) << "only the plain file is there";
}

TEST(ScratchDirectory, TheTemporaryOneLiesInTheSystemsTemporaryDirectory) {
    std::error_code failure;
    const fs::path temporary = fs::temp_directory_path(failure);
    ASSERT_FALSE(failure) << failure.message();
    std::string made, error;
    ASSERT_TRUE(MakeTemporaryScratchDirectory("iu_scratch_", made, error)) << error;
    EXPECT_TRUE(IsDirectory(made)) << made;
    // Built with / and not read with parent_path: the system's temporary path may end in a
    // separator, and then the two paths would differ in that alone.
    EXPECT_EQ(fs::path(made), temporary / fs::path(made).filename()) << made;
    // It lies outside the test's own TempTree directories, so the test removes it itself.
    EXPECT_TRUE(testplatform::RemoveTree(made)) << made;
}

}  // namespace
