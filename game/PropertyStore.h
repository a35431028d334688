#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/ObjectProperties.h"

namespace vel::game
{

// Every object's properties in one pool, kept small for big maps: names
// and string values are stored once for the whole map, each property is 12
// bytes, and a map without properties costs nothing. Objects are named by
// their map slot.
class PropertyStore
{
public:
    static constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;

    // A property as stored: comparing two tells equal values apart exactly
    // (strings are shared, so equal text has the same index).
    struct Packed
    {
        std::uint32_t nameType = 0; // the name's index << 8 | the type
        std::uint32_t lo = 0, hi = 0;
        std::uint32_t Name() const { return nameType >> 8; }
        PropertyType Type() const { return static_cast<PropertyType>(nameType & 0xFF); }
        bool operator==(const Packed&) const = default;
    };

    bool Any() const { return m_slotsWith != 0; }
    std::size_t CountAt(std::uint32_t slot) const { return slot < m_runs.size() ? m_runs[slot].count : 0; }
    PropertyList Get(std::uint32_t slot) const;
    // `list` is in name order with unique names.
    void Set(std::uint32_t slot, const PropertyList& list);
    void Clear(std::uint32_t slot) { Set(slot, {}); }

    // The name's index, or NoIndex when no object has used it.
    std::uint32_t FindName(std::string_view name) const;
    const std::string& Name(std::uint32_t index) const { return m_names[index]; }
    // The stored form of a value under a name, without storing anything;
    // false when no object holds such a value (so none can match).
    bool PackWithout(std::uint32_t name, const PropertyValue& value, Packed& packed) const;
    // The slot's property of that name, or null.
    const Packed* Find(std::uint32_t slot, std::uint32_t name) const;

    // How many objects hold a reference to `id`: most deletions need not
    // look for references at all.
    std::uint32_t ReferencesTo(std::uint32_t id) const;
    // Slots with properties, in slot order.
    template <class Each>
    void ForEachSlotWith(Each each) const
    {
        for (std::uint32_t s = 0; s < m_runs.size(); ++s)
            if (m_runs[s].count)
                each(s);
    }
    // Each name in use with the number of objects that have it, by name.
    std::vector<std::pair<std::string, std::size_t>> NameCounts() const;

    std::size_t MemoryBytes() const;

private:
    struct Run
    {
        std::uint32_t first = 0, count = 0;
    };
    std::uint32_t Intern(std::vector<std::string>& table, std::unordered_map<std::string, std::uint32_t>& index,
                         const std::string& text);
    Packed Pack(const Property& property);
    static Packed PackValue(std::uint32_t name, const PropertyValue& value, std::uint32_t stringIndex);
    Property Unpack(const Packed& packed) const;
    void CountReferences(const Run& run, int sign);
    void Compact();

    std::vector<Packed> m_pool;
    std::vector<Run> m_runs; // by slot; shorter than the map when its last slots have none
    std::size_t m_slotsWith = 0;
    std::size_t m_garbage = 0; // pool entries no run uses
    std::vector<std::string> m_names, m_strings;
    std::unordered_map<std::string, std::uint32_t> m_nameIndex, m_stringIndex;
    std::unordered_map<std::uint32_t, std::uint32_t> m_references; // object id to how many point at it
};

} // namespace vel::game
