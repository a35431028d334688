#include "game/SpatialGrid.h"

#include <algorithm>
#include <cmath>

namespace vel::game
{

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& box) const
{
    auto cell = [this](float v) { return static_cast<std::int32_t>(std::floor(v / m_cellSize)); };
    return {cell(box.min.x), cell(box.min.z), cell(box.max.x), cell(box.max.z)};
}

void SpatialGrid::Insert(std::uint32_t item, const Aabb& box)
{
    if (box.IsEmpty())
        return;
    m_bounds.Add(box.min);
    m_bounds.Add(box.max);
    const CellRange r = RangeOf(box);
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
        for (std::int32_t z = r.z0; z <= r.z1; ++z)
            m_cells[Key(x, z)].push_back(item);
}

void SpatialGrid::Remove(std::uint32_t item, const Aabb& box)
{
    if (box.IsEmpty())
        return;
    const CellRange r = RangeOf(box);
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
    {
        for (std::int32_t z = r.z0; z <= r.z1; ++z)
        {
            const auto it = m_cells.find(Key(x, z));
            if (it == m_cells.end())
                continue;
            std::vector<std::uint32_t>& items = it->second;
            const auto found = std::find(items.begin(), items.end(), item);
            if (found != items.end())
            {
                *found = items.back();
                items.pop_back();
            }
            if (items.empty())
                m_cells.erase(it);
        }
    }
}

void SpatialGrid::Clear()
{
    m_cells.clear();
    m_bounds = Aabb{};
}

std::size_t SpatialGrid::MemoryBytes() const
{
    std::size_t bytes = m_cells.bucket_count() * sizeof(void*);
    for (const auto& [key, items] : m_cells)
        bytes += sizeof(key) + sizeof(items) + 2 * sizeof(void*) + items.capacity() * sizeof(std::uint32_t);
    return bytes;
}

std::uint32_t SpatialGrid::Pick(const Ray& ray, const std::function<float(std::uint32_t)>& test,
                                float* distance) const
{
    std::uint32_t best = None;
    float bestT = INFINITY;
    if (m_cells.empty())
        return best;

    // Only the part of the ray inside the occupied box can hit anything.
    Aabb bounds = m_bounds;
    const auto enter = IntersectAabb(ray, bounds);
    if (!enter)
        return best;
    float tExit = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = ray.direction[axis];
        if (std::abs(d) < 1e-12f)
            continue;
        tExit = std::min(tExit, ((d > 0 ? bounds.max[axis] : bounds.min[axis]) - ray.origin[axis]) / d);
    }

    // Walk the cells along the ray's ground projection (Amanatides and Woo).
    float t = *enter;
    const glm::vec3 start = ray.origin + ray.direction * t;
    std::int32_t cx = static_cast<std::int32_t>(std::floor(start.x / m_cellSize));
    std::int32_t cz = static_cast<std::int32_t>(std::floor(start.z / m_cellSize));
    const CellRange limit = RangeOf(bounds);
    cx = std::clamp(cx, limit.x0, limit.x1);
    cz = std::clamp(cz, limit.z0, limit.z1);

    auto setup = [&](float d, float o, std::int32_t c, int& step, float& tMax, float& tDelta) {
        if (std::abs(d) < 1e-12f)
        {
            step = 0;
            tMax = tDelta = INFINITY;
            return;
        }
        step = d > 0 ? 1 : -1;
        const float boundary = static_cast<float>(d > 0 ? c + 1 : c) * m_cellSize;
        tMax = (boundary - o) / d;
        tDelta = m_cellSize / std::abs(d);
    };
    int stepX, stepZ;
    float tMaxX, tMaxZ, tDeltaX, tDeltaZ;
    setup(ray.direction.x, ray.origin.x, cx, stepX, tMaxX, tDeltaX);
    setup(ray.direction.z, ray.origin.z, cz, stepZ, tMaxZ, tDeltaZ);

    while (cx >= limit.x0 && cx <= limit.x1 && cz >= limit.z0 && cz <= limit.z1 && t <= tExit)
    {
        const auto it = m_cells.find(Key(cx, cz));
        if (it != m_cells.end())
        {
            for (std::uint32_t item : it->second)
            {
                const float hit = test(item);
                if (hit >= 0 && hit < bestT)
                {
                    bestT = hit;
                    best = item;
                }
            }
        }
        const float cellExit = std::min(tMaxX, tMaxZ);
        if (bestT <= cellExit)
            break;
        if (tMaxX < tMaxZ)
        {
            cx += stepX;
            t = tMaxX;
            tMaxX += tDeltaX;
        }
        else
        {
            cz += stepZ;
            t = tMaxZ;
            tMaxZ += tDeltaZ;
        }
        if (stepX == 0 && stepZ == 0)
            break;
    }
    if (distance)
        *distance = bestT;
    return best;
}

} // namespace vel::game
