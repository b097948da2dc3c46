// DirectoryChannelTest.cpp - The Directory channel module, loaded from its built file, on a tree
// with mixed-case extensions, links (to files, to directories, dangling, looping), a FIFO and a
// socket: what it lists, in what order, and that a walk over it ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "HostTestSupport.h"

namespace {

using Names = std::vector<std::string>;

class DirectoryChannel : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(tree.Ok());
        for (const char* name : {"a.cgr", "B.CGR", "c.Cgr", "d.txt", "noext", "sub/inner.cgr"}) {
            tree.Write(name, "x");
        }
        tree.MakeDirectory("folder.CGR");
        ASSERT_EQ(symlink("a.cgr", tree.Path("link-to-file.CGR").c_str()), 0);
        ASSERT_EQ(symlink("missing.cgr", tree.Path("dangling.cgr").c_str()), 0);
        ASSERT_EQ(symlink("sub", tree.Path("dirlink").c_str()), 0);
        ASSERT_EQ(symlink("..", tree.Path("sub/loop").c_str()), 0);
        ASSERT_EQ(mkfifo(tree.Path("pipe.cgr").c_str(), 0600), 0);
        MakeSocket(tree.Path("sock.cgr"));
    }
    void TearDown() override {
        if (socketFd >= 0) close(socketFd);
        EngineFixture::TearDown();
    }

    void MakeSocket(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socketFd, 0);
        ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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
        ASSERT_TRUE(lister->ReadDirectory((directory + "/*.*").c_str()));
        for (const std::string& name : Files(*lister)) found.push_back(prefix + name);
        for (const std::string& name : Directories(*lister)) {
            Walk(directory + "/" + name, prefix + name + "/", found);
        }
    }

    TempTree tree;
    int socketFd = -1;
};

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
