#pragma once

#include "engine/EngineObject.h"
#include "engine/Map.h"
#include "platform/Types.h"
#include "platform/VectorMath.h"

namespace vel::edit
{

class IPath;

// A waypoint, a path or a path node.
class ITraceItem : public IEngineObject
{
};

class IWayPoint : public ITraceItem
{
public:
    virtual bool IsUsedByPath() = 0;
    // 1, 2, 3 ... in creation order; never reused in a map.
    virtual int GetNumber() = 0;
    virtual float GetParameter() = 0;
    virtual void SetParameter(float parameter) = 0;
    virtual plat::Vector3 GetPosition() = 0;
    virtual void SetPosition(const plat::Vector3& position) = 0;
};

class IPathNode : public ITraceItem
{
public:
    virtual ObjHandle<IPath> GetPath() = 0;
    virtual ObjHandle<IWayPoint> GetWayPoint() = 0;
};

class IPath : public ITraceItem
{
public:
    virtual void RemoveNode(const ObjHandle<IPathNode>& node) = 0;
    // A node through the waypoint at the path's end; empty when the path or
    // the waypoint is no longer in the map.
    virtual ObjHandle<IPathNode> AppendNode(const ObjHandle<IWayPoint>& wayPoint) = 0;
    virtual ObjHandle<IPathNode> GetFirstNode() = 0;
    virtual void GetNextNode(ObjHandle<IPathNode>& cursor) = 0;
};

// The map's waypoints and paths.
class ITrace
{
public:
    // Implemented by the editor; called from inside engine calls.
    class ControlEvent : public zep::Object
    {
    public:
        virtual void OnWayPointAdded(const ObjHandle<IWayPoint>& wayPoint) = 0;
        virtual void OnPathsChanged() = 0;
    };

    // The trace item under a client point; empty if none.
    virtual ObjHandle<ITraceItem> PickTraceItem(const POINT* point) = 0;
    virtual ObjHandle<IWayPoint> AddWayPoint() = 0;
    virtual void DeleteWayPoint(const ObjHandle<IWayPoint>& wayPoint) = 0;
    virtual ObjHandle<IControl> CreateControl(const ObjHandle<ITraceItem>& item,
                                              const ObjHandle<ControlEvent>& controlEvent) = 0;
    virtual ObjHandle<IPath> AddPath() = 0;
    virtual void DeletePath(const ObjHandle<IPath>& path) = 0;
    // An empty handle means none.
    virtual ObjHandle<IPath> GetEditPath() = 0;
    virtual void SetEditPath(const ObjHandle<IPath>& path) = 0;
    virtual ObjHandle<IPathNode> GetEditNode() = 0;
    virtual void SetEditNode(const ObjHandle<IPathNode>& node) = 0;
    // Clears the edit path and node.
    virtual void Reset() = 0;
    virtual ObjHandle<IWayPoint> GetFirstWayPoint() = 0;
    virtual unsigned GetWayPointCount() = 0;
    virtual unsigned GetPathCount() = 0;
    virtual void GetNextWayPoint(ObjHandle<IWayPoint>& cursor) = 0;
    virtual ObjHandle<IPath> GetFirstPath() = 0;
    virtual void GetNextPath(ObjHandle<IPath>& cursor) = 0;
    // Changes whenever waypoints, paths or nodes are added or removed, and
    // when another map takes the place of this one; moves leave it as it is.
    virtual unsigned long long GetLayoutRevision() = 0;
    virtual bool GetTraceEditing() = 0;
    virtual void SetTraceEditing(bool on) = 0;

protected:
    ~ITrace() = default;
};

} // namespace vel::edit
