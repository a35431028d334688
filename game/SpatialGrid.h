#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "game/Geometry.h"

namespace vel::game
{

// A uniform grid over the ground plane (x, z) that lists each item in every
// cell its box overlaps. Picking walks the cells along the ray, nearest
// first, and stops as soon as no later cell can hold a nearer hit.
class SpatialGrid
{
public:
    explicit SpatialGrid(float cellSize = 8.0f) : m_cellSize(cellSize) {}

    void Insert(std::uint32_t item, const Aabb& box);
    void Remove(std::uint32_t item, const Aabb& box);
    void Clear();

    // Calls `test` for the items of the cells along the ray, in order of
    // distance. `test` returns the distance of its hit or a negative value;
    // the nearest hit's item is returned (and its distance in `distance`).
    // An item can be offered more than once when it spans several cells.
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    std::uint32_t Pick(const Ray& ray, const std::function<float(std::uint32_t)>& test,
                       float* distance = nullptr) const;

    std::size_t CellCount() const { return m_cells.size(); }
    std::size_t MemoryBytes() const;

private:
    struct CellRange
    {
        std::int32_t x0, z0, x1, z1;
    };
    CellRange RangeOf(const Aabb& box) const;
    static std::uint64_t Key(std::int32_t x, std::int32_t z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }

    float m_cellSize;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    Aabb m_bounds; // grows with insertions, never shrinks
};

} // namespace vel::game
