// Linked copies at scale: 10,000 copies of a 10-object group against the
// same 100,000 objects as plain ones, opened, drawn and picked; and an edit
// inside one copy carried to every copy's drawing.
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "bench/BenchRatios.h"
#include "bench/BenchTiming.h"
#include "engine/Assemblies.h"
#include "game/MapFile.h"
#include "game/OffscreenSurface.h"
#include "game/World.h"

using namespace vel::game;

namespace
{

constexpr int Width = 800, Height = 600;
// Copies times Members is the 100,000 objects that both texts hold.
constexpr int Copies = 10000, Members = 10;

// The same 100,000 objects twice: as 10,000 linked copies (10 object lines,
// 10,000 group lines) and as plain objects.
struct Texts
{
    std::string linked, plain;
};

// Builds both texts on the first call and keeps them for the process, so the benchmarks share the
// same input.
const Texts& TextsOfCopies()
{
    static const Texts texts = [] {
        auto library = BuiltinLibrary();
        MapModel map(library);
        const char* kinds[] = {"Props/Crate", "Props/Barrel"};
        std::vector<ObjectId> members;
        // Rows of four, 2 apart: the integer division puts member 9 at x 2, z 4.
        for (int i = 0; i < Members; ++i)
            members.push_back(map.CreateObject(kinds[i % 2], {{float(i % 4) * 2, 0, float(i / 4) * 2}, {1, 0, 0, 0}, {1, 1, 1}}));
        // The record is a local copy; a change to it reaches the map only through SetAssembly.
        AssemblyRecord stall = *map.FindAssembly(map.AddAssembly("Stall", NoAssembly));
        for (ObjectId id : members)
            map.SetLayerState(id, {DefaultLayer, 0, stall.id});
        stall.link = 1;
        map.SetAssembly(stall);
        // A grid of copies, each turned its own way.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> angle(0, 6.2831853f);
        std::vector<std::pair<AssemblyId, Transform>> placed;
        // Starts at 1 because the stall itself is the first copy: 9,999 more make 10,000.
        for (int c = 1; c < Copies; ++c)
        {
            AssemblyRecord copy = *map.FindAssembly(map.AddAssembly("Stall", NoAssembly));
            copy.link = 1;
            map.SetAssembly(copy);
            Transform frame;
            // Rows of a hundred, 12 apart: copy 250 lands at x 600, z 24. Slot 0 is left to the
            // stall.
            frame.position = {float(c % 100) * 12, 0, float(c / 100) * 12};
            frame.rotation = glm::angleAxis(angle(random), glm::vec3(0, 1, 0));
            placed.emplace_back(copy.id, frame);
        }
        map.SpreadCopy(stall.id, map.CopyFrame(stall.id), placed);
        Texts t;
        // Must be written before the links are cleared below, since both texts come from this one
        // map.
        t.linked = WriteMapText(map);
        // Unlinked, every object is written.
        for (const AssemblyRecord& a : std::vector<AssemblyRecord>(map.Assemblies()))
        {
            AssemblyRecord plain = a;
            plain.link = 0;
            map.SetAssembly(plain);
        }
        t.plain = WriteMapText(map);
        return t;
    }();
    return texts;
}

// A map opened in a world of its own. The surface is declared before the world, which holds a
// pointer to it, and so outlives it.
struct Opened
{
    explicit Opened(const std::string& text) : surface(Width, Height), world({&surface, Width, Height, false})
    {
        world.Initialize();
        // Shared with the world, so edits made through this pointer show in the frames the world
        // draws.
        map = std::shared_ptr<MapModel>(ReadMapText(text, "bench.velMap", world.Library()));
        world.ReplaceMap(map);
        world.GetCameraState().Frame(map->Bounds());
    }
    ~Opened() { world.Shutdown(); }
    OffscreenSurface surface;
    World world;
    std::shared_ptr<MapModel> map;
};

// Arg 1: the linked copies; 0: the same objects plain. The read, the first
// frame, and the median pick.
void BM_CopiesOpenDrawPick(benchmark::State& state)
{
    const std::string& text = state.range(0) ? TextsOfCopies().linked : TextsOfCopies().plain;
    // The process's first world pays for the context and the meshes: not
    // the map's to carry, whichever runs first.
    static const bool warm = [] {
        Opened(TextsOfCopies().linked).world.RunFrame();
        return true;
    }();
    benchmark::DoNotOptimize(warm);
    double read = 0, frame = 0, pick = 0;
    // The loop's own time also covers the second read and the picks, so the results are the
    // counters set after it.
    for (auto _ : state)
    {
        auto library = BuiltinLibrary();
        read = TimedMillis([&] { benchmark::DoNotOptimize(ReadMapText(text, "bench.velMap", library)); });
        Opened opened(text);
        frame = TimedMillis([&] { opened.world.RunFrame(); });
        const Aabb box = opened.map->Bounds();
        std::vector<double> picks;
        for (int i = 0; i < 200; ++i)
        {
            // x advances evenly while z jumps by 37 steps modulo 200 (i = 6 gives 22). As 37 and
            // 200 share no factor, each z step is used once and the picks spread over the map
            // instead of along a diagonal.
            const glm::vec3 target(box.min.x + (box.max.x - box.min.x) * float(i) / 200, 0.5f,
                                   box.min.z + (box.max.z - box.min.z) * float((i * 37) % 200) / 200);
            // Starts 40 above and 30 behind the target and looks straight at it, along (0, -0.8,
            // -0.6).
            const Ray ray{target + glm::vec3(0, 40, 30), glm::normalize(glm::vec3(0, -40, -30))};
            // Milliseconds times 1000: a pick of 0.02 ms is kept as 20 us.
            picks.push_back(1000 * TimedMillis([&] { benchmark::DoNotOptimize(opened.map->PickObject(ray)); }));
        }
        pick = Median(picks);
        state.counters["objects"] = static_cast<double>(opened.map->ObjectCount());
    }
    state.counters["read_ms"] = read;
    state.counters["frame_ms"] = frame;
    state.counters["pick_us"] = pick;
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

// One object inside an open copy moved: every copy takes it, and the frame
// after it is drawn.
void BM_LinkedEditToFrame(benchmark::State& state)
{
    Opened opened(TextsOfCopies().linked);
    opened.world.RunFrame();
    vel::edit::IAssemblies& groups = *opened.world.GetMap()->GetAssemblies();
    // Link 1 is the number given to the stall and its copies when the text was built; the copy
    // edited is number 5000 in that list.
    const unsigned edited = opened.map->LinkedCopies(1)[Copies / 2];
    // Opens the copy for editing before the moves; each SpreadLinkedEdit below then carries a move
    // to the other copies.
    groups.BeginLinkedEdit(edited);
    const ObjectId moved = opened.map->AssemblyObjects(edited)[3];
    std::vector<double> edits;
    float step = 0.5f;
    for (auto _ : state)
    {
        edits.push_back(TimedMillis([&] {
            Transform t = opened.map->Find(moved)->transform;
            t.position.x += step;
            opened.map->SetTransform(moved, t);
            groups.SpreadLinkedEdit();
            opened.world.RunFrame();
        }));
        // Turns the move around, so every frame has a real change to spread and the object does
        // not drift away.
        step = -step;
    }
    CountFirstAndLater(state, edits);
}

} // namespace

// The argument and iteration count become part of the benchmark's name, which PrintGroupRatios
// spells out in its keys: change both together.
BENCHMARK(BM_CopiesOpenDrawPick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
// Six frames leave five for the later median. UseRealTime adds "/real_time" to the name looked up
// below.
BENCHMARK(BM_LinkedEditToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

void PrintGroupRatios(const std::map<std::string, double>& figures)
{
    // A figure that was not measured, as when a filter skips its benchmark, reads as 0 and its
    // line is left out.
    const auto figure = [&](const std::string& key) {
        const auto it = figures.find(key);
        return it == figures.end() ? 0.0 : it->second;
    };
    const std::string plain = "BM_CopiesOpenDrawPick/0/iterations:1:", linked = "BM_CopiesOpenDrawPick/1/iterations:1:";
    for (const char* what : {"read_ms", "frame_ms", "pick_us"})
    {
        // Linked over plain: 6 ms against 5 ms prints 1.20 and misses the goal.
        const double a = figure(linked + what), b = figure(plain + what);
        if (a <= 0 || b <= 0)
            continue;
        std::printf("%-40s %10.2f  (goal <= 1.1) %s; %.2f against %.2f\n",
                    (std::string("10k linked copies / 100k plain: ") + what).c_str(), a / b,
                    a / b <= 1.1 ? "met" : "MISSED", a, b);
    }
    if (const double bytes = figure(linked + "file_bytes"); bytes > 0)
        std::printf("%-40s %10.0f  (plain: %.0f)\n", "  the linked file's bytes", bytes, figure(plain + "file_bytes"));
    const double later = figure("BM_LinkedEditToFrame/iterations:6/real_time:later_median_ms");
    if (later > 0)
        std::printf("%-40s %10.1f  (goal <= 100) %s; its first %.1f\n", "edit in one of 10k copies to the frame, ms",
                    later, later <= 100 ? "met" : "MISSED",
                    figure("BM_LinkedEditToFrame/iterations:6/real_time:first_ms"));
}
