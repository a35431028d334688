/*
 * Builds a scene from one seeded random stream: objects first, then waypoints, then a path if
 * there are at least two waypoints. Every draw comes from that stream, so adding, dropping or
 * reordering a draw changes everything generated after it for the same seed.
 */
#include "game/MapGenerator.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vel::game
{

void GenerateMap(MapModel& map, std::uint64_t objects, std::uint64_t wayPoints, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto& entries = map.Library().Entries();
    // 100 objects give a side of 50, so coordinates run from -25 to 25 before rounding.
    const float side = std::sqrt(static_cast<float>(objects)) * 4 + 10;
    std::uniform_real_distribution<float> coordinate(-side / 2, side / 2);
    std::uniform_real_distribution<float> angle(0, 6.2831853f);
    // Quarter units and eighth radians keep the file's numbers short.
    for (std::uint64_t i = 0; i < objects && !entries.empty(); ++i)
    {
        Transform t;
        t.position = {std::round(coordinate(random) * 4) / 4, 0, std::round(coordinate(random) * 4) / 4};
        t.rotation = glm::angleAxis(std::round(angle(random) * 8) / 8, glm::vec3(0, 1, 0));
        map.CreateObject(entries[random() % entries.size()].key, t);
    }
    for (std::uint64_t i = 0; i < wayPoints; ++i)
        map.AddWayPoint({std::round(coordinate(random)), 0, std::round(coordinate(random))}, 7);
    if (wayPoints >= 2)
    {
        const std::uint32_t path = map.AddPath();
        for (std::uint64_t i = 1; i <= std::min<std::uint64_t>(wayPoints, 8); ++i)
            map.InsertNode(path, static_cast<int>(i), NoSlot);
    }
}

} // namespace vel::game
