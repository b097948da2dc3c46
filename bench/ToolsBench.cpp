// ToolsBench.cpp - The programs around the module beside their floors: a vantor-host script line
// (with an empty and a full <project>/Include), vantor-host's start-up and end on a scene,
// vantor-defs check of the scene's project file and vantor-defs scan of a tree of files. Each
// floor does the least work of the same kind with nothing of the host around it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BenchTargets.h"
#include "GroupFileParser.h"
#include "GuidText.h"
#include "HostCommands.h"
#include "HostFiles.h"
#include "HostSession.h"
#include "LineInput.h"
#include "ProgramPath.h"
#include "SceneFiles.h"
#include "ScriptRunner.h"
#include "TrailerFiles.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::path OwnApplicationDirectory() {
    return ApplicationDirectoryOf(RunningProgramPath());
}

// A directory of the system's temporary directory, removed when the program ends.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "iu-tools-bench-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) root = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
    fs::path root;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// A scene of vantor-scene's kind, written once per size (and count of extra files in the
// project's Include) for the whole run.
struct SceneOnDisk {
    std::string application;
    std::string project;  // the project group file
    bool ok = false;
};

const SceneOnDisk& SceneOf(int instances, int includeFiles = 0) {
    static std::map<std::pair<int, int>, SceneOnDisk> scenes;
    SceneOnDisk& made = scenes[{instances, includeFiles}];
    if (made.ok) return made;
    const fs::path base = TheScratch().root / ("scene-" + std::to_string(instances) + "-" +
                                               std::to_string(includeFiles));
    std::error_code failure;
    fs::create_directories(base / "app" / "Include", failure);
    fs::create_directories(base / "project" / "Include", failure);
    fs::copy(OwnApplicationDirectory() / "channels", base / "app" / "channels",
             fs::copy_options::recursive, failure);
    const scene::ScenePaths paths =
        scene::PathsOf((base / "app").string(), (base / "project").string());
    std::string error;
    if (failure || !scene::WriteScene(paths, instances, error)) return made;
    for (int i = 0; i < includeFiles; ++i) {
        std::ofstream((base / "project" / "Include" / ("notes-" + std::to_string(i) + ".txt")))
            << "not a definition\n";
    }
    made.application = (base / "app").string();
    made.project = paths.project;
    made.ok = true;
    return made;
}

// ---- A script line ----

constexpr int kScriptLines = 1000;

std::string TrivialScript() {
    std::string script;
    for (int i = 0; i < kScriptLines; ++i) script += "get box-0 Shape.Area\n";
    return script;
}

// A trivial line (`get box-0 Shape.Area`) on a 10-instance scene, its answer written to a
// buffered file: read, run, reported, as vantor-host runs a script's lines.
void BM_ScriptLine(benchmark::State& state) {
    const SceneOnDisk& files = SceneOf(10, static_cast<int>(state.range(0)));
    HostSession session;
    std::ostringstream account;
    std::string error;
    if (!files.ok || !session.Start(files.application, files.project, account, error)) {
        state.SkipWithError(("the scene does not start: " + error).c_str());
        return;
    }
    std::ofstream out("/dev/null");
    std::ostream discard(nullptr);
    HostCommands commands(session, out);
    commands.ReportActivity();
    const std::string script = TrivialScript();
    const CommandSource source{"bench.vhs", false, std::string()};
    for (auto _ : state) {
        std::istringstream in(script);
        const std::unique_ptr<LineInput> lines = StreamLines(in);
        const RunOutcome outcome = RunCommands(commands, *lines, source, out, discard);
        if (outcome.status != 0) {
            state.SkipWithError(outcome.refusal.c_str());
            break;
        }
    }
    bench::Items(state, kScriptLines);
    bench::FloorLimit(state, 3.0);
}
BENCHMARK(BM_ScriptLine)
    ->ArgName("include_files")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The line's least work: a line cut from a block, split into words, the instance and the value
// found by name in hash tables, the echo and the answer formatted and written buffered.
void BM_ScriptLine_Floor(benchmark::State& state) {
    std::unordered_map<std::string, int> instances;
    for (int i = 0; i < 10; ++i) instances.emplace("box-" + std::to_string(i), i);
    std::unordered_map<std::string, int> members{{"Shape.Area", 0}, {"Shape.Label", 1}};
    std::vector<double> values(20, 0.5);
    std::ofstream out("/dev/null");
    const std::string script = TrivialScript();
    for (auto _ : state) {
        std::string_view rest(script);
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            std::string_view words[3];
            std::string_view left = line;
            for (std::string_view& word : words) {
                const size_t blank = left.find(' ');
                word = left.substr(0, blank);
                left.remove_prefix(blank == std::string_view::npos ? left.size() : blank + 1);
            }
            const auto instance = instances.find(std::string(words[1]));
            const auto member = members.find(std::string(words[2]));
            if (words[0] != "get" || instance == instances.end() || member == members.end()) {
                state.SkipWithError("the floor's script is wrong");
                return;
            }
            char answer[128];
            const int length =
                std::snprintf(answer, sizeof answer, "%.*s = %.17g\n",
                              static_cast<int>(line.size() - 4), line.data() + 4,
                              values[static_cast<size_t>(instance->second * 2 + member->second)]);
            out << "> " << line << "\n";
            out.write(answer, length);
        }
    }
    bench::Items(state, kScriptLines);
}
BENCHMARK(BM_ScriptLine_Floor)
    ->ArgName("include_files")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// ---- Start-up and end ----

// Resident bytes now (/proc/self/statm) and at the most since the last reset.
long long ResidentBytes() {
    long long pages = 0;
    long long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
long long PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
void ReturnFreed() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// vantor-host's start-up and end on a scene of N instances, as the program does them: the
// engine, the modules, the project loaded (its first Box copies SceneShapes into the project's
// Include, once), every group deleted, the modules unloaded. Before the measured runs, one run
// measures the resident memory the session holds once started and at its peak.
void BM_StartUp(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    const SceneOnDisk& files = SceneOf(instances);
    if (!files.ok) {
        state.SkipWithError("the scene could not be written");
        return;
    }
    {
        ReturnFreed();
        const long long before = ResidentBytes();
        ResetPeakResident();
        HostSession session;
        std::ostringstream account;
        std::string error;
        if (!session.Start(files.application, files.project, account, error)) {
            state.SkipWithError(("the scene does not start: " + error).c_str());
            return;
        }
        state.counters["rss_bytes"] = static_cast<double>(ResidentBytes() - before);
        state.counters["rss_peak_bytes"] = static_cast<double>(PeakResidentBytes() - before);
        state.counters["rss_items"] = instances;
    }
    for (auto _ : state) {
        HostSession session;
        std::ostringstream account;
        std::string error;
        if (!session.Start(files.application, files.project, account, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        session.End(account);
    }
    bench::Items(state, instances);
    bench::FloorLimit(state, 1.6);
}
BENCHMARK(BM_StartUp)
    ->ArgName("instances")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

// Least work of a load: the file read; its lines and key/value pairs split; the interfaces and
// classes built as name tables; every instance made with its typed values (a number parsed, a
// text copied) in one block, and indexed by name; then all of it freed.
struct FloorValue {
    double number = 0;
    std::string text;
};
struct FloorInstance {
    int classIndex = -1;
    std::vector<FloorValue> values;
};

bool SplitSetting(std::string_view line, std::string_view& key, std::string_view& value) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return true;
}

// Calls each(line) for every line of the file; false when it cannot be read.
template <typename Each>
bool ForEachLine(const std::string& path, std::string& bytes, Each each) {
    std::string error;
    if (!ReadRegularFile(path, bytes, error)) return false;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        each(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return true;
}

void BM_StartUp_Floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const SceneOnDisk& files = SceneOf(count);
    const scene::ScenePaths paths =
        scene::PathsOf(files.application, fs::path(files.project).parent_path().string());
    for (auto _ : state) {
        // The definitions: member and position names by class.
        std::unordered_map<std::string, std::vector<std::string>> members;
        std::string bytes;
        std::string current;
        for (const std::string& definitions : {paths.shapes, paths.parts}) {
            ForEachLine(definitions, bytes, [&](std::string_view line) {
                std::string_view key, value;
                if (line.compare(0, 8, "Channel ") == 0) {
                    current = std::string(line.substr(8));
                } else if (SplitSetting(line, key, value)) {
                    members[current].push_back(std::string(key));
                }
            });
        }
        std::vector<FloorInstance> instances;
        instances.reserve(static_cast<size_t>(count));
        std::unordered_map<std::string, int> byName;
        byName.reserve(static_cast<size_t>(count));
        ForEachLine(files.project, bytes, [&](std::string_view line) {
            std::string_view key, value;
            if (line.compare(0, 22, "Channel ClassInstance ") == 0) {
                byName.emplace(std::string(line.substr(22)), static_cast<int>(instances.size()));
                instances.emplace_back();
                instances.back().values.reserve(6);
            } else if (!instances.empty() && SplitSetting(line, key, value)) {
                FloorInstance& instance = instances.back();
                if (key == "Class") {
                    instance.classIndex = value.find("{A") != std::string_view::npos ? 0 : 1;
                } else if (key.compare(0, 6, "value.") == 0) {
                    FloorValue made;
                    char* end = nullptr;
                    const std::string text(value);
                    made.number = std::strtod(text.c_str(), &end);
                    if (end != text.c_str() + text.size()) made.text = text;
                    instance.values.push_back(std::move(made));
                }
            }
        });
        benchmark::DoNotOptimize(instances.data());
        if (static_cast<int>(instances.size()) != count) {
            state.SkipWithError("the floor found another count of instances");
            break;
        }
    }
    bench::Items(state, count);
}
BENCHMARK(BM_StartUp_Floor)
    ->ArgName("instances")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond);

// ---- vantor-defs check ----

// What vantor-defs check does to the scene's project file: read it, check it whole, keeping
// nothing but what the check reports.
class ChannelCount final : public GroupFileVisitor {
public:
    void Channel(const ParsedChannel&) override { ++channels; }
    int channels = 0;
};

void BM_DefsCheck(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const SceneOnDisk& files = SceneOf(count);
    for (auto _ : state) {
        std::string error;
        GroupFileHead group;
        ChannelCount channels;
        GroupFileError parseError;
        if (!CheckGroupFileAt(files.project, group, &channels, parseError, error) ||
            channels.channels != count) {
            state.SkipWithError("the scene's file does not check");
            break;
        }
        benchmark::DoNotOptimize(channels.channels);
    }
    bench::Items(state, count);
    bench::FloorLimit(state, 1.5);
}
BENCHMARK(BM_DefsCheck)->ArgName("instances")->Arg(100000)->Unit(benchmark::kMillisecond);

// The split floor: the file read, its lines and key/value pairs split, nothing kept.
void BM_DefsCheck_Floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const SceneOnDisk& files = SceneOf(count);
    for (auto _ : state) {
        std::string bytes;
        size_t settings = 0;
        ForEachLine(files.project, bytes, [&](std::string_view line) {
            std::string_view key, value;
            settings += SplitSetting(line, key, value) ? 1 : 0;
        });
        benchmark::DoNotOptimize(settings);
    }
    bench::Items(state, count);
}
BENCHMARK(BM_DefsCheck_Floor)->ArgName("instances")->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- vantor-defs scan ----

// A tree of stamped group files, ten directories of files/10 each.
const std::string& DefsTree(int count) {
    static std::map<int, std::string> trees;
    std::string& made = trees[count];
    if (!made.empty()) return made;
    const fs::path root = TheScratch().root / ("tree-" + std::to_string(count));
    GUID guid{};
    ParseGuidText("{5CB9D22C-8EC4-480D-8238-665DBFE55DFB}", guid);
    const std::string text = "VantorGroup 1\nGuid {5CB9D22C-8EC4-480D-8238-665DBFE55DFB}\n" +
                             MakeDefinitionTrailer(guid);
    for (int d = 0; d < 10; ++d) {
        const fs::path directory = root / ("d" + std::to_string(d));
        fs::create_directories(directory);
        for (int i = 0; i < count / 10; ++i) {
            std::ofstream(directory / ("G" + std::to_string(i) + ".CGR"), std::ios::binary) << text;
        }
    }
    made = root.string();
    return made;
}

// vantor-defs scan DIR as a program, its listing written to /dev/null.
void BM_DefsScan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& tree = DefsTree(count);
    const std::string program = (OwnApplicationDirectory() / "bin" / "vantor-defs").string();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>("scan"),
                                     const_cast<char*>(tree.c_str()), nullptr};
        pid_t child = -1;
        const int started =
            posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (started != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("vantor-defs scan failed");
            break;
        }
    }
    bench::Items(state, count);
    bench::FloorLimit(state, 1.3);
}
BENCHMARK(BM_DefsScan)
    ->ArgName("files")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The listing's least work, in this process: each directory read; per file openat, statx,
// pread of the last 53 bytes, close; and a line per file written buffered.
void BM_DefsScan_Floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& tree = DefsTree(count);
    std::ofstream out("/dev/null");
    for (auto _ : state) {
        int files = 0;
        for (int d = 0; d < 10; ++d) {
            const std::string directory = tree + "/d" + std::to_string(d);
            DIR* listing = opendir(directory.c_str());
            if (listing == nullptr) continue;
            while (const dirent* entry = readdir(listing)) {
                if (entry->d_type != DT_REG) continue;
                const std::string path = directory + "/" + entry->d_name;
                const int fd = openat(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
                if (fd < 0) continue;
                struct statx facts;
                unsigned char tail[53];
                ssize_t got = 0;
                if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &facts) == 0 &&
                    facts.stx_size >= sizeof tail) {
                    got = pread(fd, tail, sizeof tail,
                                static_cast<off_t>(facts.stx_size - sizeof tail));
                }
                close(fd);
                GUID guid{};
                const bool stamped = got == static_cast<ssize_t>(sizeof tail) &&
                                     FindDefinitionTrailer(tail, 53, guid);
                out << path << '\t' << (stamped ? FormatGuidText(guid) : "-") << '\t'
                    << facts.stx_btime.tv_sec << "\tkept\n";
                ++files;
            }
            closedir(listing);
        }
        if (files != count) {
            state.SkipWithError("the floor found another count of files");
            break;
        }
        out.flush();
    }
    bench::Items(state, count);
}
BENCHMARK(BM_DefsScan_Floor)
    ->ArgName("files")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
