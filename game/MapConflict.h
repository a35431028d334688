#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/MapChanges.h"

namespace vel::game
{

// A three-way merge's disagreement that the merge could not settle: the
// item (an object, waypoint, path or layer), the field the sides changed
// apart, and the item as the base, ours and theirs hold it. The merged map
// holds the merge's choice (ours, or what keeps it whole) until someone
// takes one side.
enum class ConflictOn : std::uint8_t
{
    Object,
    WayPoint,
    Path,
    Layer,
    Group,
};

// One side's record of the item; absent when that side does not have it
// (never added, or deleted).
struct ConflictSide
{
    bool present = false;
    ObjectSnapshot object;   // on objects (its place fields unused)
    WayPointRecord wayPoint; // on waypoints
    LayerRecord layer;       // on layers
    AssemblyRecord group;    // on groups
    std::vector<int> nodes;  // on paths: the waypoint numbers
};

enum class ConflictTake : std::uint8_t
{
    Ours,
    Theirs,
};

struct MapConflict
{
    ConflictOn on = ConflictOn::Object;
    // The object's id, waypoint's number or layer's id; on paths the path's
    // id in the map (0: the map has no such path).
    std::uint32_t id = 0;
    // What the sides changed apart: an object's "kind", "name", "position",
    // "rotation", "scale", "layer", "group", "hidden", "locked" or "property"; a
    // waypoint's "position" or "parameter"; a path's "nodes"; a layer's
    // "name", "colour", "hidden" or "locked"; a group's "name", "group",
    // "link", "frame" or "prefab". Empty: the item as a whole
    // (one side deleted it, or both added it differently).
    std::string field;
    std::string property; // with field "property": its name
    ConflictSide base, ours, theirs;

    const ConflictSide& Side(ConflictTake take) const { return take == ConflictTake::Ours ? ours : theirs; }
};

// The fields a conflict may name, by item.
bool IsConflictField(ConflictOn on, const std::string& field);
const char* ConflictOnName(ConflictOn on); // "object", "waypoint", "path", "layer", "group"
// A path's place in the list from 1, as files and people name it; 0 when
// it is not there.
std::size_t PlaceOfPath(const std::vector<PathRecord>& paths, std::uint32_t id);

} // namespace vel::game
