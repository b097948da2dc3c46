// DirectoryChannelTest.cpp - The Directory channel module, loaded from its built file, on a tree
// with mixed-case extensions, links (to files, to directories, dangling, looping), a FIFO and a
// socket: what it lists, in what order, and that a walk over it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#endif

#include "EngineFixture.h"
#include "HostTestSupport.h"

namespace {

using Names = std::vector<std::string>;

// A tree of plain files and directories, which every platform has.
class PlainTree : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        for (const char* name : {"a.cgr", "B.CGR", "c.Cgr", "d.txt", "noext", "sub/inner.cgr"}) {
            tree.Write(name, "x");
        }
        tree.MakeDirectory("folder.CGR");
    }

    std::unique_ptr<Zem_DirectoryList> NewLister() {
        Zem_Channel* channel = engine->manager.CreateChannelFromModule(IU_DIRECTORY_MODULE);
        EXPECT_NE(channel, nullptr);
        auto* lister = dynamic_cast<Zem_DirectoryList*>(channel);
        EXPECT_NE(lister, nullptr);
        return std::unique_ptr<Zem_DirectoryList>(lister);
    }

    static Names Files(Zem_DirectoryList& lister) {
        Names names;
        for (int i = 0; i < lister.GetListedFileCount(); ++i) {
            names.push_back(lister.GetListedFileName(i));
        }
        return names;
    }
    static Names Directories(Zem_DirectoryList& lister) {
        Names names;
        for (int i = 0; i < lister.GetListedDirectoryCount(); ++i) {
            names.push_back(lister.GetListedDirectoryName(i));
        }
        return names;
    }

    // Walks like the definition scan: files first, then each subdirectory with a fresh channel.
    void Walk(const std::string& directory, const std::string& prefix, Names& found) {
        auto lister = NewLister();
        lister->SetExtensionFilter("CGR");
        ASSERT_TRUE(lister->ReadDirectory(Pattern(directory).c_str()));
        for (const std::string& name : Files(*lister)) found.push_back(prefix + name);
        for (const std::string& name : Directories(*lister)) {
            Walk(directory + kPathSeparatorText + name, prefix + name + "/", found);
        }
    }

    // The search pattern the definition scan hands the channel.
    static std::string Pattern(const std::string& directory) {
        return directory + kPathSeparatorText + "*.*";
    }

    TempTree tree;
};

// The plain tree with links to a file, to a directory, a dangling one and a loop, a FIFO and a
// socket added.
class DirectoryChannel : public PlainTree {
protected:
    void SetUp() override {
        IU_SKIP_ON_WINDOWS("symbolic links, FIFOs and sockets");
        PlainTree::SetUp();
        ASSERT_TRUE(testplatform::MakeSymbolicLink("a.cgr", tree.Path("link-to-file.CGR")));
        ASSERT_TRUE(testplatform::MakeSymbolicLink("missing.cgr", tree.Path("dangling.cgr")));
        ASSERT_TRUE(testplatform::MakeSymbolicLink("sub", tree.Path("dirlink")));
        ASSERT_TRUE(testplatform::MakeSymbolicLink("..", tree.Path("sub/loop")));
        ASSERT_TRUE(testplatform::MakeFifo(tree.Path("pipe.cgr")));
        socketFd = testplatform::BindSocket(tree.Path("sock.cgr"));
        ASSERT_GE(socketFd, 0);
    }
    void TearDown() override {
        testplatform::CloseSocket(socketFd);
        PlainTree::TearDown();
    }

    int socketFd = -1;
};

TEST_F(PlainTree, FilesByExtensionInAnyCaseThenSubdirectoriesUnfilteredAndAWalkOverThem) {
    auto lister = NewLister();
    lister->SetExtensionFilter("CGR");
    ASSERT_TRUE(lister->ReadDirectory(Pattern(tree.Root()).c_str()));
    EXPECT_EQ(Files(*lister), (Names{"B.CGR", "a.cgr", "c.Cgr"}));
    EXPECT_EQ(Directories(*lister), (Names{"folder.CGR", "sub"}));
    lister->SetExtensionFilter("");
    ASSERT_TRUE(lister->ReadDirectory(Pattern(tree.Root()).c_str()));
    EXPECT_EQ(Files(*lister), (Names{"B.CGR", "a.cgr", "c.Cgr", "d.txt", "noext"}));

    Names found;
    Walk(tree.Root(), "", found);
    EXPECT_EQ(found, (Names{"B.CGR", "a.cgr", "c.Cgr", "sub/inner.cgr"}));

    for (const std::string& pattern :
         {tree.Root() + kPathSeparatorText + "*.cgr", tree.Root(), Pattern(tree.Path("missing")),
          Pattern(tree.Path("a.cgr"))}) {
        EXPECT_FALSE(lister->ReadDirectory(pattern.c_str())) << pattern;
        EXPECT_EQ(lister->GetListedFileCount(), 0) << "a refused read leaves no old listing";
    }
}

#if !defined(_WIN32)
// How many descriptors the process has open.
size_t OpenDescriptorCount() {
    size_t count = 0;
    for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return count;
}
#endif

TEST_F(PlainTree, AListerHoldsTheDirectoryItListedUntilItListsAnotherOrIsDeleted) {
    IU_SKIP_ON_WINDOWS("a lister holds the directory it listed in the POSIX file layer only");
#if !defined(_WIN32)
    const size_t none = OpenDescriptorCount();
    auto lister = NewLister();
    const size_t unheld = OpenDescriptorCount();
    ASSERT_TRUE(lister->ReadDirectory(Pattern(tree.Root()).c_str()));
    EXPECT_EQ(OpenDescriptorCount(), unheld + 1);
    EXPECT_FALSE(lister->ReadDirectory(Pattern(tree.Path("missing")).c_str()));
    EXPECT_EQ(OpenDescriptorCount(), unheld) << "a refused read holds nothing";
    ASSERT_TRUE(lister->ReadDirectory(Pattern(tree.Path("sub")).c_str()));
    {
        // Another lister's listing takes the hold over (one per thread), and its deletion
        // ends it.
        auto inner = NewLister();
        ASSERT_TRUE(inner->ReadDirectory(Pattern(tree.Root()).c_str()));
        EXPECT_EQ(OpenDescriptorCount(), unheld + 1);
    }
    EXPECT_EQ(OpenDescriptorCount(), unheld);
    lister.reset();
    EXPECT_EQ(OpenDescriptorCount(), none);
#endif
}

TEST_F(DirectoryChannel, ListsFilesByExtensionInAnyCaseAndOnlyRealDirectories) {
    auto lister = NewLister();
    const ChannelType type = lister->GetChannelType();
    EXPECT_STREQ(type.channelName, "Directory");
    EXPECT_TRUE(GuidEquals(type.channelTypeGuid, kDirectoryListChannelType));

    lister->SetExtensionFilter("CGR");
    ASSERT_TRUE(lister->ReadDirectory((tree.Root() + "/*.*").c_str()));
    // No FIFO, socket, dangling link or directory among the files, sorted by name.
    EXPECT_EQ(Files(*lister), (Names{"B.CGR", "a.cgr", "c.Cgr", "link-to-file.CGR"}));
    // Subdirectories unfiltered; the link to a directory is none.
    EXPECT_EQ(Directories(*lister), (Names{"folder.CGR", "sub"}));
    EXPECT_EQ(lister->GetListedFileName(-1), nullptr);
    EXPECT_EQ(lister->GetListedFileName(4), nullptr);
    EXPECT_EQ(lister->GetListedDirectoryName(2), nullptr);

    lister->SetExtensionFilter("cgr");
    ASSERT_TRUE(lister->ReadDirectory((tree.Root() + "/*.*").c_str()));
    EXPECT_EQ(lister->GetListedFileCount(), 4);

    lister->SetExtensionFilter("");
    ASSERT_TRUE(lister->ReadDirectory((tree.Root() + "/*.*").c_str()));
    EXPECT_EQ(Files(*lister),
              (Names{"B.CGR", "a.cgr", "c.Cgr", "d.txt", "link-to-file.CGR", "noext"}));
}

TEST_F(DirectoryChannel, AWalkOverATreeWithALinkLoopEnds) {
    Names found;
    Walk(tree.Root(), "", found);
    EXPECT_EQ(found, (Names{"B.CGR", "a.cgr", "c.Cgr", "link-to-file.CGR", "sub/inner.cgr"}));
}

TEST_F(DirectoryChannel, PatternsOtherThanADirectoryWithStarDotStarListNothing) {
    auto lister = NewLister();
    lister->SetExtensionFilter("CGR");
    ASSERT_TRUE(lister->ReadDirectory((tree.Root() + "/*.*").c_str()));
    for (const std::string& pattern :
         {tree.Root() + "/*.cgr", tree.Root(), tree.Root() + "/", std::string("*.*"),
          tree.Root() + "/missing/*.*", tree.Root() + "/a.cgr/*.*"}) {
        EXPECT_FALSE(lister->ReadDirectory(pattern.c_str())) << pattern;
        EXPECT_EQ(lister->GetListedFileCount(), 0) << "a refused read leaves no old listing";
        EXPECT_EQ(lister->GetListedDirectoryCount(), 0);
    }
    EXPECT_FALSE(lister->ReadDirectory(nullptr));
}

}  // namespace
