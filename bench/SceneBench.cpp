// SceneBench.cpp - iu_scene_bench: a whole scene of 1,000, 10,000, 100,000 and 300,000 class
// instances end to end, through the module, the stand-in engine and the sample object model, each
// phase per instance against the 100,000 vs 10,000 ratio it must stay within.
//
// The scene's group files are real files in the system's temporary directory (TMPDIR where it is
// set), in an application directory that holds a copy of the channel modules: the host's
// definitions in its Include tree, the project's definitions and the project group beside them.
// One run makes every scene once, then runs every scene the given number of times, the sizes in
// a fresh random order in each round, so that whatever else the machine does falls on every
// size alike. A scene's phases, each timed on its own:
//   load     the project group loads: its instances, the definitions they find on disk (the
//            host's group is copied into the project's Include directory first, every time)
//   refs     one reference taken per instance
//   morph    a tenth of the instances morphed into a class sharing two of their interfaces
//   profile  1,000 script functions (value lookup and AddFunctionTime) for 60 profiled frames
//   end      every group deleted, then the registry, the modules and the engine
// The program prints the tables of docs/PERFORMANCE.md's scene section (medians with the
// smallest and largest of the rounds, the ratios, heap bytes per instance). Exit status: 0, 1
// when a scene did not do what it should, 2 usage error, 3 a phase missed its ratio limit.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ProgramPath.h"
#include "SampleObjectModel.h"
#include "SceneFiles.h"
#include "StandInEngine.h"
#include "registry/Oru_InterfaceUnique.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFunctions = 1000;
constexpr int kFrames = 60;
constexpr double kRatioLimit = 11.0;
const char* const kPhases[] = {"load", "refs", "morph", "profile", "end"};
constexpr int kPhaseCount = 5;

// What a phase's time is divided by, in the table's words.
const char* const kPhaseUnit[] = {"per instance", "per instance", "per instance morphed",
                                  "per function call", "per instance"};
const char* const kPhaseText[] = {
    "load the project (instances, the two definition groups, one copied)",
    "take one reference per instance",
    "morph a tenth of the instances into Marker (two shared interfaces)",
    "1,000 functions profiled for 60 frames",
    "end the session (groups, registry, modules, engine)"};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Writes a buffer four times the size of this machine's last-level cache (32 MiB), so that the
// next phase finds nothing of the scene in the caches, whatever its size.
void ColdCaches() {
    static std::vector<unsigned char> buffer(size_t{128} << 20);
    for (size_t at = 0; at < buffer.size(); at += 64) ++buffer[at];
}

// The application directory this program runs in (its bin/ folder's parent).
fs::path OwnApplicationDirectory() { return ApplicationDirectoryOf(RunningProgramPath()); }

// One scene on disk: its application directory (channels copied, the host's definitions in
// Include) and its project directory.
struct SceneFiles {
    int instances = 0;
    fs::path application;
    fs::path project;
    scene::ScenePaths paths;
};

// Every figure of one run of one scene.
struct SceneRun {
    double seconds[kPhaseCount] = {};
    int64_t peakBytes = 0;      // most heap bytes live above those before the load
    int64_t liveAfterLoad = 0;  // heap bytes live after the load, above those before it
    std::string failure;        // empty when the scene did all it should
};

class Scene {
public:
    // cold: the caches are emptied before each phase (untimed).
    Scene(const SceneFiles& files, bool cold) : files(files), cold(cold) {}

    SceneRun Run() {
        SceneRun run;
        // The host's definitions are copied anew in every run, as in a fresh project.
        std::error_code ignored;
        fs::remove_all(files.project / "Include", ignored);
        // What the scene before left to the allocator goes back to the system now, untimed: else
        // a small scene's end may pay for giving back a large scene's memory.
        malloc_trim(0);
        const bench::HeapPeak heap;

        Settle();
        Clock::time_point start = Clock::now();
        if (!Load(run)) return Finish(run, heap);
        run.seconds[0] = Seconds(start, Clock::now());
        run.liveAfterLoad = heap.Held();
        if (!Collect(run)) return Finish(run, heap);

        Settle();
        start = Clock::now();
        TakeReferences();
        run.seconds[1] = Seconds(start, Clock::now());

        Settle();
        start = Clock::now();
        const int morphed = Morph();
        run.seconds[2] = Seconds(start, Clock::now());
        if (morphed != expectedMorphs) {
            run.failure = std::to_string(morphed) + " of " + std::to_string(expectedMorphs) +
                          " instances morphed";
            return Finish(run, heap);
        }
        if (!CheckAfterMorph(run)) return Finish(run, heap);

        Settle();
        start = Clock::now();
        if (!Profile(run)) return Finish(run, heap);
        run.seconds[3] = Seconds(start, Clock::now());

        Settle();
        start = Clock::now();
        End();
        run.seconds[4] = Seconds(start, Clock::now());
        run.peakBytes = static_cast<int64_t>(heap.Peak());
        return run;
    }

private:
    void Settle() const {
        if (cold) ColdCaches();
    }

    SceneRun& Finish(SceneRun& run, const bench::HeapPeak& heap) {
        End();
        run.peakBytes = static_cast<int64_t>(heap.Peak());
        return run;
    }

    bool Load(SceneRun& run) {
        engine = new StandInEngine();
        engine->SetEcho(false);
        globalEngine = engine;
        engine->SetApplicationPath(files.application.string().c_str());
        registry = static_cast<Oru_InterfaceUnique*>(engine->CreateRegistryChannel());
        if (registry == nullptr || engine->LoadChannelModules() < 3) {
            run.failure =
                "the channel modules could not be loaded from " + files.application.string();
            return false;
        }
        registry->SetLoadingGroup(files.paths.project.c_str(), scene::ProjectGroupGuid());
        project = dynamic_cast<StandInChannelGroup*>(
            engine->LoadChannelGroup(files.paths.project.c_str(), 0));
        if (project == nullptr) {
            const auto& messages = engine->messageSinkC.Messages();
            run.failure = "the project did not load" +
                          (messages.empty() ? std::string() : ": " + messages.back().ToString());
            return false;
        }
        projectIndex = engine->FindChannelGroupIndex(project);
        engine->manager.SetProjectGroupIndex(projectIndex);
        return true;
    }

    // The instances in file order, each with its ID; untimed.
    bool Collect(SceneRun& run) {
        instances.clear();
        for (int c = 0; c < project->GetChannelCount(); ++c) {
            auto* instance = dynamic_cast<ClassInstanceChannel*>(project->GetChannel(c));
            if (instance == nullptr || instance->GetUniqueID(0) < 0) {
                run.failure = "channel " + std::to_string(c) + " is no instance with an ID";
                return false;
            }
            instances.push_back(instance);
        }
        if (static_cast<int>(instances.size()) != files.instances) {
            run.failure = std::to_string(instances.size()) + " instances loaded";
            return false;
        }
        expectedMorphs = scene::MorphedCount(files.instances);
        return true;
    }

    void TakeReferences() {
        references.resize(instances.size());
        for (size_t i = 0; i < instances.size(); ++i) {
            references[i] = registry->GetClassInstanceIDRef(instances[i]->GetUniqueID(0));
        }
    }

    int Morph() {
        const ClassDef marker = scene::MarkerClass();
        int morphed = 0;
        for (int i = 0; i < files.instances; ++i) {
            if (scene::MorphedInScene(i))
                morphed += instances[static_cast<size_t>(i)]->MorphInto(marker);
        }
        return morphed;
    }

    // Every reference still valid, and every morphed instance still has its values; untimed.
    bool CheckAfterMorph(SceneRun& run) {
        for (size_t i = 0; i < instances.size(); ++i) {
            const int id = instances[i]->GetUniqueID(0);
            const MemberValue* area = instances[i]->GetValue("Shape.Area");
            if (!registry->GetIfReferenceIsValid(id, references[i]) || area == nullptr ||
                area->GetNumber() != static_cast<double>(i) + 0.5) {
                run.failure = "instance " + std::to_string(i) + " lost its reference or values";
                return false;
            }
        }
        return true;
    }

    // As a host's frame does: each function looks its member up by name and is timed.
    bool Profile(SceneRun& run) {
        struct Function {
            ClassInstanceChannel* instance;
            int channel;
            InterfaceDef def;
            int member;
        };
        std::vector<Function> functions;
        const int count = std::min(kFunctions, files.instances);
        for (int f = 0; f < count; ++f) {
            const int i = static_cast<int>(static_cast<int64_t>(f) * files.instances / count);
            ClassInstanceChannel* instance = instances[static_cast<size_t>(i)];
            InterfaceChannel* shape = instance->GetClass()->GetPositionInterface(0);
            functions.push_back({instance, i, shape->GetDef(), shape->FindMember("Area")});
        }
        registry->SetEnableProfiling(true);
        double sum = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            engine->SendEvent(2, 0);
            for (const Function& function : functions) {
                const Clock::time_point begin = Clock::now();
                const MemberValue* value = function.instance->GetValue("Shape.Area");
                if (value != nullptr) sum += value->GetNumber();
                registry->AddFunctionTime(Seconds(begin, Clock::now()), projectIndex,
                                          function.channel, function.def, function.member);
            }
            engine->SendEvent(3, 0);
        }
        registry->SetEnableProfiling(false);
        if (sum <= 0) {
            run.failure = "the functions found no values";
            return false;
        }
        return true;
    }

    void End() {
        if (engine == nullptr) return;
        for (int g = engine->GetChannelGroupCount() - 1; g >= 0; --g) engine->RemoveChannelGroup(g);
        engine->EndRegistryChannel();
        engine->manager.UnloadModules();
        delete engine;
        engine = nullptr;
        globalEngine = nullptr;
        registry = nullptr;
        project = nullptr;
        instances.clear();
        references.clear();
    }

    const SceneFiles& files;
    const bool cold;
    StandInEngine* engine = nullptr;
    Oru_InterfaceUnique* registry = nullptr;
    StandInChannelGroup* project = nullptr;
    int projectIndex = -1;
    int expectedMorphs = 0;
    std::vector<ClassInstanceChannel*> instances;
    std::vector<int> references;
};

// What each phase's time is divided by.
double Units(int phase, int instances) {
    switch (phase) {
        case 2:
            return scene::MorphedCount(instances);
        case 3:
            return static_cast<double>(std::min(kFunctions, instances)) * kFrames;
        default:
            return instances;
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A duration in seconds in the unit that suits it, three significant figures.
std::string Duration(double seconds) {
    const char* unit = "s";
    double value = seconds;
    if (seconds < 1e-6) {
        unit = "ns";
        value = seconds * 1e9;
    } else if (seconds < 1e-3) {
        unit = "µs";
        value = seconds * 1e6;
    } else if (seconds < 1) {
        unit = "ms";
        value = seconds * 1e3;
    }
    std::ostringstream text;
    text << std::setprecision(value < 10 ? 2 : (value < 100 ? 1 : 0)) << std::fixed << value << " "
         << unit;
    return text.str();
}

std::string Grouped(int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string FirstLine(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "?";
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one.empty() ? "?" : one + ", " + five + ", " + fifteen;
}

struct Options {
    std::vector<int> sizes{1000, 10000, 100000, 300000};
    int rounds = 21;
    bool cold = true;
    std::string compiler = "?";
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++a]);
        } else if (arg == "--sizes" && hasValue) {
            options.sizes.clear();
            std::stringstream list(argv[++a]);
            for (std::string item; std::getline(list, item, ',');) {
                options.sizes.push_back(std::atoi(item.c_str()));
            }
        } else if (arg == "--warm") {
            options.cold = false;
        } else if (arg == "--compiler" && hasValue) {
            options.compiler = argv[++a];
        } else {
            return false;
        }
    }
    if (options.rounds < 1 || options.sizes.empty()) return false;
    for (int size : options.sizes) {
        if (size < 1 || size > scene::kMaxInstances) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: iu_scene_bench [--rounds R] [--sizes N,N,...] [--warm] "
                     "[--compiler TEXT]\n"
                     "  scenes of N instances (default 1000,10000,100000,300000), each run R "
                     "times (default 21); --warm: the caches are not emptied before each phase\n";
        return 2;
    }
    const std::string loadBefore = LoadAverage();
    std::error_code failure;
    const fs::path channels = OwnApplicationDirectory() / "channels";
    const fs::path temporary = fs::temp_directory_path(failure);
    std::string pattern = (temporary / "iu-scene-XXXXXX").string();
    if (failure || mkdtemp(&pattern[0]) == nullptr) {
        std::cerr << "iu_scene_bench: no directory could be made in the temporary directory\n";
        return 1;
    }
    const fs::path base = pattern;
    std::vector<SceneFiles> scenes;
    for (int size : options.sizes) {
        SceneFiles files;
        files.instances = size;
        files.application = base / ("scene-" + std::to_string(size)) / "app";
        files.project = base / ("scene-" + std::to_string(size)) / "project";
        fs::create_directories(files.application / "Include", failure);
        if (!failure) fs::create_directories(files.project, failure);
        if (!failure) fs::copy(channels, files.application / "channels", failure);
        files.paths = scene::PathsOf(files.application.string(), files.project.string());
        std::string error;
        if (failure || !scene::WriteScene(files.paths, size, error)) {
            std::cerr << "iu_scene_bench: the scene of " << size
                      << " could not be written: " << (failure ? failure.message() : error) << "\n";
            fs::remove_all(base, failure);
            return 1;
        }
        scenes.push_back(files);
    }

    std::map<int, std::vector<SceneRun>> runs;
    std::mt19937 shuffle(std::random_device{}());
    std::vector<size_t> order(scenes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The buffer that empties the caches is made before any scene counts its heap bytes.
    if (options.cold) ColdCaches();
    bool allWell = true;
    for (int round = 0; round < options.rounds && allWell; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (size_t index : order) {
            Scene scene(scenes[index], options.cold);
            SceneRun run = scene.Run();
            if (!run.failure.empty()) {
                std::cerr << "iu_scene_bench: scene of " << scenes[index].instances << ": "
                          << run.failure << "\n";
                allWell = false;
                break;
            }
            runs[scenes[index].instances].push_back(run);
            std::cerr << "round " << round + 1 << "/" << options.rounds << ": "
                      << scenes[index].instances << " instances done\n";
        }
    }
    fs::remove_all(base, failure);
    if (!allWell) return 1;
    const std::string loadAfter = LoadAverage();

    // The phase table: median per unit with the smallest and largest of the rounds; then the
    // ratios of whole-phase times between sizes, from the medians and from the fastest rounds.
    std::ostringstream out;
    out << "| Phase | Per |";
    for (int size : options.sizes) out << " " << Grouped(size) << " instances |";
    out << "\n|---|---|";
    for (size_t s = 0; s < options.sizes.size(); ++s) out << "---:|";
    out << "\n";
    std::map<int, double> medians[kPhaseCount];
    std::map<int, double> fastest[kPhaseCount];
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        out << "| " << kPhases[phase] << ": " << kPhaseText[phase] << " | " << kPhaseUnit[phase]
            << " |";
        for (int size : options.sizes) {
            const double units = Units(phase, size);
            std::vector<double> perUnit;
            for (const SceneRun& run : runs[size]) perUnit.push_back(run.seconds[phase] / units);
            const double low = *std::min_element(perUnit.begin(), perUnit.end());
            const double high = *std::max_element(perUnit.begin(), perUnit.end());
            const double median = Median(perUnit);
            medians[phase][size] = median * units;
            fastest[phase][size] = low * units;
            out << " " << Duration(median) << " (" << Duration(low) << " to " << Duration(high)
                << ") |";
        }
        out << "\n";
    }
    bool allMet = true;
    const bool hasRatio = runs.count(10000) > 0 && runs.count(100000) > 0;
    const bool hasLarger = hasRatio && runs.count(300000) > 0;
    if (hasRatio) {
        out << "\n| Phase, whole time | 100,000 vs 10,000: medians | fastest rounds | Limit | Met |"
            << (hasLarger ? " 300,000 vs 100,000: medians |" : "") << "\n|---|---:|---:|---:|:-:|"
            << (hasLarger ? "---:|" : "") << "\n";
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            const double ratio = medians[phase][100000] / medians[phase][10000];
            const bool met = ratio <= kRatioLimit;
            allMet = allMet && met;
            out << "| " << kPhases[phase] << " | " << Fixed(ratio, 2) << "× | "
                << Fixed(fastest[phase][100000] / fastest[phase][10000], 2) << "× | "
                << Fixed(kRatioLimit, 0) << "× | " << (met ? "yes" : "**no**") << " |";
            if (hasLarger) {
                out << " " << Fixed(medians[phase][300000] / medians[phase][100000], 2) << "× |";
            }
            out << "\n";
        }
    }
    out << "\n| Instances | Peak heap per instance | Heap after the load per instance |\n"
        << "|---:|---:|---:|\n";
    for (int size : options.sizes) {
        std::vector<double> peak;
        std::vector<double> live;
        for (const SceneRun& run : runs[size]) {
            peak.push_back(static_cast<double>(run.peakBytes) / size);
            live.push_back(static_cast<double>(run.liveAfterLoad) / size);
        }
        out << "| " << Grouped(size) << " | " << Grouped(static_cast<int64_t>(Median(peak)))
            << " bytes | " << Grouped(static_cast<int64_t>(Median(live))) << " bytes |\n";
    }
    out << "\nMachine: " << FirstLine("/proc/cpuinfo", "model name") << ", "
        << sysconf(_SC_NPROCESSORS_ONLN) << " logical CPUs; " << options.compiler
        << "; load average (1, 5, 15 minutes) " << loadBefore << " before the run and " << loadAfter
        << " after it. " << options.rounds << " rounds, sizes interleaved at random, "
        << (options.cold ? "the caches emptied before each phase" : "the caches left warm")
        << ".\n";
    std::cout << out.str();
    return allMet ? 0 : 3;
}
