// FileIdentity.h - Which file a path named when it was opened, below both the host's file
// services (HostFiles.h) and the operating-system calls they are built on (FileSystem.h).
#pragma once

#include <cstdint>

// Two paths name the same file when these match.
struct FileIdentity {
    uint64_t device = 0;  // device or volume
    uint64_t inode = 0;   // the file's number on it
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};
