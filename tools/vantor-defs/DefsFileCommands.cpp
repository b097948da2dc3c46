// DefsFileCommands.cpp - show, stamp, strip and check: one group file read whole, its trailer
// read, given, taken away or its text parsed as the host's loader parses it.
#include "DefsFileCommands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <system_error>

#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostFiles.h"
#include "StandInEngine.h"
#include "TrailerFiles.h"

namespace fs = std::filesystem;

namespace {

// A group file read whole: its bytes, its text, and the trailer that ends it, if any.
struct GroupFileBytes {
    std::string target;  // the file read: path with its symbolic links followed
    std::string bytes;
    std::string text;         // bytes without a trailer in the form written here
    bool hasTrailer = false;  // a trailer in the form written here ends bytes
    bool otherTail = false;   // another tail that readers accept as a trailer ends bytes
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
    if (!ReadRegularFile(file.target, file.bytes, error)) {
        Complain(what, path, error);
        return false;
    }
    const TrailerForm form = TrailerFormOf(file.bytes, file.trailerGuid);
    file.hasTrailer = form == TrailerForm::Written;
    file.otherTail = form == TrailerForm::OtherAccepted;
    file.text =
        file.bytes.substr(0, file.bytes.size() - (file.hasTrailer ? kDefinitionTrailerSize : 0));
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

// False, saying so and what force would do, when the file ends in an accepted tail that is no
// trailer as written here: its text is the file's own, never cut on a guess.
bool OtherTailAllowed(const std::string& path, const GroupFileBytes& file, bool force,
                      const char* withForce) {
    if (!file.otherTail || force) return true;
    ReportAt(path, LineAt(file.bytes, file.bytes.size() - kDefinitionTrailerSize),
             std::string(kOtherAcceptedTailMessage) + "; nothing is cut (" + withForce + ")");
    return false;
}

// False, saying so and how to mend it, when an old trailer sits inside the text.
bool HasNoOldTrailer(const std::string& path, const GroupFileBytes& file) {
    const size_t old = FindOldDefinitionTrailer(file.text);
    if (old == std::string_view::npos) return true;
    ReportAt(path, LineAt(file.text, old), kOldDefinitionTrailerMessage);
    return false;
}

// Whether the text holds a line that reads as a group's Guid line, "Guid {...}", whether or not
// the file parses up to it.
bool HoldsGuidLine(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view word, rest;
        SplitGroupFileWord(TrimGroupFileLine(text.substr(0, end)), word, rest);
        if (word == "Guid" && !rest.empty() && rest.front() == '{') return true;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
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
    if (!ReadGroupFile(path, "stamp", file) ||
        !OtherTailAllowed(path, file, force, "--force appends the trailer after it") ||
        !HasNoOldTrailer(path, file)) {
        return kExitFailure;
    }
    ParsedGroup group;
    GroupFileError parseError;
    const bool parses = ParseGroupFile(file.text, group, parseError);
    const bool hasGuidLine = group.guidLine > 0;
    GUID guid = group.groupGuid;
    if (guidText.empty()) {
        if (!hasGuidLine) {
            // The hint only where there is no Guid line: a file that fails before its Guid line
            // is read needs mending, not a GUID.
            ReportAt(path, parseError.line,
                     parseError.message + (HoldsGuidLine(file.text)
                                               ? std::string()
                                               : "; without a Guid line, give the GUID to stamp"));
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
    std::string stamped = file.bytes;
    bool changed = false;
    bool replaced = false;
    StampDefinitionBytes(stamped, guid, true, changed, replaced);  // a tail refused above
    if (!changed) {
        // Rewriting would change nothing but the creation time, which decides between files.
        std::cout << " (already stamped with it; unchanged)\n";
    } else {
        if (!WriteGroupFile(file, stamped)) {
            std::cout << " (not stamped)\n";
            return kExitFailure;
        }
        std::cout << (replaced ? " (trailer replaced" : " (trailer appended")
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

int StripFile(const std::string& path, bool force) {
    GroupFileBytes file;
    if (!ReadGroupFile(path, "strip", file) ||
        !OtherTailAllowed(path, file, force, "--force cuts the last 53 bytes")) {
        return kExitFailure;
    }
    if (file.otherTail) {  // forced: cut as the host reads it
        file.hasTrailer = true;
        file.text.resize(file.text.size() - kDefinitionTrailerSize);
    }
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

namespace {

// What check says of a file's channels: how many, and whether one is a definition channel.
class ChannelTally final : public GroupFileVisitor {
public:
    void Channel(const ParsedChannel& channel) override {
        ++channels;
        definitions = definitions || channel.typeText == "Definition";
    }
    size_t channels = 0;
    bool definitions = false;
};

// engine, when given, holds the application's channel types: the file is then checked as the
// loader would load it (types looked up, settings checked by their types).
bool CheckFile(const std::string& path, StandInEngine* engine) {
    std::string error;
    GroupFileHead group;
    ChannelTally tally;
    GroupFileError parseError;
    if (!CheckGroupFileAt(path, group, &tally, parseError, error)) {
        if (!error.empty()) {
            Complain("read", path, error);
        } else {
            ReportAt(path, parseError.line, parseError.message);
        }
        return false;
    }
    std::string refused;
    if (engine != nullptr && !engine->CheckChannelGroup(path.c_str(), refused)) {
        std::cerr << refused << "\n";
        return false;
    }
    const size_t channels = tally.channels;
    std::cout << path << ": group " << FormatGuidText(group.groupGuid) << ", " << channels
              << (channels == 1 ? " channel" : " channels") << ", "
              << (group.hasTrailer ? "stamped with its GUID" : "no definition trailer") << "\n";
    if (tally.definitions && !group.hasTrailer) {
        // The module finds definition files by their trailers only.
        std::cerr << "vantor-defs: note: " << path
                  << " holds a definition channel but carries no definition trailer, so the "
                     "module never finds it: vantor-defs stamp "
                  << path << "\n";
    }
    return true;
}

}  // namespace

int CheckFiles(const std::vector<std::string>& paths, const std::string& application) {
    std::unique_ptr<StandInEngine> engine;
    if (!application.empty()) {
        // The application's channel modules, as the host loads them; no registry, no project.
        std::error_code failure;
        const fs::path channels = fs::path(application) / kChannelsFolder;
        if (!fs::is_directory(channels, failure)) {
            Complain("read the channel modules of", application,
                     channels.string() + " is no directory");
            return kExitFailure;
        }
        engine = std::make_unique<StandInEngine>();
        engine->SetEcho(false);
        engine->SetApplicationPath(application.c_str());
        globalEngine = engine.get();
        engine->LoadChannelModules();
        // A module that does not load leaves its types unknown: say why beside what that causes.
        for (const auto& message : engine->messageSinkC.Messages()) {
            std::cerr << "vantor-defs: note: " << message.ToString() << "\n";
        }
    }
    bool allPass = true;
    for (const std::string& path : paths) allPass = CheckFile(path, engine.get()) && allPass;
    if (engine != nullptr) {
        engine.reset();
        globalEngine = nullptr;
    }
    return allPass ? kExitDone : kExitFailure;
}
