// Feeds arbitrary bytes, as three maps split at NUL bytes (base, ours,
// theirs), to the three-way merge: whatever three valid maps it is given,
// the merged map's text, with its conflicts, reads back to the same text;
// settling every conflict either way leaves a map that does too; and the
// diff of each side against the base runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/MapConflicts.h"
#include "game/MapDiff.h"
#include "game/MapFile.h"
#include "game/MapMerge.h"

using namespace vel::game;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (int i = 0; i < 2; ++i)
    {
        const std::size_t cut = input.find('\0', from);
        if (cut == std::string::npos)
            return 0;
        parts.push_back(input.substr(from, cut - from));
        from = cut + 1;
    }
    parts.push_back(input.substr(from));
    std::vector<std::unique_ptr<MapModel>> maps;
    for (const std::string& text : parts)
    {
        try
        {
            maps.push_back(ReadMapText(text, "side.velMap", BuiltinLibrary()));
        }
        catch (const zep::Error&)
        {
            return 0;
        }
    }
    MergeResult merged = MergeMaps(*maps[0], *maps[1], *maps[2], BuiltinLibrary());
    merged.map->LoadConflicts(std::move(merged.conflicts));
    const std::string written = WriteMapText(*merged.map);
    if (WriteMapText(*ReadMapText(written, "merged.velMap", BuiltinLibrary())) != written)
        std::abort();
    for (const ConflictTake take : {ConflictTake::Ours, ConflictTake::Theirs})
    {
        const auto settled = ReadMapText(written, "merged.velMap", BuiltinLibrary());
        SettleAllConflicts(*settled, take);
        const std::string text = WriteMapText(*settled);
        if (WriteMapText(*ReadMapText(text, "settled.velMap", BuiltinLibrary())) != text)
            std::abort();
    }
    DiffCounts counts;
    DiffMaps(*maps[0], *maps[1], counts);
    return 0;
}
