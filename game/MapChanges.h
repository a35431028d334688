#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <variant>

#include "game/Geometry.h"
#include "game/HugePages.h"
#include "game/ObjectProperties.h"

namespace vel::game
{

using ObjectId = std::uint32_t;
inline constexpr std::uint32_t NoSlot = 0xFFFFFFFFu;

struct Transform
{
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0}; // glm order: w, x, y, z
    glm::vec3 scale{1};
    bool operator==(const Transform&) const = default;
};

// Layers sort a map's objects: each object is on one, named by id. The
// default layer (id 0) is always there, first.
using LayerId = std::uint16_t;
inline constexpr LayerId DefaultLayer = 0;

struct LayerRecord
{
    LayerId id = DefaultLayer;
    std::string name = "Default";
    std::uint32_t colour = 0x8c8c8c; // 0xRRGGBB
    bool hidden = false;
    bool locked = false;
    bool operator==(const LayerRecord&) const = default;
};

// An object's own hide and lock, beside its layer's.
enum ObjectFlag : std::uint8_t
{
    ObjectHidden = 1,
    ObjectLocked = 2,
};

// Groups (the designer's Ctrl+G; "assemblies" here, since a map group is a
// kind's list) gather objects and other groups, so that they are picked
// and moved as one. Each object is in at most one, named by id; a group
// may sit in another (its parent). Id 0: no group, the map itself.
using AssemblyId = std::uint32_t;
inline constexpr AssemblyId NoAssembly = 0;

// Groups with the same `link` (not 0) are linked copies: they hold the same
// objects, each copy placed by its own frame, and an edit inside one is
// made in all (see MapModel::SpreadCopy).
struct AssemblyRecord
{
    AssemblyId id = NoAssembly;
    std::string name;
    AssemblyId parent = NoAssembly;
    std::uint32_t link = 0;
    // A linked copy's place as its file line gives it; in a map in memory
    // a copy's frame follows its first object (MapModel::CopyFrame).
    Transform frame{};
    // A placed prefab: its file's name inside the prefab folder. Every copy
    // of the link names the same file.
    std::string prefab{};
    bool operator==(const AssemblyRecord&) const = default;
};

// Where an object is filed: its layer, its own hide and lock, its group.
struct ObjectLayerState
{
    LayerId layer = DefaultLayer;
    std::uint8_t flags = 0; // ObjectFlag bits
    AssemblyId assembly = NoAssembly;
    bool operator==(const ObjectLayerState&) const = default;
};

struct WayPointRecord
{
    int number = 0;
    glm::vec3 position{0};
    float parameter = 7.0f;
};

// A waypoint's parameter shows as a ring of this radius on the ground.
inline float WayPointRadius(const WayPointRecord& w)
{
    return std::max(w.parameter, 0.1f);
}

struct PathNodeRecord
{
    std::uint32_t id = 0; // unique among the map's nodes
    int wayPoint = 0;     // the waypoint's number
};

struct PathRecord
{
    std::uint32_t id = 0;
    std::vector<PathNodeRecord> nodes;
};

// What one change to a map replaced, enough to make it again or take it
// back: the edit history keeps these, nothing else needs to know how a
// change is reversed.

struct ObjectSnapshot
{
    std::uint32_t id = 0;
    std::string kind;
    std::string name;
    Transform transform;
    // The objects it follows in creation order and in its group's order
    // (0: first), so that it comes back at its place.
    std::uint32_t after = 0, afterInGroup = 0;
    ObjectLayerState layerState;
    PropertyList properties;
};

struct ObjectAdded
{
    ObjectSnapshot object;
};
struct ObjectRemoved
{
    ObjectSnapshot object;
};
struct ObjectMoved
{
    std::uint32_t id = 0;
    Transform before, after;
};
// Objects carried together by one transform: a gesture over a set. What
// each was when the gesture took them, and the pivot that carries them,
// as it was then (unturned and unscaled). Shared by the gesture and the
// history, so that a step over a million objects holds their places once.
struct CarriedSet
{
    std::vector<ObjectId> ids; // sorted
    // Each object as the gesture took it (hundreds of megabytes for
    // millions): filled by the set's first carry when left empty.
    HugeVector<Transform> before;
    Transform from;
    Transform at; // where the pivot stands now
    // Where each was last found in the map (looked up again when another
    // object is there): no lookup by id per object on every frame.
    HugeVector<std::uint32_t> slotHints;
    // An object of the set was gone or could not go where a pivot put it:
    // the set's objects no longer all stand where one matrix carries them.
    bool someLeft = false;
};

// Where a carried object stands when the pivot is carried to `pivot`:
// exactly where it stood when the pivot is back where it started (an
// Escape and an undo leave no rounding behind).
inline Transform CarriedTo(const Transform& before, const Transform& from, const Transform& pivot)
{
    if (pivot == from)
        return before;
    Transform placed = before;
    placed.position = pivot.position + pivot.rotation * (pivot.scale * (before.position - from.position));
    // A pivot that has not turned (or not scaled) leaves each object's own
    // rotation (or scale) exactly as it was: a move must not nudge the
    // last digits of what it does not change.
    if (pivot.rotation != from.rotation)
        placed.rotation = glm::normalize(pivot.rotation * before.rotation);
    if (pivot.scale != from.scale)
        placed.scale = pivot.scale * before.scale;
    return placed;
}

// A carried set's pivot moved: every object of the set is placed again
// from what it was when the set was taken, so undo and redo give exactly
// what the gesture gave.
struct ObjectSetMoved
{
    std::shared_ptr<CarriedSet> set;
    Transform before, after; // the pivot
};
struct ObjectRenamed
{
    std::uint32_t id = 0;
    std::string before, after;
};
struct ObjectLayered
{
    std::uint32_t id = 0;
    ObjectLayerState before, after;
};
struct ObjectKindChanged
{
    std::uint32_t id = 0;
    std::string before, after; // kind keys
};
struct ObjectPropertiesChanged
{
    std::uint32_t id = 0;
    PropertyList before, after;
};
struct LayerAdded
{
    LayerRecord layer;
    std::size_t index = 0; // its place in the map's list
};
struct LayerRemoved
{
    LayerRecord layer;
    std::size_t index = 0;
};
struct LayerChanged
{
    LayerRecord before, after;
};
struct LayerMoved
{
    LayerId id = 0;
    std::size_t from = 0, to = 0;
};
struct AssemblyAdded
{
    AssemblyRecord assembly;
    std::size_t index = 0; // its place in the map's list
};
struct AssemblyRemoved
{
    AssemblyRecord assembly;
    std::size_t index = 0;
};
struct AssemblyChanged
{
    AssemblyRecord before, after;
};
struct WayPointAdded
{
    WayPointRecord wayPoint;
    std::size_t index = 0; // its place in the map's list
};
struct WayPointRemoved
{
    WayPointRecord wayPoint;
    std::size_t index = 0;
};
struct WayPointChanged
{
    WayPointRecord before, after;
};
struct PathAdded
{
    PathRecord path;
    std::size_t index = 0;
};
struct PathRemoved
{
    PathRecord path;
    std::size_t index = 0;
};
struct NodeAdded
{
    std::uint32_t path = 0;
    PathNodeRecord node;
    std::size_t index = 0;
};
struct NodeRemoved
{
    std::uint32_t path = 0;
    PathNodeRecord node;
    std::size_t index = 0;
};

struct MapConflict;
// A merge conflict settled (taken off the map's list at `index`).
struct ConflictSettled
{
    std::shared_ptr<const MapConflict> conflict;
    std::size_t index = 0;
};

using MapChange = std::variant<ObjectAdded, ObjectRemoved, ObjectMoved, ObjectRenamed, WayPointAdded, WayPointRemoved,
                               WayPointChanged, PathAdded, PathRemoved, NodeAdded, NodeRemoved, ObjectLayered,
                               LayerAdded, LayerRemoved, LayerChanged, LayerMoved, ObjectPropertiesChanged,
                               ObjectKindChanged, ConflictSettled, ObjectSetMoved, AssemblyAdded, AssemblyRemoved,
                               AssemblyChanged>;

// Where a map reports its changes.
class MapChangeSink
{
public:
    virtual void Record(MapChange&& change) = 0;

protected:
    ~MapChangeSink() = default;
};

} // namespace vel::game
