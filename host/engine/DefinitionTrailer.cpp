// DefinitionTrailer.cpp - Recognising, building and stamping definition trailers.
#include "DefinitionTrailer.h"

#include <cstring>

#include "FileSystem.h"
#include "HostFiles.h"

namespace {

constexpr size_t kGuidOffset = kDefinitionTrailerSize - sizeof(GUID);

GUID GuidFromBytes(const unsigned char* b) {
    GUID guid{};
    guid.Data1 = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    guid.Data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    guid.Data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    std::memcpy(guid.Data4, b + 8, 8);
    return guid;
}

void GuidToBytes(const GUID& guid, unsigned char* b) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(guid.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<unsigned char>(guid.Data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<unsigned char>(guid.Data3 >> (8 * i));
    std::memcpy(b + 8, guid.Data4, 8);
}

}  // namespace

bool FindDefinitionTrailer(const void* data, size_t size, GUID& groupGuid) {
    if (data == nullptr || size < kDefinitionTrailerSize) return false;
    const auto* trailer = static_cast<const unsigned char*>(data) + (size - kDefinitionTrailerSize);
    // The marker must lie wholly before the first zero byte of the trailer.
    const void* zero = std::memchr(trailer, 0, kDefinitionTrailerSize);
    const size_t searched =
        zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - trailer)
             : kDefinitionTrailerSize;
    for (size_t at = 0; at + kDefinitionMarkerLength <= searched; ++at) {
        if (std::memcmp(trailer + at, kDefinitionMarker, kDefinitionMarkerLength) == 0) {
            groupGuid = GuidFromBytes(trailer + kGuidOffset);
            return true;
        }
    }
    return false;
}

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
    std::string trailer(kDefinitionTrailerSize, '\0');
    std::memcpy(&trailer[0], kDefinitionMarker, kDefinitionMarkerLength);
    GuidToBytes(groupGuid, reinterpret_cast<unsigned char*>(&trailer[kGuidOffset]));
    return trailer;
}

bool WriteDefinitionGroupFile(const std::string& path, const std::string& text,
                              const GUID& groupGuid, std::string& error) {
    return WriteFileReplacing(path, text + MakeDefinitionTrailer(groupGuid), error);
}

TrailerForm TrailerFormOf(std::string_view bytes, GUID& groupGuid) {
    if (!FindDefinitionTrailer(bytes.data(), bytes.size(), groupGuid)) return TrailerForm::None;
    const std::string_view tail = bytes.substr(bytes.size() - kDefinitionTrailerSize);
    return tail.compare(0, kDefinitionMarkerLength + 1,
                        std::string_view(kDefinitionMarker, kDefinitionMarkerLength + 1)) == 0
               ? TrailerForm::Written
               : TrailerForm::OtherAccepted;
}

bool StampDefinitionBytes(std::string& bytes, const GUID& groupGuid, bool force, bool& changed,
                          bool& replaced) {
    changed = false;
    replaced = false;
    GUID old{};
    const TrailerForm form = TrailerFormOf(bytes, old);
    if (form == TrailerForm::OtherAccepted && !force) return false;
    if (form == TrailerForm::Written) {
        if (GuidEquals(old, groupGuid)) return true;
        bytes.resize(bytes.size() - kDefinitionTrailerSize);
        replaced = true;
    }
    bytes += MakeDefinitionTrailer(groupGuid);
    changed = true;
    return true;
}
