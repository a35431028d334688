#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "game/HugePages.h"
#include "game/MapChanges.h"

namespace vel::game
{

// Where each object's record is, by id. Ids are handed out in order from 1,
// so a map numbers its objects densely: those ids index an array (4 bytes
// each, neighbouring ids side by side, nothing allocated per object); the
// few far beyond the map's count (a file may use any id up to 2^32 - 1) go
// to a hash map.
class ObjectIndex
{
public:
    std::uint32_t Find(ObjectId id) const
    {
        if (id < m_dense.size() && m_dense[id] != NoSlot)
            return m_dense[id];
        if (m_sparse.empty())
            return NoSlot;
        const auto it = m_sparse.find(id);
        return it == m_sparse.end() ? NoSlot : it->second;
    }
    bool Contains(ObjectId id) const { return Find(id) != NoSlot; }

    // `id` is not in the index yet.
    void Insert(ObjectId id, std::uint32_t slot)
    {
        if (id >= m_dense.size() && id <= DenseBound())
            m_dense.resize(std::max<std::size_t>(std::size_t{id} + 1, m_dense.size() + m_dense.size() / 2), NoSlot);
        if (id < m_dense.size())
            m_dense[id] = slot;
        else
            m_sparse.emplace(id, slot);
        ++m_count;
    }
    void Erase(ObjectId id)
    {
        if (id < m_dense.size() && m_dense[id] != NoSlot)
        {
            m_dense[id] = NoSlot;
            --m_count;
        }
        else if (m_sparse.erase(id))
            --m_count;
    }

    std::size_t Size() const { return m_count; }
    void Reserve(std::size_t objects) { m_dense.reserve(objects + 1); }

    template <class Each>
    void ForEachId(Each each) const
    {
        for (std::size_t id = 0; id < m_dense.size(); ++id)
            if (m_dense[id] != NoSlot)
                each(static_cast<ObjectId>(id));
        for (const auto& [id, slot] : m_sparse)
            each(id);
    }

    std::size_t MemoryBytes() const
    {
        return m_dense.capacity() * sizeof(std::uint32_t) +
               m_sparse.size() * (sizeof(void*) + 2 * sizeof(std::uint32_t) + sizeof(std::size_t)) +
               m_sparse.bucket_count() * sizeof(void*);
    }

private:
    // Ids up to here are kept in the array: at most a few times the count.
    std::size_t DenseBound() const { return 2 * m_count + 65536; }

    HugeVector<std::uint32_t> m_dense; // slot by id, NoSlot where none
    std::unordered_map<ObjectId, std::uint32_t> m_sparse;
    std::size_t m_count = 0;
};

} // namespace vel::game
