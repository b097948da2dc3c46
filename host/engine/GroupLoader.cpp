// GroupLoader.cpp - StandInEngine::LoadChannelGroup: a group file read, checked and turned into a
// group of configured channels in the engine's table, or nothing at all.
#include <algorithm>
#include <exception>
#include <memory>

#include "GroupFileParser.h"
#include "GuidText.h"
#include "RememberedCast.h"
#include "StandInConfigurable.h"
#include "StandInEngine.h"
#include "StandInSettingsCheck.h"

// What reading a group file for a load or a check gives: the bytes the parsed group views, the
// file's identity, the group, its channels' types; or the line and the reason it failed.
struct StandInEngine::GroupFileRead {
    std::string bytes;
    FileIdentity file;
    ParsedGroup parsed;
    std::vector<GUID> types;
    int line = 0;
    std::string failure;
};

StandInConfigurable::~StandInConfigurable() = default;
StandInSettingsCheck::~StandInSettingsCheck() = default;

namespace {

// Pops the file from the in-progress stack however the load ends.
class LoadingMark {
public:
    LoadingMark(std::vector<FileIdentity>& stack, const FileIdentity& file) : stack(stack) {
        stack.push_back(file);
    }
    ~LoadingMark() { stack.pop_back(); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    std::vector<FileIdentity>& stack;
};

std::string TypeText(const ParsedChannel& channel) {
    return "'" + std::string(channel.typeText) + "'";
}

// What a load and a check say of a channel's settings.
std::string SettingsRefused(const ParsedChannel& channel, const std::string& reason) {
    return "channel of type " + TypeText(channel) + " refused its settings" +
           (reason.empty() ? std::string() : ": " + reason);
}
std::string TakesNoSettings(const ParsedChannel& channel) {
    return "channels of type " + TypeText(channel) + " take no settings";
}

// How messages name a path that may be missing.
std::string NamedPath(const char* path) {
    return path != nullptr && *path != '\0' ? path : "(no file name)";
}

// "path:line: message", or "path: message" without a line.
std::string Located(const std::string& path, int line, const std::string& message) {
    return (line > 0 ? path + ":" + std::to_string(line) : path) + ": " + message;
}

}  // namespace

Zem_ChannelGroup* StandInEngine::FailLoad(const std::string& path, int line,
                                          const std::string& message) {
    messageSinkC(Located(path, line, message).c_str());
    return nullptr;
}

bool StandInEngine::ReadGroupFile(const char* path, GroupFileRead& read, bool loading) {
    read.line = 0;
    if (path == nullptr || *path == '\0') {
        read.failure = "nothing to load";
        return false;
    }
    if (!ReadRegularFile(path, read.bytes, read.failure, &read.file)) {
        read.failure = "cannot be read: " + read.failure;
        return false;
    }
    if (loading &&
        std::find(loadingFiles.begin(), loadingFiles.end(), read.file) != loadingFiles.end()) {
        read.failure =
            "is already being loaded (a group may not load itself, directly or through another "
            "group)";
        return false;
    }
    GroupFileError parseError;
    if (!ParseGroupFile(read.bytes, read.parsed, parseError)) {
        read.line = parseError.line;
        read.failure = parseError.message;
        return false;
    }
    // Every type is resolved before anything is created, so an unknown one costs nothing. A
    // type written as the channel before it wrote it is that channel's type.
    std::vector<GUID>& types = read.types;
    types.clear();
    types.reserve(read.parsed.channels.size());
    const ParsedChannel* before = nullptr;
    for (const ParsedChannel& channel : read.parsed.channels) {
        GUID type = channel.typeGuid;
        if (before != nullptr && before->typeText == channel.typeText) {
            type = types.back();
        } else {
            const bool known = channel.typeIsGuid
                                   ? IsChannelTypeRegistered(type)
                                   : FindChannelTypeByName(std::string(channel.typeText), type);
            if (!known) {
                read.line = channel.line;
                read.failure = "unknown channel type " + TypeText(channel);
                return false;
            }
        }
        types.push_back(type);
        before = &channel;
    }
    return true;
}

bool StandInEngine::CheckChannelGroup(const char* path, std::string& message) {
    GroupFileRead read;
    if (!ReadGroupFile(path, read, false)) {
        message = Located(NamedPath(path), read.line, read.failure);
        return false;
    }
    for (size_t i = 0; i < read.parsed.channels.size(); ++i) {
        const ParsedChannel& channel = read.parsed.channels[i];
        // A channel of the type, made only to be asked; it joins no group and is never set up.
        const std::unique_ptr<Zem_Channel> made(CreateChannelOfType(read.types[i], 0, 0));
        if (made == nullptr) {
            message = Located(path, channel.line,
                              "a channel of type " + TypeText(channel) + " could not be created");
            return false;
        }
        if (const auto* check = dynamic_cast<const StandInSettingsCheck*>(made.get())) {
            std::string reason;
            int reasonLine = 0;
            if (!check->CheckSettings(channel.settings, reason, reasonLine)) {
                message = Located(path, reasonLine > 0 ? reasonLine : channel.line,
                                  SettingsRefused(channel, reason));
                return false;
            }
        } else if (dynamic_cast<StandInConfigurable*>(made.get()) == nullptr &&
                   !channel.settings.empty()) {
            message = Located(path, channel.settings.front().line, TakesNoSettings(channel));
            return false;
        }
    }
    return true;
}

void StandInEngine::DiscardGroup(const Zem_ChannelGroup* group) {
    const int index = FindChannelGroupIndex(group);
    if (index >= 0) RemoveChannelGroup(index);
}

bool StandInEngine::AddConfiguredChannel(
    StandInChannelGroup& group, const ParsedChannel& parsed, const GUID& type,
    RememberedCast<StandInConfigurable, Zem_Channel>& asConfigurable, std::string& failure,
    int& line) {
    line = parsed.line;
    // Held until the group has it: a group that cannot take it (out of memory) frees nothing.
    std::unique_ptr<Zem_Channel> made(CreateChannelOfType(type, 0, 0));
    if (made == nullptr) {
        failure = "a channel of type " + TypeText(parsed) + " could not be created";
        return false;
    }
    group.AddChannel(made.get());
    Zem_Channel* channel = made.release();
    if (!parsed.name.empty()) {
        // The parser took only names that fit.
        char name[Zem_Channel::kNameSize] = {};
        parsed.name.copy(name, sizeof name - 1);
        channel->SetChannelName(name);
    }
    if (StandInConfigurable* configurable = asConfigurable(channel)) {
        std::string reason;
        int reasonLine = 0;
        if (!configurable->Configure(parsed.settings, reason, reasonLine)) {
            failure = SettingsRefused(parsed, reason);
            if (reasonLine > 0) line = reasonLine;
            return false;
        }
    } else if (!parsed.settings.empty()) {
        failure = TakesNoSettings(parsed);
        line = parsed.settings.front().line;
        return false;
    }
    // The channel is complete (in its group, named, configured): it may now subscribe to events.
    channel->OneTimeInitialize();
    return true;
}

Zem_ChannelGroup* StandInEngine::LoadChannelGroup(const char* path, int /*flags*/) {
    GroupFileRead read;
    if (!ReadGroupFile(path, read, true)) return FailLoad(NamedPath(path), read.line, read.failure);
    const ParsedGroup& parsed = read.parsed;
    const std::vector<GUID>& types = read.types;
    const FileIdentity& file = read.file;

    LoadingMark mark(loadingFiles, file);
    std::unique_ptr<StandInChannelGroup> made(new StandInChannelGroup(path, parsed.groupGuid));
    AddChannelGroup(made.get());  // a table that cannot take it (out of memory) frees nothing
    StandInChannelGroup* group = made.release();
    int line = parsed.guidLine;
    RememberedCast<StandInConfigurable, Zem_Channel> asConfigurable;
    try {
        for (size_t i = 0; i < parsed.channels.size(); ++i) {
            std::string failure;
            const bool added = AddConfiguredChannel(*group, parsed.channels[i], types[i],
                                                    asConfigurable, failure, line);
            // A channel may have removed the group from the table (and so deleted it).
            if (FindChannelGroupIndex(group) < 0) {
                return FailLoad(path, line, "the group was removed while it loaded");
            }
            if (!added) {
                DiscardGroup(group);
                return FailLoad(path, line, failure);
            }
        }
    } catch (const std::exception& e) {
        DiscardGroup(group);
        return FailLoad(path, line, std::string("loading failed: ") + e.what());
    }
    return group;
}
