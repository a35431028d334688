/*
 * Turns a ray into a point and normal to rest things on, and supplies the rotation and world
 * vertices for placing them. FindObjectSurface picks the object, then repeats the hit in the
 * object's local space to learn which face was met; FindSurface sets that result against the
 * ground.
 */
#include "game/Surfaces.h"

#include <algorithm>
#include <cmath>

namespace vel::game
{

namespace
{

// The normal of the box face a point on the box lies on.
glm::vec3 BoxFaceNormal(const Aabb& box, const glm::vec3& p)
{
    glm::vec3 normal(0, 1, 0);
    float nearest = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        // In a box from 0 to 2 on each axis, the point (1, 2, 0.5) is 0 from the top, so the
        // normal is up. A tie keeps the face found first.
        const float toMin = std::abs(p[axis] - box.min[axis]), toMax = std::abs(p[axis] - box.max[axis]);
        if (toMin < nearest)
        {
            nearest = toMin;
            normal = glm::vec3(0);
            normal[axis] = -1;
        }
        if (toMax < nearest)
        {
            nearest = toMax;
            normal = glm::vec3(0);
            normal[axis] = 1;
        }
    }
    return normal;
}

} // namespace

std::optional<SurfaceHit> FindObjectSurface(const MapModel& map, const Ray& ray, const std::vector<ObjectId>& skip)
{
    float distance = 0;
    const std::uint32_t slot = map.PickSlot(
        ray,
        [&](const MapObjectRecord& r) {
            return map.IsShown(r) && !std::binary_search(skip.begin(), skip.end(), r.id);
        },
        &distance);
    if (slot == NoSlot)
        return std::nullopt;
    const MapObjectRecord& r = map.Slot(slot);
    const Transform& t = r.transform;
    const Ray local = ToLocal(ray, t.position, t.rotation, t.scale);
    glm::vec3 localNormal(0, 1, 0);
    const LibraryEntry* e = map.Entry(r);
    std::size_t triangle = 0;
    // `triangle` is the position of the triangle's first index, not its number. When there is no
    // mesh or it is not met, the box face stands in.
    if (e && e->mesh && IntersectMesh(local, *e->mesh, &triangle))
    {
        const Mesh& mesh = *e->mesh;
        const glm::vec3 a = mesh.positions[mesh.indices[triangle]], b = mesh.positions[mesh.indices[triangle + 1]],
                        c = mesh.positions[mesh.indices[triangle + 2]];
        localNormal = glm::cross(b - a, c - a);
    }
    else
        localNormal = BoxFaceNormal(map.LocalBounds(r), local.origin + local.direction * distance);
    SurfaceHit hit;
    hit.distance = distance;
    hit.point = ray.origin + ray.direction * distance;
    hit.normal = NormalToWorld(localNormal, t.rotation, t.scale);
    if (glm::dot(hit.normal, ray.direction) > 0)
        hit.normal = -hit.normal; // the side the ray came from
    hit.object = r.id;
    return hit;
}

std::optional<SurfaceHit> FindSurface(const MapModel& map, const Ray& ray, const std::vector<ObjectId>& skip)
{
    std::optional<SurfaceHit> hit = FindObjectSurface(map, ray, skip);
    if (const auto ground = IntersectGround(ray))
    {
        // This is a length in world units, while an object's distance counts multiples of the
        // direction, so the two compare only for a unit direction. A tie keeps the object.
        const float distance = glm::length(*ground - ray.origin);
        if (!hit || distance < hit->distance)
            hit = SurfaceHit{*ground, {0, 1, 0}, distance, 0};
    }
    return hit;
}

// `normal` may have any length but zero.
glm::quat TurnUpTo(const glm::vec3& normal)
{
    const glm::vec3 up(0, 1, 0);
    const glm::vec3 n = glm::normalize(normal);
    const float cosine = glm::dot(up, n);
    // Near the opposite direction both w and the axis shrink towards zero, leaving nothing
    // reliable to normalize.
    if (cosine < -0.9999f)
        return glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0)); // upside down: about any level axis
    // Half the angle: w = 1 + cos, the axis scaled by sin.
    const glm::vec3 axis = glm::cross(up, n);
    // For the normal (1, 0, 0) the cosine is 0 and the axis (0, 0, -1), which normalizes to a
    // quarter turn about -z.
    return glm::normalize(glm::quat(1 + cosine, axis.x, axis.y, axis.z));
}

std::vector<glm::vec3> WorldVertices(const MapModel& map, const MapObjectRecord& r)
{
    std::vector<glm::vec3> corners;
    const Transform& t = r.transform;
    // Scale comes first, then rotation, then position; another order would skew or displace the
    // points.
    const auto place = [&](const glm::vec3& p) { return t.position + t.rotation * (p * t.scale); };
    const LibraryEntry* e = map.Entry(r);
    if (e && e->mesh)
    {
        corners.reserve(e->mesh->positions.size());
        for (const glm::vec3& p : e->mesh->positions)
            corners.push_back(place(p));
        return corners;
    }
    const Aabb box = map.LocalBounds(r);
    // Each bit of i picks min or max on one axis: 5 gives max x, min y, max z.
    for (int i = 0; i < 8; ++i)
        corners.push_back(place({(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                 (i & 4) ? box.max.z : box.min.z}));
    return corners;
}

} // namespace vel::game
