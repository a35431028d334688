// The waypoints and paths of a map.
#include <algorithm>
#include <cstdint>

#include "game/MapModel.h"
#include "game/StorableValues.h"

#include <cmath>

namespace vel::game
{

// Looks the number up in m_wayPointIndex, which maps it to a place in m_wayPoints. The pointer
// leads into that vector, so adding, restoring or deleting a waypoint can leave it dangling.
const WayPointRecord* MapModel::FindWayPoint(int number) const
{
    const auto it = m_wayPointIndex.find(number);
    return it == m_wayPointIndex.end() ? nullptr : &m_wayPoints[it->second];
}

// A missing number gives the vector's size, one past the last place, so compare the result with
// the count before indexing with it.
std::size_t MapModel::WayPointPlace(int number) const
{
    const auto it = m_wayPointIndex.find(number);
    return it == m_wayPointIndex.end() ? m_wayPoints.size() : it->second;
}

int MapModel::FreeWayPointNumber() const
{
    // Numbers are not reused while a higher one can be handed out; past the
    // highest possible number, the lowest free one.
    if (m_nextWayPoint > 0 && !FindWayPoint(m_nextWayPoint))
        return m_nextWayPoint;
    // From here on the lowest gap is sought, and with INT32_MAX waypoints there is no positive
    // number left to find.
    if (m_wayPoints.size() >= static_cast<std::size_t>(INT32_MAX))
        throw MapFullError("the map holds as many waypoints as it can number");
    std::vector<int> used;
    used.reserve(m_wayPoints.size());
    for (const WayPointRecord& w : m_wayPoints)
        used.push_back(w.number);
    return LowestUnused(std::move(used));
}

// The number is free and positive by construction, so InsertWayPoint cannot return false here; a
// position or parameter that is not finite still makes it throw.
int MapModel::AddWayPoint(const glm::vec3& position, float parameter)
{
    const int number = FreeWayPointNumber();
    InsertWayPoint(WayPointRecord{number, position, parameter});
    return number;
}

// A number that is taken or not positive is refused with false, while a value that is not finite
// throws. Both checks come before the first change, so a refused waypoint leaves the map as it
// was.
bool MapModel::InsertWayPoint(const WayPointRecord& w)
{
    if (w.number <= 0 || FindWayPoint(w.number))
        return false;
    if (!IsFinite(w.position) || !std::isfinite(w.parameter))
        throw zep::Error("Waypoint " + std::to_string(w.number) + ": position and parameter must be finite");
    // The size before the push is the place the new record gets: with three waypoints stored, the
    // fourth is indexed at 3.
    m_wayPointIndex.emplace(w.number, m_wayPoints.size());
    m_wayPoints.push_back(w);
    if (m_sink)
        Tell(WayPointAdded{w, m_wayPoints.size() - 1});
    // Numbers are never reused, even after the highest is deleted, until
    // the highest possible one was handed out (then 0: look for a free one).
    if (w.number >= m_nextWayPoint || m_nextWayPoint == 0)
        m_nextWayPoint = w.number == INT32_MAX ? 0 : w.number + 1;
    RecordTraceLayoutChange();
    return true;
}

// Rebuilds the whole index from the vector. Needed after an insertion or erasure in the middle,
// which shifts the place of each later waypoint; appending needs just one new entry.
void MapModel::IndexWayPoints()
{
    m_wayPointIndex.clear();
    for (std::size_t i = 0; i < m_wayPoints.size(); ++i)
        m_wayPointIndex.emplace(m_wayPoints[i].number, i);
}

void MapModel::DeleteWayPoint(int number)
{
    const auto found = m_wayPointIndex.find(number);
    if (found == m_wayPointIndex.end())
        return;
    // Nodes never name a missing waypoint: those that named it go with it.
    for (PathRecord& p : m_paths)
    {
        // Runs from the back so that erasing a node does not move those still to be looked at. A
        // path that visits the waypoint several times loses each of those nodes, and each index
        // told is the node's place at that moment.
        for (std::size_t i = p.nodes.size(); i-- > 0;)
        {
            if (p.nodes[i].wayPoint != number)
                continue;
            if (m_sink)
                Tell(NodeRemoved{p.id, p.nodes[i], i});
            p.nodes.erase(p.nodes.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Told after the nodes and before the erasure, while the record still exists. Taken back in
    // reverse order, the waypoint returns first, as RestoreNode needs it to.
    if (m_sink)
        Tell(WayPointRemoved{m_wayPoints[found->second], found->second});
    m_wayPoints.erase(m_wayPoints.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Deleting the middle one of places 0, 1 and 2 moves the last to place 1, while the index
    // still says 2. This also invalidates `found`, so it must come after its last use.
    IndexWayPoints();
    RecordTraceLayoutChange();
}

// Unlike InsertWayPoint, values that are not finite are refused with false instead of an
// exception. The number itself cannot be changed here, so the index and the nodes naming it stay
// right.
bool MapModel::SetWayPoint(int number, const glm::vec3& position, float parameter)
{
    const auto found = m_wayPointIndex.find(number);
    if (found == m_wayPointIndex.end() || !IsFinite(position) || !std::isfinite(parameter))
        return false;
    WayPointRecord& w = m_wayPoints[found->second];
    // Told before the assignment, because `w` still holds the old values that the message carries
    // beside the new ones.
    if (m_sink)
        Tell(WayPointChanged{w, WayPointRecord{number, position, parameter}});
    w.position = position;
    w.parameter = parameter;
    // No waypoint or node changes its place, so this is recorded as a plain change and not as one
    // of the layout.
    RecordChange();
    return true;
}

bool MapModel::IsUsedByPath(int number) const
{
    return std::any_of(m_paths.begin(), m_paths.end(), [number](const PathRecord& p) {
        return std::any_of(p.nodes.begin(), p.nodes.end(),
                           [number](const PathNodeRecord& n) { return n.wayPoint == number; });
    });
}

// The path starts without nodes; InsertNode or AppendNodesUnchecked fills it through the id
// returned here.
std::uint32_t MapModel::AddPath()
{
    m_paths.push_back(PathRecord{m_nextPathId++, {}});
    if (m_sink)
        Tell(PathAdded{m_paths.back(), m_paths.size() - 1});
    RecordTraceLayoutChange();
    return m_paths.back().id;
}

void MapModel::DeletePath(std::uint32_t pathId)
{
    for (std::size_t i = 0; i < m_paths.size(); ++i)
    {
        if (m_paths[i].id != pathId)
            continue;
        // The message is built from the record and its place, so it has to precede the erasure. An
        // unknown id tells and records nothing.
        if (m_sink)
            Tell(PathRemoved{m_paths[i], i});
        m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(i));
        RecordTraceLayoutChange();
        return;
    }
}

const PathRecord* MapModel::FindPath(std::uint32_t pathId) const
{
    const auto it = std::find_if(m_paths.begin(), m_paths.end(),
                                 [pathId](const PathRecord& p) { return p.id == pathId; });
    return it == m_paths.end() ? nullptr : &*it;
}

// Puts a node right behind `afterNode`, or at the end when the path has no node of that id.
// Returns the new node's id, or 0 when the path or the waypoint does not exist.
std::uint32_t MapModel::InsertNode(std::uint32_t pathId, int wayPoint, std::uint32_t afterNode)
{
    auto path = std::find_if(m_paths.begin(), m_paths.end(),
                             [pathId](const PathRecord& p) { return p.id == pathId; });
    if (path == m_paths.end() || !FindWayPoint(wayPoint))
        return 0;
    auto at = std::find_if(path->nodes.begin(), path->nodes.end(),
                           [afterNode](const PathNodeRecord& n) { return n.id == afterNode; });
    // With nodes 4, 7 and 9, `afterNode` 7 gives place 2, in front of 9. The end itself must not
    // be stepped past.
    at = at == path->nodes.end() ? path->nodes.end() : at + 1;
    const std::uint32_t id = m_nextNodeId++;
    // Taken as a number before the insertion, which may reallocate the nodes and invalidate `at`.
    const auto index = static_cast<std::size_t>(at - path->nodes.begin());
    path->nodes.insert(at, PathNodeRecord{id, wayPoint});
    if (m_sink)
        Tell(NodeAdded{pathId, path->nodes[index], index});
    RecordTraceLayoutChange();
    return id;
}

// Does not look whether the waypoints exist, so the caller must see to it that each number is, or
// will be, in the map. An unknown path is ignored.
void MapModel::AppendNodesUnchecked(std::uint32_t pathId, std::span<const int> wayPoints)
{
    // The reader fills the path it just added: the last one.
    PathRecord* path = !m_paths.empty() && m_paths.back().id == pathId ? &m_paths.back() : nullptr;
    for (std::size_t i = 0; !path && i < m_paths.size(); ++i)
        if (m_paths[i].id == pathId)
            path = &m_paths[i];
    if (!path)
        return;
    if (wayPoints.size() > 1) // (one at a time grows the list as push_back does)
        path->nodes.reserve(path->nodes.size() + wayPoints.size());
    for (const int wayPoint : wayPoints)
    {
        path->nodes.push_back(PathNodeRecord{m_nextNodeId++, wayPoint});
        if (m_sink)
            Tell(NodeAdded{pathId, path->nodes.back(), path->nodes.size() - 1});
    }
    // Recorded once for the whole batch, whereas the sink hears of each node separately.
    RecordTraceLayoutChange();
}

void MapModel::RemoveNode(std::uint32_t pathId, std::uint32_t nodeId)
{
    for (PathRecord& p : m_paths)
    {
        if (p.id != pathId)
            continue;
        for (std::size_t i = 0; i < p.nodes.size(); ++i)
        {
            if (p.nodes[i].id != nodeId)
                continue;
            if (m_sink)
                Tell(NodeRemoved{pathId, p.nodes[i], i});
            p.nodes.erase(p.nodes.begin() + static_cast<std::ptrdiff_t>(i));
            RecordTraceLayoutChange();
            return;
        }
    }
}

// Searches the nodes of all paths in turn. New node ids come from one counter shared by the paths,
// so the id alone is enough; 0 means that no path has it.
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

// Puts a waypoint back at a given place under its old number, where InsertWayPoint would append
// it. Does nothing if the number is in use or not positive.
void MapModel::RestoreWayPoint(const WayPointRecord& wayPoint, std::size_t index)
{
    if (wayPoint.number <= 0 || FindWayPoint(wayPoint.number))
        return;
    // A place beyond the end becomes the end, so the insertion stays in range and the sink is told
    // the place really used.
    index = std::min(index, m_wayPoints.size());
    m_wayPoints.insert(m_wayPoints.begin() + static_cast<std::ptrdiff_t>(index), wayPoint);
    IndexWayPoints();
    if (m_sink)
        Tell(WayPointAdded{wayPoint, index});
    RecordTraceLayoutChange();
}

// Brings a path back together with its nodes, all under their old ids. Does nothing if a path with
// that id exists.
void MapModel::RestorePath(const PathRecord& path, std::size_t index)
{
    if (FindPath(path.id))
        return;
    index = std::min(index, m_paths.size());
    m_paths.insert(m_paths.begin() + static_cast<std::ptrdiff_t>(index), path);
    // Both counters are moved past the restored ids, so that later paths and nodes do not get them
    // again: restoring node 12 while the counter stands at 5 sets it to 13.
    m_nextPathId = std::max(m_nextPathId, path.id + 1);
    for (const PathNodeRecord& n : path.nodes)
        m_nextNodeId = std::max(m_nextNodeId, n.id + 1);
    if (m_sink)
        Tell(PathAdded{path, index});
    RecordTraceLayoutChange();
}

// Puts a node back under its old id. Its path and its waypoint must be in the map already,
// otherwise nothing happens, so restore those first.
void MapModel::RestoreNode(std::uint32_t pathId, const PathNodeRecord& node, std::size_t index)
{
    for (PathRecord& p : m_paths)
    {
        if (p.id != pathId || !FindWayPoint(node.wayPoint))
            continue;
        index = std::min(index, p.nodes.size());
        p.nodes.insert(p.nodes.begin() + static_cast<std::ptrdiff_t>(index), node);
        m_nextNodeId = std::max(m_nextNodeId, node.id + 1);
        if (m_sink)
            Tell(NodeAdded{pathId, node, index});
        RecordTraceLayoutChange();
        return;
    }
}

} // namespace vel::game
