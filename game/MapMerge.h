#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/MapModel.h"

namespace vel::game
{

struct MergeResult
{
    std::unique_ptr<MapModel> map; // always a valid map
    // One line per real conflict: what, with the object's id and name (or
    // the waypoint's number, the path's place) and both values. Ours is in
    // the map for each.
    std::vector<std::string> conflicts;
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
