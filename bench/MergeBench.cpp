// Semantic diff and three-way merge of two 1,000,000-object maps, each with
// 1% of the objects changed, against loading the three maps.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/MapDiff.h"
#include "game/MapFile.h"
#include "game/MapGenerator.h"
#include "game/MapMerge.h"

using namespace vel::game;

namespace
{

// Writes three related map files to the temp directory once, then times work on them. Each
// benchmark gets its paths from Files(), so whichever runs first triggers the writing, and it does
// so before its timed loop starts. The diff and merge loops load their maps inside the timing, so
// the load-only benchmark shows how much of their time is loading.
struct MergeFiles
{
    std::string base, ours, theirs, out;
};

// Base, ours (every 100th object moved) and theirs (every 100th, offset
// by 50, renamed), written once.
const MergeFiles& Files()
{
    static MergeFiles files;
    // The paths are empty only on the first call; later calls skip generation and return the same
    // paths.
    if (files.base.empty())
    {
        const auto dir = std::filesystem::temp_directory_path();
        files = {(dir / "velmor-merge-base.velMap").string(), (dir / "velmor-merge-ours.velMap").string(),
                 (dir / "velmor-merge-theirs.velMap").string(), (dir / "velmor-merge-out.velMap").string()};
        MapModel map(BuiltinLibrary());
        GenerateMap(map, 1000000, 100, 11);
        SaveMapFile(map, files.base);
        auto ours = LoadMapFile(files.base, BuiltinLibrary());
        // i counts the objects visited, not slot numbers, so this picks objects 0, 100, 200 and so
        // on.
        for (std::uint32_t s = ours->FirstSlot(), i = 0; s != NoSlot; s = ours->NextSlot(s), ++i)
            if (i % 100 == 0)
            {
                Transform t = ours->Slot(s).transform;
                t.position.x += 1;
                ours->SetTransform(ours->Slot(s).id, t);
            }
        SaveMapFile(*ours, files.ours);
        auto theirs = LoadMapFile(files.base, BuiltinLibrary());
        // Copies are collected first because the deletes and inserts below would change the slots
        // while they are being walked.
        std::vector<MapObjectRecord> renamed;
        for (std::uint32_t s = theirs->FirstSlot(), i = 0; s != NoSlot; s = theirs->NextSlot(s), ++i)
            if (i % 100 == 50)
                renamed.push_back(theirs->Slot(s));
        for (const MapObjectRecord& r : renamed)
        {
            // The kind is read while the object still exists, and the new object takes the old id,
            // so its identity matches the base.
            const std::string kind = theirs->KindKey(r);
            theirs->DeleteObject(r.id);
            theirs->InsertObject(r.id, kind, r.name + " renamed", r.transform);
        }
        SaveMapFile(*theirs, files.theirs);
    }
    return files;
}

void BM_LoadThreeMaps(benchmark::State& state)
{
    const MergeFiles& f = Files();
    for (auto _ : state)
        for (const std::string* p : {&f.base, &f.ours, &f.theirs})
            benchmark::DoNotOptimize(LoadMapFile(*p, BuiltinLibrary()).get());
}

void BM_DiffMaps(benchmark::State& state)
{
    const MergeFiles& f = Files();
    for (auto _ : state)
    {
        const auto a = LoadMapFile(f.base, BuiltinLibrary());
        const auto b = LoadMapFile(f.ours, BuiltinLibrary());
        DiffCounts counts;
        benchmark::DoNotOptimize(DiffMaps(*a, *b, counts).size());
    }
}

void BM_MergeMaps(benchmark::State& state)
{
    const MergeFiles& f = Files();
    for (auto _ : state)
    {
        const auto base = LoadMapFile(f.base, BuiltinLibrary());
        const auto ours = LoadMapFile(f.ours, BuiltinLibrary());
        const auto theirs = LoadMapFile(f.theirs, BuiltinLibrary());
        // Ours changed objects 0, 100, ... and theirs 50, 150, ..., so no object was edited on
        // both sides and any conflict is an error.
        const MergeResult result = MergeMaps(*base, *ours, *theirs, BuiltinLibrary());
        if (!result.conflicts.empty())
            state.SkipWithError("the merge found conflicts");
        // Writing the merged map counts towards the measured time.
        SaveMapFile(*result.map, f.out);
    }
}

} // namespace

BENCHMARK(BM_LoadThreeMaps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiffMaps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergeMaps)->Unit(benchmark::kMillisecond)->Iterations(1);
