/*
 * Gathers what is to be seen into one box and has the world's camera frame it. Trace items are
 * collected point by point from their waypoints, while the bounds of objects and of the whole map
 * come from the map itself. Without a world nothing moves.
 */
#include "app/Framing.h"

#include <algorithm>

#include "app/MapEditorDoc.h"
#include "engine/Engine.h"

using namespace vel::edit;

namespace framing
{

namespace
{

// A selection fills about half the view; the whole map all of it.
constexpr float SelectionFill = 0.5f, AllFill = 1.0f;
// A waypoint is a point: shown as a box this many units across.
constexpr float WayPointSize = 2;

struct Box
{
    // Empty is marked by min above max, and IsEmpty tests x alone, so the corners must be set
    // together.
    plat::Vector3 min{1, 1, 1}, max{0, 0, 0}; // empty
    bool IsEmpty() const { return min.x > max.x; }
    void Add(const plat::Vector3& p, float half)
    {
        if (IsEmpty())
        {
            // The first point replaces the placeholder corners, which would otherwise count as
            // part of the box. A point at x = 10 with half = 1 then gives 9 to 11.
            min = max = p;
        }
        min = {std::min(min.x, p.x - half), std::min(min.y, p.y - half), std::min(min.z, p.z - half)};
        max = {std::max(max.x, p.x + half), std::max(max.y, p.y + half), std::max(max.z, p.z + half)};
    }
};

bool Show(vel::game::IWorld* world, const Box& box, float fill)
{
    if (box.IsEmpty())
        return false;
    world->GetCamera()->FrameBox(box.min, box.max, fill);
    return true;
}

void AddWayPoint(Box& box, const ObjHandle<IWayPoint>& wayPoint)
{
    // A null handle adds nothing: a path is framed by the waypoints it has, and with none the box
    // stays empty and Show returns false.
    if (wayPoint)
        box.Add(wayPoint->GetPosition(), WayPointSize / 2);
}

} // namespace

bool FrameTraceItem(CMapEditorDoc& doc, const ObjHandle<ITraceItem>& item)
{
    if (!item || !doc.GetWorld())
        return false;
    Box box;
    if (const auto wayPoint = HandleCast<IWayPoint>(item))
        AddWayPoint(box, wayPoint);
    else if (const auto node = HandleCast<IPathNode>(item))
        AddWayPoint(box, node->GetWayPoint());
    else if (const auto path = HandleCast<IPath>(item))
    {
        // GetNextNode moves `n` on in place; the loop ends when the handle becomes null.
        for (ObjHandle<IPathNode> n = path->GetFirstNode(); n; path->GetNextNode(n))
            AddWayPoint(box, n->GetWayPoint());
    }
    return Show(doc.GetWorld(), box, SelectionFill);
}

bool FrameSelection(CMapEditorDoc& doc)
{
    if (!doc.GetWorld())
        return false;
    IMap* map = doc.GetWorld()->GetEdit()->GetMap();
    ITrace* trace = map->GetTrace();
    if (trace->GetTraceEditing())
    {
        // With no trace item shown, the selected objects are framed even during trace editing.
        if (const ObjHandle<ITraceItem> shown = doc.GetShownTraceItem())
            return FrameTraceItem(doc, shown);
    }
    std::vector<unsigned> ids = doc.GetSelectedIds();
    // The set can be empty while there is still a primary object; that one is framed then.
    if (ids.empty() && doc.GetSelection())
        ids.push_back(doc.GetSelection()->GetId());
    Box box;
    if (!map->GetObjectsBounds(ids, box.min, box.max))
        return false;
    return Show(doc.GetWorld(), box, SelectionFill);
}

void FrameAll(CMapEditorDoc& doc)
{
    vel::game::IWorld* world = doc.GetWorld();
    if (!world)
        return;
    Box box;
    // Show is bypassed, so there is no test for an empty box: the camera gets the bounds just as
    // the map set them.
    world->GetEdit()->GetMap()->GetMapBounds(box.min, box.max);
    world->GetCamera()->FrameBox(box.min, box.max, AllFill);
}

} // namespace framing
