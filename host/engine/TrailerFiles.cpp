// TrailerFiles.cpp - Reading, building and stamping definition trailers on files.
#include "TrailerFiles.h"

#include "FileSystem.h"
#include "HostFiles.h"

size_t FindOldDefinitionTrailer(std::string_view text) {
    // The marker and the zero byte that ends it, as every trailer is written.
    return text.find(std::string_view(kDefinitionMarker, kDefinitionMarkerLength + 1));
}

bool ReadFileDefinitionTrailer(const std::string& path, bool& hasTrailer, GUID& groupGuid,
                               std::string& error) {
    hasTrailer = false;
    hostfs::File file;
    uint64_t size = 0;
    if (!hostfs::OpenRegularWithSize(path, file, size, error)) return false;
    unsigned char tail[kDefinitionTrailerSize];
    const size_t wanted = size < sizeof tail ? static_cast<size_t>(size) : sizeof tail;
    size_t got = 0;
    if (!file.ReadAt(size - wanted, tail, wanted, got)) {
        error = hostfs::LastErrorText();
        return false;
    }
    if (got != wanted) {
        error = "changed while it was read";
        return false;
    }
    hasTrailer = FindDefinitionTrailer(tail, got, groupGuid);
    return true;
}

std::string MakeDefinitionTrailer(const GUID& groupGuid) {
    uint8_t bytes[kDefinitionTrailerSize];
    WriteDefinitionTrailer(groupGuid, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

bool WriteDefinitionGroupFile(const std::string& path, const std::string& text,
                              const GUID& groupGuid, std::string& error) {
    return WriteFileReplacing(path, text + MakeDefinitionTrailer(groupGuid), error);
}

bool StampDefinitionFile(const std::string& path, const GUID& groupGuid, std::string& error,
                         bool* replaced) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes, error)) return false;
    GUID old{};
    const bool hadTrailer = FindDefinitionTrailer(bytes.data(), bytes.size(), old);
    if (hadTrailer) bytes.resize(bytes.size() - kDefinitionTrailerSize);
    if (replaced != nullptr) *replaced = hadTrailer;
    return WriteFileReplacing(path, bytes + MakeDefinitionTrailer(groupGuid), error);
}
