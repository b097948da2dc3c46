// DirectoryListChannel.cpp - The directory-listing channel module: lists one directory's files
// by extension and its real subdirectories, for walks over a definition tree.
#include <cstring>
#include <new>
#include <string>

#include "HostFiles.h"
#include "Win32FileApi.h"
#include "vantor/HostChannels.h"
#include "vantor/Platform.h"

#define DIRECTORY_EXPORT extern "C" VANTOR_MODULE_EXPORT

namespace {

constexpr char kChannelName[] = "Directory";
constexpr char kAllFiles[] = "*.*";

// Holds the directory it listed last until it lists another or is deleted, as a Windows lister
// holds its find handle: on POSIX the file layer then looks the listed names up from it.
class DirectoryListChannel : public Zem_DirectoryList {
public:
    ~DirectoryListChannel() override { Release(); }

    void SetExtensionFilter(const char* extension) override {
        filter = extension != nullptr ? extension : "";
    }

    // Only "<directory><separator>*.*" is understood; anything else lists nothing.
    bool ReadDirectory(const char* searchPattern) override {
        Release();
        listing = DirectoryListing();
        if (searchPattern == nullptr) return false;
        const std::string pattern = searchPattern;
        const size_t separator = pattern.rfind(kPathSeparator);
        if (separator == std::string::npos ||
            pattern.compare(separator + 1, std::string::npos, kAllFiles) != 0) {
            return false;
        }
        // The root's pattern ("/*.*") leaves an empty directory part: the root itself.
        const std::string directory =
            separator == 0 ? kPathSeparatorText : pattern.substr(0, separator);
        std::string error;
        if (!ListDirectory(directory, filter.c_str(), listing, error)) return false;
        Hold(directory);
        return true;
    }

    int GetListedFileCount() override { return static_cast<int>(listing.files.size()); }
    const char* GetListedFileName(int index) override { return NameAt(listing.files, index); }
    int GetListedDirectoryCount() override { return static_cast<int>(listing.directories.size()); }
    const char* GetListedDirectoryName(int index) override {
        return NameAt(listing.directories, index);
    }

private:
    void Hold(const std::string& directory) {
        hold = Win32Layer_HoldListedDirectory(directory.c_str());
    }
    void Release() {
        Win32Layer_ReleaseListedDirectory(hold);
        hold = 0;
    }

    static const char* NameAt(const std::vector<std::string>& names, int index) {
        if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
        return names[static_cast<size_t>(index)].c_str();
    }

    std::string filter;
    DirectoryListing listing;
    unsigned hold = 0;  // the file layer's number of the directory held, or 0
};

ChannelType descriptor;

}  // namespace

DIRECTORY_EXPORT ChannelType* GetType() {
    std::memcpy(descriptor.channelName, kChannelName, sizeof kChannelName);
    descriptor.typeGuid = kDirectoryListChannelType;
    descriptor.channelTypeGuid = kDirectoryListChannelType;
    descriptor.version = 1;
    return &descriptor;
}

DIRECTORY_EXPORT Zem_Channel* InitDLL() { return new (std::nothrow) DirectoryListChannel(); }
