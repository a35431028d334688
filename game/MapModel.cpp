/*
 * Stores a map's objects in reusable slots and links each live one into two lists, one in creation
 * order and one for its library group. An edit by id finds its slot, tells the change sink what it
 * replaces, updates the record with its lists and grid, then enters the slot in a journal and
 * raises the revision. Consumers read that journal to refresh only what changed, or start over
 * when it no longer reaches back far enough. Row numbers and the grid's view of a carried set are
 * brought up to date only when asked for, so const queries may write those caches.
 */
#include "game/MapModel.h"

#include <utility>

#include "game/StorableValues.h"

#include <algorithm>
#include <atomic>
#include <charconv>

namespace vel::game
{

namespace
{

// Atomic, so maps constructed on different threads still draw different serials.
std::atomic<std::uint64_t> g_nextSerial{1};

// A unit box standing on y = 0 and centred in x and z, used for both bounds and picking when a
// kind has no mesh.
const Aabb PlaceholderBounds{{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};

} // namespace

// The library must not be null, since building the groups reads it at once.
MapModel::MapModel(std::shared_ptr<const LibraryData> library)
    : m_library(std::move(library)), m_serial(g_nextSerial++)
{
    BuildGroups();
}

// Kind indices stay as they are, so records keep their kind while the entry pointers behind the
// indices are looked up again. Those are raw pointers into the library, so none taken from the old
// one may be kept across this call.
void MapModel::SetLibrary(std::shared_ptr<const LibraryData> library)
{
    m_library = std::move(library);
    for (std::size_t k = 0; k < m_kinds.size(); ++k)
        m_entries[k] = m_library->Find(m_kinds[k]);
    // Objects may change group and bounds; rebuild both in creation order.
    BuildGroups();
    m_grid.Clear();
    // A pending carried set can be dropped, because the grid is refilled from the current world
    // boxes, which already include its moves.
    m_gridBehind.reset();
    for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
    {
        MapObjectRecord& r = m_slots[s];
        r.group = GroupOf(r.kind);
        r.worldBox = TransformBox(LocalBounds(r), r.transform.position, r.transform.rotation, r.transform.scale);
        LinkIntoGroup(s);
        m_grid.Insert(s, r.worldBox);
    }
    // Every object may look different now, so consumers of the journal are made to start over.
    ForgetJournal();
    RecordChange();
}

// Groups are created in the library's order because an entry's mapGroup is used directly as an
// index here. The catch-all group must stay last, where GroupOf and UnknownKindsGroup expect it.
void MapModel::BuildGroups()
{
    m_groups.clear();
    for (const auto& g : m_library->Groups())
        m_groups.push_back(Group{g->name});
    // Objects of kinds no loaded library knows.
    m_groups.push_back(Group{"Other"});
    // Empty lists are known by place; loading appends, which keeps them so,
    // and the first question after a load costs nothing.
    for (Group& g : m_groups)
        g.rowsValid = true;
}

// Adds an unseen key to the kind, entry and counter tables together, since all are read with the
// same index. A key no library knows still gets an index, with a null entry.
std::uint32_t MapModel::KindIndex(const std::string& key)
{
    const auto it = m_kindIndex.find(key);
    if (it != m_kindIndex.end())
        return it->second;
    const auto index = static_cast<std::uint32_t>(m_kinds.size());
    m_kinds.push_back(key);
    m_entries.push_back(m_library->Find(key));
    m_nameCounters.push_back(1);
    m_kindIndex.emplace(key, index);
    return index;
}

// Falls back in steps: the entry's own group, then the group the library derives from the key,
// then the last one. With three library groups there are four here, and a wholly unknown kind gets
// index 3.
int MapModel::GroupOf(std::uint32_t kind) const
{
    if (const LibraryEntry* e = m_entries[kind])
        return e->mapGroup;
    const int byKey = m_library->GroupOfKey(m_kinds[kind]);
    return byKey >= 0 ? byKey : GroupCount() - 1;
}

Aabb BoundsOfKind(const LibraryEntry* e)
{
    return e && e->mesh ? e->mesh->bounds : PlaceholderBounds;
}

Aabb MapModel::LocalBounds(const MapObjectRecord& r) const
{
    return BoundsOfKind(m_entries[r.kind]);
}

void MapModel::Reserve(std::size_t objects)
{
    m_slots.reserve(objects);
    m_rowOfSlot.reserve(objects);
    m_idToSlot.Reserve(objects);
    m_grid.Reserve(objects);
}

// The slot freed last is reused first. Growing m_slots can move the records, so a reference to a
// record must be taken after this call, not before.
std::uint32_t MapModel::AllocateSlot()
{
    if (!m_freeSlots.empty())
    {
        const std::uint32_t s = m_freeSlots.back();
        m_freeSlots.pop_back();
        return s;
    }
    m_slots.emplace_back();
    return static_cast<std::uint32_t>(m_slots.size() - 1);
}

// Appends at the tail, so the rows before it keep their numbers and a valid row list only needs
// one more entry.
void MapModel::LinkIntoGroup(std::uint32_t slot)
{
    MapObjectRecord& r = m_slots[slot];
    Group& g = m_groups[static_cast<std::size_t>(r.group)];
    r.prevInGroup = g.tail;
    r.nextInGroup = NoSlot;
    if (g.tail != NoSlot)
        m_slots[g.tail].nextInGroup = slot;
    else
        g.head = slot;
    g.tail = slot;
    ++g.count;
    if (g.rowsValid)
    {
        // The row table is shared by the groups and indexed by slot, so it must reach the highest
        // slot and not just this group's size.
        if (slot >= m_rowOfSlot.size())
            m_rowOfSlot.resize(m_slots.size());
        m_rowOfSlot[slot] = static_cast<std::uint32_t>(g.rows.size());
        g.rows.push_back(slot);
    }
}

// With no neighbour on a side, the group's head or tail is patched instead. The record keeps its
// group number, and the caller must link it again or free it.
void MapModel::UnlinkFromGroup(std::uint32_t slot)
{
    MapObjectRecord& r = m_slots[slot];
    Group& g = m_groups[static_cast<std::size_t>(r.group)];
    (r.prevInGroup != NoSlot ? m_slots[r.prevInGroup].nextInGroup : g.head) = r.nextInGroup;
    (r.nextInGroup != NoSlot ? m_slots[r.nextInGroup].prevInGroup : g.tail) = r.prevInGroup;
    r.prevInGroup = r.nextInGroup = NoSlot;
    --g.count;
    // Taking off the last row leaves the other row numbers right; a removal further up would shift
    // those after it, so the list is dropped.
    if (g.rowsValid && !g.rows.empty() && g.rows.back() == slot)
        g.rows.pop_back();
    else
        DropRows(g);
}

void MapModel::DropRows(const Group& g) const
{
    // Renumbering in place would cost the whole group per change, which a
    // bulk delete or undo pays thousands of times; one rebuild when asked
    // costs it once.
    g.rows.clear();
    g.rowsValid = false;
}

// Rebuilds a dropped list by walking the group's links, which gives rows in list order. Rows and
// m_rowOfSlot are written in the same pass, so each answers for the other.
const MapModel::Group& MapModel::GroupWithRows(int group) const
{
    const Group& g = m_groups[static_cast<std::size_t>(group)];
    if (g.rowsValid)
        return g;
    g.rows.clear();
    g.rows.reserve(g.count);
    m_rowOfSlot.resize(m_slots.size());
    for (std::uint32_t s = g.head; s != NoSlot; s = m_slots[s].nextInGroup)
    {
        m_rowOfSlot[s] = static_cast<std::uint32_t>(g.rows.size());
        g.rows.push_back(s);
    }
    g.rowsValid = true;
    return g;
}

std::uint32_t MapModel::SlotAtRow(int group, std::size_t row) const
{
    if (group < 0 || group >= GroupCount())
        return NoSlot;
    const Group& g = GroupWithRows(group);
    return row < g.rows.size() ? g.rows[row] : NoSlot;
}

// The slot must be live: the group is read from its record, and the row table may still hold an
// old number for a freed slot.
std::size_t MapModel::RowOfSlot(std::uint32_t slot) const
{
    GroupWithRows(m_slots[slot].group);
    return m_rowOfSlot[slot];
}

// The id and the transform are checked before a slot is taken, so a refusal or a throw leaves the
// map unchanged.
bool MapModel::InsertObject(ObjectId id, const std::string& kindKey, const std::string& name,
                            const Transform& transform, ObjectLayerState layerState)
{
    if (id == 0 || m_idToSlot.Contains(id))
        return false;
    std::string why;
    const std::optional<Transform> stored = StorableTransform(transform, &why);
    if (!stored)
        throw zep::Error("Object " + std::to_string(id) + ": " + why);
    const std::uint32_t slot = AllocateSlot();
    MapObjectRecord& r = m_slots[slot];
    r = MapObjectRecord{};
    r.id = id;
    r.kind = KindIndex(kindKey);
    r.group = GroupOf(r.kind);
    r.transform = *stored;
    r.name = name;
    r.alive = true;
    // An unknown layer or group falls back to the default instead of being stored, and flag bits
    // other than hide and lock are masked off.
    r.layer = FindLayer(layerState.layer) ? layerState.layer : DefaultLayer;
    r.flags = layerState.flags & (ObjectHidden | ObjectLocked);
    r.assembly = FindAssembly(layerState.assembly) ? layerState.assembly : NoAssembly;
    CountLayerState(r, +1);
    CountAssemblyMember(r.assembly, +1);
    r.worldBox = TransformBox(LocalBounds(r), stored->position, stored->rotation, stored->scale);

    r.prevAll = m_lastAll;
    if (m_lastAll != NoSlot)
        m_slots[m_lastAll].nextAll = slot;
    else
        m_firstAll = slot;
    m_lastAll = slot;
    LinkIntoGroup(slot);
    m_grid.Insert(slot, r.worldBox);
    m_idToSlot.Insert(id, slot);
    // Told only after linking, because the snapshot reads the object's predecessors from the
    // links.
    if (m_sink)
        Tell(ObjectAdded{Snapshot(slot)});
    // 0 after the highest possible id: the next one is looked for.
    if (id >= m_nextId || m_nextId == 0)
        m_nextId = id + 1;

    // Keep the per-kind name numbers ahead of the names already used.
    const std::string& base = m_entries[r.kind] ? m_entries[r.kind]->name : kindKey;
    // For base "Crate", the name "Crate 12" parses as 12 and lifts the counter to at least 13.
    // "Crate 12b" is ignored because the number does not reach the end of the name, and the
    // highest 32-bit value is ignored so that n + 1 cannot wrap to 0.
    if (name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 && name[base.size()] == ' ')
    {
        std::uint32_t n = 0;
        const char* first = name.data() + base.size() + 1;
        const char* last = name.data() + name.size();
        const auto [end, error] = std::from_chars(first, last, n);
        if (error == std::errc() && end == last && n < 0xFFFFFFFFu)
            m_nameCounters[r.kind] = std::max(m_nameCounters[r.kind], n + 1);
    }
    RecordSlotChange(slot);
    return true;
}

ObjectId MapModel::FreeObjectId() const
{
    // After the highest id in use, as long as there is one; then the lowest
    // free one, so that ids never wrap onto one in use.
    if (m_nextId != 0 && !m_idToSlot.Contains(m_nextId))
        return m_nextId;
    // Id 0 means no object, which leaves 0xFFFFFFFF usable ids; below that count the search is
    // sure to find a gap. With 1, 2 and 4 in use it returns 3.
    if (m_idToSlot.Size() >= 0xFFFFFFFFull)
        throw MapFullError("the map holds as many objects as it can number");
    std::vector<ObjectId> used;
    used.reserve(m_idToSlot.Size());
    m_idToSlot.ForEachId([&](ObjectId id) { used.push_back(id); });
    return LowestUnused(std::move(used));
}

// The kind is registered first so that its counter exists. InsertObject then recognises the
// generated name and advances the counter: at 3, "Crate 3" is placed and the next one is 4.
ObjectId MapModel::CreateObject(const std::string& kindKey, const Transform& transform)
{
    const ObjectId id = FreeObjectId();
    const std::uint32_t kind = KindIndex(kindKey);
    const std::string base = m_entries[kind] ? m_entries[kind]->name : kindKey;
    InsertObject(id, kindKey, base + " " + std::to_string(m_nameCounters[kind]), transform, {m_activeLayer, 0});
    return id;
}

// The order of steps matters: whatever is told or counted needs the record intact, so it is reset
// only near the end. An id not in the map is ignored.
void MapModel::DeleteObject(ObjectId id)
{
    const std::uint32_t slot = SlotOf(id);
    if (slot == NoSlot)
        return;
    if (m_properties.ReferencesTo(id))
        ClearReferencesTo(id);
    // Taken while the properties and both links are still there, since undo rebuilds the object
    // from this snapshot alone.
    if (m_sink)
        Tell(ObjectRemoved{Snapshot(slot)});
    if (m_properties.CountAt(slot))
    {
        m_properties.Clear(slot);
        ++m_propertiesRevision;
    }
    MapObjectRecord& r = m_slots[slot];
    const AssemblyId assembly = r.assembly;
    CountLayerState(r, -1);
    // A pending carried set is settled while its slots still hold the objects its ids name.
    CatchUpGrid();
    m_grid.Remove(slot);
    UnlinkFromGroup(slot);
    (r.prevAll != NoSlot ? m_slots[r.prevAll].nextAll : m_firstAll) = r.nextAll;
    (r.nextAll != NoSlot ? m_slots[r.nextAll].prevAll : m_lastAll) = r.prevAll;
    m_idToSlot.Erase(id);
    // Clears the alive mark and the id, by which stale slot hints are recognised once the slot is
    // free or reused.
    r = MapObjectRecord{};
    m_freeSlots.push_back(slot);
    RecordSlotChange(slot);
    // Comes after the object's removal was told. If the group goes with its last member, that is
    // recorded later and so undone first, and InsertObject finds the group again when the object
    // returns.
    if (assembly != NoAssembly)
    {
        ++m_assembliesRevision;
        CountAssemblyMember(assembly, -1);
    }
}

// Neighbours are recorded by id, as slots may be reused before the snapshot is restored. An id of
// 0 means the object was first in that list.
ObjectSnapshot MapModel::Snapshot(std::uint32_t slot) const
{
    const MapObjectRecord& r = m_slots[slot];
    ObjectSnapshot s{r.id, m_kinds[r.kind], r.name, r.transform, 0, 0, LayerStateOf(r), m_properties.Get(slot)};
    if (r.prevAll != NoSlot)
        s.after = m_slots[r.prevAll].id;
    if (r.prevInGroup != NoSlot)
        s.afterInGroup = m_slots[r.prevInGroup].id;
    return s;
}

// The record must be in neither list, and afterInGroup must belong to the record's own group. Each
// next link is read from the predecessor before that predecessor is pointed at the new slot.
void MapModel::LinkAfter(std::uint32_t slot, std::uint32_t after, std::uint32_t afterInGroup)
{
    MapObjectRecord& r = m_slots[slot];
    r.prevAll = after;
    r.nextAll = after == NoSlot ? m_firstAll : m_slots[after].nextAll;
    (after == NoSlot ? m_firstAll : m_slots[after].nextAll) = slot;
    (r.nextAll == NoSlot ? m_lastAll : m_slots[r.nextAll].prevAll) = slot;
    Group& g = m_groups[static_cast<std::size_t>(r.group)];
    r.prevInGroup = afterInGroup;
    r.nextInGroup = afterInGroup == NoSlot ? g.head : m_slots[afterInGroup].nextInGroup;
    (afterInGroup == NoSlot ? g.head : m_slots[afterInGroup].nextInGroup) = slot;
    (r.nextInGroup == NoSlot ? g.tail : m_slots[r.nextInGroup].prevInGroup) = slot;
    ++g.count;
    // Rows survive only when the object lands at the end; anywhere else the later rows would
    // shift.
    if (g.rowsValid && r.nextInGroup == NoSlot)
    {
        m_rowOfSlot.resize(std::max(m_rowOfSlot.size(), m_slots.size()));
        m_rowOfSlot[slot] = static_cast<std::uint32_t>(g.rows.size());
        g.rows.push_back(slot);
    }
    else
        DropRows(g);
}

void MapModel::RestoreObject(const ObjectSnapshot& object)
{
    if (object.id == 0 || m_idToSlot.Contains(object.id))
        return;
    // In at the end, then moved to its place: the objects it followed (in
    // creation order and in its group) are back before it is.
    if (!InsertObject(object.id, object.kind, object.name, object.transform, object.layerState))
        return;
    const std::uint32_t slot = SlotOf(object.id);
    MapObjectRecord& r = m_slots[slot];
    // Only the two lists are undone and redone; the grid, the id index and the counts from the
    // insertion already hold.
    UnlinkFromGroup(slot);
    (r.prevAll != NoSlot ? m_slots[r.prevAll].nextAll : m_firstAll) = r.nextAll;
    (r.nextAll != NoSlot ? m_slots[r.nextAll].prevAll : m_lastAll) = r.prevAll;
    const std::uint32_t after = object.after ? SlotOf(object.after) : NoSlot;
    std::uint32_t afterInGroup = object.afterInGroup ? SlotOf(object.afterInGroup) : NoSlot;
    if (afterInGroup != NoSlot && m_slots[afterInGroup].group != r.group)
        afterInGroup = NoSlot; // the library changed meanwhile
    LinkAfter(slot, after, afterInGroup);
    if (!object.properties.empty())
        LoadProperties(object.id, object.properties);
}

std::uint32_t MapModel::SlotOf(ObjectId id) const
{
    return m_idToSlot.Find(id);
}

// The pointer is for short use: an insertion may move the records, and deleting the object resets
// the one it points to. Keep the id instead.
const MapObjectRecord* MapModel::Find(ObjectId id) const
{
    const std::uint32_t slot = SlotOf(id);
    return slot == NoSlot ? nullptr : &m_slots[slot];
}

bool MapModel::SetTransform(ObjectId id, const Transform& wanted, std::string* why)
{
    const std::uint32_t slot = SlotOf(id);
    return slot != NoSlot && SetTransformAt(slot, wanted, why);
}

bool MapModel::SetTransformAt(std::uint32_t slot, const Transform& wanted, std::string* why)
{
    const std::optional<Transform> stored = StorableTransform(wanted, why);
    if (!stored)
        return false;
    // Told before the move, while the record still holds the old transform.
    if (m_sink)
        Tell(ObjectMoved{m_slots[slot].id, m_slots[slot].transform, *stored});
    PlaceAt(slot, *stored);
    return true;
}

// The grid must be caught up before the old box is read. After a carry the record's box is newer
// than the one the grid lists it under, and Move would be given the wrong starting place.
void MapModel::PlaceAt(std::uint32_t slot, const Transform& transform)
{
    CatchUpGrid();
    MapObjectRecord& r = m_slots[slot];
    const Aabb before = r.worldBox;
    Reposition(r, transform);
    m_grid.Move(slot, before, r.worldBox);
    RecordSlotChange(slot);
}

// Keeps box and transform in step; the grid and the journal are left to the caller.
void MapModel::Reposition(MapObjectRecord& r, const Transform& transform)
{
    r.transform = transform;
    r.worldBox = TransformBox(LocalBounds(r), transform.position, transform.rotation, transform.scale);
}

void MapModel::CatchUpGrid() const
{
    if (!m_gridBehind)
        return;
    // The pointer is cleared up front, so the set is listed once. CarrySet also stores the set in
    // m_carryRun, which keeps it alive here.
    const CarriedSet& s = *std::exchange(m_gridBehind, nullptr);
    for (std::size_t i = 0; i < s.ids.size(); ++i)
    {
        // The set's hints are kept by CarrySet, and nothing else has
        // changed the map's objects since.
        const std::uint32_t slot = i < s.slotHints.size() ? s.slotHints[i] : NoSlot;
        if (slot >= m_slots.size() || !m_slots[slot].alive || m_slots[slot].id != s.ids[i])
            continue;
        // Removed and inserted instead of moved, because the box the grid knew was overwritten
        // during the carry.
        m_grid.Remove(slot);
        m_grid.Insert(slot, m_slots[slot].worldBox);
    }
}

// Each object is placed from its transform at the start of the carry, not from its last position,
// so rounding does not build up over a long drag.
void MapModel::CarrySet(const std::shared_ptr<CarriedSet>& set, const Transform& pivot)
{
    // The grid follows the set only when it is next asked or changed: a
    // gesture's frames move the objects and their boxes alone.
    if (m_gridBehind != set)
        CatchUpGrid();
    m_gridBehind = set;
    CarriedSet& s = *set;
    const std::uint64_t journalBefore = JournalEnd();
    // A run goes on only if the journal still ends where the last carry left it. Carrying three
    // objects from 500 ends at 503, and the next carry extends that to 506 with the start still
    // 500. A rename in between moves the end to 504 and so begins a new run.
    if (m_carryRun.set != set || m_carryRun.end != journalBefore)
        m_carryRun = {set, journalBefore, journalBefore, s.at};
    s.slotHints.resize(s.ids.size(), NoSlot);
    // A set's first carry takes what each object is as it goes, in the
    // pass that moves it: one walk over millions of records, not two.
    const bool taking = s.before.size() < s.ids.size();
    if (taking)
        s.before.reserve(s.ids.size());
    for (std::size_t i = 0; i < s.ids.size(); ++i)
    {
        std::uint32_t& slot = s.slotHints[i];
        // The hint saves an id lookup per object and frame; it is trusted only while the slot is
        // alive and holds the same id.
        if (slot >= m_slots.size() || !m_slots[slot].alive || m_slots[slot].id != s.ids[i])
            slot = SlotOf(s.ids[i]);
        // A missing object still gets an entry, which keeps `before` parallel to `ids`.
        if (taking && s.before.size() == i)
            s.before.push_back(slot == NoSlot ? Transform{} : m_slots[slot].transform);
        if (slot == NoSlot)
        {
            s.someLeft = true;
            continue;
        }
        if (const std::optional<Transform> stored = StorableTransform(CarriedTo(s.before[i], s.from, pivot)))
        {
            Reposition(m_slots[slot], *stored);
            RecordSlotChange(slot);
        }
        else
            s.someLeft = true;
    }
    m_carryRun.end = JournalEnd();
    const Transform before = std::exchange(s.at, pivot);
    // One change for the whole set, with the old and new pivot, instead of one per object.
    if (m_sink)
        Tell(ObjectSetMoved{set, before, pivot});
}

void MapModel::SetName(ObjectId id, const std::string& name)
{
    const std::uint32_t slot = SlotOf(id);
    if (slot == NoSlot || m_slots[slot].name == name)
        return;
    if (m_sink)
        Tell(ObjectRenamed{id, m_slots[slot].name, name});
    m_slots[slot].name = name;
    RecordSlotChange(slot);
}

void MapModel::RecordSlotChange(std::uint32_t slot)
{
    // Only the latest changes are kept; a consumer further behind sees
    // everything again, which costs no more than a bulk load. The journal
    // grows with the map, so one edit of many objects is still told slot
    // by slot instead of as a new map.
    const std::size_t journalLimit = std::max<std::size_t>(std::size_t{1} << 16, m_slots.size());
    // A map of 1,000 slots keeps up to 65,536 entries, one of 200,000 slots up to 200,000. At the
    // limit the whole journal is dropped, not just its oldest part.
    if (m_journal.size() >= journalLimit)
        ForgetJournal();
    m_journal.push_back(slot);
    RecordChange();
}

// The extra 1 shuts out a consumer that was fully up to date. With base 0 and 10 entries the end
// is 10; afterwards the base is 11, so asking from 10 is refused. Without it, 10 would pass and
// return an empty list, hiding a change such as a new library.
void MapModel::ForgetJournal()
{
    m_journalBase += m_journal.size() + 1;
    m_journal.clear();
}

// A slot appears once per change, so it can repeat, and it may be free by now; callers have to
// check that it is alive. With base 11 and four entries, asking from 13 skips two and returns the
// last two.
bool MapModel::ChangedSlotsSince(std::uint64_t from, std::vector<std::uint32_t>& slots) const
{
    if (from < m_journalBase || from > JournalEnd())
        return false;
    slots.assign(m_journal.begin() + static_cast<std::ptrdiff_t>(from - m_journalBase), m_journal.end());
    return true;
}

std::uint32_t MapModel::FirstInGroup(int group) const
{
    if (group < 0 || group >= GroupCount())
        return NoSlot;
    return m_groups[static_cast<std::size_t>(group)].head;
}

// The world box rejects most misses cheaply before the ray is taken into the object's space for
// the exact test. The distance found there is returned as it is, so ToLocal has to keep distances
// along the ray comparable.
float MapModel::HitDistance(const Ray& ray, std::uint32_t slot) const
{
    const MapObjectRecord& r = m_slots[slot];
    if (!IntersectAabb(ray, r.worldBox))
        return -1;
    const Ray local = ToLocal(ray, r.transform.position, r.transform.rotation, r.transform.scale);
    const LibraryEntry* e = m_entries[r.kind];
    const auto t = e && e->mesh ? IntersectMesh(local, *e->mesh) : IntersectAabb(local, PlaceholderBounds);
    return t ? *t : -1;
}

ObjectId MapModel::PickObject(const Ray& ray, float* distance) const
{
    const std::uint32_t slot = PickSlot(ray, [&](const MapObjectRecord& r) { return IsSelectable(r); }, distance);
    return slot == NoSlot ? 0 : m_slots[slot].id;
}

std::uint32_t MapModel::PickSlot(const Ray& ray, const std::function<bool(const MapObjectRecord&)>& accept,
                                 float* distance) const
{
    // Without this the grid would look for a carried set where it stood before the move.
    CatchUpGrid();
    const std::uint32_t slot =
        m_grid.Pick(ray, [&](std::uint32_t s) { return accept(m_slots[s]) ? HitDistance(ray, s) : -1.0f; }, distance);
    return slot == SpatialGrid::None ? NoSlot : slot;
}

// Hidden and locked objects count too. The boxes come from the records, so the grid need not be
// caught up.
Aabb MapModel::Bounds() const
{
    Aabb box;
    for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
    {
        box.Add(m_slots[s].worldBox.min);
        box.Add(m_slots[s].worldBox.max);
    }
    for (const WayPointRecord& w : m_wayPoints)
        box.Add(w.position);
    return box;
}

std::size_t MapModel::MemoryBytes() const
{
    std::size_t bytes = m_slots.capacity() * sizeof(MapObjectRecord);
    for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
    {
        // Names of up to 15 characters are taken to fit inside the string itself, already counted
        // with the record. A longer one adds its capacity and the terminator: 31 adds 32 bytes.
        if (m_slots[s].name.capacity() > 15)
            bytes += m_slots[s].name.capacity() + 1;
    }
    // Hash nodes: next pointer, key, value and the cached hash, plus buckets.
    bytes += m_idToSlot.MemoryBytes();
    bytes += m_grid.MemoryBytes();
    bytes += m_properties.MemoryBytes();
    bytes += m_journal.capacity() * sizeof(std::uint32_t);
    bytes += m_rowOfSlot.capacity() * sizeof(std::uint32_t);
    for (const Group& g : m_groups)
        bytes += g.rows.capacity() * sizeof(std::uint32_t);
    return bytes;
}

} // namespace vel::game
