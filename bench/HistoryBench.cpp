// The edit history on big maps: deleting 100,000 objects and undoing it
// (against BM_Load/100000, the same generated map loaded), one move undone and redone on a 1,000,000-object
// map, and what steps cost in memory.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/EditHistory.h"
#include "game/MapFile.h"
#include "game/MapGenerator.h"

using namespace vel::game;

namespace
{

// The maps of MapBench.cpp's fixtures: the same generator and seed.
std::unique_ptr<MapModel> Generated(std::uint64_t objects)
{
    auto map = std::make_unique<MapModel>(BuiltinLibrary());
    GenerateMap(*map, objects, 100, 7);
    return map;
}

std::vector<ObjectId> Ids(const MapModel& map)
{
    std::vector<ObjectId> ids;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
        ids.push_back(map.Slot(s).id);
    return ids;
}

void DeleteAllAsOneStep(MapModel& map, EditHistory& history, const std::vector<ObjectId>& ids)
{
    history.Open("Delete");
    for (ObjectId id : ids)
        map.DeleteObject(id);
    history.Close();
}

// Deleting every object of a generated map as one step (`undo`
// false), or undoing that step (true).
void DeleteAll(benchmark::State& state, bool undo)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto map = Generated(static_cast<std::uint64_t>(state.range(0)));
        EditHistory history;
        history.Attach(map.get());
        const std::vector<ObjectId> ids = Ids(*map);
        if (undo)
            DeleteAllAsOneStep(*map, history, ids);
        state.ResumeTiming();
        if (undo)
            history.Undo();
        else
            DeleteAllAsOneStep(*map, history, ids);
        state.PauseTiming();
        history.Attach(nullptr);
        map.reset();
        state.ResumeTiming();
    }
}

void BM_HistoryDeleteAll(benchmark::State& state)
{
    DeleteAll(state, false);
}

void BM_HistoryUndoDeleteAll(benchmark::State& state)
{
    DeleteAll(state, true);
}

// One move on a 1,000,000-object map, undone and redone; 1000 such steps'
// memory; one drag of many mouse moves' memory.
void BM_HistoryUndoRedoMove(benchmark::State& state)
{
    static auto map = Generated(1000000);
    EditHistory history;
    history.Attach(map.get());
    const ObjectId id = map->Slot(map->FirstSlot()).id;
    Transform t = map->Find(id)->transform;
    for (int i = 0; i < 1000; ++i)
    {
        t.position.x += 1;
        history.Open("");
        map->SetTransform(id, t);
        history.Close();
    }
    state.counters["bytes_1000_moves"] = static_cast<double>(history.MemoryBytes());
    for (auto _ : state)
    {
        history.Undo();
        history.Redo();
    }
    history.Clear();
    const std::size_t empty = history.MemoryBytes();
    history.Open("");
    for (int i = 0; i < 10000; ++i)
    {
        t.position.z += 0.01f;
        map->SetTransform(id, t);
    }
    history.Close();
    state.counters["bytes_one_drag"] = static_cast<double>(history.MemoryBytes() - empty);
    history.Attach(nullptr);
}

// What an autosave costs the UI thread on a 1,000,000-object map: the copy
// of the records (the file is written on a worker), into the memory of the
// backup before it as the editor takes it; the first one, into new memory,
// is reported beside it.
void BM_AutosaveSnapshot(benchmark::State& state)
{
    static auto map = Generated(1000000);
    const auto first = std::chrono::steady_clock::now();
    MapSnapshot snapshot;
    TakeSnapshot(*map, snapshot);
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
    for (auto _ : state)
    {
        TakeSnapshot(*map, snapshot);
        benchmark::DoNotOptimize(snapshot.objects.data());
    }
}

} // namespace

BENCHMARK(BM_AutosaveSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryDeleteAll)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryUndoDeleteAll)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryDeleteAll)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HistoryUndoDeleteAll)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HistoryUndoRedoMove)->Unit(benchmark::kMicrosecond);
