// Placement following the mouse over a 1,000,000-object map, the camera as
// the map opens: each move finds the surface under the cursor. Beside it
// the same moves onto the ground alone, as before surfaces counted.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/MapGenerator.h"
#include "game/World.h"

using namespace vel::game;

namespace
{

constexpr int Width = 1280, Height = 800;

struct PlacementScene
{
    PlacementScene() : world({nullptr, Width, Height, false})
    {
        world.Initialize();
        auto map = std::make_shared<MapModel>(world.Library());
        GenerateMap(*map, 1000000, 0, 7);
        world.UseLoadedMap("", map); // frames the map as opening it does
        world.GetEdit()->GetManipulator()->Attach(
            world.GetMap()->CreateControl(world.StartPreview("Props/Crate", nullptr), {}));
        world.GetEdit()->GetManipulator()->SetMode(1);
    }
    ~PlacementScene() { world.Shutdown(); }
    World world;
};

PlacementScene& Scene()
{
    static PlacementScene scene;
    return scene;
}

void BM_PlacementMouseMove(benchmark::State& state)
{
    PlacementScene& scene = Scene();
    scene.world.GetEdit()->GetManipulator()->SetSurfaceOption(state.range(0) != 0);
    // A sweep across the view, as a hand moves.
    std::vector<POINT> points;
    for (int y = 20; y < Height; y += 37)
        for (int x = 10; x < Width; x += 23)
            points.push_back({x, y});
    std::vector<double> ms;
    std::size_t i = 0, onObjects = 0;
    for (auto _ : state)
    {
        const POINT& p = points[i++ % points.size()];
        const auto start = std::chrono::steady_clock::now();
        scene.world.MouseMove(&p, false, false);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        onObjects += scene.world.Preview()->transform.position.y > 0;
    }
    // The share of moves that found an object's surface rather than the ground.
    state.counters["on_objects"] = static_cast<double>(onObjects) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

} // namespace

BENCHMARK(BM_PlacementMouseMove)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(2000);
