// The manipulator's placement on surfaces and its snapping to corners.
#include "game/Manipulator.h"

#include <cmath>

namespace vel::game
{

const std::vector<ObjectId>& Manipulator::Moved(Control& control) const
{
    // A set's own list, not a copy: a big set is moved every mouse move.
    if (!control.TargetGroup().empty())
        return control.TargetGroup();
    m_movedOne.clear();
    if (const ObjectId id = control.TargetObject())
        m_movedOne.push_back(id);
    return m_movedOne;
}

std::optional<SurfaceHit> Manipulator::SurfaceUnder(const Ray& ray, const std::vector<ObjectId>& skip) const
{
    const MapModel* map = m_surfaceMap ? m_surfaceMap() : nullptr;
    std::optional<SurfaceHit> hit;
    if (map)
        hit = FindSurface(*map, ray, skip);
    else if (const auto ground = IntersectGround(ray))
        hit = SurfaceHit{*ground, {0, 1, 0}, glm::length(*ground - ray.origin), 0};
    if (hit && m_magnet)
    {
        // Onto the grid, then back into the surface's plane along its normal:
        // on level ground and tops this is the grid's own point.
        const glm::vec3 snapped = SnapPosition(hit->point);
        hit->point = snapped - hit->normal * glm::dot(snapped - hit->point, hit->normal);
    }
    return hit;
}

bool Manipulator::RestOnSurface(const Ray& ray, Control& control, const glm::quat& unaligned, Transform& t) const
{
    const std::optional<SurfaceHit> hit = SurfaceUnder(ray, Moved(control));
    if (!hit)
        return false;
    const bool turn = m_alignToNormal && control.CanRotateAndScale();
    // How far the lowest point of what moves lies below its position, as it
    // stands before any turn to the surface.
    const Aabb box = TransformBox(control.LocalBounds(), glm::vec3(0), turn ? unaligned : t.rotation, t.scale);
    const float lift = box.IsEmpty() ? 0.0f : -box.min.y;
    if (turn)
    {
        t.rotation = glm::normalize(TurnUpTo(hit->normal) * unaligned);
        t.position = hit->point + hit->normal * lift;
    }
    else
    {
        if (control.CanRotateAndScale() && m_mode == 1)
            t.rotation = unaligned; // turned by an earlier surface
        t.position = hit->point + glm::vec3(0, lift, 0);
    }
    return true;
}

std::optional<glm::vec3> Manipulator::RestPoint(const Camera& camera, const glm::vec2& point) const
{
    const Ray ray = camera.RayThrough(point.x, point.y);
    if (SurfacesInUse())
    {
        const std::optional<SurfaceHit> hit = SurfaceUnder(ray, {});
        return hit ? std::optional<glm::vec3>(hit->point) : std::nullopt;
    }
    return GroundUnder(ray);
}

void Manipulator::SetVertexSnap(bool held)
{
    m_vertexSnap = held;
    if (!held)
        m_snapFrom.reset();
}

bool Manipulator::SnapToVertex(const Camera& camera, const glm::vec2& point, Control& control, Transform& t)
{
    const MapModel* map = control.Map();
    const MapObjectRecord* own = map ? map->Find(control.TargetObject()) : nullptr;
    if (!own)
        return false; // waypoints have no corners
    if (!m_snapFrom)
    {
        // The corner of what moves nearest the cursor on screen, taken once
        // while V is held, from where the target stands.
        const glm::vec3 at = control.Get().position;
        float nearest = INFINITY;
        for (const glm::vec3& corner : WorldVertices(*map, *own))
        {
            const float d = glm::length(glm::vec2(camera.Project(corner)) - point);
            if (d < nearest)
            {
                nearest = d;
                m_snapFrom = corner - at;
            }
        }
        if (!m_snapFrom)
            return false;
    }
    const Ray ray = camera.RayThrough(point.x, point.y);
    const std::optional<SurfaceHit> hit = FindObjectSurface(*map, ray, Moved(control));
    const MapObjectRecord* other = hit ? map->Find(hit->object) : nullptr;
    if (!other)
        return false;
    std::optional<glm::vec3> onto;
    float nearest = INFINITY;
    for (const glm::vec3& corner : WorldVertices(*map, *other))
    {
        const float d = glm::length(corner - hit->point);
        if (d < nearest)
        {
            nearest = d;
            onto = corner;
        }
    }
    if (!onto)
        return false;
    t.position = *onto - *m_snapFrom;
    return true;
}

std::optional<glm::vec3> Manipulator::DragOffset() const
{
    Control* control = Attached();
    if (!m_dragging || m_mode != 2 || !control)
        return std::nullopt;
    return control->Get().position - m_start.position;
}

} // namespace vel::game
