// DirectoryListChannel.cpp - The directory-listing channel module: lists one directory's files
// by extension and its real subdirectories, for walks over a definition tree.
#include <cstring>
#include <new>
#include <string>

#include "HostFiles.h"
#include "vantor/HostChannels.h"
#include "vantor/Platform.h"

#define DIRECTORY_EXPORT extern "C" VANTOR_MODULE_EXPORT

namespace {

constexpr char kChannelName[] = "Directory";
constexpr char kAllFiles[] = "*.*";

class DirectoryListChannel : public Zem_DirectoryList {
public:
    void SetExtensionFilter(const char* extension) override {
        filter = extension != nullptr ? extension : "";
    }

    // Only "<directory><separator>*.*" is understood; anything else lists nothing.
    bool ReadDirectory(const char* searchPattern) override {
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
        return ListDirectory(directory, filter.c_str(), listing, error);
    }

    int GetListedFileCount() override { return static_cast<int>(listing.files.size()); }
    const char* GetListedFileName(int index) override { return NameAt(listing.files, index); }
    int GetListedDirectoryCount() override { return static_cast<int>(listing.directories.size()); }
    const char* GetListedDirectoryName(int index) override {
        return NameAt(listing.directories, index);
    }

private:
    static const char* NameAt(const std::vector<std::string>& names, int index) {
        if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
        return names[static_cast<size_t>(index)].c_str();
    }

    std::string filter;
    DirectoryListing listing;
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
