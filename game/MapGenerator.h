#pragma once

#include <cstdint>

#include "game/MapModel.h"

namespace vel::game
{

// Fills `map` with a reproducible synthetic scene: `objects` objects of the
// library's kinds scattered on a square that grows with their number, and
// `wayPoints` waypoints with one path through the first eight of them.
void GenerateMap(MapModel& map, std::uint64_t objects, std::uint64_t wayPoints, std::uint64_t seed);

} // namespace vel::game
