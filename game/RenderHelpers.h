#pragma once

// What the renderer's files share: the instance layout, colours, matrices,
// tile keys and the flat program's vertices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game/LibraryData.h"
#include "game/Renderer.h"

namespace vel::game::render
{


inline constexpr std::uint64_t NoTile = ~0ull;

struct Instance
{
    glm::mat4 model;
    glm::vec4 colour;
};

// Warmer, under the outline: the object keeps most of its own colour.
// What the selection's tint leans to, and how far.
inline glm::vec3 HighlightColour()
{
    return {1.0f, 0.62f, 0.1f};
}
inline constexpr float HighlightShare = 0.4f;

// Linear in the colour: sums of highlighted colours are found from sums of
// plain ones.
inline glm::vec4 Highlight(const glm::vec3& colour)
{
    return glm::vec4(glm::mix(colour, HighlightColour(), HighlightShare), 1);
}

inline glm::vec4 ObjectColour(const LibraryEntry* entry, bool selected)
{
    // A kind this library does not have shows as magenta.
    const glm::vec3 colour = entry ? entry->colour : glm::vec3(1, 0, 1);
    return selected ? Highlight(colour) : glm::vec4(colour, 1);
}

inline float LargestSide(const Aabb& box)
{
    const glm::vec3 size = box.Size();
    return std::max({size.x, size.y, size.z});
}

// The distance from a point to a box; 0 inside.
inline float DistanceTo(const Aabb& box, const glm::vec3& p)
{
    return glm::length(glm::max(glm::max(box.min - p, p - box.max), glm::vec3(0)));
}

inline glm::mat4 ModelMatrix(const Transform& t)
{
    return glm::translate(glm::mat4(1), t.position) * glm::mat4_cast(t.rotation) * glm::scale(glm::mat4(1), t.scale);
}

inline std::int32_t TileCoordinate(float v)
{
    const float c = std::floor(v / Renderer::TileSize);
    if (std::isnan(c))
        return 0;
    return static_cast<std::int32_t>(std::clamp(c, -1.0e6f, 1.0e6f));
}

// Coordinates are biased so that no tile's key is NoTile (tile -1, -1
// once had it, and its objects were never taken out again).
inline std::uint64_t TileKey(const Aabb& box)
{
    const glm::vec3 c = box.Center();
    const auto biased = [](std::int32_t v) { return static_cast<std::uint32_t>(v) + 0x80000000u; };
    return (static_cast<std::uint64_t>(biased(TileCoordinate(c.x))) << 32) | biased(TileCoordinate(c.z));
}

// Lines and triangles for the flat program: x y z r g b a per vertex.
inline void AddVertex(std::vector<float>& out, const glm::vec3& p, const glm::vec4& colour)
{
    out.insert(out.end(), {p.x, p.y, p.z, colour.r, colour.g, colour.b, colour.a});
}

inline void AddLine(std::vector<float>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec4& colour)
{
    AddVertex(out, a, colour);
    AddVertex(out, b, colour);
}

inline void AddBoxLines(std::vector<float>& out, const Aabb& box, const glm::vec4& colour)
{
    const glm::vec3 lo = box.min, hi = box.max;
    const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                            {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (int i = 0; i < 4; ++i)
    {
        AddLine(out, c[i], c[(i + 1) % 4], colour);
        AddLine(out, c[i + 4], c[(i + 1) % 4 + 4], colour);
        AddLine(out, c[i], c[i + 4], colour);
    }
}

} // namespace vel::game::render
