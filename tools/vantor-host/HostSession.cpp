// HostSession.cpp - Start-up, frames and the end of a stand-in host run, and the tracing engine
// that records the module's group loads and directory listings.
#include "HostSession.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "GroupFileGuid.h"
#include "HostFiles.h"
#include "HostPlatform.h"
#include "SampleObjectModel.h"
#include "StandInFeedback.h"
#include "registry/Oru_InterfaceUnique.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kIncludeFolder[] = "Include";
constexpr char kAllFilesPattern[] = "*.*";

// A directory lister of the host's Directory module that tells the engine what it lists.
class TracingDirectoryList : public Zem_DirectoryList {
public:
    // Takes ownership of inner, which the destructor deletes. Whoever deletes the wrapper must not
    // delete inner as well.
    TracingDirectoryList(Zem_DirectoryList* inner, HostEngine& engine)
        : inner(inner), host(engine) {
        // The wrapper takes over the type and the engine of inner, so code that looks at these
        // sees the same as without tracing.
        SetChannelTypeDescriptor(inner->GetChannelType());
        // The parameter engine hides the inherited member of the same name, hence the this.
        this->engine = inner->engine;
    }
    ~TracingDirectoryList() override { delete inner; }

    void SetExtensionFilter(const char* extension) override {
        inner->SetExtensionFilter(extension);
    }
    bool ReadDirectory(const char* searchPattern) override {
        std::string directory = searchPattern != nullptr ? searchPattern : "";
        const std::string suffix = std::string(kPathSeparatorText) + kAllFilesPattern;
        if (directory.size() > suffix.size() &&
            directory.compare(directory.size() - suffix.size(), suffix.size(), suffix) == 0) {
            directory.resize(directory.size() - suffix.size());
        }
        // Recorded before the listing runs, so a directory that cannot be read appears in the
        // activity too. The inner lister still gets the pattern unchanged.
        host.Record(HostActivity::ListedDirectory, directory);
        return inner->ReadDirectory(searchPattern);
    }
    int GetListedFileCount() override { return inner->GetListedFileCount(); }
    const char* GetListedFileName(int index) override { return inner->GetListedFileName(index); }
    int GetListedDirectoryCount() override { return inner->GetListedDirectoryCount(); }
    const char* GetListedDirectoryName(int index) override {
        return inner->GetListedDirectoryName(index);
    }

private:
    Zem_DirectoryList* inner;
    HostEngine& host;
};

// The engine's channel manager, with directory listers made to report what they list.
class TracingChannelManager : public Zem_ChannelManager {
public:
    TracingChannelManager(StandInChannelManager& inner, HostEngine& engine)
        : inner(inner), engine(engine) {}

    // Wraps only directory listers; a null or any other channel passes through as it came.
    Zem_Channel* CreateChannelFromModule(const char* path) override {
        Zem_Channel* channel = inner.CreateChannelFromModule(path);
        if (channel == nullptr ||
            !GuidEquals(channel->GetChannelType().channelTypeGuid, kDirectoryListChannelType)) {
            return channel;
        }
        // The static cast relies on the type GUID compared just above.
        auto* lister = static_cast<Zem_DirectoryList*>(channel);
        Zem_Channel* traced = new (std::nothrow) TracingDirectoryList(lister, engine);
        // Without memory for the wrapper the plain lister is returned: it still works, only its
        // listings go unrecorded.
        return traced != nullptr ? traced : channel;
    }
    int GetProjectGroupIndex() override { return inner.GetProjectGroupIndex(); }

private:
    StandInChannelManager& inner;
    HostEngine& engine;
};

// ReplaceDirectory expects a separator after the directory, so one at the directory's own end
// would keep it from matching. A path of a single character stays, which preserves the root "/".
std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

// Replaces the directory where it stands whole: followed by a separator or the end.
void ReplaceDirectory(std::string& text, const std::string& directory, const std::string& with) {
    // An empty directory would be found at every place and the search would never move on.
    if (directory.empty()) return;
    for (size_t at = text.find(directory); at != std::string::npos; at = text.find(directory, at)) {
        const size_t end = at + directory.size();
        // "/p/app" must not match inside "/p/app2/x": the character after it is "2", so the search
        // goes on behind it.
        if (end < text.size() && text[end] != kPathSeparator) {
            at = end;
            continue;
        }
        text.replace(at, directory.size(), with);
        // Steps over the inserted text, so it is not searched again.
        at += with.size();
    }
}

}  // namespace

// ---- HostEngine ----

HostEngine::HostEngine() : tracingManager(new TracingChannelManager(manager, *this)) {
    // From here on, channels asked for through the engine's manager pointer pass the tracing
    // manager, which forwards to the real one.
    channelManager = tracingManager.get();
    SetFileSaveWatch(this);
}

// tracingManager is destroyed with this class's members, before the base class's destructor runs,
// so the pointer is set back to the real manager first. The save watch is taken off because it
// points to this object.
HostEngine::~HostEngine() {
    SetFileSaveWatch(nullptr);
    channelManager = &manager;
}

void HostEngine::Failed(const std::string& target, const std::string& reason) {
    failedSaves.push_back({target, reason});
}

// Swapping with an empty list hands each entry out once and leaves the engine ready to gather new
// ones.
std::vector<FailedSave> HostEngine::TakeFailedSaves() {
    std::vector<FailedSave> taken;
    taken.swap(failedSaves);
    return taken;
}

Zem_ChannelGroup* HostEngine::LoadChannelGroup(const char* path, int flags) {
    // A position and not a reference, because loads nested in this one append to activity and may
    // move its storage.
    const size_t entry = activity.size();
    // Recorded before the depth goes up: a load made at depth 0 is entered with 0, and what it
    // loads or lists with 1.
    Record(HostActivity::LoadedGroup, path != nullptr ? path : "");
    ++loadDepth;
    Zem_ChannelGroup* group = StandInEngine::LoadChannelGroup(path, flags);
    --loadDepth;
    // The entry made above is turned into a failure in place, so it stays ahead of the nested
    // entries. The size check covers a list that was taken in the meantime.
    if (group == nullptr && entry < activity.size())
        activity[entry].kind = HostActivity::FailedGroup;
    // A nested load returns first, so groups stand here before the group that caused them to load.
    if (group != nullptr) loadedGroups.push_back(group);
    return group;
}

void HostEngine::Record(HostActivity::Kind kind, const std::string& path) {
    activity.push_back({kind, loadDepth, path});
}

std::vector<HostActivity> HostEngine::TakeActivity() {
    std::vector<HostActivity> taken;
    taken.swap(activity);
    return taken;
}

std::vector<Zem_ChannelGroup*> HostEngine::TakeLoadedGroups() {
    std::vector<Zem_ChannelGroup*> taken;
    taken.swap(loadedGroups);
    return taken;
}

// ---- HostSession ----

HostSession::HostSession() = default;

// Covers sessions that were not ended explicitly; after an earlier End this does nothing. A stream
// without a buffer discards the report.
HostSession::~HostSession() {
    std::ostream discard(nullptr);
    End(discard);
}

// Sets up in order of need: engine, registry channel, channel modules, project. On failure it
// returns false with the reason in error and leaves what was already set up for End to remove.
bool HostSession::Start(const std::string& application, const std::string& projectFile,
                        std::ostream& report, std::string& error) {
    std::error_code failure;
    // The module derives the project and Include directories from these paths: whole paths only.
    const fs::path applicationPath = fs::absolute(application, failure).lexically_normal();
    if (failure || !fs::is_directory(applicationPath, failure)) {
        error = "no application directory " + application;
        return false;
    }
    const fs::path projectPath = fs::absolute(projectFile, failure).lexically_normal();
    if (failure || !fs::is_regular_file(projectPath, failure)) {
        error = "no project group file " + projectFile;
        return false;
    }
    applicationDirectory = WithoutTrailingSeparator(applicationPath.string());
    projectDirectory = projectPath.parent_path().string();
    report << "  <app>     " << applicationDirectory << "\n  <project> " << projectDirectory
           << "\n";

    engine.reset(new HostEngine());
    engine->SetEcho(false);
    // A plain pointer to what engine owns; End clears it together with the engine.
    globalEngine = engine.get();
    engine->SetApplicationPath(applicationDirectory.c_str());

    registry = static_cast<Oru_InterfaceUnique*>(engine->CreateRegistryChannel());
    if (registry == nullptr) {
        // The last message is taken as the reason here, while a failed project load below quotes
        // its first.
        const auto& messages = engine->messageSinkC.Messages();
        error = messages.empty() ? "the InterfaceUnique module cannot be loaded"
                                 : messages.back().ToString();
        return false;
    }
    report << "  registry  the InterfaceUnique channel from "
           << JoinPath(JoinPath("<app>", kChannelsFolder),
                       std::string(kRegistryModuleName) + kDynamicLibraryExtension)
           << ", listening to events 2, 3 and 4\n";
    const int types = engine->LoadChannelModules();
    report << "  modules   " << types << (types == 1 ? " channel type" : " channel types")
           << " registered from " << JoinPath("<app>", kChannelsFolder) << "\n";
    // A problem here does not stop the start. It is reported as a note and repeated in the error
    // if the project then fails to load.
    const std::string directoryModuleProblem = FindDirectoryModuleProblem();
    if (!directoryModuleProblem.empty()) {
        report << "  note      " << Shorten(directoryModuleProblem) << "\n";
    }

    // Taken before the project is loaded, so files that the load puts into the project's Include
    // directory show up in the next TakeIncludeChanges.
    includeStamps = StampIncludeFiles();
    const std::string projectText = projectPath.string();
    // The registry is told the path and GUID before the load begins; the GUID is read from the
    // file, as no group exists yet to ask.
    registry->SetLoadingGroup(projectText.c_str(), ReadGroupFileGuid(projectText));
    // Marks where the messages of this load begin, so that older ones are not quoted as its cause.
    const size_t messagesBefore = engine->messageSinkC.Messages().size();
    Zem_ChannelGroup* loaded = engine->LoadChannelGroup(projectText.c_str(), 0);
    ReturnFreedMemory();  // the file's bytes and its parsed form
    // Null both when the load failed and when the group is of another type; the two are handled
    // alike.
    project = dynamic_cast<StandInChannelGroup*>(loaded);
    if (project == nullptr) {
        // The first message is the first cause: a nested load that failed is reported before
        // the load that failed for want of it.
        const auto& messages = engine->messageSinkC.Messages();
        // With 5 messages before and 8 now, count is 3 and entry 5 is the first of this load. The
        // min keeps the unsigned subtraction from wrapping should the list have become shorter.
        const size_t count = messages.size() - std::min(messagesBefore, messages.size());
        error = "the project could not be loaded";
        if (count > 0) error += ": " + messages[messagesBefore].ToString();
        if (count > 1) {
            error += " (the first cause; " + std::to_string(count) +
                     " load messages in all, shown on standard output)";
        }
        if (!directoryModuleProblem.empty()) error += "\n  note: " + directoryModuleProblem;
        return false;
    }
    // Set on the real manager; the tracing one passes the question on to it.
    engine->manager.SetProjectGroupIndex(engine->FindChannelGroupIndex(project));
    report << "  project   " << Shorten(projectText) << " is group " << ProjectIndex()
           << ", the current project, with " << project->GetChannelCount()
           << (project->GetChannelCount() == 1 ? " channel\n" : " channels\n");
    return true;
}

// Does nothing without an engine, so it can be called more than once. It also cleans up after a
// Start that failed halfway, when registry or project may still be null.
void HostSession::End(std::ostream& report) {
    if (engine == nullptr) return;
    int groups = 0;
    // Channels of the object model leave the registry as their groups go: groups first.
    for (int i = engine->GetChannelGroupCount() - 1; i >= 0; --i) {
        if (engine->GetChannelGroup(i) == nullptr) continue;
        engine->RemoveChannelGroup(i);
        ++groups;
    }
    // Remembered now, because registry is cleared before the report is written.
    const bool hadRegistry = registry != nullptr;
    // The registry channel comes from a loaded module, so it has to go while that module's code is
    // still there; only then are the modules unloaded and the engine destroyed.
    engine->EndRegistryChannel();
    engine->manager.UnloadModules();
    engine.reset();
    globalEngine = nullptr;
    registry = nullptr;
    project = nullptr;
    report << "  groups    " << groups << (groups == 1 ? " deleted; its" : " deleted; their")
           << " channels left the registry\n";
    if (hadRegistry) report << "  registry  the InterfaceUnique channel deleted\n";
    report << "  modules   unloaded\n";
}

// Tries to load the directory module and returns an empty text when that works, otherwise the path
// and the reason.
std::string HostSession::FindDirectoryModuleProblem() {
    // The module's scans create their directory listers from this file and, when that fails,
    // find no definition file at all without a word: say so here, where it can be seen.
    const std::string path = engine->ChannelModulePath(kDirectoryModuleName);
    std::string reason;
    if (engine->manager.LoadModuleOfType(path.c_str(), kDirectoryListChannelType, reason)) {
        return "";
    }
    return path + ": " + reason +
           "; without it the InterfaceUnique module finds no definition files";
}

// Gives -1 when there is no engine, before Start or after End.
int HostSession::ProjectIndex() const {
    return engine != nullptr ? engine->FindChannelGroupIndex(project) : -1;
}

std::string HostSession::HostIncludeDirectory() const {
    return JoinPath(applicationDirectory, kIncludeFolder);
}

std::string HostSession::ProjectIncludeDirectory() const {
    return JoinPath(projectDirectory, kIncludeFolder);
}

std::string HostSession::Shorten(const std::string& text) const {
    std::pair<std::string, const char*> names[] = {{projectDirectory, "<project>"},
                                                   {applicationDirectory, "<app>"}};
    // The longer first, so a project inside the application directory keeps its own name.
    if (names[0].first.size() < names[1].first.size()) std::swap(names[0], names[1]);
    std::string shortened = text;
    // With the application in "/app" and the project in "/app/demo", "/app/demo/x" becomes
    // "<project>/x"; the other order would give "<app>/demo/x".
    for (const auto& name : names) ReplaceDirectory(shortened, name.first, name.second);
    return shortened;
}

std::string HostSession::ShortenMessage(const std::string& text) const {
    // A leading FILE:LINE: keeps its whole path, as a compiler's message does, so that an
    // editor can open the place; the rest is shortened.
    for (size_t colon = text.find(':'); colon != std::string::npos;
         colon = text.find(':', colon + 1)) {
        size_t end = colon + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // In "/p/a.h:12: bad" the digits 12 lie between two colons, so the text up to the second
        // colon is kept whole. A drive letter's colon has no digits after it, and the search moves
        // to the next one.
        if (end > colon + 1 && end < text.size() && text[end] == ':') {
            return text.substr(0, end + 1) + Shorten(text.substr(end + 1));
        }
    }
    return Shorten(text);
}

// An empty result means that files can be written to the project's Include directory, or that the
// directory can be made; otherwise the result is the reason for the user.
std::string HostSession::WhyIncludeIsNotWritable() const {
    std::error_code failure;
    const std::string include = ProjectIncludeDirectory();
    // What is copied through a link lands outside the project, where no scan of it looks.
    if (fs::is_symlink(fs::symlink_status(include, failure))) {
        return Shorten(include) +
               " is a link, not a directory of the project's own: nothing is "
               "copied through it";
    }
    // This call follows links, so it could not tell a link from a real directory; that is why the
    // link test comes first.
    const fs::file_status status = fs::status(include, failure);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) return Shorten(include) + " is not a directory";
        if (!DirectoryIsWritable(include)) return Shorten(include) + " is not writable";
        return std::string();
    }
    // Include does not exist yet, so the right to create it in the project directory is what
    // counts.
    if (!DirectoryIsWritable(projectDirectory)) {
        return "<project> is not writable, so " + Shorten(include) + " cannot be made";
    }
    return std::string();
}

// One function per group, channel and path. Setting it again replaces the old one in its place, so
// the order of calls and the index stay as they are.
void HostSession::SetFunction(const ScriptFunction& function) {
    const auto key = std::make_tuple(function.groupIndex, function.channelIndex, function.path);
    const auto found = functionIndex.find(key);
    if (found != functionIndex.end()) {
        functions[found->second] = function;
        return;
    }
    // The size before the push is the position the new function will get; with the two lines
    // swapped the index would point one too far.
    functionIndex.emplace(key, functions.size());
    functions.push_back(function);
}

int HostSession::RemoveFunctionsAt(int group, int channel) {
    const size_t before = functions.size();
    functions.erase(std::remove_if(functions.begin(), functions.end(),
                                   [&](const ScriptFunction& function) {
                                       return function.groupIndex == group &&
                                              function.channelIndex == channel;
                                   }),
                    functions.end());
    // Erasing moves the later functions down: when 1 of 0 to 3 goes, 2 and 3 become 1 and 2. The
    // stored positions are then wrong, so the whole index is built anew.
    functionIndex.clear();
    for (size_t i = 0; i < functions.size(); ++i) {
        const ScriptFunction& function = functions[i];
        functionIndex.emplace(
            std::make_tuple(function.groupIndex, function.channelIndex, function.path), i);
    }
    return static_cast<int>(before - functions.size());
}

std::vector<std::string> HostSession::FunctionPathsAt(int group, int channel) const {
    std::vector<std::string> paths;
    // The keys sort by group, then channel, then path, so the entries of one channel lie together.
    // The walk stops at the first key of another channel, and the paths come out sorted.
    for (auto it = functionIndex.lower_bound(std::make_tuple(group, channel, std::string()));
         it != functionIndex.end() && std::get<0>(it->first) == group &&
         std::get<1>(it->first) == channel;
         ++it) {
        paths.push_back(std::get<2>(it->first));
    }
    return paths;
}

// Each frame sends event 2, calls the functions, sleeps out the rest of its time and sends event
// 3. A stop cuts the sleep short, but a frame once begun still gets its event 3, so the two events
// stay paired.
HostSession::FrameRun HostSession::RunFrames(int count, int minimumMilliseconds,
                                             const std::function<bool()>& stop,
                                             const std::function<void(int, double)>& progress) {
    // A stop is noticed within this while a frame sleeps.
    constexpr std::chrono::milliseconds kSleepSlice(10);
    const int textsBefore = FeedbackTextCount();
    const Clock::time_point start = Clock::now();
    int frame = 0;
    bool stopped = false;
    while (frame < count && !stopped) {
        const Clock::time_point frameStart = Clock::now();
        engine->SendEvent(2, 0);
        // Asked once per frame, after event 2, so the calls of one frame are either all timed or
        // all untimed.
        const bool timed = registry->GetEnableProfiling();
        for (size_t i = 0; i < functions.size(); ++i) CallFunction(functions[i], timed);
        // The rest of the frame's work (drawing, in a real host) is stood for by sleeping.
        const Clock::time_point frameEnd =
            frameStart + std::chrono::milliseconds(minimumMilliseconds);
        for (Clock::time_point now = Clock::now(); now < frameEnd && !stopped; now = Clock::now()) {
            // 11 ms are slept as a slice of about 10 and then the rest, with stop asked after each
            // slice.
            std::this_thread::sleep_until(std::min(frameEnd, now + kSleepSlice));
            stopped = stop && stop();
        }
        engine->SendEvent(3, 0);
        ++frame;
        // Asks at least once per frame even when nothing was slept, and not again once stop has
        // said yes. Both callbacks may be empty.
        stopped = stopped || (stop && stop());
        if (progress) progress(frame, std::chrono::duration<double>(Clock::now() - start).count());
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    // The frame count is that of the frames really run, which is below count after a stop. The
    // feedback texts are the difference to the total at the start.
    return {elapsed.count(), FeedbackTextCount() - textsBefore, frame};
}

// Looks the instance up by its place on each call rather than keeping a pointer, so a group or
// channel that has gone is skipped.
void HostSession::CallFunction(const ScriptFunction& function, bool timed) {
    Zem_ChannelGroup* group = engine->GetChannelGroup(function.groupIndex);
    auto* instance = dynamic_cast<ClassInstanceChannel*>(
        group != nullptr ? group->GetChannel(function.channelIndex) : nullptr);
    if (instance == nullptr) return;
    for (int call = 0; call < function.calls; ++call) {
        const Clock::time_point begin = Clock::now();
        const Clock::time_point until = begin + std::chrono::microseconds(function.microseconds);
        // The function's work: it reads its member until its time is up.
        const MemberValue* value = instance->GetValue(function.path);
        // volatile keeps the compiler from removing the additions, whose sum nobody reads.
        volatile double sum = 0;
        // The body runs once even with 0 microseconds, so each call reads its member at least
        // once. Without a value it only lets the time pass.
        do {
            if (value != nullptr) sum = sum + value->GetNumber();
        } while (Clock::now() < until);
        if (!timed) continue;
        // Measured from before the value was looked up, so the registry gets the time really
        // spent, which can exceed the time set for the function.
        const std::chrono::duration<double> took = Clock::now() - begin;
        registry->AddFunctionTime(took.count(), function.groupIndex, function.channelIndex,
                                  function.def, function.memberIndex);
    }
}

// Totals the update counts of the channels that have script functions. The total runs on from
// earlier frames, so RunFrames uses it only as a difference.
int HostSession::FeedbackTextCount() {
    std::set<std::pair<int, int>> counted;
    int texts = 0;
    for (const ScriptFunction& function : functions) {
        // Several functions may sit on one channel; its feedback is counted at the first and
        // skipped at the others.
        if (!counted.insert({function.groupIndex, function.channelIndex}).second) continue;
        Zem_ChannelGroup* group = engine->GetChannelGroup(function.groupIndex);
        Zem_Channel* channel =
            group != nullptr ? group->GetChannel(function.channelIndex) : nullptr;
        auto* feedback = dynamic_cast<StandInFeedback*>(
            channel != nullptr ? channel->GetFeedbackClass() : nullptr);
        if (feedback != nullptr) texts += feedback->GetUpdateCount();
    }
    return texts;
}

// from gives the first message wanted in each of the sinks A, B and C; a start at or past the end
// yields none. The lines are grouped by sink, not by time.
std::vector<std::string> HostSession::MessagesFrom(const size_t (&from)[3]) const {
    std::vector<std::string> lines;
    if (engine == nullptr) return lines;
    const ShowDebugMessage* sinks[] = {&engine->messageSinkA, &engine->messageSinkB,
                                       &engine->messageSinkC};
    const char names[] = {'A', 'B', 'C'};
    for (size_t s = 0; s < 3; ++s) {
        const auto& messages = sinks[s]->Messages();
        for (size_t i = from[s]; i < messages.size(); ++i) {
            lines.push_back(std::string(1, names[s]) + ": " +
                            ShortenMessage(messages[i].ToString()));
        }
    }
    return lines;
}

// Moves the marks to the end of each sink, so the next call returns only newer messages.
// AllMessages reads from the start and leaves the marks alone.
std::vector<std::string> HostSession::TakeMessages() {
    std::vector<std::string> lines = MessagesFrom(messagesSeen);
    if (engine != nullptr) {
        messagesSeen[0] = engine->messageSinkA.Messages().size();
        messagesSeen[1] = engine->messageSinkB.Messages().size();
        messagesSeen[2] = engine->messageSinkC.Messages().size();
    }
    return lines;
}

std::vector<std::string> HostSession::AllMessages() const {
    const size_t fromTheStart[3] = {0, 0, 0};
    return MessagesFrom(fromTheStart);
}

// Maps file names to size and write time. A project without an Include directory gives an empty
// map, not an error.
HostSession::FileStamps HostSession::StampIncludeFiles() const {
    FileStamps stamps;
    std::error_code failure;
    for (fs::directory_iterator it(ProjectIncludeDirectory(), failure), end; !failure && it != end;
         it.increment(failure)) {
        std::error_code ignored;
        // Names used for saves still under way are left out, so a half-written file is not
        // reported as a change.
        if (!it->is_regular_file(ignored) || IsSaveTemporaryName(it->path().filename().string())) {
            continue;
        }
        const uintmax_t size = it->file_size(ignored);
        const int64_t written =
            static_cast<int64_t>(it->last_write_time(ignored).time_since_epoch().count());
        stamps[it->path().filename().string()] = {size, written};
    }
    return stamps;
}

// Empties the engine's whole list of failed saves but reports only those aimed directly at the
// project's Include directory; the others are dropped here.
std::vector<std::string> HostSession::TakeFailedCopies() {
    std::vector<std::string> notes;
    if (engine == nullptr) return notes;
    const std::string include = ProjectIncludeDirectory();
    for (const FailedSave& save : engine->TakeFailedSaves()) {
        const fs::path target(save.target);
        if (target.parent_path().string() != include) continue;
        const std::string name = target.filename().string();
        std::string note =
            "copying " + name + " into " + Shorten(include) + " failed: " + save.reason;
        const std::string definition = DefinitionOfCompanion(name);
        if (!definition.empty()) note += "; " + definition + " is not copied without it";
        notes.push_back(note);
    }
    return notes;
}

// With "Lamp.ixy" as the name, the letter is at position 5 of 8; "Lamp.cxy" fits, as "Lamp." and
// "xy" agree and only that letter differs. The host's Include tree is searched with its
// subdirectories, and the first fit is returned.
std::string HostSession::DefinitionOfCompanion(const std::string& name) const {
    // A companion's name has the letter i third from the end where its definition's has another.
    constexpr size_t kLetterFromEnd = 3;
    // The length is tested first, since the subtraction would wrap for a name shorter than three
    // characters.
    if (name.size() < kLetterFromEnd || name[name.size() - kLetterFromEnd] != 'i') return "";
    std::error_code failure;
    for (fs::recursive_directory_iterator it(HostIncludeDirectory(), failure), end;
         !failure && it != end; it.increment(failure)) {
        std::error_code ignored;
        const std::string found = it->path().filename().string();
        // With equal length and equal text around the letter, found != name ensures that the
        // letter itself differs, so the companion does not find itself.
        if (found.size() == name.size() && found != name &&
            found.compare(0, name.size() - kLetterFromEnd, name, 0, name.size() - kLetterFromEnd) ==
                0 &&
            found.compare(name.size() - kLetterFromEnd + 1, std::string::npos, name,
                          name.size() - kLetterFromEnd + 1) == 0 &&
            it->is_regular_file(ignored)) {
            return found;
        }
    }
    return "";
}

// Reports files that are new or differ in size or write time since the last stamps; deleted files
// are not reported. The new stamps then replace the old, so a second call without changes returns
// nothing.
std::vector<std::string> HostSession::TakeIncludeChanges() {
    FileStamps now = StampIncludeFiles();
    std::vector<std::string> changed;
    for (const auto& file : now) {
        const auto before = includeStamps.find(file.first);
        if (before == includeStamps.end() || before->second != file.second) {
            changed.push_back(file.first);
        }
    }
    includeStamps = std::move(now);
    return changed;
}
