// ScanBench.cpp - The definition group scan over generated trees, beside its two floors (the
// least a walk over the same files can do, and exactly the file calls the scan is defined to make),
// and LoadAll over many loaded groups.
//
// The trees are made once per run in a temporary directory and removed when the program ends:
// 1,000, 10,000 and 100,000 files, 100 per directory, every file three levels below the root,
// every other file ending in a definition trailer. Each walk is made once, untimed, before it is
// first timed, so the figures are those of a warm cache; that walk also counts the system calls
// per file and, for the scan, the peak of the heap it holds.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "BenchFakes.h"
#include "BenchTargets.h"
#include "StandInEngine.h"
#include "SystemCallCounter.h"
#include "TrailerFiles.h"
#include "definitions/InterfaceGroupScan.h"

namespace {

constexpr int kFilesPerDirectory = 100;
constexpr int kFileBodySize = 200;

// The generated trees of one run, made on first use, removed at the end of the program.
class Trees {
public:
    static Trees& Get() {
        static Trees trees;
        return trees;
    }

    // The root of the tree of that many files (a multiple of kFilesPerDirectory); empty when it
    // could not be made.
    const std::string& Root(int files) {
        auto found = roots.find(files);
        if (found != roots.end()) return found->second;
        std::string root = base.empty() ? std::string() : base + "/files-" + std::to_string(files);
        if (!root.empty() && !Make(root, files)) root.clear();
        return roots.emplace(files, root).first->second;
    }

    ~Trees() {
        if (!base.empty()) {
            nftw(base.c_str(), RemoveOne, 64, FTW_DEPTH | FTW_PHYS);
        }
    }

private:
    // In the system's temporary directory (TMPDIR where it is set).
    Trees() {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) return;
        std::string pattern = (temporary / "iu-bench-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) base = pattern;
    }

    static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
        return remove(path);
    }

    static bool MakeDirectory(const std::string& path) {
        return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
    }

    // Directory k of the tree: root/d<k/100>/d<(k/10)%10>/d<k%10>.
    static bool Make(const std::string& root, int files) {
        if (!MakeDirectory(root)) return false;
        const std::string filler(kFileBodySize + kDefinitionTrailerSize, 'x');
        for (int k = 0; k * kFilesPerDirectory < files; ++k) {
            std::string directory = root;
            for (int part : {k / 100, (k / 10) % 10, k % 10}) {
                directory += "/d" + std::to_string(part);
                if (!MakeDirectory(directory)) return false;
            }
            for (int j = 0; j < kFilesPerDirectory; ++j) {
                const int n = k * kFilesPerDirectory + j;
                std::string bytes = filler;
                if (n % 2 == 0) {
                    bytes.replace(kFileBodySize, kDefinitionTrailerSize,
                                  MakeDefinitionTrailer(BenchGuid(static_cast<uint32_t>(n + 1))));
                }
                const std::string path = directory + "/g" + std::to_string(n) + ".CGR";
                const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0) return false;
                const bool written =
                    write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
                if (close(fd) != 0 || !written) return false;
            }
        }
        return true;
    }

    std::string base;
    std::map<int, std::string> roots;
};

// The application directory this program runs in (its bin/ folder's parent), which holds
// channels/Directory.so.
std::string ApplicationDirectory() {
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return std::string();
    std::string path(exe, static_cast<size_t>(length));
    for (int up = 0; up < 2; ++up) path = path.substr(0, path.rfind('/'));
    return path;
}

// The tree for the benchmark's file count, or an error reported to the benchmark.
const std::string* TreeFor(benchmark::State& state) {
    const std::string& root = Trees::Get().Root(static_cast<int>(state.range(0)));
    if (root.empty()) {
        state.SkipWithError("the tree could not be made in the temporary directory");
        return nullptr;
    }
    return &root;
}

// The engine of the scans, made once, so that the Directory module stays loaded between
// repetitions as it does in a running host.
StandInEngine& ScanEngine() {
    static StandInEngine engine;
    static const bool configured = [] {
        engine.SetEcho(false);
        engine.SetApplicationPath(ApplicationDirectory().c_str());
        return true;
    }();
    static_cast<void>(configured);
    return engine;
}

// What one untimed walk of a benchmark over its tree measured: its file calls, the system calls
// per file (-1 where the system gives the program no counter) and the peak of the heap bytes the
// walk held.
struct WalkFigures {
    uint64_t fileCalls = 0;
    double systemCallsPerFile = -1;
    uint64_t peakBytes = 0;
};

// Runs walk once, untimed, the first time a benchmark asks for a tree (which also warms the cache
// for the timed walks), and hands every repetition the figures of that walk as counters. The
// counting stays out of the timed walks, which call the file layer as the module does.
template <typename Walk>
void MeasureOnce(const char* benchmark, benchmark::State& state, bool heap, Walk walk) {
    static std::map<std::pair<std::string, int64_t>, WalkFigures> measured;
    const auto key = std::make_pair(std::string(benchmark), state.range(0));
    auto found = measured.find(key);
    if (found == measured.end()) {
        WalkFigures figures;
        {
            bench::HeapPeak peak;
            bench::Win32FileCallCount win32;
            bench::SystemCallCount calls;
            const uint64_t fileCallsBefore = bench::FileCallCount();
            walk();
            const uint64_t made = calls.Stop();
            figures.fileCalls = bench::FileCallCount() - fileCallsBefore;
            if (calls.Counting()) {
                figures.systemCallsPerFile =
                    static_cast<double>(made) / static_cast<double>(state.range(0));
            }
            figures.peakBytes = peak.Peak();
        }
        found = measured.emplace(key, figures).first;
    }
    state.counters["file_calls_per_iter"] = static_cast<double>(found->second.fileCalls);
    if (found->second.systemCallsPerFile >= 0) {
        state.counters["syscalls_per_item"] = found->second.systemCallsPerFile;
    }
    if (heap) {
        state.counters["peak_bytes"] = static_cast<double>(found->second.peakBytes);
        state.counters["peak_items"] = static_cast<double>(state.range(0));
    }
}

// ---- The scan ----

// Rescan of the tree through the real Directory module, which the stand-in engine's channel
// manager loads from the application directory, as the host's would. Items are files. The
// untimed walk scans into a fresh list, so its heap peak is that of a whole scan.
void BM_Rescan(benchmark::State& state) {
    const std::string* root = TreeFor(state);
    if (root == nullptr) return;
    globalEngine = &ScanEngine();
    // Rescan is given a file's path and scans that file's directory.
    const std::string inRoot = *root + "/Project.CGR";
    MeasureOnce("BM_Rescan", state, true, [&] {
        InterfaceGroupScan fresh;
        fresh.Rescan(inRoot.c_str());
    });
    {
        InterfaceGroupScan scan;
        for (auto _ : state) scan.Rescan(inRoot.c_str());
        if (scan.entries.GetItemCount() != static_cast<int>(state.range(0)) / 2) {
            state.SkipWithError("the scan did not list every file with a trailer");
        }
    }
    globalEngine = nullptr;
    state.counters["syscalls_limit"] = 7;
    bench::Items(state, state.range(0));
}

// Calls onFile(directory descriptor, name, full path) on every file of a tree: each directory is
// read whole (as a listing does) and held open while its files are visited, files before
// subdirectories, subdirectories depth first.
template <typename OnFile>
void WalkTree(const std::string& directory, OnFile& onFile) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> files;
    std::vector<std::string> subdirectories;
    while (const dirent* entry = readdir(dir)) {
        unsigned char type = entry->d_type;
        struct stat st;
        // Only where the file system does not say (none that the trees are usually made on).
        if (type == DT_UNKNOWN &&
            fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN);
        }
        if (type == DT_DIR) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                subdirectories.push_back(entry->d_name);
            }
        } else if (type == DT_REG) {
            files.push_back(entry->d_name);
        }
    }
    std::string path = directory + "/";
    const size_t base = path.size();
    for (const std::string& name : files) {
        path.resize(base);
        path += name;
        onFile(dirfd(dir), name.c_str(), path.c_str());
    }
    closedir(dir);
    for (const std::string& name : subdirectories) WalkTree(directory + "/" + name, onFile);
}

// True when the 53 bytes end in a trailer (the marker at their start).
bool HasMarker(const char* trailer) {
    return std::memcmp(trailer, kDefinitionMarker, kDefinitionMarkerLength) == 0;
}

// Times a walker over the tree and checks that every walk found every trailer.
template <typename OnFile>
void TimeWalker(const char* name, benchmark::State& state, OnFile onFile) {
    const std::string* root = TreeFor(state);
    if (root == nullptr) return;
    int64_t found = 0;
    auto counting = [&](int directory, const char* file, const char* path) {
        found += onFile(directory, file, path) ? 1 : 0;
    };
    MeasureOnce(name, state, false, [&] { WalkTree(*root, counting); });
    found = 0;
    for (auto _ : state) WalkTree(*root, counting);
    if (found != static_cast<int64_t>(state.iterations()) * (state.range(0) / 2)) {
        state.SkipWithError("the walker did not find every trailer");
    }
    bench::Items(state, state.range(0));
}

// The minimal walker, floor (a): readdir, then per file an open relative to the directory being
// read, fstat (for the size), pread of the last 53 bytes, close.
void BM_MinimalWalker(benchmark::State& state) {
    TimeWalker("BM_MinimalWalker", state, [](int directory, const char* name, const char*) {
        char trailer[kDefinitionTrailerSize];
        const int fd = openat(directory, name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        const bool read = fstat(fd, &st) == 0 &&
                          pread(fd, trailer, sizeof trailer, st.st_size - sizeof trailer) ==
                              static_cast<ssize_t>(sizeof trailer);
        close(fd);
        return read && HasMarker(trailer);
    });
}

// The scan-calls walker, floor (b): per file exactly the scan's Windows file calls, each as its
// one POSIX call on the full path: the attributes (stat), the open for the trailer (open), its
// size (fstat), the read of the last 53 bytes (pread; the move to them is the handle's own
// position) and the close; per file with a trailer the open without sharing (open), its creation
// time (statx) and the close. Nothing else.
void BM_ScanCallsWalker(benchmark::State& state) {
    TimeWalker("BM_ScanCallsWalker", state, [](int, const char*, const char* path) {
        struct stat st;
        if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        char trailer[kDefinitionTrailerSize];
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool read = fstat(fd, &st) == 0 &&
                          pread(fd, trailer, sizeof trailer, st.st_size - sizeof trailer) ==
                              static_cast<ssize_t>(sizeof trailer);
        close(fd);
        if (!read || !HasMarker(trailer)) return false;
        fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct statx sx;
        const bool timed = statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0;
        close(fd);
        return timed;
    });
}

// Side by side in one run: for each tree the scan and both walkers. Whole walks take
// milliseconds to seconds, so each repetition times a fixed number of walks.
void RegisterScans() {
    for (int files : {1000, 10000, 100000}) {
        const int walks = files >= 10000 ? 1 : 5;
        for (auto* registered :
             {benchmark::RegisterBenchmark("BM_Rescan", BM_Rescan),
              benchmark::RegisterBenchmark("BM_MinimalWalker", BM_MinimalWalker),
              benchmark::RegisterBenchmark("BM_ScanCallsWalker", BM_ScanCallsWalker)}) {
            registered->ArgName("files")
                ->Arg(files)
                ->Iterations(walks)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}
const int registeredScans = (RegisterScans(), 0);

// ---- LoadAll ----

constexpr int kLoadedGroups = 1000;

// LoadAll over 1,000 listed files whose groups are all loaded already, in 1,000 loaded groups
// that each hold a definition channel: entry k finds its group at index k, so one LoadAll checks
// 500,500 groups and loads nothing. Items are the groups checked.
void BM_LoadAllEveryGroupLoaded(benchmark::State& state) {
    StandInEngine engine;
    engine.SetEcho(false);
    globalEngine = &engine;
    for (int g = 0; g < kLoadedGroups; ++g) {
        auto* group = new StandInChannelGroup(nullptr, BenchGuid(static_cast<uint32_t>(5000 + g)));
        group->AddChannel(engine.CreateChannelOfType(kDefinitionChannelType, 0, 0));
        engine.AddChannelGroup(group);
    }
    {
        InterfaceGroupScan scan;
        // Listed as a scan lists them; LoadAll reads only the list and the entries' GUIDs.
        for (int e = 0; e < kLoadedGroups; ++e) {
            auto* entry = new GroupFileEntry{};
            entry->groupGuid = BenchGuid(static_cast<uint32_t>(5000 + e));
            scan.entries.AddItem(entry);
        }
        scan.LoadAll();
        bench::FileCallsPerIteration fileCalls;
        bench::AllocationsPerIteration allocations;
        for (auto _ : state) scan.LoadAll();
        // Allocations first: recording a counter allocates.
        allocations.Finish(state, 0);
        fileCalls.Finish(state, 0);
    }
    globalEngine = nullptr;
    bench::Items(state, static_cast<int64_t>(kLoadedGroups) * (kLoadedGroups + 1) / 2);
}
BENCHMARK(BM_LoadAllEveryGroupLoaded)->Unit(benchmark::kMillisecond);

}  // namespace
