#pragma once

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vel::game
{

struct Ray
{
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, -1}; // unit length
};

struct Aabb
{
    glm::vec3 min{FLT_MAX};
    glm::vec3 max{-FLT_MAX};

    bool IsEmpty() const { return min.x > max.x; }
    void Add(const glm::vec3& p)
    {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // Halves first: min + max overflows for boxes far out.
    glm::vec3 Center() const { return min * 0.5f + max * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

// Distance along the ray to the box, if it is hit (0 when the origin is inside).
std::optional<float> IntersectAabb(const Ray& ray, const Aabb& box);

// Distance along the ray to the triangle (both sides), if it is hit.
std::optional<float> IntersectTriangle(const Ray& ray, const glm::vec3& a, const glm::vec3& b,
                                       const glm::vec3& c);

// Where the ray meets the horizontal plane y = height, ahead of its origin.
std::optional<glm::vec3> IntersectGround(const Ray& ray, float height = 0);

// The axis-aligned box around a box transformed by scale, rotation and
// translation (in that order).
Aabb TransformBox(const Aabb& local, const glm::vec3& position, const glm::quat& rotation,
                  const glm::vec3& scale);

// The ray in the own space of something placed by scale, rotation and
// translation: distances along it stay those along the world ray. Scales
// near zero count as tiny, so the ray stays finite.
Ray ToLocal(const Ray& ray, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
// A direction normal to a surface of that thing's own space, in the world.
glm::vec3 NormalToWorld(const glm::vec3& localNormal, const glm::quat& rotation, const glm::vec3& scale);

// The six planes of a view-projection matrix, for culling boxes.
struct ViewFrustum
{
    explicit ViewFrustum(const glm::mat4& viewProjection);
    // False only when the box is wholly outside.
    bool Intersects(const Aabb& box) const;

    glm::vec4 planes[6];
};

struct Mesh
{
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices; // triangles
    Aabb bounds;

    void ComputeBounds();
};

// Distance along a ray given in the mesh's own space to its nearest
// triangle; `triangle` (when given) is told which one (its first index).
std::optional<float> IntersectMesh(const Ray& localRay, const Mesh& mesh, std::size_t* triangle = nullptr);

} // namespace vel::game
