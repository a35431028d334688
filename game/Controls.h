#pragma once

#include <memory>
#include <vector>

#include "engine/Map.h"
#include "engine/Trace.h"
#include "game/MapModel.h"
#include "game/PlacementPreview.h"

namespace vel::game
{

// What the manipulator moves: a map object or a waypoint.
class Control : public edit::IControl
{
public:
    virtual bool IsAlive() = 0;
    virtual Transform Get() = 0;
    virtual void Set(const Transform& transform) = 0;
    // Waypoints only move.
    virtual bool CanRotateAndScale() = 0;
    // Copies the target, reports the copy and makes it the target. False
    // when the target cannot be copied.
    virtual bool CloneTarget() { return false; }
    // Undoes CloneTarget: reports and deletes the copy and makes the
    // original the target again.
    virtual void DiscardClone() {}
    virtual MapModel* Map() = 0;
    // The box around what it moves in its own space, before its scale,
    // rotation and position; empty for a point (a waypoint).
    virtual Aabb LocalBounds() { return {}; }
    // The map object it moves, or 0 for other targets; for a group, the one
    // the user picked last.
    virtual ObjectId TargetObject() { return 0; }
    // Every map object it moves, by id, sorted; empty for one object.
    virtual const std::vector<ObjectId>& TargetGroup()
    {
        static const std::vector<ObjectId> none;
        return none;
    }
    // Unique to the group's current set of objects among all controls.
    virtual std::uint64_t TargetGroupKey() { return 0; }
    // Where trace-editing clicks report, while this control is attached.
    virtual ObjHandle<edit::ITrace::ControlEvent> TraceEvents() { return {}; }
};

ObjHandle<edit::IMapObject> MakeMapObjectHandle(const std::shared_ptr<MapModel>& map, ObjectId id);

ObjHandle<Control> MakeMapObjectControl(const std::shared_ptr<MapModel>& map, ObjectId id,
                                        const ObjHandle<edit::IMap::ControlEvent>& events);
// Moves, turns and scales many objects as one about their centre. `primary`
// (one of `ids`) is the one drawn as picked.
ObjHandle<Control> MakeGroupControl(const std::shared_ptr<MapModel>& map, std::vector<ObjectId> ids, ObjectId primary,
                                    const ObjHandle<edit::IMap::ControlEvent>& events, const Aabb* box = nullptr);
// Moves the placement's object that follows the mouse.
ObjHandle<Control> MakePreviewControl(std::shared_ptr<PlacementPreview> preview);
ObjHandle<Control> MakeWayPointControl(const std::shared_ptr<MapModel>& map, int number,
                                       const ObjHandle<edit::ITrace::ControlEvent>& events);

} // namespace vel::game
