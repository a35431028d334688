#pragma once

#include <cstdint>
#include <functional>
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
    explicit SpatialGrid(float cellSize = 8.0f) : m_cellSize(cellSize), m_perUnit(1.0f / cellSize) {}

    void Insert(std::uint32_t item, const Aabb& box);
    // Takes the item out wherever it is listed: its own entries know.
    void Remove(std::uint32_t item);
    // Remove from `from` and insert at `to`, skipping both when the item
    // stays listed in the same cells (a drag's small steps mostly do).
    void Move(std::uint32_t item, const Aabb& from, const Aabb& to);
    void Clear();
    void Reserve(std::size_t items);

    // Calls `test` for the items of the cells along the ray, in order of
    // distance. `test` returns the distance of its hit or a negative value;
    // the nearest hit's item is returned (and its distance in `distance`).
    // An item can be offered more than once when it spans several cells.
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    std::uint32_t Pick(const Ray& ray, const std::function<float(std::uint32_t)>& test,
                       float* distance = nullptr) const;

    std::size_t CellCount() const { return m_usedCells; }
    std::size_t MemoryBytes() const;

private:
    struct CellRange
    {
        std::int32_t x0, z0, x1, z1;
    };
    CellRange RangeOf(const Aabb& box) const;
    std::int32_t CellOf(float coordinate) const;
    static bool IsLarge(const CellRange& r);
    // Cells run from -CellLimit to CellLimit on each axis.
    static constexpr std::int32_t CellLimit = 1 << 20;
    // Items over more cells than this are kept aside and tested on every pick.
    static constexpr std::int64_t LargeCells = 256;
    static std::uint64_t Key(std::int32_t x, std::int32_t z)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }

    // Each cell is a doubly linked list through one shared pool of entries,
    // and each item's entries are chained too: removing an item unlinks its
    // own entries, whatever else the cells hold, and inserting never
    // allocates per cell.
    struct Entry
    {
        std::uint32_t item;
        std::uint32_t next;       // End after the cell's last
        std::uint32_t prev;       // the entry before, or HeadOf + the cell's place in the table
        std::uint32_t nextOfItem; // the item's next entry; End after its last
    };
    static constexpr std::uint32_t End = 0xFFFFFFFFu;
    static constexpr std::uint32_t Aside = 0xFFFFFFFEu; // an item's mark while it is among the large
    static constexpr std::uint32_t HeadOf = 0x80000000u;

    // The cells' first entries by cell key: open addressing with linear
    // probing in a power-of-two table. Cells stay once made (an emptied
    // cell keeps its place with an empty list), so nothing is ever erased.
    struct Cell
    {
        std::uint64_t key;
        std::uint32_t head;
        bool used;
    };
    // The first entry of a cell (End when it is empty or there is none).
    std::uint32_t FindHead(std::uint64_t key) const;
    // The place in the table of the cell, made when there is none.
    std::size_t CellFor(std::uint64_t key);
    std::uint32_t NewEntry();
    void GrowCells(std::size_t minimum);

    float m_cellSize;
    float m_perUnit; // cells per unit: a multiply is cheaper than a divide, and exact for powers of two
    std::vector<Cell> m_cells;
    std::size_t m_usedCells = 0;
    std::vector<Entry> m_entries;
    std::uint32_t m_freeEntries = End; // a list through `next`
    std::vector<std::uint32_t> m_firstOfItem; // per item: its first entry, End when it is in no cell, or Aside
    std::vector<std::uint32_t> m_large;
    Aabb m_bounds; // grows with insertions, never shrinks
};

} // namespace vel::game
