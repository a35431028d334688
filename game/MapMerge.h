#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/MapConflict.h"
#include "game/MapModel.h"

namespace vel::game
{

struct MergeResult
{
    std::unique_ptr<MapModel> map; // always a valid map, without the conflicts
    // What the merge could not settle, with the three sides of each. The
    // map holds ours for each, or what keeps it whole (a waypoint a path
    // uses, a reference cleared, a path one side deleted). Hand them to the
    // map (LoadConflicts) to write them with it.
    std::vector<MapConflict> conflicts;
};

// Merges the changes of `ours` and `theirs` since `base`, object by object
// (by id) and field by field: kind, name, position, rotation, scale.
// Waypoints merge by number the same way; a path merges as a whole. Objects
// both sides added with one id keep ours, and theirs get new free ids. A
// waypoint one side deleted while a path of the result uses it stays (a
// conflict), so no node is ever left dangling. The result's order is ours,
// then what only theirs added, so the same inputs give the same map.
MergeResult MergeMaps(const MapModel& base, const MapModel& ours, const MapModel& theirs,
                      std::shared_ptr<const LibraryData> library);

} // namespace vel::game
