#pragma once

#include <string>
#include <vector>

#include "game/MapModel.h"

namespace vel::game
{

// How many of each difference two maps have.
struct DiffCounts
{
    std::size_t added = 0, removed = 0, changed = 0;                   // objects
    std::size_t wayPointsAdded = 0, wayPointsRemoved = 0, wayPointsChanged = 0;
    std::size_t pathsAdded = 0, pathsRemoved = 0, pathsChanged = 0;
    std::size_t layersChanged = 0; // added, removed or changed
    std::size_t groupsChanged = 0; // added, removed or changed
    // The changed objects by what changed (one object may count in several).
    std::size_t moved = 0, rotated = 0, scaled = 0, renamed = 0, rekinded = 0, relayered = 0, hiddenOrShown = 0,
                lockedOrUnlocked = 0, propertiesChanged = 0, regrouped = 0;
    std::size_t Total() const
    {
        return added + removed + changed + wayPointsAdded + wayPointsRemoved + wayPointsChanged + pathsAdded +
               pathsRemoved + pathsChanged + layersChanged + groupsChanged;
    }
};

// What changed from `before` to `after`, one line per object or trace item:
// objects matched by id ("+ 13 Crate 13 (Props/Crate) at 1 0 2",
// "- 12 ...", "~ 12 Crate 12: moved from (1, 0, 2) to (1, 0, 5.5), 3.5
// units, rotated 15 degrees, yaw pitch roll (0, 0, 0) -> (15, 0, 0), scaled
// (1, 1, 1) -> (2, 2, 2), renamed from \"Crate 12\" to \"Big\", kind
// Props/Crate -> Props/Barrel"), each field with its old and new value; then
// waypoints by number and paths by their place in the list. Objects in
// `before`'s order, then the added ones in `after`'s.
std::vector<std::string> DiffMaps(const MapModel& before, const MapModel& after, DiffCounts& counts);

// Equal in every field, bit for bit: what diff and merge compare.
bool SameTransform(const Transform& a, const Transform& b);
// Two paths through the same waypoints in the same order.
bool SameNodes(const PathRecord& a, const PathRecord& b);
// A float as the map file writes it ("1.5", "0").
std::string NumberText(float v);
// "(1, 0, 2)": a point as diff and merge print it.
std::string PointText(const glm::vec3& v);
// Yaw, pitch and roll in degrees, as the Properties pane shows them: "(90, 0, 0)".
std::string AnglesText(const glm::quat& q);
// "int 2", "string \"gold\"": a property's type and value.
std::string PropertyText(const Property& p);
// Text as printed by diff and merge: at most 200 bytes, then how many more.
std::string CappedText(const std::string& text);
// A path's waypoints, the first 20 and how many more: "[3 4 ... (7 more)]".
std::string NodesText(const PathRecord& p);
// What changed between two lists of one path, by node place: "node
// 2,500,001 waypoint 7 -> 9", "nodes 4-5 added: waypoints [8 9]".
std::string NodeChangeText(const PathRecord& before, const PathRecord& after);

} // namespace vel::game
