#include "app/Framing.h"

#include <algorithm>

#include "app/MapEditorApp.h"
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
    plat::Vector3 min{1, 1, 1}, max{0, 0, 0}; // empty
    bool IsEmpty() const { return min.x > max.x; }
    void Add(const plat::Vector3& p, float half)
    {
        if (IsEmpty())
        {
            min = max = p;
        }
        min = {std::min(min.x, p.x - half), std::min(min.y, p.y - half), std::min(min.z, p.z - half)};
        max = {std::max(max.x, p.x + half), std::max(max.y, p.y + half), std::max(max.z, p.z + half)};
    }
};

vel::game::IWorld* World()
{
    return theApp.m_pWorld;
}

bool Show(const Box& box, float fill)
{
    if (box.IsEmpty())
        return false;
    World()->GetCamera()->FrameBox(box.min, box.max, fill);
    return true;
}

void AddWayPoint(Box& box, const ObjHandle<IWayPoint>& wayPoint)
{
    if (wayPoint)
        box.Add(wayPoint->GetPosition(), WayPointSize / 2);
}

} // namespace

bool FrameTraceItem(const ObjHandle<ITraceItem>& item)
{
    if (!item || !World())
        return false;
    Box box;
    if (const auto wayPoint = HandleCast<IWayPoint>(item))
        AddWayPoint(box, wayPoint);
    else if (const auto node = HandleCast<IPathNode>(item))
        AddWayPoint(box, node->GetWayPoint());
    else if (const auto path = HandleCast<IPath>(item))
    {
        for (ObjHandle<IPathNode> n = path->GetFirstNode(); n; path->GetNextNode(n))
            AddWayPoint(box, n->GetWayPoint());
    }
    return Show(box, SelectionFill);
}

bool FrameSelection(CMapEditorDoc& doc)
{
    if (!World())
        return false;
    IMap* map = World()->GetEdit()->GetMap();
    ITrace* trace = map->GetTrace();
    if (trace->GetTraceEditing())
    {
        if (doc.GetTraceSelection())
            return FrameTraceItem(doc.GetTraceSelection());
        if (trace->GetEditNode())
            return FrameTraceItem(trace->GetEditNode());
        if (trace->GetEditPath())
            return FrameTraceItem(trace->GetEditPath());
    }
    std::vector<unsigned> ids = doc.GetSelectedIds();
    if (ids.empty() && doc.GetSelection())
        ids.push_back(doc.GetSelection()->GetId());
    Box box;
    if (!map->GetObjectsBounds(ids, box.min, box.max))
        return false;
    return Show(box, SelectionFill);
}

void FrameAll()
{
    if (!World())
        return;
    Box box;
    World()->GetEdit()->GetMap()->GetMapBounds(box.min, box.max);
    World()->GetCamera()->FrameBox(box.min, box.max, AllFill);
}

} // namespace framing
