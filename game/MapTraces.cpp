// The waypoints and paths of a map.
#include <algorithm>

#include "game/MapModel.h"

namespace vel::game
{

const WayPointRecord* MapModel::FindWayPoint(int number) const
{
    const auto it = std::find_if(m_wayPoints.begin(), m_wayPoints.end(),
                                 [number](const WayPointRecord& w) { return w.number == number; });
    return it == m_wayPoints.end() ? nullptr : &*it;
}

int MapModel::AddWayPoint(const glm::vec3& position, float parameter)
{
    const int number = m_nextWayPoint;
    InsertWayPoint(WayPointRecord{number, position, parameter});
    return number;
}

bool MapModel::InsertWayPoint(const WayPointRecord& w)
{
    if (w.number <= 0 || FindWayPoint(w.number))
        return false;
    m_wayPoints.push_back(w);
    // Numbers are never reused, even after the highest is deleted.
    m_nextWayPoint = std::max(m_nextWayPoint, w.number + 1);
    RecordTraceLayoutChange();
    return true;
}

void MapModel::DeleteWayPoint(int number)
{
    const auto it = std::find_if(m_wayPoints.begin(), m_wayPoints.end(),
                                 [number](const WayPointRecord& w) { return w.number == number; });
    if (it == m_wayPoints.end())
        return;
    // Nodes never name a missing waypoint: those that named it go with it.
    for (PathRecord& p : m_paths)
        std::erase_if(p.nodes, [number](const PathNodeRecord& n) { return n.wayPoint == number; });
    m_wayPoints.erase(it);
    RecordTraceLayoutChange();
}

void MapModel::SetWayPoint(int number, const glm::vec3& position, float parameter)
{
    auto it = std::find_if(m_wayPoints.begin(), m_wayPoints.end(),
                           [number](const WayPointRecord& w) { return w.number == number; });
    if (it == m_wayPoints.end())
        return;
    it->position = position;
    it->parameter = parameter;
    RecordChange();
}

bool MapModel::IsUsedByPath(int number) const
{
    return std::any_of(m_paths.begin(), m_paths.end(), [number](const PathRecord& p) {
        return std::any_of(p.nodes.begin(), p.nodes.end(),
                           [number](const PathNodeRecord& n) { return n.wayPoint == number; });
    });
}

std::uint32_t MapModel::AddPath()
{
    m_paths.push_back(PathRecord{m_nextPathId++, {}});
    RecordTraceLayoutChange();
    return m_paths.back().id;
}

void MapModel::DeletePath(std::uint32_t pathId)
{
    if (std::erase_if(m_paths, [pathId](const PathRecord& p) { return p.id == pathId; }))
        RecordTraceLayoutChange();
}

const PathRecord* MapModel::FindPath(std::uint32_t pathId) const
{
    const auto it = std::find_if(m_paths.begin(), m_paths.end(),
                                 [pathId](const PathRecord& p) { return p.id == pathId; });
    return it == m_paths.end() ? nullptr : &*it;
}

std::uint32_t MapModel::InsertNode(std::uint32_t pathId, int wayPoint, std::uint32_t afterNode)
{
    auto path = std::find_if(m_paths.begin(), m_paths.end(),
                             [pathId](const PathRecord& p) { return p.id == pathId; });
    if (path == m_paths.end() || !FindWayPoint(wayPoint))
        return 0;
    auto at = std::find_if(path->nodes.begin(), path->nodes.end(),
                           [afterNode](const PathNodeRecord& n) { return n.id == afterNode; });
    at = at == path->nodes.end() ? path->nodes.end() : at + 1;
    const std::uint32_t id = m_nextNodeId++;
    path->nodes.insert(at, PathNodeRecord{id, wayPoint});
    RecordTraceLayoutChange();
    return id;
}

void MapModel::AppendNodeUnchecked(std::uint32_t pathId, int wayPoint)
{
    for (PathRecord& p : m_paths)
    {
        if (p.id == pathId)
            p.nodes.push_back(PathNodeRecord{m_nextNodeId++, wayPoint});
    }
    RecordTraceLayoutChange();
}

void MapModel::RemoveNode(std::uint32_t pathId, std::uint32_t nodeId)
{
    for (PathRecord& p : m_paths)
    {
        if (p.id == pathId && std::erase_if(p.nodes, [nodeId](const PathNodeRecord& n) { return n.id == nodeId; }))
            RecordTraceLayoutChange();
    }
}

std::uint32_t MapModel::PathOfNode(std::uint32_t nodeId) const
{
    for (const PathRecord& p : m_paths)
    {
        for (const PathNodeRecord& n : p.nodes)
        {
            if (n.id == nodeId)
                return p.id;
        }
    }
    return 0;
}

int MapModel::WayPointPick(const Ray& ray, float* distance) const
{
    int best = 0;
    float bestT = INFINITY;
    for (const WayPointRecord& w : m_wayPoints)
    {
        const auto t = IntersectSphere(ray, w.position, WayPointRadius(w));
        if (t && *t < bestT)
        {
            bestT = *t;
            best = w.number;
        }
    }
    if (distance)
        *distance = bestT;
    return best;
}

} // namespace vel::game
