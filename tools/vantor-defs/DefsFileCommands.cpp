// DefsFileCommands.cpp - show, stamp, strip and check: one group file read whole, its trailer
// read, given, taken away or its text parsed as the host's loader parses it.
#include "DefsFileCommands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>

#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "TrailerFiles.h"

namespace fs = std::filesystem;

namespace {

// A group file read whole: its text, and the trailer that ends it, if any.
struct GroupFileBytes {
    std::string target;  // the file read: path with its symbolic links followed
    std::string text;
    bool hasTrailer = false;
    GUID trailerGuid{};
};

// Reads the file path names, following symbolic links, so that a rewrite replaces the target and
// keeps the link. False, complaining about what, when it cannot be read.
bool ReadGroupFile(const std::string& path, const char* what, GroupFileBytes& file) {
    std::error_code failure;
    const fs::path target = fs::canonical(path, failure);
    std::string error;
    if (failure) {
        Complain(what, path, failure.message());
        return false;
    }
    file.target = target.string();
    if (!ReadRegularFile(file.target, file.text, error)) {
        Complain(what, path, error);
        return false;
    }
    file.hasTrailer = FindDefinitionTrailer(file.text.data(), file.text.size(), file.trailerGuid);
    if (file.hasTrailer) file.text.resize(file.text.size() - kDefinitionTrailerSize);
    return true;
}

// " in its target TARGET" when the file written is not path itself but the target of a link.
std::string WhereWritten(const std::string& path, const GroupFileBytes& file) {
    std::error_code failure;
    return fs::is_symlink(path, failure) ? " in its target " + file.target : "";
}

bool WriteGroupFile(const GroupFileBytes& file, const std::string& bytes) {
    std::string error;
    if (WriteFileReplacing(file.target, bytes, error)) return true;
    Complain("write", file.target, error);
    return false;
}

// The line of text on which offset lies, counted from 1.
int LineAt(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// "FILE:LINE: reason" on standard error, as the host reports a group file that does not load.
void ReportAt(const std::string& path, int line, const std::string& reason) {
    std::cerr << path << ":" << line << ": " << reason << "\n";
}

// False, saying so and how to mend it, when an old trailer sits inside the text.
bool HasNoOldTrailer(const std::string& path, const GroupFileBytes& file) {
    const size_t old = FindOldDefinitionTrailer(file.text);
    if (old == std::string_view::npos) return true;
    ReportAt(path, LineAt(file.text, old), kOldDefinitionTrailerMessage);
    return false;
}

}  // namespace

void Complain(const std::string& what, const std::string& path, const std::string& why) {
    std::cerr << "vantor-defs: cannot " << what << " " << path << ": " << why << "\n";
}

int ShowTrailer(const std::string& path) {
    bool hasTrailer = false;
    GUID guid{};
    std::string error;
    if (!ReadFileDefinitionTrailer(path, hasTrailer, guid, error)) {
        Complain("read", path, error);
        return kExitFailure;
    }
    if (!hasTrailer) {
        std::cout << path << " carries no definition trailer\n";
        return kExitNoTrailer;
    }
    std::cout << FormatGuidText(guid) << "\n";
    return kExitDone;
}

int StampFile(const std::string& path, const std::string& guidText, bool force) {
    GroupFileBytes file;
    if (!ReadGroupFile(path, "stamp", file) || !HasNoOldTrailer(path, file)) return kExitFailure;
    ParsedGroup group;
    GroupFileError parseError;
    const bool parses = ParseGroupFile(file.text, group, parseError);
    const bool hasGuidLine = group.guidLine > 0;
    GUID guid = group.groupGuid;
    if (guidText.empty()) {
        if (!hasGuidLine) {
            ReportAt(path, parseError.line,
                     parseError.message + "; without a Guid line, give the GUID to stamp");
            return kExitFailure;
        }
    } else {
        ParseGuidText(guidText, guid, true);  // checked while the arguments were parsed
        if (hasGuidLine && !GuidEquals(guid, group.groupGuid) && !force) {
            ReportAt(path, group.guidLine,
                     "the Guid line says " + FormatGuidText(group.groupGuid) + ", not " +
                         FormatGuidText(guid) +
                         ": the host refuses a file whose trailer and Guid line differ (without "
                         "a GUID, stamp takes the Guid line's; --force stamps this one anyway)");
            return kExitFailure;
        }
    }
    std::cout << path << ": " << FormatGuidText(guid);
    if (file.hasTrailer && GuidEquals(file.trailerGuid, guid)) {
        // Rewriting would change nothing but the creation time, which decides between files.
        std::cout << " (already stamped with it; unchanged)\n";
    } else {
        if (!WriteGroupFile(file, file.text + MakeDefinitionTrailer(guid))) {
            std::cout << " (not stamped)\n";
            return kExitFailure;
        }
        std::cout << (file.hasTrailer ? " (trailer replaced" : " (trailer appended")
                  << WhereWritten(path, file) << ")\n";
    }
    // Whether the result loads is the host's to say; what the parser finds is said here.
    if (!parses || (hasGuidLine && !GuidEquals(guid, group.groupGuid))) {
        std::cerr << "vantor-defs: note: the host will not load " << path << " as it stands ("
                  << (parses ? "its Guid line differs from the trailer" : parseError.message)
                  << "); vantor-defs check " << path << " says where\n";
    }
    return kExitDone;
}

int StripFile(const std::string& path) {
    GroupFileBytes file;
    if (!ReadGroupFile(path, "strip", file)) return kExitFailure;
    int oldOnes = 0;
    for (size_t old = FindOldDefinitionTrailer(file.text); old != std::string_view::npos;
         old = FindOldDefinitionTrailer(file.text)) {
        file.text.erase(old, kDefinitionTrailerSize);
        ++oldOnes;
    }
    if (!file.hasTrailer && oldOnes == 0) {
        std::cout << path << " carries no definition trailer; unchanged\n";
        return kExitDone;
    }
    if (!WriteGroupFile(file, file.text)) return kExitFailure;
    std::cout << path << ": ";
    if (file.hasTrailer) std::cout << "trailer " << FormatGuidText(file.trailerGuid) << " removed";
    if (file.hasTrailer && oldOnes > 0) std::cout << ", and ";
    if (oldOnes > 0) {
        std::cout << oldOnes << " old trailer" << (oldOnes == 1 ? "" : "s") << " inside it";
        if (!file.hasTrailer) std::cout << " removed";
    }
    std::cout << WhereWritten(path, file) << "\n";
    return kExitDone;
}

int CheckFile(const std::string& path) {
    std::string bytes;
    std::string error;
    if (!ReadRegularFile(path, bytes, error)) {
        Complain("read", path, error);
        return kExitFailure;
    }
    ParsedGroup group;
    GroupFileError parseError;
    if (!ParseGroupFile(bytes, group, parseError)) {
        ReportAt(path, parseError.line, parseError.message);
        return kExitFailure;
    }
    const size_t channels = group.channels.size();
    std::cout << path << ": group " << FormatGuidText(group.groupGuid) << ", " << channels
              << (channels == 1 ? " channel" : " channels") << ", "
              << (group.hasTrailer ? "stamped with its GUID" : "no definition trailer") << "\n";
    return kExitDone;
}
