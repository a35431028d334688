// Many objects at once on a 100,000-object map: one drag frame of 10,000
// selected objects, copying and pasting 10,000 through text, and what a
// selection of all 100,000 costs to hold.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchTiming.h"
#include "game/Controls.h"
#include "game/EditHistory.h"
#include "game/MapClipboard.h"
#include "game/MapGenerator.h"

using namespace vel::game;

namespace
{

std::shared_ptr<MapModel> Generated()
{
    auto map = std::make_shared<MapModel>(BuiltinLibrary());
    GenerateMap(*map, 100000, 0, 11);
    return map;
}

std::vector<ObjectId> FirstIds(const MapModel& map, std::size_t count)
{
    std::vector<ObjectId> ids;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot && ids.size() < count; s = map.NextSlot(s))
        ids.push_back(map.Slot(s).id);
    return ids;
}

// One drag frame moving the map's first `selected` objects by `step` along
// X; the history records each frame's moves, as in the editor.
void DragFrames(benchmark::State& state, const std::shared_ptr<MapModel>& map, std::size_t selected, float step)
{
    EditHistory history;
    history.Attach(map.get());
    const std::vector<ObjectId> ids = FirstIds(*map, selected);
    ObjHandle<Control> group = MakeGroupControl(map, ids, ids.front(), {});
    history.Open("Move");
    Transform pivot = group->Get();
    // Each frame on its own too: the first records every object's move in
    // the step, the later ones only update those records.
    std::vector<double> frames;
    for (auto _ : state)
    {
        frames.push_back(TimedMillis([&] {
            pivot.position.x += step;
            group->Set(pivot);
        }));
    }
    history.Close();
    CountFirstAndLater(state, frames);
    history.Attach(nullptr);
}

void BM_DragFrameOf10kSelected(benchmark::State& state)
{
    DragFrames(state, Generated(), 10000, 0.01f);
}

// The same gesture over 100,000 objects of a 1,000,000-object map: each
// frame takes every moved object out of its grid cells and puts it back.
void BM_DragFrameOf100kSelectedIn1M(benchmark::State& state)
{
    auto map = std::make_shared<MapModel>(BuiltinLibrary());
    GenerateMap(*map, 1000000, 0, 11);
    DragFrames(state, map, 100000, 0.5f);
}

// Every object of a 1,000,000-object map selected and carried: a drag
// frame, the undo and redo of the drag, and what the gesture holds per
// object while it lasts (the set's places before, shared with the step).
void BM_DragFrameOf1MSelected(benchmark::State& state)
{
    auto map = std::make_shared<MapModel>(BuiltinLibrary());
    GenerateMap(*map, 1000000, 0, 11);
    const std::vector<ObjectId> ids = FirstIds(*map, map->ObjectCount());
    EditHistory history;
    history.Attach(map.get());
    ObjHandle<Control> group = MakeGroupControl(map, ids, ids.front(), {});
    const std::size_t historyBefore = history.MemoryBytes();
    history.Open("Move");
    Transform pivot = group->Get();
    std::vector<double> frames;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        pivot.position.x += 0.5f;
        group->Set(pivot);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["gesture_bytes_per_object"] =
        static_cast<double>(history.MemoryBytes() - historyBefore) / static_cast<double>(ids.size());
    history.Close();
    state.counters["first_ms"] = frames.front();
    state.counters["undo_ms"] = TimedMillis([&] { history.Undo(); });
    state.counters["redo_ms"] = TimedMillis([&] { history.Redo(); });
    // The grid follows the carried set at the first question after it.
    const Ray down{map->Slot(map->FirstSlot()).worldBox.Center() + glm::vec3(0, 100, 0), {0, -1, 0}};
    state.counters["first_pick_ms"] = TimedMillis([&] { benchmark::DoNotOptimize(map->PickObject(down)); });
    history.Attach(nullptr);
}

void BM_CopyPaste10k(benchmark::State& state)
{
    const std::shared_ptr<MapModel> map = Generated();
    const std::vector<ObjectId> ids = FirstIds(*map, 10000);
    for (auto _ : state)
    {
        const std::string text = WriteObjectsText(*map, ids);
        const std::vector<ObjectId> pasted = PasteObjectsText(*map, text, nullptr);
        state.PauseTiming();
        for (ObjectId id : pasted)
            map->DeleteObject(id);
        state.ResumeTiming();
    }
}

// 100,000 selected objects moved to another layer, one step of the history.
void BM_MoveToLayer100k(benchmark::State& state)
{
    const std::shared_ptr<MapModel> map = Generated();
    EditHistory history;
    history.Attach(map.get());
    const std::vector<ObjectId> ids = FirstIds(*map, 100000);
    const LayerId layers[2] = {map->AddLayer("A", 0x3366cc), map->AddLayer("B", 0xcc6633)};
    int next = 0;
    for (auto _ : state)
    {
        history.Open("Move to Layer");
        for (ObjectId id : ids)
            map->SetLayerState(id, {layers[next], 0});
        history.Close();
        next ^= 1;
    }
    history.Attach(nullptr);
}

// Held at rest: the document's ids, the group control's ids and the
// renderer's copy of them; a gesture adds each object's starting transform.
void BM_SelectionOf100kMemory(benchmark::State& state)
{
    const std::shared_ptr<MapModel> map = Generated();
    const std::vector<ObjectId> ids = FirstIds(*map, 100000);
    for (auto _ : state)
    {
        ObjHandle<Control> group = MakeGroupControl(map, ids, ids.front(), {});
        benchmark::DoNotOptimize(group.Get());
    }
    const double held = 3.0 * static_cast<double>(ids.capacity() * sizeof(ObjectId));
    state.counters["bytes_at_rest"] = held;
}

} // namespace

BENCHMARK(BM_DragFrameOf10kSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrameOf100kSelectedIn1M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DragFrameOf1MSelected)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MoveToLayer100k)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_CopyPaste10k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectionOf100kMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
