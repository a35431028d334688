#pragma once

#include <memory>

#include "engine/Map.h"
#include "engine/Trace.h"
#include "game/MapModel.h"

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
    // The map object it moves, or 0 for other targets.
    virtual ObjectId TargetObject() { return 0; }
    // Where trace-editing clicks report, while this control is attached.
    virtual ObjHandle<edit::ITrace::ControlEvent> TraceEvents() { return {}; }
};

ObjHandle<edit::IMapObject> MakeMapObjectHandle(const std::shared_ptr<MapModel>& map, ObjectId id);

ObjHandle<Control> MakeMapObjectControl(const std::shared_ptr<MapModel>& map, ObjectId id,
                                        const ObjHandle<edit::IMap::ControlEvent>& events);
ObjHandle<Control> MakeWayPointControl(const std::shared_ptr<MapModel>& map, int number,
                                       const ObjHandle<edit::ITrace::ControlEvent>& events);

} // namespace vel::game
