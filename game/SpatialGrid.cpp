/*
 * Finds the item a ray hits first by testing those listed in the ground cells it crosses, plus
 * those too large to list. Insert threads one pool entry per cell into two lists, the cell's and
 * the item's; Remove follows the item's list and frees its entries for reuse. Links are indices,
 * since the pool and the cell table can both move when they grow. Pick walks only inside m_bounds,
 * so that box must cover each item listed in cells.
 */
#include "game/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel::game
{

// Rounds down, so with 8-unit cells -1 falls in cell -1 and 3 in cell 0; truncation would fold
// both into 0.
std::int32_t SpatialGrid::CellOf(float v) const
{
    // Far-away coordinates share the outermost cells instead of overflowing.
    const float c = std::floor(v * m_perUnit);
    // std::clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(c))
        return 0;
    return static_cast<std::int32_t>(std::clamp(c, -static_cast<float>(CellLimit), static_cast<float>(CellLimit)));
}

// 16 by 16 cells make 256 and are still listed; 16 by 17 make 272 and are set aside. The product
// needs 64 bits, as a range can span over two million cells on each axis.
bool SpatialGrid::IsLarge(const CellRange& r)
{
    return (static_cast<std::int64_t>(r.x1) - r.x0 + 1) * (static_cast<std::int64_t>(r.z1) - r.z0 + 1) > LargeCells;
}

SpatialGrid::CellRange SpatialGrid::RangeOf(const Aabb& box) const
{
    return {CellOf(box.min.x), CellOf(box.min.z), CellOf(box.max.x), CellOf(box.max.z)};
}

namespace
{

std::size_t Slot(std::uint64_t key, std::size_t mask)
{
    // Fibonacci hashing spreads neighbouring cells over the table.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 24) & mask;
}

} // namespace

std::uint32_t SpatialGrid::FindHead(std::uint64_t key) const
{
    if (m_cells.empty())
        return End;
    const std::size_t mask = m_cells.size() - 1;
    // Ends because CellFor keeps at least half the places unused; an unused place proves the key
    // absent, since no cell is erased singly.
    for (std::size_t i = Slot(key, mask);; i = (i + 1) & mask)
    {
        const Cell& c = m_cells[i];
        if (!c.used)
            return End;
        if (c.key == key)
            return c.head;
    }
}

std::uint32_t SpatialGrid::NewEntry()
{
    // A reused entry still holds its old links, so the caller must fill in every field.
    if (m_freeEntries != End)
        return std::exchange(m_freeEntries, m_entries[m_freeEntries].next);
    m_entries.push_back({});
    return static_cast<std::uint32_t>(m_entries.size() - 1);
}

std::size_t SpatialGrid::CellFor(std::uint64_t key)
{
    // At most half full, so probes stay short.
    if ((m_usedCells + 1) * 2 > m_cells.size())
        GrowCells(m_usedCells + 1);
    const std::size_t mask = m_cells.size() - 1;
    std::size_t i = Slot(key, mask);
    while (m_cells[i].used && m_cells[i].key != key)
        i = (i + 1) & mask;
    if (!m_cells[i].used)
    {
        m_cells[i] = {key, End, true};
        ++m_usedCells;
    }
    return i;
}

void SpatialGrid::GrowCells(std::size_t minimum)
{
    // The 33rd cell in a table of 64 asks for 33 and gets 128 places; the first cell of an empty
    // table gets 64.
    std::size_t size = std::max<std::size_t>(m_cells.size(), 64);
    while (size < minimum * 2)
        size *= 2;
    if (size == m_cells.size())
        size *= 2;
    std::vector<Cell> old(size, Cell{0, End, false});
    old.swap(m_cells);
    const std::size_t mask = size - 1;
    for (const Cell& c : old)
    {
        if (!c.used)
            continue;
        std::size_t i = Slot(c.key, mask);
        while (m_cells[i].used)
            i = (i + 1) & mask;
        m_cells[i] = c;
        // The first entry names its cell's place in `prev`; without this update Remove would write
        // to the wrong cell.
        if (c.head != End)
            m_entries[c.head].prev = HeadOf | static_cast<std::uint32_t>(i);
    }
}

void SpatialGrid::Reserve(std::size_t items)
{
    // Cells grow on their own: how many there are depends on how the items
    // spread, and an oversized table costs more to touch than to regrow.
    m_entries.reserve(items * 2);
    m_firstOfItem.reserve(items);
}

void SpatialGrid::Insert(std::uint32_t item, const Aabb& box)
{
    if (box.IsEmpty())
        return;
    const CellRange r = RangeOf(box);
    if (item >= m_firstOfItem.size())
        m_firstOfItem.resize(item + 1, End);
    if (IsLarge(r))
    {
        m_large.push_back(item);
        m_firstOfItem[item] = Aside;
        return;
    }
    m_bounds.Add(box.min);
    m_bounds.Add(box.max);
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
    {
        for (std::int32_t z = r.z0; z <= r.z1; ++z)
        {
            const std::size_t cell = CellFor(Key(x, z));
            const std::uint32_t e = NewEntry();
            const std::uint32_t head = m_cells[cell].head;
            // The new entry goes in front of both lists: an item over cells 0 and 1 starts at its
            // entry in cell 1, whose nextOfItem leads to the one in cell 0.
            m_entries[e] = {item, head, HeadOf | static_cast<std::uint32_t>(cell), m_firstOfItem[item]};
            if (head != End)
                m_entries[head].prev = e;
            m_cells[cell].head = e;
            m_firstOfItem[item] = e;
        }
    }
}

void SpatialGrid::Remove(std::uint32_t item)
{
    if (item >= m_firstOfItem.size())
        return;
    // Marking the item End at once makes a second Remove do nothing.
    const std::uint32_t first = std::exchange(m_firstOfItem[item], End);
    if (first == Aside)
    {
        const auto found = std::find(m_large.begin(), m_large.end(), item);
        if (found != m_large.end())
        {
            *found = m_large.back();
            m_large.pop_back();
        }
        return;
    }
    for (std::uint32_t e = first; e != End;)
    {
        Entry& entry = m_entries[e];
        (entry.prev & HeadOf ? m_cells[entry.prev & ~HeadOf].head : m_entries[entry.prev].next) = entry.next;
        if (entry.next != End)
            m_entries[entry.next].prev = entry.prev;
        const std::uint32_t next = entry.nextOfItem;
        // From here `next` links the free list, so the neighbours must already be joined.
        entry.next = m_freeEntries;
        m_freeEntries = e;
        e = next;
    }
}

// `from` must be the box the item is listed under now, as the shortcuts judge by it. An empty `to`
// leaves the item out of the grid.
void SpatialGrid::Move(std::uint32_t item, const Aabb& from, const Aabb& to)
{
    if (!from.IsEmpty() && !to.IsEmpty())
    {
        const CellRange a = RangeOf(from), b = RangeOf(to);
        const bool large = IsLarge(a);
        if (large && IsLarge(b))
            return; // kept aside either way
        if (!large && !IsLarge(b) && a.x0 == b.x0 && a.z0 == b.z0 && a.x1 == b.x1 && a.z1 == b.z1)
        {
            // The box may reach further within the same cells, and Pick must not stop short of it.
            m_bounds.Add(to.min);
            m_bounds.Add(to.max);
            return;
        }
    }
    Remove(item);
    Insert(item, to);
}

void SpatialGrid::Clear()
{
    m_cells.clear();
    m_usedCells = 0;
    m_entries.clear();
    m_freeEntries = End;
    m_firstOfItem.clear();
    m_large.clear();
    m_bounds = Aabb{};
}

std::size_t SpatialGrid::MemoryBytes() const
{
    return m_cells.capacity() * sizeof(Cell) + m_entries.capacity() * sizeof(Entry) +
           (m_firstOfItem.capacity() + m_large.capacity()) * sizeof(std::uint32_t);
}

std::uint32_t SpatialGrid::Pick(const Ray& ray, const std::function<float(std::uint32_t)>& test,
                                float* distance) const
{
    std::uint32_t best = None;
    float bestT = INFINITY;
    auto offer = [&](std::uint32_t item) {
        const float hit = test(item);
        // Negative and NaN results fail here, and a tie keeps the item offered first.
        if (hit >= 0 && hit < bestT)
        {
            bestT = hit;
            best = item;
        }
    };
    for (std::uint32_t item : m_large)
        offer(item);
    auto done = [&] {
        // Stays infinite when nothing was hit.
        if (distance)
            *distance = bestT;
        return best;
    };
    if (m_usedCells == 0)
        return done();

    // Only the part of the ray inside the occupied box can hit anything.
    Aabb bounds = m_bounds;
    const auto enter = IntersectAabb(ray, bounds);
    if (!enter)
        return done();
    float tExit = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = ray.direction[axis];
        if (std::abs(d) < 1e-12f)
            continue;
        // The ray leaves the box at the nearest of its far planes.
        tExit = std::min(tExit, ((d > 0 ? bounds.max[axis] : bounds.min[axis]) - ray.origin[axis]) / d);
    }

    // Walk the cells along the ray's ground projection (Amanatides and Woo).
    float t = *enter;
    const glm::vec3 start = ray.origin + ray.direction * t;
    std::int32_t cx = CellOf(start.x);
    std::int32_t cz = CellOf(start.z);
    const CellRange limit = RangeOf(bounds);
    // Rounding can put the entry point just outside the range, which would end the walk before its
    // first cell.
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
        // Distances run from the ray's origin, like those of `test`. With 8-unit cells, origin 3
        // and direction 1, the first boundary is 8, so tMax is 5 and tDelta 8; with direction -1
        // the boundary is 0 and tMax 3.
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
        for (std::uint32_t e = FindHead(Key(cx, cz)); e != End; e = m_entries[e].next)
            offer(m_entries[e].item);
        // A hit up to this distance is final, as a nearer one would lie in a cell already visited.
        // A hit at 7 from an item spanning cells does not end the walk in a cell left at 5. A
        // vertical ray never leaves its cell, so it stops after one.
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
