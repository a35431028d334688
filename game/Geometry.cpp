/*
 * Intersects rays with boxes, triangles, the ground and whole meshes, and carries rays, normals
 * and boxes between a placed thing's own space and the world. A world ray goes through ToLocal
 * before IntersectMesh, which tries the mesh's bounds first and its triangles only after that, so
 * ComputeBounds has to run again whenever positions change. Distances are multiples of the ray's
 * direction, and a miss is an empty optional. ViewFrustum is separate from the rays and tests
 * world boxes against a view.
 */
#include "game/Geometry.h"

#include <cmath>
#include <utility>

namespace vel::game
{

std::optional<float> IntersectAabb(const Ray& ray, const Aabb& box)
{
    // The stretch of the ray inside the box so far. Starting at 0 drops what lies behind the
    // origin and gives 0 for an origin inside.
    float tMin = 0;
    float tMax = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = ray.direction[axis];
        const float o = ray.origin[axis];
        // Parallel to this pair of faces, the ray never crosses them, so the origin alone decides
        // and the division is avoided.
        if (std::abs(d) < 1e-12f)
        {
            if (o < box.min[axis] || o > box.max[axis])
                return std::nullopt;
            continue;
        }
        float t1 = (box.min[axis] - o) / d;
        float t2 = (box.max[axis] - o) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        // With origin 0, direction (0.6, 0.8, 0) and a box of x 3..6, y 0..8 around z = 0, x
        // allows 5..10 and y 0..10, so the hit is at 5.
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax)
            return std::nullopt;
    }
    return tMin;
}

std::optional<float> IntersectTriangle(const Ray& ray, const glm::vec3& a, const glm::vec3& b,
                                       const glm::vec3& c)
{
    // Moeller-Trumbore.
    const glm::vec3 e1 = b - a;
    const glm::vec3 e2 = c - a;
    const glm::vec3 p = glm::cross(ray.direction, e2);
    const float det = glm::dot(e1, p);
    // Near zero the ray runs along the triangle's plane or the triangle has no area. The sign is
    // ignored, so either winding can be hit.
    if (std::abs(det) < 1e-12f)
        return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = ray.origin - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1)
        return std::nullopt;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ray.direction, q) * inv;
    if (v < 0 || u + v > 1)
        return std::nullopt;
    const float t = glm::dot(e2, q) * inv;
    if (t < 0)
        return std::nullopt;
    return t;
}

std::optional<glm::vec3> IntersectGround(const Ray& ray, float height)
{
    if (std::abs(ray.direction.y) < 1e-9f)
        return std::nullopt;
    const float t = (height - ray.origin.y) / ray.direction.y;
    if (t < 0)
        return std::nullopt;
    return ray.origin + ray.direction * t;
}

namespace
{

glm::vec3 SafeScale(const glm::vec3& scale)
{
    return glm::max(glm::abs(scale), glm::vec3(1e-6f));
}

} // namespace

Ray ToLocal(const Ray& ray, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    const glm::quat inverse = glm::inverse(rotation);
    Ray local;
    local.origin = (inverse * (ray.origin - position)) / SafeScale(scale);
    // Not normalised again, which keeps distances those of the world: at scale 2 a surface 4 away
    // is 2 away here, but the direction has length 0.5, so t is still 4.
    local.direction = (inverse * ray.direction) / SafeScale(scale);
    return local;
}

glm::vec3 NormalToWorld(const glm::vec3& localNormal, const glm::quat& rotation, const glm::vec3& scale)
{
    // Normals take the inverse transpose: the inverse of the scale.
    const glm::vec3 n = rotation * (localNormal / SafeScale(scale));
    const float length = glm::length(n);
    return length > 0 ? n / length : glm::vec3(0, 1, 0);
}

Aabb TransformBox(const Aabb& local, const glm::vec3& position, const glm::quat& rotation,
                  const glm::vec3& scale)
{
    Aabb result;
    if (local.IsEmpty())
        return result;
    // Each axis of the result adds up, per axis of the box, the lesser and
    // the greater of what its two faces contribute: the same box as the
    // eight corners' (within rounding) at a fraction of the work, which
    // every move of every object pays.
    const glm::mat3 turn = glm::mat3_cast(rotation);
    const glm::vec3 low = local.min * scale, high = local.max * scale;
    result.min = result.max = position;
    for (int column = 0; column < 3; ++column)
    {
        // A turn or a negative scale can swap the two: turned half round y, x from -1 to 2
        // contributes 1 and -2, which min and max put in order.
        const glm::vec3 a = turn[column] * low[column], b = turn[column] * high[column];
        result.min += glm::min(a, b);
        result.max += glm::max(a, b);
    }
    // Huge positions and sizes overflow to infinity; a box stays finite.
    result.min = glm::clamp(result.min, glm::vec3(-FLT_MAX), glm::vec3(FLT_MAX));
    result.max = glm::clamp(result.max, glm::vec3(-FLT_MAX), glm::vec3(FLT_MAX));
    return result;
}

void Mesh::ComputeBounds()
{
    bounds = Aabb{};
    for (const glm::vec3& p : positions)
        bounds.Add(p);
}

std::optional<float> IntersectMesh(const Ray& localRay, const Mesh& mesh, std::size_t* triangle)
{
    if (!IntersectAabb(localRay, mesh.bounds))
        return std::nullopt;
    std::optional<float> best;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    {
        const auto t = IntersectTriangle(localRay, mesh.positions[mesh.indices[i]],
                                         mesh.positions[mesh.indices[i + 1]],
                                         mesh.positions[mesh.indices[i + 2]]);
        // Strictly nearer, so the first of equally near triangles stays. On a miss the caller's
        // triangle index is left untouched.
        if (t && (!best || *t < *best))
        {
            best = t;
            if (triangle)
                *triangle = i;
        }
    }
    return best;
}

ViewFrustum::ViewFrustum(const glm::mat4& m)
{
    // Gribb and Hartmann: each plane is the fourth row plus or minus another.
    const glm::mat4 t = glm::transpose(m);
    // After the transpose t[i] is row i of the matrix. The planes face inwards and are not
    // normalised, which suffices because Intersects uses only the sign.
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
}

bool ViewFrustum::Intersects(const Aabb& box) const
{
    for (const glm::vec4& p : planes)
    {
        // The box corner furthest along the plane's normal.
        const glm::vec3 corner(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                               p.z >= 0 ? box.max.z : box.min.z);
        if (glm::dot(glm::vec3(p), corner) + p.w < 0)
            return false;
    }
    return true;
}

} // namespace vel::game
