// HostTestSupport.h - Temporary directory trees and group file texts for tests of the stand-in
// host and its tools.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GuidText.h"
#include "HostFiles.h"
#include "TestGuids.h"

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempTree {
public:
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/iu_host_XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) root = pattern;
    }
    ~TempTree() {
        if (root.empty()) return;
        nftw(
            root.c_str(),
            [](const char* path, const struct stat*, int, FTW*) { return std::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    bool Ok() const { return !root.empty(); }
    const std::string& Root() const { return root; }
    std::string Path(const std::string& relative) const { return JoinPath(root, relative); }

    // Writes bytes to relative (directories on the way are made) and returns the full path.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::string path = Path(relative);
        MakeParents(relative);
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    std::string MakeDirectory(const std::string& relative) const {
        MakeParents(relative + "/x");
        return Path(relative);
    }

    // Paths named like group files that are no readable regular file: a FIFO (which must never
    // block a reader), a directory, and a name that does not exist.
    std::vector<std::string> UnreadablePaths() const {
        const std::string fifo = Path("pipe.cgr");
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        return {fifo, MakeDirectory("folder.cgr"), Path("missing.cgr")};
    }

private:
    void MakeParents(const std::string& relative) const {
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1)) {
            mkdir(Path(relative.substr(0, slash)).c_str(), 0755);
        }
    }

    std::string root;
};

// Whole content of a file, or "<missing>".
inline std::string ReadAll(const std::string& path) {
    std::string bytes;
    std::string error;
    return ReadRegularFile(path, bytes, error) ? bytes : "<missing>";
}

// The first two lines of a group file with the GUID TestGuid(group).
inline std::string GroupHeader(uint32_t group) {
    return "VantorGroup 1\nGuid " + FormatGuidText(TestGuid(group)) + "\n";
}

// A definition group's text: the header, its Definition channel, then channels.
inline std::string DefinitionGroupText(uint32_t group, const std::string& channels = "") {
    return GroupHeader(group) + "Channel Definition\n" + channels;
}
