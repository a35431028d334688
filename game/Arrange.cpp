#include "game/Arrange.h"

#include <algorithm>
#include <cmath>

#include "game/Surfaces.h"

namespace vel::game
{

namespace
{

struct Member
{
    ObjectId id;
    Aabb box;
};

// The objects there are and may move, in the order given.
std::vector<Member> Movable(const MapModel& map, const std::vector<ObjectId>& ids)
{
    std::vector<Member> members;
    members.reserve(ids.size());
    for (ObjectId id : ids)
    {
        const MapObjectRecord* r = map.Find(id);
        if (r && !map.IsLocked(*r))
            members.push_back({id, r->worldBox});
    }
    return members;
}

bool MoveBy(MapModel& map, ObjectId id, const glm::vec3& offset)
{
    const MapObjectRecord* r = map.Find(id);
    if (!r || offset == glm::vec3(0))
        return false;
    Transform t = r->transform;
    t.position += offset;
    return map.SetTransform(id, t);
}

float Edge(const Aabb& box, edit::Arrangement how, int axis)
{
    switch (how)
    {
    case edit::Arrangement::AlignMin: return box.min[axis];
    case edit::Arrangement::AlignMax: return box.max[axis];
    default: return box.Center()[axis];
    }
}

// How far the object must fall to rest on what is below it: a ray goes down
// from each of its lowest corners (its mesh's vertices), just above it, so
// that a turned object resting on a slope stays. Zero when nothing is below.
float FallOf(const MapModel& map, const Member& m)
{
    const MapObjectRecord* r = map.Find(m.id);
    if (!r)
        return 0;
    std::vector<glm::vec3> corners = WorldVertices(map, *r);
    constexpr std::size_t MostRays = 256;
    if (corners.size() > MostRays)
    {
        std::nth_element(corners.begin(), corners.begin() + MostRays, corners.end(),
                         [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
        corners.resize(MostRays);
    }
    const float lift = 1e-3f * std::max(1.0f, m.box.Size().y);
    const glm::vec3 centre = m.box.Center();
    float fall = INFINITY;
    for (const glm::vec3& corner : corners)
    {
        // A hair inward, so that a neighbour touching only an edge is no floor.
        Ray down;
        down.origin = glm::vec3(glm::mix(corner.x, centre.x, 0.01f), corner.y + lift, glm::mix(corner.z, centre.z, 0.01f));
        down.direction = {0, -1, 0};
        if (const std::optional<SurfaceHit> hit = FindSurface(map, down, {m.id}))
            fall = std::min(fall, hit->distance - lift);
    }
    // Resting already (or sunk a hair): no move.
    return std::isfinite(fall) && fall > 1e-4f * std::max(1.0f, m.box.Size().y) ? fall : 0.0f;
}

} // namespace

std::size_t TranslateObjects(MapModel& map, const std::vector<ObjectId>& ids, const glm::vec3& offset)
{
    std::size_t moved = 0;
    for (const Member& m : Movable(map, ids))
        moved += MoveBy(map, m.id, offset);
    return moved;
}

std::size_t ArrangeObjects(MapModel& map, const std::vector<ObjectId>& ids, ObjectId primary,
                           edit::Arrangement how, int axis)
{
    if (axis < 0 || axis > 2)
        return 0;
    std::vector<Member> members = Movable(map, ids);
    std::size_t moved = 0;
    glm::vec3 offset(0);
    switch (how)
    {
    case edit::Arrangement::AlignMin:
    case edit::Arrangement::AlignCentre:
    case edit::Arrangement::AlignMax:
    {
        // The primary object leads even when it is locked.
        const MapObjectRecord* lead = map.Find(primary);
        if (!lead && !members.empty())
            lead = map.Find(members.front().id);
        if (!lead)
            return 0;
        const float target = Edge(lead->worldBox, how, axis);
        for (const Member& m : members)
        {
            offset = glm::vec3(0);
            offset[axis] = target - Edge(m.box, how, axis);
            moved += MoveBy(map, m.id, offset);
        }
        return moved;
    }
    case edit::Arrangement::Distribute:
    {
        if (members.size() < 3)
            return 0;
        std::stable_sort(members.begin(), members.end(), [axis](const Member& a, const Member& b) {
            return a.box.Center()[axis] < b.box.Center()[axis];
        });
        const float first = members.front().box.Center()[axis], last = members.back().box.Center()[axis];
        const float gap = (last - first) / static_cast<float>(members.size() - 1);
        for (std::size_t i = 1; i + 1 < members.size(); ++i)
        {
            offset = glm::vec3(0);
            offset[axis] = first + gap * static_cast<float>(i) - members[i].box.Center()[axis];
            moved += MoveBy(map, members[i].id, offset);
        }
        return moved;
    }
    case edit::Arrangement::DropToSurface:
    {
        // Lowest first, each after those below it have landed.
        std::stable_sort(members.begin(), members.end(),
                         [](const Member& a, const Member& b) { return a.box.min.y < b.box.min.y; });
        for (Member& m : members)
        {
            if (const MapObjectRecord* r = map.Find(m.id))
                m.box = r->worldBox;
            moved += MoveBy(map, m.id, {0, -FallOf(map, m), 0});
        }
        return moved;
    }
    }
    return moved;
}

} // namespace vel::game
