// GroupLoader.cpp - StandInEngine::LoadChannelGroup: a group file read, checked and turned into a
// group of configured channels in the engine's table, or nothing at all.
#include <algorithm>
#include <exception>
#include <memory>

#include "GroupFileParser.h"
#include "GuidText.h"
#include "StandInConfigurable.h"
#include "StandInEngine.h"

StandInConfigurable::~StandInConfigurable() = default;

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

}  // namespace

Zem_ChannelGroup* StandInEngine::FailLoad(const std::string& path, int line,
                                          const std::string& message) {
    const std::string where = line > 0 ? path + ":" + std::to_string(line) : path;
    messageSinkC((where + ": " + message).c_str());
    return nullptr;
}

void StandInEngine::DiscardGroup(const Zem_ChannelGroup* group) {
    const int index = FindChannelGroupIndex(group);
    if (index >= 0) RemoveChannelGroup(index);
}

bool StandInEngine::AddConfiguredChannel(StandInChannelGroup& group, const ParsedChannel& parsed,
                                         const GUID& type, std::string& failure, int& line) {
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
    if (auto* configurable = dynamic_cast<StandInConfigurable*>(channel)) {
        std::string reason;
        int reasonLine = 0;
        if (!configurable->Configure(parsed.settings, reason, reasonLine)) {
            failure = "channel of type " + TypeText(parsed) + " refused its settings" +
                      (reason.empty() ? std::string() : ": " + reason);
            if (reasonLine > 0) line = reasonLine;
            return false;
        }
    } else if (!parsed.settings.empty()) {
        failure = "channels of type " + TypeText(parsed) + " take no settings";
        line = parsed.settings.front().line;
        return false;
    }
    // The channel is complete (in its group, named, configured): it may now subscribe to events.
    channel->OneTimeInitialize();
    return true;
}

Zem_ChannelGroup* StandInEngine::LoadChannelGroup(const char* path, int /*flags*/) {
    if (path == nullptr || *path == '\0') return FailLoad("(no file name)", 0, "nothing to load");
    std::string bytes;
    std::string error;
    FileIdentity file;
    if (!ReadRegularFile(path, bytes, error, &file)) {
        return FailLoad(path, 0, "cannot be read: " + error);
    }
    if (std::find(loadingFiles.begin(), loadingFiles.end(), file) != loadingFiles.end()) {
        return FailLoad(path, 0,
                        "is already being loaded (a group may not load itself, directly "
                        "or through another group)");
    }
    ParsedGroup parsed;
    GroupFileError parseError;
    if (!ParseGroupFile(bytes, parsed, parseError)) {
        return FailLoad(path, parseError.line, parseError.message);
    }
    // Every type is resolved before anything is created, so an unknown one costs nothing. A
    // type written as the channel before it wrote it is that channel's type.
    std::vector<GUID> types;
    types.reserve(parsed.channels.size());
    const ParsedChannel* before = nullptr;
    for (const ParsedChannel& channel : parsed.channels) {
        GUID type = channel.typeGuid;
        if (before != nullptr && before->typeText == channel.typeText) {
            type = types.back();
        } else {
            const bool known = channel.typeIsGuid
                                   ? IsChannelTypeRegistered(type)
                                   : FindChannelTypeByName(std::string(channel.typeText), type);
            if (!known)
                return FailLoad(path, channel.line, "unknown channel type " + TypeText(channel));
        }
        types.push_back(type);
        before = &channel;
    }

    LoadingMark mark(loadingFiles, file);
    std::unique_ptr<StandInChannelGroup> made(new StandInChannelGroup(path, parsed.groupGuid));
    AddChannelGroup(made.get());  // a table that cannot take it (out of memory) frees nothing
    StandInChannelGroup* group = made.release();
    int line = parsed.guidLine;
    try {
        for (size_t i = 0; i < parsed.channels.size(); ++i) {
            std::string failure;
            const bool added =
                AddConfiguredChannel(*group, parsed.channels[i], types[i], failure, line);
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
