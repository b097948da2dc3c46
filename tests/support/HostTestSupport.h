// HostTestSupport.h - Temporary directory trees and group file texts for tests of the stand-in
// host and its tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "GuidText.h"
#include "HostFiles.h"
#include "TestGuids.h"
#include "TestPlatform.h"
#include "vantor/Platform.h"

// path with each '/' turned into the platform's separator.
inline std::string Native(std::string path) {
    for (char& c : path) {
        if (c == '/') c = kPathSeparator;
    }
    return path;
}

// A fresh directory in the system's temporary directory, removed with everything in it at the
// end. Paths are in the platform's own form ('/' in a relative name becomes its separator).
class TempTree {
public:
    TempTree() : root(testplatform::MakeTemporaryDirectory("iu_host_")) {}
    ~TempTree() {
        if (!root.empty()) testplatform::RemoveTree(root);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    bool Ok() const { return !root.empty(); }
    const std::string& Root() const { return root; }
    std::string Path(const std::string& relative) const { return JoinPath(root, Native(relative)); }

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
    // block a reader; the null device on Windows), a directory, and a name that does not exist.
    std::vector<std::string> UnreadablePaths() const {
        return {testplatform::MakeSpecialFile(Path("pipe.cgr")), MakeDirectory("folder.cgr"),
                Path("missing.cgr")};
    }

private:
    void MakeParents(const std::string& relative) const {
        const size_t slash = relative.rfind('/');
        if (slash == std::string::npos) return;
        std::error_code ignored;
        std::filesystem::create_directories(Path(relative.substr(0, slash)), ignored);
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
