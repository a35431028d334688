#pragma once

#include <optional>
#include <vector>

#include "game/MapModel.h"

namespace vel::game
{

// A point of a surface things can rest on, with the surface's normal turned
// towards the ray that found it.
struct SurfaceHit
{
    glm::vec3 point{0};
    glm::vec3 normal{0, 1, 0};
    float distance = 0;
    ObjectId object = 0; // 0: the ground
};

// The nearest surface along the ray among the shown objects (a mesh's
// triangles, a placeholder's box), passing over those in `skip` (sorted);
// nothing when the ray meets none. Hidden objects are no surface; locked
// ones are.
std::optional<SurfaceHit> FindObjectSurface(const MapModel& map, const Ray& ray, const std::vector<ObjectId>& skip);
// The same, or else the ground (height 0, facing up) ahead of the ray;
// whichever is nearer.
std::optional<SurfaceHit> FindSurface(const MapModel& map, const Ray& ray, const std::vector<ObjectId>& skip);

// The rotation turning the up axis (0, 1, 0) to `normal` by the shortest arc.
glm::quat TurnUpTo(const glm::vec3& normal);

// The corners of an object's mesh in the world (of a placeholder, its box).
std::vector<glm::vec3> WorldVertices(const MapModel& map, const MapObjectRecord& r);

} // namespace vel::game
