/*
 * Stores property lists as runs of fixed-size entries in one shared pool, with a run for each map
 * slot. Set packs a list into its run, replacing names and strings by table indices, and Get
 * unpacks it again. Set also keeps the count of filled slots, the reference counts and the garbage
 * total in step, and compacts the pool when too much of it is unused. The text tables only grow,
 * so an index once given stays valid.
 */
#include "game/PropertyStore.h"

#include <algorithm>
#include <cstring>

namespace vel::game
{

namespace
{

// Cuts 64 bits into the two halves of an entry: 0x100000002 gives lo 2 and hi 1, and Join puts
// them back together.
void Split(std::uint64_t bits, std::uint32_t& lo, std::uint32_t& hi)
{
    lo = static_cast<std::uint32_t>(bits);
    hi = static_cast<std::uint32_t>(bits >> 32);
}

std::uint64_t Join(std::uint32_t lo, std::uint32_t hi)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(hi) << 32 | lo;
}

} // namespace

std::uint32_t PropertyStore::Intern(std::vector<std::string>& table,
                                    std::unordered_map<std::string, std::uint32_t>& index, const std::string& text)
{
    // The table's size is the index a new text would get: with three texts stored the next becomes
    // 3. For a known text try_emplace changes nothing and the old index is returned.
    const auto [at, added] = index.try_emplace(text, static_cast<std::uint32_t>(table.size()));
    if (added)
        table.push_back(text);
    return at->second;
}

PropertyStore::Packed PropertyStore::PackValue(std::uint32_t name, const PropertyValue& value, std::uint32_t stringIndex)
{
    Packed packed;
    // Name index 5 with type 2 gives 5 * 256 + 2 = 1282. This leaves 24 bits for the name index
    // and 8 for the type.
    packed.nameType = name << 8 | static_cast<std::uint32_t>(TypeOf(value));
    // Types that need one half leave hi at 0, so that entries with equal values compare equal as a
    // whole.
    switch (TypeOf(value))
    {
    case PropertyType::String: packed.lo = stringIndex; break;
    case PropertyType::Int: Split(static_cast<std::uint64_t>(std::get<std::int64_t>(value)), packed.lo, packed.hi); break;
    case PropertyType::Float:
    {
        std::uint64_t bits = 0;
        const double d = std::get<double>(value);
        // The bits are copied as they are, so a double comes back exactly, and 0.0 and -0.0 count
        // as different values.
        std::memcpy(&bits, &d, sizeof bits);
        Split(bits, packed.lo, packed.hi);
        break;
    }
    case PropertyType::Bool: packed.lo = std::get<bool>(value) ? 1 : 0; break;
    case PropertyType::Colour: packed.lo = std::get<ColourValue>(value).rgba; break;
    case PropertyType::Object: packed.lo = std::get<ObjectRef>(value).id; break;
    }
    return packed;
}

PropertyStore::Packed PropertyStore::Pack(const Property& property)
{
    const std::uint32_t name = Intern(m_names, m_nameIndex, property.name);
    const auto* text = std::get_if<std::string>(&property.value);
    return PackValue(name, property.value, text ? Intern(m_strings, m_stringIndex, *text) : 0);
}

// Unlike Pack it adds no text to the tables: a string not yet in them cannot be in any entry, so
// the answer is false at once.
bool PropertyStore::PackWithout(std::uint32_t name, const PropertyValue& value, Packed& packed) const
{
    if (name == NoIndex)
        return false;
    std::uint32_t stringIndex = 0;
    if (const auto* text = std::get_if<std::string>(&value))
    {
        const auto at = m_stringIndex.find(*text);
        if (at == m_stringIndex.end())
            return false;
        stringIndex = at->second;
    }
    packed = PackValue(name, value, stringIndex);
    return true;
}

Property PropertyStore::Unpack(const Packed& packed) const
{
    Property p{m_names[packed.Name()], {}};
    switch (packed.Type())
    {
    case PropertyType::String: p.value = m_strings[packed.lo]; break;
    case PropertyType::Int: p.value = static_cast<std::int64_t>(Join(packed.lo, packed.hi)); break;
    case PropertyType::Float:
    {
        const std::uint64_t bits = Join(packed.lo, packed.hi);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        p.value = d;
        break;
    }
    case PropertyType::Bool: p.value = packed.lo != 0; break;
    case PropertyType::Colour: p.value = ColourValue{packed.lo}; break;
    case PropertyType::Object: p.value = ObjectRef{packed.lo}; break;
    }
    return p;
}

PropertyList PropertyStore::Get(std::uint32_t slot) const
{
    PropertyList list;
    if (slot >= m_runs.size())
        return list;
    const Run& run = m_runs[slot];
    list.reserve(run.count);
    for (std::uint32_t i = 0; i < run.count; ++i)
        list.push_back(Unpack(m_pool[run.first + i]));
    return list;
}

// Adds or takes away the run's object references, skipping id 0. Two properties of one object
// pointing at the same id count as two. A call with -1 must undo an earlier +1 for the same
// entries, or the unsigned count would wrap.
void PropertyStore::CountReferences(const Run& run, int sign)
{
    for (std::uint32_t i = 0; i < run.count; ++i)
    {
        const Packed& p = m_pool[run.first + i];
        if (p.Type() != PropertyType::Object || p.lo == 0)
            continue;
        std::uint32_t& n = m_references[p.lo];
        n = sign > 0 ? n + 1 : n - 1;
        if (n == 0)
            m_references.erase(p.lo);
    }
}

void PropertyStore::Set(std::uint32_t slot, const PropertyList& list)
{
    // Clearing a slot beyond the last run needs no run, which keeps m_runs short.
    if (list.empty() && slot >= m_runs.size())
        return;
    if (slot >= m_runs.size())
        m_runs.resize(slot + 1u);
    Run& run = m_runs[slot];
    // The old references are taken off while the old entries are still in the pool; the writes
    // below may overwrite them.
    CountReferences(run, -1);
    if (run.count && list.empty())
        --m_slotsWith;
    else if (!run.count && !list.empty())
        ++m_slotsWith;
    const auto count = static_cast<std::uint32_t>(list.size());
    if (count > run.count)
    {
        // Grows: the run moves to the end of the pool; its old place is
        // garbage until the next compaction.
        m_garbage += run.count;
        run.first = static_cast<std::uint32_t>(m_pool.size());
        m_pool.resize(m_pool.size() + count);
    }
    else
        m_garbage += run.count - count;
    run.count = count;
    for (std::uint32_t i = 0; i < count; ++i)
        m_pool[run.first + i] = Pack(list[i]);
    CountReferences(run, +1);
    // Compacts when garbage passes 4096 entries and also makes up over half the pool, so small
    // pools are left alone and the copying is spread over many edits. A pool of 10000 waits for
    // 5001.
    if (m_garbage > 4096 && m_garbage * 2 > m_pool.size())
        Compact();
}

// Copies the live runs into a new pool in slot order. Runs at 5 with 2 entries and at 0 with 3 end
// up at 0 and 2. Pointers returned by Find are no longer valid afterwards.
void PropertyStore::Compact()
{
    std::vector<Packed> pool;
    pool.reserve(m_pool.size() - m_garbage);
    for (Run& run : m_runs)
    {
        const auto first = static_cast<std::uint32_t>(pool.size());
        pool.insert(pool.end(), m_pool.begin() + run.first, m_pool.begin() + run.first + run.count);
        // Set only after the copy, which still needs the old position.
        run.first = first;
    }
    m_pool = std::move(pool);
    m_garbage = 0;
}

std::uint32_t PropertyStore::FindName(std::string_view name) const
{
    const auto at = m_nameIndex.find(std::string(name));
    return at == m_nameIndex.end() ? NoIndex : at->second;
}

// Looks through the slot's entries one by one. The pointer leads into the pool and holds until the
// next Set. NoIndex matches nothing, as a stored name index has at most 24 bits.
const PropertyStore::Packed* PropertyStore::Find(std::uint32_t slot, std::uint32_t name) const
{
    if (slot >= m_runs.size())
        return nullptr;
    const Run& run = m_runs[slot];
    for (std::uint32_t i = 0; i < run.count; ++i)
    {
        if (m_pool[run.first + i].Name() == name)
            return &m_pool[run.first + i];
    }
    return nullptr;
}

std::uint32_t PropertyStore::ReferencesTo(std::uint32_t id) const
{
    const auto at = m_references.find(id);
    return at == m_references.end() ? 0 : at->second;
}

std::vector<std::pair<std::string, std::size_t>> PropertyStore::NameCounts() const
{
    std::vector<std::size_t> counts(m_names.size(), 0);
    for (const Run& run : m_runs)
    {
        // Names are unique within a list, so counting entries counts objects.
        for (std::uint32_t i = 0; i < run.count; ++i)
            ++counts[m_pool[run.first + i].Name()];
    }
    std::vector<std::pair<std::string, std::size_t>> out;
    for (std::size_t n = 0; n < m_names.size(); ++n)
    {
        // Names stay in the table after their last use, so those with no entry left are skipped.
        if (counts[n])
            out.emplace_back(m_names[n], counts[n]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// An estimate. It counts capacity rather than size, since vectors hold on to room they do not use.
std::size_t PropertyStore::MemoryBytes() const
{
    std::size_t bytes = m_pool.capacity() * sizeof(Packed) + m_runs.capacity() * sizeof(Run);
    for (const auto* table : {&m_names, &m_strings})
    {
        for (const std::string& s : *table)
            bytes += sizeof(std::string) * 2 + s.capacity() + 16; // the table's and the index's copy
    }
    return bytes + m_references.size() * 32;
}

} // namespace vel::game
