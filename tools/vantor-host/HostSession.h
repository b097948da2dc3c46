// HostSession.h - One run of the stand-in host: the engine with its channel modules, the
// InterfaceUnique registry, the project, the script functions that frames run, and a record of
// what the module had the host do on the way (group files loaded, directories listed).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "FileSaves.h"
#include "StandInEngine.h"
#include "vantor/Vantor.h"

class Oru_InterfaceUnique;

// One thing the module had the host do, at the depth of the group loads it happened in.
struct HostActivity {
    enum Kind { LoadedGroup, FailedGroup, ListedDirectory };
    Kind kind;
    int depth;
    std::string path;
};

// One file save of the engine that failed: its target and the reason.
struct FailedSave {
    std::string target;
    std::string reason;
};

// The stand-in engine, recording every group load and every directory listing asked of it, and
// every file save that failed (the module's copies among them).
class HostEngine : public StandInEngine, private FileSaveWatch {
public:
    HostEngine();
    // Puts the engine's own channel manager back before the engine goes.
    ~HostEngine() override;

    Zem_ChannelGroup* LoadChannelGroup(const char* path, int flags) override;

    void Record(HostActivity::Kind kind, const std::string& path);
    std::vector<HostActivity> TakeActivity();
    // The groups loaded since the last call, in the order their loads ended.
    std::vector<Zem_ChannelGroup*> TakeLoadedGroups();
    std::vector<FailedSave> TakeFailedSaves();

private:
    void Failed(const std::string& target, const std::string& reason) override;

    std::vector<FailedSave> failedSaves;
    std::unique_ptr<Zem_ChannelManager> tracingManager;
    std::vector<HostActivity> activity;
    std::vector<Zem_ChannelGroup*> loadedGroups;
    int loadDepth = 0;
};

// A script function: a member of a class instance that every frame calls, calls times, each
// call busy for microseconds. While profiling is on each call is timed and reported with
// AddFunctionTime, to show in the instance's feedback.
struct ScriptFunction {
    std::string instanceName;
    std::string path;  // <Label>.<Member>
    int groupIndex;    // where the instance is: the profiler's key and feedback channel
    int channelIndex;
    InterfaceDef def;  // the member's interface
    int memberIndex;
    int calls;
    int microseconds;
};

class HostSession {
public:
    HostSession();
    // Ends the session if it is still running.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Start-up: the engine on the application directory, the registry from its module file
    // (GetType, InitDLL, engine, OneTimeInitialize), the other channel modules, then the project
    // (SetLoadingGroup, LoadChannelGroup, project index). Writes a short account to report.
    // False with the reason in error; the session can then only be ended.
    bool Start(const std::string& applicationDirectory, const std::string& projectFile,
               std::ostream& report, std::string& error);
    // Deletes every channel group (their channels leave the registry), then the registry
    // channel, then unloads the modules, and writes what it did to report.
    void End(std::ostream& report);

    HostEngine& Engine() { return *engine; }
    Oru_InterfaceUnique* Registry() const { return registry; }
    StandInChannelGroup* Project() const { return project; }
    int ProjectIndex() const;
    const std::string& ApplicationDirectory() const { return applicationDirectory; }
    const std::string& ProjectDirectory() const { return projectDirectory; }
    std::string HostIncludeDirectory() const;
    std::string ProjectIncludeDirectory() const;

    // The text with the application and project directories written <app> and <project>.
    std::string Shorten(const std::string& text) const;
    // A message so shortened, but for a FILE:LINE: it starts with, which keeps the real path.
    std::string ShortenMessage(const std::string& text) const;
    // Why the module cannot copy definitions into <project>/Include, as far as the host can
    // see (it is no directory, or it, or the project directory it would be made in, is not
    // writable); empty when nothing speaks against it.
    std::string WhyIncludeIsNotWritable() const;

    // True the first time a note is given in this session: each note is said once.
    bool FirstTimeNoted(const std::string& note) { return notesGiven.insert(note).second; }

    // Adds a function, or replaces the one of the same instance and member.
    void SetFunction(const ScriptFunction& function);
    const std::vector<ScriptFunction>& Functions() const { return functions; }
    // Drops the functions of the instance at that place (it is being deleted); their number.
    int RemoveFunctionsAt(int group, int channel);
    // The member paths of the functions that report to one channel.
    std::vector<std::string> FunctionPathsAt(int group, int channel) const;

    struct FrameRun {
        double seconds;
        int feedbackTexts;  // feedback texts the profiler wrote meanwhile
        int frames;         // frames run: fewer than asked when stop said so
    };
    // Runs frames: event 2, the script functions, event 3; from event 2 to event 3 each frame
    // lasts at least minimumMilliseconds (the rest is slept). stop is asked after each frame and
    // while a frame sleeps; when it says so, the frames end there (event 3 is still sent).
    // progress is told after each frame how many ran and the seconds since the first began.
    FrameRun RunFrames(int count, int minimumMilliseconds,
                       const std::function<bool()>& stop = nullptr,
                       const std::function<void(int, double)>& progress = nullptr);
    // Feedback texts written so far into the channels the functions report to.
    int FeedbackTextCount();

    // What happened since the last call of each.
    std::vector<HostActivity> TakeActivity() {
        return engine != nullptr ? engine->TakeActivity() : std::vector<HostActivity>();
    }
    std::vector<std::string> TakeMessages();        // "C: text", sink by sink
    std::vector<std::string> AllMessages() const;   // every message so far, likewise
    std::vector<std::string> TakeIncludeChanges();  // file names new or changed in project Include
    // What failed of the copies into the project's Include directory, in words: "copying NAME
    // into <project>/Include failed: REASON", and the definition a failed companion held back.
    std::vector<std::string> TakeFailedCopies();

private:
    std::string FindDirectoryModuleProblem();
    using FileStamps = std::map<std::string, std::pair<uintmax_t, int64_t>>;  // size, mtime
    FileStamps StampIncludeFiles() const;
    // The name of the host definition whose companion is named name, or empty.
    std::string DefinitionOfCompanion(const std::string& name) const;
    // The sinks' messages from these counts on, sink by sink.
    std::vector<std::string> MessagesFrom(const size_t (&from)[3]) const;
    void CallFunction(const ScriptFunction& function, bool timed);

    std::unique_ptr<HostEngine> engine;
    Oru_InterfaceUnique* registry = nullptr;
    StandInChannelGroup* project = nullptr;
    std::string applicationDirectory;
    std::string projectDirectory;
    std::vector<ScriptFunction> functions;
    // Where each function is in functions, by its channel and member path.
    std::map<std::tuple<int, int, std::string>, size_t> functionIndex;
    FileStamps includeStamps;
    size_t messagesSeen[3] = {0, 0, 0};
    std::set<std::string> notesGiven;
};
