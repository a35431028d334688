// Frame times of the renderer next to a bare instanced draw of the same
// triangles in the same context, the cost of culling on a huge map, and the
// CPU an idle second costs when nothing changes.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/BenchTiming.h"
#include "game/GlPrograms.h"
#include "game/MapGenerator.h"
#include "game/OffscreenSurface.h"
#include "game/World.h"

using namespace vel::game;

namespace
{

constexpr int Width = 800, Height = 600;

struct Scene
{
    explicit Scene(std::uint64_t objects) : surface(Width, Height), world({&surface, Width, Height, false})
    {
        world.Initialize();
        auto map = std::make_shared<MapModel>(world.Library());
        GenerateMap(*map, objects, 0, 5);
        world.ReplaceMap(map);
        world.GetCameraState().Frame(map->Bounds());
    }
    ~Scene() { world.Shutdown(); }

    // A frame that must be drawn: the camera turns a little each time.
    void ForcedFrame()
    {
        Camera& camera = world.GetCameraState();
        if (camera.IsOrthographic())
            camera.Pan(turn, 0);
        else
            camera.Orbit(turn, 0);
        turn = -turn;
        world.RunFrame();
    }

    OffscreenSurface surface;
    World world;
    float turn = 0.01f;
};

Scene& SceneOf(std::int64_t objects)
{
    static std::map<std::int64_t, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[objects];
    if (!scene)
        scene = std::make_unique<Scene>(static_cast<std::uint64_t>(objects));
    return *scene;
}

void BM_Frame(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.ForcedFrame(); // uploads everything once
    for (auto _ : state)
        scene.ForcedFrame();
    state.counters["instances"] = static_cast<double>(scene.world.LastFrameStats()->instancesDrawn);
}

// The same objects as one instance buffer per mesh, drawn with no tiles,
// no culling and no bookkeeping: the least a frame can cost.
void BM_BareDraw(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    const MapModel& map = *scene.world.Map();
    scene.surface.MakeCurrent();
    const unsigned program = MakeMeshProgram();
    struct Bare
    {
        unsigned array = 0, buffers[3] = {};
        int indices = 0, instances = 0;
    };
    std::map<const Mesh*, std::vector<float>> instances;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        const LibraryEntry* e = map.Entry(r);
        const glm::mat4 m = glm::translate(glm::mat4(1), r.transform.position) * glm::mat4_cast(r.transform.rotation) *
                            glm::scale(glm::mat4(1), r.transform.scale);
        std::vector<float>& out = instances[e->mesh.get()];
        out.insert(out.end(), glm::value_ptr(m), glm::value_ptr(m) + 16);
        out.insert(out.end(), {e->colour.r, e->colour.g, e->colour.b, 1});
    }
    std::vector<Bare> bares;
    for (const auto& [mesh, data] : instances)
    {
        Bare b;
        std::vector<float> vertices;
        for (std::size_t i = 0; i < mesh->positions.size(); ++i)
            vertices.insert(vertices.end(), {mesh->positions[i].x, mesh->positions[i].y, mesh->positions[i].z,
                                             mesh->normals[i].x, mesh->normals[i].y, mesh->normals[i].z});
        glGenVertexArrays(1, &b.array);
        glBindVertexArray(b.array);
        glGenBuffers(3, b.buffers);
        glBindBuffer(GL_ARRAY_BUFFER, b.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * 4), mesh->indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, b.buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(), GL_STATIC_DRAW);
        for (unsigned a = 0; a < 5; ++a)
        {
            glEnableVertexAttribArray(2 + a);
            glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, 80, reinterpret_cast<void*>(std::size_t{16} * a));
            glVertexAttribDivisor(2 + a, 1);
        }
        b.indices = static_cast<int>(mesh->indices.size());
        b.instances = static_cast<int>(data.size() / 20);
        bares.push_back(b);
    }
    const Camera& camera = scene.world.GetCameraState();
    const glm::mat4 viewProjection = camera.Projection() * camera.View();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.surface.DefaultFramebuffer());
        glViewport(0, 0, Width, Height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        for (const Bare& b : bares)
        {
            glBindVertexArray(b.array);
            glDrawElementsInstanced(GL_TRIANGLES, b.indices, GL_UNSIGNED_INT, nullptr, b.instances);
        }
        glFinish();
    }
    for (Bare& b : bares)
    {
        glDeleteVertexArrays(1, &b.array);
        glDeleteBuffers(3, b.buffers);
    }
    glDeleteProgram(program);
    scene.surface.DoneCurrent();
}

// A million objects in the map, about ten thousand of them in view from
// the top camera; with the argument 1 every object is drawn in full, as
// before far objects were drawn as points (the baseline of the frame goals).
void BM_FrameCulled(benchmark::State& state)
{
    Scene& scene = SceneOf(1000000);
    scene.world.SetFullDetail(state.range(0) == 1);
    Camera& camera = scene.world.GetCameraState();
    camera.SetMode(3);
    camera.SetTarget({0, 0, 0});
    Aabb view;
    view.Add({-95, 0, -95});
    view.Add({95, 4, 95});
    camera.Frame(view);
    scene.ForcedFrame();
    for (auto _ : state)
        scene.ForcedFrame();
    state.counters["instances"] = static_cast<double>(scene.world.LastFrameStats()->instancesDrawn);
    state.counters["tiles"] = static_cast<double>(scene.world.LastFrameStats()->tilesDrawn);
    scene.world.SetFullDetail(false);
    camera.SetMode(0);
    camera.Frame(scene.world.Map()->Bounds());
}

// A mouse-wheel zoom each frame, a million objects in the map and all of
// them in view: the camera a map opens with.
void BM_FrameZoom(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    Camera& camera = scene.world.GetCameraState();
    camera.SetMode(0);
    camera.Frame(scene.world.Map()->Bounds());
    scene.world.RunFrame();
    float step = 1;
    for (auto _ : state)
    {
        camera.Zoom(step);
        step = -step;
        scene.world.RunFrame();
    }
    state.counters["instances"] = static_cast<double>(scene.world.LastFrameStats()->instancesDrawn);
    state.counters["points"] = static_cast<double>(scene.world.LastFrameStats()->pointsDrawn);
}

// Standing in the map looking across it: many tiles near, the rest far
// up to the horizon.
void BM_FrameAcross(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    Camera& camera = scene.world.GetCameraState();
    camera.SetMode(0);
    Aabb near;
    near.Add({-20, 0, -20});
    near.Add({20, 4, 20});
    camera.Frame(near);
    camera.Orbit(0, -200); // down to the lowest pitch
    scene.ForcedFrame();
    for (auto _ : state)
        scene.ForcedFrame();
    state.counters["instances"] = static_cast<double>(scene.world.LastFrameStats()->instancesDrawn);
    state.counters["points"] = static_cast<double>(scene.world.LastFrameStats()->pointsDrawn);
    camera.Frame(scene.world.Map()->Bounds());
}

// The million-object scene with the camera a map opens with.
Scene& MillionAsOpened()
{
    Scene& scene = SceneOf(1000000);
    Camera& camera = scene.world.GetCameraState();
    camera.SetMode(0);
    camera.Frame(scene.world.Map()->Bounds());
    return scene;
}

// Sixty idle passes with nothing changed, as the editor makes in a second.
// Hiding or showing a layer of half of a million objects, to the next
// frame drawn, with the camera a map opens with.
void BM_LayerToggleToFrame(benchmark::State& state)
{
    Scene& scene = MillionAsOpened();
    MapModel& map = *scene.world.Map();
    const LayerId half = map.AddLayer("Half", 0x3366cc);
    bool odd = false;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s), odd = !odd)
        if (odd)
            map.SetLayerState(map.Slot(s).id, {half, 0});
    scene.world.RunFrame();
    LayerRecord layer = *map.FindLayer(half);
    for (auto _ : state)
    {
        layer.hidden = !layer.hidden;
        map.SetLayer(layer);
        scene.world.RunFrame();
    }
    map.DeleteLayer(half);
    scene.world.RunFrame();
}

// Select All, then Select None, each to the next frame at 1M objects, the
// camera framing the map: the set's control made and attached (as the
// editor's Select All does) and the frame that shows it.
void BM_SelectAllToFrame(benchmark::State& state)
{
    Scene& scene = MillionAsOpened();
    scene.world.RunFrame();
    vel::edit::IMap& map = *scene.world.GetMap();
    const std::vector<unsigned> ids = map.GetAllObjectIds();
    double none = 0;
    for (auto _ : state)
    {
        scene.world.Attach(map.CreateGroupControl(ids, ids.front(), {}));
        scene.world.RunFrame();
        const auto start = std::chrono::steady_clock::now();
        scene.world.Attach({});
        scene.world.RunFrame();
        none += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["select_none_s"] = none / static_cast<double>(state.iterations());
}

// A drag of 100,000 selected objects of a million, each mouse move to the
// next frame drawn (the camera a map opens with): the set carried, the
// changed objects' tiles made again, the frame.
void BM_DragToFrame100kOf1M(benchmark::State& state)
{
    Scene& scene = MillionAsOpened();
    MapModel& model = *scene.world.Map();
    std::vector<unsigned> ids;
    for (std::uint32_t s = model.FirstSlot(); s != NoSlot && ids.size() < 100000; s = model.NextSlot(s))
        ids.push_back(model.Slot(s).id);
    scene.world.Attach(scene.world.GetMap()->CreateGroupControl(ids, ids.front(), {}));
    scene.world.RunFrame();
    Control& group = *scene.world.GetManipulatorState().Attached();
    Transform pivot = group.Get();
    const Transform start = pivot;
    std::vector<double> frames;
    for (auto _ : state)
    {
        frames.push_back(TimedMillis([&] {
            pivot.position.x += 0.5f;
            group.Set(pivot);
            scene.world.RunFrame();
        }));
    }
    // The gesture's first frame takes the set out of the tiles; the ones
    // after it are what following the mouse costs.
    CountFirstAndLater(state, frames);
    group.Set(start);
    scene.world.Attach({});
    scene.world.RunFrame();
}

// Ten million objects as the editor opens them (not kept for other
// benches: they hold gigabytes): a camera turn, Select All, a drag of all
// of them (its first frame and the ones after), Select None, each to the
// frame drawn.
void BM_TenMillionToFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        Scene scene(10000000);
        Camera& camera = scene.world.GetCameraState();
        camera.SetMode(0);
        camera.Frame(scene.world.Map()->Bounds());
        scene.world.RunFrame();
        std::vector<double> turns;
        for (int i = 0; i < 4; ++i)
            turns.push_back(TimedMillis([&] { scene.ForcedFrame(); }));
        vel::edit::IMap& map = *scene.world.GetMap();
        const std::vector<unsigned> ids = map.GetAllObjectIds();
        const double selectAll = TimedMillis([&] {
            scene.world.Attach(map.CreateGroupControl(ids, ids.front(), {}));
            scene.world.RunFrame();
        });
        Control& group = *scene.world.GetManipulatorState().Attached();
        Transform pivot = group.Get();
        std::vector<double> drags;
        for (int i = 0; i < 4; ++i)
            drags.push_back(TimedMillis([&] {
                pivot.position.x += 0.5f;
                group.Set(pivot);
                scene.world.RunFrame();
            }));
        const double selectNone = TimedMillis([&] {
            scene.world.Attach({});
            scene.world.RunFrame();
        });
        state.counters["turn_ms"] = Median(turns);
        state.counters["select_all_ms"] = selectAll;
        state.counters["drag_first_ms"] = drags.front();
        state.counters["drag_later_ms"] = Median({drags.begin() + 1, drags.end()});
        state.counters["select_none_ms"] = selectNone;
    }
}

void BM_IdleSecond(benchmark::State& state)
{
    Scene& scene = SceneOf(100000);
    scene.ForcedFrame();
    for (auto _ : state)
    {
        for (int i = 0; i < 60; ++i)
            scene.world.RunFrame();
    }
}

} // namespace

BENCHMARK(BM_Frame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameCulled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameZoom)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameAcross)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerToggleToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_SelectAllToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_DragToFrame100kOf1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_TenMillionToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_IdleSecond)->Unit(benchmark::kMicrosecond);
