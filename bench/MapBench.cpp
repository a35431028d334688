// Load, save and pick on generated maps, next to the bare work they are
// measured against: a simdjson parse of the same file, a raw write of the
// same bytes and a linear scan over every object.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <memory>
#include <random>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "bench/BenchRatios.h"
#include "game/MapFile.h"
#include "game/MapGenerator.h"

// Times loading, saving, picking and property selection on generated maps beside simpler
// baselines, then prints the results as a table of ratios and goals. MapOf and PropertiesMapOf
// build each map on first use, write it to the temporary folder and keep it for the whole process,
// so the benchmarks share them and must leave them unchanged. Extra measurements leave a benchmark
// as named counters. PrintRatios works from a table of figures keyed by benchmark name, with
// counters under the name, a colon and the counter's name. Those keys are plain strings, so a
// registration and its lookup have to change together.
extern char** environ;

using namespace vel::game;

namespace
{

// What a benchmark may use depends on who filled it: MapOf leaves map null at FileOnlyFrom objects
// and above, and PropertiesMapOf leaves bytes at 0.
struct Fixture
{
    std::unique_ptr<MapModel> map;
    std::string path;
    std::string text;
    std::size_t bytes = 0;
};

// Only the file of the biggest map is kept, not its model and text.
constexpr std::int64_t FileOnlyFrom = 10000000;

// One generated map per size, written once and kept for every benchmark.
const Fixture& MapOf(std::int64_t objects)
{
    // References returned from here stay valid when another size is added later, because std::map
    // does not move its elements.
    static std::map<std::int64_t, Fixture> fixtures;
    Fixture& f = fixtures[objects];
    // The path tells whether the entry has been built. The map pointer could not, since it is null
    // again for the biggest size and each call would generate that map anew.
    if (f.path.empty())
    {
        f.map = std::make_unique<MapModel>(BuiltinLibrary());
        // These arguments match Generated in HistoryBench.cpp. The delete and undo times there are
        // divided by BM_Load/100000, so both sides have to work on the same map.
        GenerateMap(*f.map, static_cast<std::uint64_t>(objects), 100, 7);
        f.path = (std::filesystem::temp_directory_path() /
                  ("velmor-bench-" + std::to_string(objects) + ".velMap")).string();
        f.text = WriteMapText(*f.map);
        WriteFileAtomically(f.path, f.text);
        // Taken before the text may be dropped below, as the biggest size still needs its length
        // for throughput figures.
        f.bytes = f.text.size();
        if (objects >= FileOnlyFrom)
        {
            // From here on a benchmark of this size can rely on path and bytes alone. Saving,
            // picking and scanning dereference the map, so they need sizes below FileOnlyFrom.
            f.map.reset();
            f.text = std::string();
        }
    }
    return f;
}

// A number of kilobytes from /proc/self/status.
long StatusKb(const char* field)
{
    // The field is passed with its colon, as in "VmRSS:". For a line "VmRSS:   1234 kB" the text
    // after the colon goes to atol, which skips the blanks, stops at the unit and gives 1234.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    // Reached when the file cannot be read or has no such line, so 0 also stands for "unknown".
    return 0;
}

// Loads the file once per iteration; freeing the map is not part of it.
void LoadRepeatedly(benchmark::State& state, const std::string& path)
{
    // The map is destroyed between PauseTiming and ResumeTiming, and it is gone before the next
    // load starts, so two loaded maps are not held at once.
    for (auto _ : state)
    {
        auto map = LoadMapFile(path, BuiltinLibrary());
        benchmark::DoNotOptimize(map.get());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}

// The load as the editor's open runs it: telling its progress, which the
// window reads every 15 ms.
void BM_LoadWithProgress(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    // Stands in for the value the window would read, so that the callback pays for a real atomic
    // store.
    std::atomic<int> done{0};
    // The time spent telling, measured inside: the whole-load ratio below
    // it is within this machine's noise (about 10%).
    std::chrono::nanoseconds telling{0};
    // PauseTiming does not stop this clock, so the total spans the whole loop, including the
    // freeing of the maps.
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        auto map = LoadMapFile(f.path, BuiltinLibrary(), [&](double share) {
            const auto t = std::chrono::steady_clock::now();
            // The share is kept in whole thousandths, cut rather than rounded: 0.1239 is stored as
            // 123.
            done.store(static_cast<int>(share * 1000));
            telling += std::chrono::steady_clock::now() - t;
            return true;
        });
        benchmark::DoNotOptimize(map.get());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    const auto total = std::chrono::steady_clock::now() - started;
    // A fraction, not a percentage: 0.004 means 0.4 %. PrintRatios compares it with 0.02 and
    // multiplies by 100 only for printing.
    state.counters["telling_share"] = static_cast<double>(telling.count()) / static_cast<double>(total.count());
}

// The fixture is fetched before the loop, so generating and writing the map on first use is not
// timed. The same holds for the other benchmarks here.
void BM_Load(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    LoadRepeatedly(state, f.path);
    // Bytes over all iterations, from which the library works out a rate per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

// The file's bytes read from the page cache as cat reads them, a buffer at
// a time and dropped: the floor under any load.
void BM_ReadFileBytes(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    std::vector<char> buffer(std::size_t{128} << 10);
    for (auto _ : state)
    {
        // A failed open needs no branch of its own: read then returns -1, the total stays 0 and
        // the comparison with the file's size reports it.
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        // read returns 0 at the end of the file and -1 on an error, and either ends the loop. A
        // short read is simply added up.
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fd);
        if (total != f.bytes)
            state.SkipWithError("the file was not read whole");
    }
}

// `cat FILE | ...` of the warm file, as a shell pipeline reads it: cat's
// output read from a pipe by this process (about 1 GB/s here).
void BM_CatThroughPipe(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    std::vector<char> buffer(std::size_t{128} << 10);
    for (auto _ : state)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            state.SkipWithError("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipe's write end becomes standard output, and the read end, which
        // belongs to this process, is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // The spawn call takes pointers to non-const characters but does not write through them,
        // hence the casts.
        char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(f.path.c_str()), nullptr};
        pid_t pid = -1;
        // posix_spawnp looks cat up in PATH and returns an error number rather than -1, so success
        // is exactly 0.
        const bool spawned = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0;
        // The write end is closed here in the parent before reading starts. While this process
        // held it open, the read loop would never see the end of the pipe and would hang after
        // cat's last byte.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::size_t total = 0;
        // Without a child there is nothing to read, so the loop is skipped and the total of 0 is
        // reported as an error below.
        for (ssize_t n; spawned && (n = ::read(fds[0], buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fds[0]);
        // Collects the finished child, otherwise each iteration would leave a zombie process.
        if (spawned)
            ::waitpid(pid, nullptr, 0);
        if (total != f.bytes)
            state.SkipWithError("cat did not give the file whole");
    }
}

// The most memory a load holds at once against what the loaded map holds,
// both above what the process held before (the kernel's high-water mark,
// reset before the load).
void BM_LoadPeakMemory(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    // Overwritten by each iteration, so the counter holds the last one's ratio; the benchmark is
    // registered with a single iteration.
    double ratio = 0;
    for (auto _ : state)
    {
        // Hands free heap pages back to the kernel first. Pages kept from earlier benchmarks would
        // count in the starting figure and then be reused by the load, which would hide part of
        // its growth.
        malloc_trim(0);
        const long before = StatusKb("VmRSS:");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the mark is reset before the load begins.
        std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM
        auto map = LoadMapFile(f.path, BuiltinLibrary());
        // Both are read while the map is still alive, since the settled figure is the memory the
        // loaded map holds.
        const long peak = StatusKb("VmHWM:"), settled = StatusKb("VmRSS:");
        // With 500,000 kB before, a peak of 730,000 and 700,000 settled, this is 230,000 / 200,000
        // = 1.15, just within the goal. The lower bound of 1 keeps the divisor from being zero or
        // negative.
        ratio = static_cast<double>(peak - before) / static_cast<double>(std::max(1L, settled - before));
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["peak_to_loaded"] = ratio;
}

// The 1M map with three properties on every object (a team, a key out of
// eight, a switch), as a game's map would carry them; loaded against the
// same map without them, and its memory against theirs.
const Fixture& PropertiesMapOf(std::int64_t objects)
{
    static std::map<std::int64_t, Fixture> fixtures;
    Fixture& f = fixtures[objects];
    // Here the map pointer can mark a built entry, because this function keeps the model at every
    // size.
    if (!f.map)
    {
        f.map = std::make_unique<MapModel>(BuiltinLibrary());
        GenerateMap(*f.map, static_cast<std::uint64_t>(objects), 100, 7);
        // Counts objects in slot order and is separate from the slot number, so the property
        // values cycle evenly even if slots have gaps.
        std::uint32_t i = 0;
        // The object counted as 10 gets key "key 2", lit false and team 2, from 10 % 8, 10 % 3 and
        // 10 % 4.
        for (std::uint32_t s = f.map->FirstSlot(); s != NoSlot; s = f.map->NextSlot(s), ++i)
            f.map->LoadProperties(f.map->Slot(s).id, {{"key", "key " + std::to_string(i % 8)},
                                                      {"lit", i % 3 == 0},
                                                      {"team", std::int64_t{i % 4}}});
        // The different prefix keeps this file from overwriting the plain map's file of the same
        // size.
        f.path = (std::filesystem::temp_directory_path() /
                  ("velmor-bench-properties-" + std::to_string(objects) + ".velMap")).string();
        f.text = WriteMapText(*f.map);
        WriteFileAtomically(f.path, f.text);
    }
    return f;
}

// Each iteration loads the plain map, then the one with properties, so that
// both meet the same memory and caches; the ratio is of the quickest of each.
void BM_LoadWithProperties(benchmark::State& state)
{
    const Fixture& f = PropertiesMapOf(state.range(0));
    // The plain map's model is needed for the memory comparison below, so this benchmark has to
    // stay under FileOnlyFrom objects.
    const Fixture& plain = MapOf(state.range(0));
    using Clock = std::chrono::steady_clock;
    // Takes its time before the reset, so freeing is left out just as it is for the map with
    // properties.
    const auto timed = [](const std::string& path) {
        const auto start = Clock::now();
        auto map = LoadMapFile(path, BuiltinLibrary());
        benchmark::DoNotOptimize(map.get());
        const auto took = Clock::now() - start;
        map.reset();
        return std::chrono::duration<double>(took).count();
    };
    // Both start at a billion seconds, far above any real load, so the first measurement replaces
    // them.
    double quickestPlain = 1e9, quickest = 1e9;
    for (auto _ : state)
    {
        // The plain load runs while the benchmark's timer is stopped. The time the library reports
        // is therefore that of the map with properties, and the plain one shows up only in the
        // ratio.
        state.PauseTiming();
        quickestPlain = std::min(quickestPlain, timed(plain.path));
        state.ResumeTiming();
        const auto start = Clock::now();
        auto map = LoadMapFile(f.path, BuiltinLibrary());
        benchmark::DoNotOptimize(map.get());
        quickest = std::min(quickest, std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["ratio_to_plain"] = quickest / quickestPlain;
    // Growth in model memory shared out over the objects: 48,000,000 bytes more at 1,000,000
    // objects gives 48, the limit in PrintRatios.
    state.counters["extra_bytes_per_object"] =
        (static_cast<double>(f.map->MemoryBytes()) - static_cast<double>(plain.map->MemoryBytes())) /
        static_cast<double>(state.range(0));
}

// Edit > Select Same > Property Value over that map: every object whose
// "team" is 2 (a quarter of them).
void BM_SelectSamePropertyValue(benchmark::State& state)
{
    const Fixture& f = PropertiesMapOf(state.range(0));
    // Uses the same 64-bit integer type that PropertiesMapOf stores for "team".
    const Property team{"team", std::int64_t{2}};
    std::size_t found = 0;
    for (auto _ : state)
        found = f.map->IdsWithProperty(team).size();
    // Published so that a run shows the selection really matched: a quarter of 1,000,000 objects
    // is 250,000.
    state.counters["found"] = static_cast<double>(found);
}

// A map of traces only: 1,000,000 waypoints and one path of 10,000,000
// nodes through them, loaded; measured against the load of 1,000,000
// objects (BM_Load/1000000).
const std::string& TracesMapPath()
{
    static std::string path;
    // The model lives only inside this block. After saving it is destroyed, and later calls return
    // the path of the file.
    if (path.empty())
    {
        MapModel map(BuiltinLibrary());
        constexpr int WayPoints = 1000000;
        // Ids run from 1 to 1,000,000 and the points lie in rows of 1000 along x: id 2500 lands at
        // x 500, z 2.
        for (int i = 1; i <= WayPoints; ++i)
            map.InsertWayPoint(WayPointRecord{i, glm::vec3(static_cast<float>(i % 1000), 0, static_cast<float>(i / 1000)), 7});
        const std::uint32_t p = map.AddPath();
        // 7919 shares no factor with 1,000,000, so each run of a million nodes visits every
        // waypoint once in a scattered order. Node 127 gives 1,005,713, remainder 5713, hence id
        // 5714; the added 1 matches ids that start at 1. The product reaches about 79 billion, so
        // it has to be computed in 64 bits.
        for (int n = 0; n < 10 * WayPoints; ++n)
            map.AppendNodeUnchecked(p, static_cast<int>(1 + (static_cast<std::int64_t>(n) * 7919) % WayPoints));
        path = (std::filesystem::temp_directory_path() / "velmor-bench-traces.velMap").string();
        SaveMapFile(map, path);
    }
    return path;
}

void BM_LoadTraces(benchmark::State& state)
{
    // The path is worked out before the loop inside LoadRepeatedly starts, so building the map on
    // first use is not timed.
    LoadRepeatedly(state, TracesMapPath());
}

void BM_BareParse(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    for (auto _ : state)
    {
        // A parser of its own each time, as each load builds a map of its own.
        simdjson::dom::parser parser;
        // simdjson reads a little past the end of its input, so the text is loaded into a string
        // with padding. Reading the file counts in the time, as it does for a map load.
        simdjson::padded_string text;
        if (simdjson::padded_string::load(f.path).get(text) != simdjson::SUCCESS)
            state.SkipWithError("cannot read the map");
        // The element points into memory owned by the parser, which has to outlive it.
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS)
            state.SkipWithError("simdjson refused the map");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

void BM_Save(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    // Saves beside the fixture, not over it, because the load benchmarks read the fixture's file.
    const std::string out = f.path + ".save";
    for (auto _ : state)
        SaveMapFile(*f.map, out);
    std::filesystem::remove(out);
}

// The same bytes written and synced, with no text to make and no rename.
// The same bytes written as durably as a save writes them: to a file
// beside the target, synced, renamed over it, the folder synced.
void BM_RawWrite(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    // The temporary file is in the target's folder, and so on the same file system, which rename
    // needs in order to replace the target in one step.
    const std::string out = f.path + ".raw", temp = out + ".tmp";
    const std::string dir = std::filesystem::path(out).parent_path().string();
    for (auto _ : state)
    {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The data is synced before the rename, so the final name does not come to stand for
        // contents still unwritten. One write call has to take the whole text; a short write
        // counts as a failure. Linux caps a single call at about 2 GB, which limits the map sizes
        // this can be used with.
        if (fd < 0 || ::write(fd, f.text.data(), f.text.size()) != static_cast<ssize_t>(f.text.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("cannot write");
        if (fd >= 0)
            ::close(fd);
        if (::rename(temp.c_str(), out.c_str()) != 0)
            state.SkipWithError("cannot rename");
        // Syncing the folder makes the rename itself durable. If the folder cannot be opened, the
        // step is skipped without an error.
        const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0)
        {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    std::filesystem::remove(out);
}

// Rays from above and to the side, the way a camera looks at the ground.
std::vector<Ray> PickRays(const MapModel& map, std::size_t count)
{
    const Aabb box = map.Bounds();
    // The fixed seed gives the same rays in every run. On one map the 64 rays of BM_LinearScan are
    // the first 64 of the 4096 in BM_Pick, so the two are compared on like work.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(box.min.x, box.max.x), z(box.min.z, box.max.z);
    std::vector<Ray> rays(count);
    for (Ray& r : rays)
    {
        // Targets are spread over the map's extent at height 0.5. Each origin is 40 above and 30
        // along z, 50 away, so the rays share the direction (0, -0.8, -0.6).
        const glm::vec3 target(x(random), 0.5f, z(random));
        r.origin = target + glm::vec3(0, 40, 30);
        r.direction = glm::normalize(target - r.origin);
    }
    return rays;
}

void BM_Pick(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    const std::vector<Ray> rays = PickRays(*f.map, 4096);
    std::vector<double> micros;
    // Room for 1,048,576 samples, so that growing the vector does not disturb the loop until there
    // are more picks than that.
    micros.reserve(1 << 20);
    std::size_t i = 0;
    for (auto _ : state)
    {
        // Each pick is timed by itself because the library reports an average over the iterations,
        // while the goal is set on the median.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f.map->PickObject(rays[i++ % rays.size()]));
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // Puts the median in its place without sorting everything. With an even count it is the upper
    // of the two middle samples: index 2 of 4.
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["bytes_per_object"] =
        static_cast<double>(f.map->MemoryBytes()) / static_cast<double>(f.map->ObjectCount());
}

void BM_LinearScan(benchmark::State& state)
{
    const Fixture& f = MapOf(state.range(0));
    const MapModel& map = *f.map;
    const std::vector<Ray> rays = PickRays(map, 64);
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Ray& ray = rays[i++ % rays.size()];
        // A negative value means no hit so far, and HitDistance's negative results are passed over
        // as misses. Distances of -1, 12 and 7 leave best at -1, then 12, then 7.
        float best = -1;
        for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
        {
            const float t = map.HitDistance(ray, s);
            if (t >= 0 && (best < 0 || t < best))
                best = t;
        }
        benchmark::DoNotOptimize(best);
    }
}

} // namespace

// Load and bare parse run the same way at each size: three runs each,
// each from the file (warm in the page cache) into fresh memory.
BENCHMARK(BM_Load)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
// A fixed count becomes part of the benchmark's name, here
// "BM_ReadFileBytes/1000000/iterations:3". PrintRatios looks up that exact text, so changing a
// count without its key makes the figure read as 0.
BENCHMARK(BM_ReadFileBytes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatThroughPipe)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadPeakMemory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SelectSamePropertyValue)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadWithProperties)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadWithProgress)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadTraces)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareParse)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
// Ten million objects (a 1.7 GB file): once each, last, as the biggest.
BENCHMARK(BM_Load)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareParse)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);
// No fixed count here: the library chooses the iterations and the name stays "BM_Save/100000",
// with no suffix to look up.
BENCHMARK(BM_Save)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pick)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearScan)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Times arrive in seconds, hence the factors of 1000 below. Counters keep the unit their benchmark
// gave them, often shown by a suffix such as _ms or _us, and must not be scaled again.
void PrintRatios(const std::map<std::string, double>& figures)
{
    // A benchmark that was not run reads as 0. Most lines below test for that and leave themselves
    // out, so a filtered run prints a shorter table.
    const auto figure = [&](const std::string& key) {
        const auto it = figures.find(key);
        return it == figures.end() ? 0.0 : it->second;
    };
    // Prints a / b with its verdict, or nothing if either figure is absent. The flag tells whether
    // the goal is an upper or a lower limit, and reaching it exactly counts as met: 4.5 s over 3 s
    // is 1.50 and meets an upper goal of 1.5.
    const auto ratio = [&](const char* what, const std::string& a, const std::string& b, double goal,
                           bool atMost) {
        const double x = figure(a), y = figure(b);
        if (x <= 0 || y <= 0)
            return;
        const double r = x / y;
        std::printf("%-40s %10.2f  (goal %s %g) %s\n", what, r, atMost ? "<=" : ">=", goal,
                    (atMost ? r <= goal : r >= goal) ? "met" : "MISSED");
    };
    std::printf("\n");
    for (const char* n : {"100000", "1000000"})
    {
        // Printed without a check for missing figures, so a benchmark left out of the run shows as
        // 0.0 ms here.
        std::printf("%-40s %10.1f ms against %.1f ms\n", ("load, bare parse, " + std::string(n)).c_str(),
                    figure(std::string("BM_Load/") + n + "/iterations:3") * 1000,
                    figure(std::string("BM_BareParse/") + n + "/iterations:3") * 1000);
        ratio(("load / bare parse, " + std::string(n)).c_str(), std::string("BM_Load/") + n + "/iterations:3",
              std::string("BM_BareParse/") + n + "/iterations:3", 1.5, true);
        ratio(("save / raw write, " + std::string(n)).c_str(), std::string("BM_Save/") + n,
              std::string("BM_RawWrite/") + n, 4, true);
    }
    std::printf("%-40s %10.1f ms against %.1f ms\n", "load, bare parse, 10000000",
                figure("BM_Load/10000000/iterations:1") * 1000, figure("BM_BareParse/10000000/iterations:1") * 1000);
    ratio("load / bare parse, 10000000", "BM_Load/10000000/iterations:1", "BM_BareParse/10000000/iterations:1", 1.5,
          true);
    ratio("load / cat of the warm file, 1M", "BM_Load/1000000/iterations:3", "BM_CatThroughPipe/1000000/iterations:3",
          20, true);
    // The floor under a load is given for information, without a verdict.
    if (const double bytes = figure("BM_ReadFileBytes/1000000/iterations:3"); bytes > 0)
        std::printf("%-40s %10.1f  (no goal; the file read to nowhere in %.1f ms)\n", "  load / read() of its bytes, 1M",
                    figure("BM_Load/1000000/iterations:3") / bytes, bytes * 1000);
    if (const double peak = figure("BM_LoadPeakMemory/1000000/iterations:1:peak_to_loaded"); peak > 0)
        std::printf("%-40s %10.2f  (goal <= 1.15) %s\n", "peak memory of a 1M load / the map's", peak,
                    peak <= 1.15 ? "met" : "MISSED");
    if (const double r = figure("BM_LoadWithProperties/1000000/iterations:3:ratio_to_plain"); r > 0)
        std::printf("%-40s %10.2f  (goal <= 1.5) %s\n", "load 1M with 3 properties each / without", r,
                    r <= 1.5 ? "met" : "MISSED");
    if (const double extra = figure("BM_LoadWithProperties/1000000/iterations:3:extra_bytes_per_object"); extra > 0)
        std::printf("%-40s %10.1f  (goal <= 48) %s\n", "bytes per object for 3 properties", extra,
                    extra <= 48 ? "met" : "MISSED");
    if (const double same = figure("BM_SelectSamePropertyValue/1000000/iterations:5"); same > 0)
        std::printf("%-40s %10.1f  (goal <= 200) %s\n", "select same property value at 1M, ms", same * 1000,
                    same * 1000 <= 200 ? "met" : "MISSED");
    const double telling = figure("BM_LoadWithProgress/1000000/iterations:3:telling_share");
    if (telling > 0)
        std::printf("%-40s %10.4f %%  (goal < 2 %%) %s\n", "progress's share of a 1M load", telling * 100,
                    telling < 0.02 ? "met" : "MISSED");
    ratio("load 1M waypoints + 10M nodes / 1M objects", "BM_LoadTraces/iterations:2", "BM_Load/1000000/iterations:3", 3,
          true);
    // The smaller sizes are printed without a goal; the gain over a scan is judged at 1,000,000
    // objects below.
    for (const char* n : {"10000", "100000"})
    {
        const double scan = figure(std::string("BM_LinearScan/") + n), pick = figure(std::string("BM_Pick/") + n);
        if (scan > 0 && pick > 0)
            std::printf("%-40s %10.2f\n", ("linear scan / pick, " + std::string(n)).c_str(), scan / pick);
    }
    // The one lower limit in the table: the scan has to take at least 1000 times as long as the
    // pick.
    ratio("linear scan / pick, 1000000", "BM_LinearScan/1000000", "BM_Pick/1000000", 1000, false);
    const double median = figure("BM_Pick/1000000:median_us");
    if (median > 0)
        std::printf("%-40s %10.2f  (goal <= 20) %s\n", "pick median at 1M objects, us", median,
                    median <= 20 ? "met" : "MISSED");
    for (const char* n : {"10000", "100000"})
        ratio(("frame / bare instanced draw, " + std::string(n)).c_str(), std::string("BM_Frame/") + n + "/real_time",
              std::string("BM_BareDraw/") + n + "/real_time", 1.5, true);
    // Kept for later as well: the two frames with the whole map in view are measured against this
    // baseline.
    const double culled = figure("BM_FrameCulled/1/real_time");
    if (culled > 0)
        std::printf("%-40s %10.2f  (%.0f objects drawn in full: the baseline)\n", "frame, 1M in the map, 12k in view, ms",
                    culled * 1000, figure("BM_FrameCulled/1/real_time:instances"));
    const double culledNow = figure("BM_FrameCulled/0/real_time");
    if (culledNow > 0)
        std::printf("%-40s %10.2f  (goal <= 50) %s, %.0f in full\n", "  the same, far ones as points, ms", culledNow * 1000,
                    culledNow * 1000 <= 50 ? "met" : "MISSED", figure("BM_FrameCulled/0/real_time:instances"));
    for (const auto& [name, what] : {std::pair{"BM_FrameZoom/1000000/real_time", "frame, 1M all in view (zoom), ms"},
                                     std::pair{"BM_FrameAcross/1000000/real_time", "frame, 1M looking across, ms"}})
    {
        const double frame = figure(name);
        // Without the baseline the second verdict would divide by zero, so the whole line is left
        // out.
        if (frame <= 0 || culled <= 0)
            continue;
        // Two separate goals on one line. A frame of 42 ms against a baseline of 30 ms is 1.40
        // times as long and meets both.
        std::printf("%-40s %10.2f  (goal <= 50) %s; %.2fx the 12k-in-view baseline (goal <= 1.5) %s\n", what,
                    frame * 1000, frame * 1000 <= 50 ? "met" : "MISSED", frame / culled,
                    frame / culled <= 1.5 ? "met" : "MISSED");
    }
    // CPU seconds used during one second, so the value is also the share of a core: 0.002 prints
    // as 2 ms and 0.2 %.
    const double idle = figure("BM_IdleSecond");
    if (idle > 0)
        std::printf("%-40s %10.3f  (%.3f %% of a core)\n", "CPU of an idle second, ms", idle * 1000, idle * 100);
    // The map of the delete is the one BM_Load/100000 loads.
    ratio("delete 100k objects (one step) / load", "BM_HistoryDeleteAll/100000", "BM_Load/100000/iterations:3", 1.5,
          true);
    ratio("undo of that delete / load", "BM_HistoryUndoDeleteAll/100000", "BM_Load/100000/iterations:3", 1.5, true);
    // Both are divided by the same time for loading three maps; the label is chosen by looking for
    // "Diff" in the name.
    for (const char* what : {"BM_DiffMaps/iterations:1", "BM_MergeMaps/iterations:1"})
        ratio((std::string(what).find("Diff") != std::string::npos ? "diff of 1M-object maps / loading three"
                                                                    : "merge of 1M-object maps / loading three"),
              what, "BM_LoadThreeMaps/iterations:1", 3, true);
    const double snapshot = figure("BM_AutosaveSnapshot");
    if (snapshot > 0)
        std::printf("%-40s %10.1f  (goal < 50) %s\n", "autosave on the UI thread at 1M objects, ms", snapshot * 1000,
                    snapshot * 1000 < 50 ? "met" : "MISSED");
    // One iteration does an undo and a redo. The sum is printed but half of it is judged, so 1.6
    // ms is met as 0.8 each.
    const double undoRedo = figure("BM_HistoryUndoRedoMove");
    if (undoRedo > 0)
        std::printf("%-40s %10.4f  (goal < 1 each) %s\n", "undo + redo of a move at 1M objects, ms", undoRedo * 1000,
                    undoRedo * 1000 / 2 < 1 ? "met" : "MISSED");
    const double steps = figure("BM_HistoryUndoRedoMove:bytes_1000_moves");
    if (steps > 0)
        std::printf("%-40s %10.0f  (goal < 1048576) %s\n", "bytes of 1000 move steps at 1M objects", steps,
                    steps < 1048576 ? "met" : "MISSED");
    // The benchmark has already subtracted what an empty history holds, so this is the cost of the
    // one step alone.
    const double drag = figure("BM_HistoryUndoRedoMove:bytes_one_drag");
    if (drag > 0)
        std::printf("%-40s %10.0f  (goal <= 400) %s\n", "bytes of one drag of 10,000 moves", drag,
                    drag <= 400 ? "met" : "MISSED");
    // A time in seconds printed in milliseconds against its goal.
    const auto millis = [&](const char* what, const char* key, double goal) {
        if (const double seconds = figure(key); seconds > 0)
            std::printf("%-40s %10.2f  (goal <= %g) %s\n", what, seconds * 1000, goal,
                        seconds * 1000 <= goal ? "met" : "MISSED");
    };
    millis("one drag frame of 10,000 selected, ms", "BM_DragFrameOf10kSelected", 20);
    millis("drag frame, 100k selected of 1M (model), ms", "BM_DragFrameOf100kSelectedIn1M/iterations:10", 20);
    if (const double first = figure("BM_DragFrameOf100kSelectedIn1M/iterations:10:first_ms"); first > 0)
        std::printf("%-40s first frame %.1f ms, the later ones' median %.1f ms\n", "  the same drag frame by frame",
                    first, figure("BM_DragFrameOf100kSelectedIn1M/iterations:10:later_median_ms"));
    // The first frame's counter decides whether the benchmark ran, while the verdict is on the
    // median of the later frames.
    if (const double first = figure("BM_DragToFrame100kOf1M/iterations:9/real_time:first_ms"); first > 0)
    {
        const double later = figure("BM_DragToFrame100kOf1M/iterations:9/real_time:later_median_ms");
        std::printf("%-40s %10.1f  (goal <= 20) %s; its first frame %.1f\n",
                    "drag frame, 100k of 1M, to the frame (engine), median ms", later, later <= 20 ? "met" : "MISSED",
                    first);
    }
    millis("drag frame, all 1M selected (model), ms", "BM_DragFrameOf1MSelected/iterations:5", 100);
    if (const double first = figure("BM_DragFrameOf1MSelected/iterations:5:first_ms"); first > 0)
    {
        std::printf("%-40s first frame %.1f ms\n", "  the same drag frame by frame", first);
        const double undo = figure("BM_DragFrameOf1MSelected/iterations:5:undo_ms"),
                     redo = figure("BM_DragFrameOf1MSelected/iterations:5:redo_ms");
        std::printf("%-40s %10.1f  (goal <= 300) %s; redo %.1f (goal <= 300) %s\n", "undo of that drag at 1M, ms", undo,
                    undo <= 300 ? "met" : "MISSED", redo, redo <= 300 ? "met" : "MISSED");
        std::printf("%-40s %10.1f\n", "  the first pick after it (the grid follows), ms",
                    figure("BM_DragFrameOf1MSelected/iterations:5:first_pick_ms"));
        const double held = figure("BM_DragFrameOf1MSelected/iterations:5:gesture_bytes_per_object");
        std::printf("%-40s %10.1f  (goal <= 64) %s\n", "bytes per object while the drag lasts", held,
                    held <= 64 ? "met" : "MISSED");
    }
    millis("delete of all 1M objects (one step), ms", "BM_HistoryDeleteAll/1000000/iterations:2", 1000);
    millis("undo of that delete, ms", "BM_HistoryUndoDeleteAll/1000000/iterations:2", 1000);
    // This is the snapshot taken into new memory before the loop of BM_AutosaveSnapshot, while the
    // autosave line above uses the loop's time, which reuses the buffer.
    if (const double first = figure("BM_AutosaveSnapshot:first_ms"); first > 0)
        std::printf("%-40s %10.1f  (goal <= 50) %s\n", "save at 1M: the window held (snapshot), ms", first,
                    first <= 50 ? "met" : "MISSED");
    const double all = figure("BM_SelectAllToFrame/iterations:4/real_time");
    if (all > 0)
    {
        // The measured time covers selecting all and then none, and this counter, in seconds, is
        // the second part. A total of 0.150 with 0.060 for none leaves 90 ms for Select All.
        const double none = figure("BM_SelectAllToFrame/iterations:4/real_time:select_none_s");
        std::printf("%-40s %10.1f  (goal <= 100) %s; Select None %.1f (goal <= 100) %s\n",
                    "Select All at 1M to the frame (engine), ms", (all - none) * 1000,
                    (all - none) * 1000 <= 100 ? "met" : "MISSED", none * 1000, none * 1000 <= 100 ? "met" : "MISSED");
    }
    // These counters are already in milliseconds, so unlike the block before it nothing is
    // multiplied by 1000.
    if (const double all = figure("BM_TenMillionToFrame/iterations:1/real_time:select_all_ms"); all > 0)
    {
        const auto goal = [](double ms, double most) { return ms <= most ? "met" : "MISSED"; };
        const double none = figure("BM_TenMillionToFrame/iterations:1/real_time:select_none_ms"),
                     turn = figure("BM_TenMillionToFrame/iterations:1/real_time:turn_ms"),
                     drag = figure("BM_TenMillionToFrame/iterations:1/real_time:drag_later_ms");
        std::printf("%-40s %10.1f  (goal <= 1000) %s; Select None %.1f (goal <= 1000) %s\n",
                    "Select All at 10M to the frame, ms", all, goal(all, 1000), none, goal(none, 1000));
        std::printf("%-40s %10.1f  (goal <= 1000) %s; its first frame %.1f\n", "drag frame, all 10M, to the frame, ms",
                    drag, goal(drag, 1000), figure("BM_TenMillionToFrame/iterations:1/real_time:drag_first_ms"));
        std::printf("%-40s %10.1f  (goal <= 100) %s\n", "a camera turn over 10M, to the frame, ms", turn,
                    goal(turn, 100));
    }
    millis("hide/show a 500k layer of 1M, to the frame, ms", "BM_LayerToggleToFrame/iterations:6/real_time", 100);
    millis("move 100,000 objects to a layer, ms", "BM_MoveToLayer100k/iterations:4", 100);
    millis("copy and paste of 10,000 objects, ms", "BM_CopyPaste10k/iterations:5", 300);
    // The divisor of 100,000 is the size of the selection and has to follow it if that changes. At
    // that size 16 bytes each is 1,600,000, which is tighter than the limit of 2,097,152 on the
    // total.
    const double held = figure("BM_SelectionOf100kMemory/iterations:3:bytes_at_rest");
    if (held > 0)
        std::printf("%-40s %10.0f  (goal < 2097152) %s; %.1f bytes per object (goal <= 16) %s\n",
                    "bytes of a 100,000-object selection", held, held < 2097152 ? "met" : "MISSED", held / 100000,
                    held / 100000 <= 16 ? "met" : "MISSED");
    // The verdict is on the slowest single move, not the median. Argument 1 is placement on
    // surfaces, and argument 0, onto the ground alone, is printed for comparison.
    const double onSurface = figure("BM_PlacementMouseMove/1/iterations:2000:max_ms");
    if (onSurface > 0)
        std::printf("%-40s %10.3f  (goal <= 2) %s; median %.4f, onto the ground alone %.4f\n",
                    "placement on surfaces at 1M, worst move, ms", onSurface, onSurface <= 2 ? "met" : "MISSED",
                    figure("BM_PlacementMouseMove/1/iterations:2000:median_ms"),
                    figure("BM_PlacementMouseMove/0/iterations:2000:median_ms"));
    const double bytes = figure("BM_Pick/1000000:bytes_per_object");
    if (bytes > 0)
        std::printf("%-40s %10.0f  (goal <= 256) %s\n", "bytes per object at 1M", bytes,
                    bytes <= 256 ? "met" : "MISSED");
    PrintGroupRatios(figures);
}
