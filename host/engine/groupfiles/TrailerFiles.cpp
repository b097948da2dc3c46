// TrailerFiles.cpp - Reading, building and stamping definition trailers on files.
#include "TrailerFiles.h"

#include "FileSystem.h"
#include "HostFiles.h"

// Works on the fixed-size trailer that carries a group GUID at the end of a file. Reading and
// classifying both leave acceptance to FindDefinitionTrailer; stamping classifies the tail first,
// then appends what MakeDefinitionTrailer builds. Stamping changes only the caller's string, so
// writing it to disk is a separate step.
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
    // A file shorter than a trailer is read whole, which keeps the offset below from wrapping: 20
    // bytes give offset 0, 200 bytes give 147.
    const size_t wanted = size < sizeof tail ? static_cast<size_t>(size) : sizeof tail;
    size_t got = 0;
    if (!file.ReadAt(size - wanted, tail, wanted, got)) {
        error = hostfs::LastErrorText();
        return false;
    }
    // A short read means the file shrank after its size was taken, so these bytes may not be its
    // end.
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

TrailerForm TrailerFormOf(std::string_view bytes, GUID& groupGuid) {
    if (!FindDefinitionTrailer(bytes.data(), bytes.size(), groupGuid)) return TrailerForm::None;
    const std::string_view tail = bytes.substr(bytes.size() - kDefinitionTrailerSize);
    // The marker must start exactly at the tail's first byte; an accepted tail with it elsewhere
    // is OtherAccepted.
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
    // With force, control passes the Written branch and appends after this tail, cutting nothing.
    if (form == TrailerForm::OtherAccepted && !force) return false;
    if (form == TrailerForm::Written) {
        if (GuidEquals(old, groupGuid)) return true;
        // A 253-byte file is cut to 200, then grows back to 253.
        bytes.resize(bytes.size() - kDefinitionTrailerSize);
        replaced = true;
    }
    bytes += MakeDefinitionTrailer(groupGuid);
    changed = true;
    return true;
}
