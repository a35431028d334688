#pragma once

#include <string>
#include <vector>

#include "game/MapConflict.h"
#include "game/MapModel.h"

namespace vel::game
{

// Gives the conflict's field (or item) the value `take`'s side has and takes
// the conflict off the map's list, every change told as usual. Returns ""
// when done, else why not, having changed nothing: a reference to an object
// the map does not hold, a waypoint a path still uses, a path through a
// waypoint the map does not have.
std::string SettleConflict(MapModel& map, std::size_t index, ConflictTake take);
// Every conflict one way, in order; those that cannot be settled stay, and
// why goes to the result (one line each, naming the item).
std::vector<std::string> SettleAllConflicts(MapModel& map, ConflictTake take);

// Texts for people. The item: "object 12 "Crate 12"", "waypoint 4",
// "path 2", "layer 1 "Walls"".
std::string ConflictSubjectText(const MapConflict& c, const MapModel& map);
// "position", "property "team"", or "whole".
std::string ConflictFieldText(const MapConflict& c);
// One side's value of the field: "(1, 0, 2)", "int 2", "deleted".
std::string ConflictValueText(const MapConflict& c, const ConflictSide& side);
// "object 12 "Crate 12" position: base (1, 0, 2), ours (5, 0, 2), theirs (6, 0, 2)".
std::string ConflictLine(const MapConflict& c, const MapModel& map);

} // namespace vel::game
