// HostFiles.cpp - Whole-file reads, replacing writes and directory listing of the stand-in host.
#include "HostFiles.h"

#include <algorithm>
#include <cstring>

#include "FileSystem.h"
#include "vantor/FileTransfer.h"
#include "vantor/Platform.h"

namespace {

constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error,
                     FileIdentity* identity) {
    bytes.clear();
    hostfs::File file;
    if (!file.OpenRegularForReading(path, error)) return false;
    uint64_t size = 0;
    if (!file.Size(size) || (identity != nullptr && !file.Identity(*identity))) {
        error = hostfs::LastErrorText();
        return false;
    }
    if (size > kMaxFileSize) {
        error = "is too large (2 GiB or more)";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    if (!file.ReadAt(0, &bytes[0], bytes.size(), got)) {
        error = hostfs::LastErrorText();
    } else if (got != bytes.size()) {
        error = "changed while it was read";
    } else {
        return true;
    }
    bytes.clear();
    return false;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error) {
    if (bytes.size() > static_cast<size_t>(kMaxFileSize)) {
        error = "is too large to write (2 GiB or more)";
        return false;
    }
    ZemFileSaver saver;
    if (!saver.OpenSaveFile(path.c_str(), false)) {
        error = hostfs::LastErrorText();
        return false;
    }
    if (!saver.SaveDataToFile(bytes.data(), static_cast<int>(bytes.size())) ||
        !saver.CloseSaveFile()) {
        error = hostfs::LastErrorText();
        return false;
    }
    return true;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == kPathSeparator) return directory + name;
    return directory + kPathSeparatorText + name;
}

bool HasExtension(const std::string& name, const char* extension) {
    if (extension == nullptr || *extension == '\0') return true;
    const size_t length = std::strlen(extension);
    if (name.size() < length + 1) return false;
    const size_t dot = name.size() - length - 1;
    if (name[dot] != '.') return false;
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(name[dot + 1 + i]) != LowerAscii(extension[i])) return false;
    }
    return true;
}

bool ListDirectory(const std::string& directory, const char* extension, DirectoryListing& listing,
                   std::string& error) {
    listing.files.clear();
    listing.directories.clear();
    std::vector<std::string> files;
    if (!hostfs::ReadDirectory(directory, files, listing.directories, error)) {
        listing.directories.clear();
        return false;
    }
    for (std::string& name : files) {
        if (HasExtension(name, extension)) listing.files.push_back(std::move(name));
    }
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.directories.begin(), listing.directories.end());
    return true;
}
