// The map's custom properties on objects.
#include "game/MapModel.h"

namespace vel::game
{

PropertyList MapModel::Properties(ObjectId id) const
{
    // An unknown id gives the same empty list as an object without properties, so callers cannot
    // tell the two apart.
    const std::uint32_t slot = SlotOf(id);
    return slot == NoSlot ? PropertyList{} : m_properties.Get(slot);
}

// All checks come before the first change, so a refusal leaves the map as it was, with the reason
// in `why` if one was passed.
bool MapModel::SetProperties(ObjectId id, PropertyList list, std::string* why)
{
    const auto refuse = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const std::uint32_t slot = SlotOf(id);
    if (slot == NoSlot)
        return refuse("object " + std::to_string(id) + " is not in the map");
    if (!NormaliseProperties(list))
        return refuse("a property name is empty or given twice");
    for (const Property& p : list)
    {
        // A reference with id 0 names no object and is accepted; ClearReferencesTo relies on this.
        if (const auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id && SlotOf(ref->id) == NoSlot)
            return refuse("property \"" + p.name + "\" refers to object " + std::to_string(ref->id) +
                          ", which the map does not hold");
    }
    PropertyList before = m_properties.Get(slot);
    // Setting what is already there succeeds without telling anyone or recording a change.
    if (before == list)
        return true;
    // The store is set first because the next line moves `list` away.
    m_properties.Set(slot, list);
    Tell(ObjectPropertiesChanged{id, std::move(before), std::move(list)});
    ++m_propertiesRevision;
    RecordChange();
    return true;
}

std::vector<ObjectId> MapModel::IdsWithProperty(const Property& property) const
{
    std::vector<std::uint32_t> slots;
    const std::uint32_t name = m_properties.FindName(property.name);
    PropertyStore::Packed wanted;
    // When the value cannot be packed, no slot is searched here, and just the kinds' defaults
    // below can still match.
    if (m_properties.PackWithout(name, property.value, wanted))
    {
        m_properties.ForEachSlotWith([&](std::uint32_t s) {
            const PropertyStore::Packed* p = m_properties.Find(s, name);
            if (p && *p == wanted)
                slots.push_back(s);
        });
    }
    // Objects without a value of their own have their kind's default.
    std::vector<std::uint8_t> byDefault(m_kinds.size(), 0);
    bool anyDefault = false;
    for (std::size_t k = 0; k < m_kinds.size(); ++k)
    {
        const PropertyList* defaults = m_library->Defaults(m_kinds[k]);
        const Property* d = defaults ? FindProperty(*defaults, property.name) : nullptr;
        if (d && *d == property)
            byDefault[k] = 1, anyDefault = true;
    }
    if (anyDefault)
    {
        // A value of the object's own hides the default, even a different one. As the walk above
        // takes slots that have the property and this one slots that lack it, no slot is listed
        // twice.
        for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
            if (byDefault[m_slots[s].kind] && (name == PropertyStore::NoIndex || !m_properties.Find(s, name)))
                slots.push_back(s);
    }
    return IdsInSlots(slots);
}

std::vector<ObjectId> MapModel::IdsInSlots(const std::vector<std::uint32_t>& slots) const
{
    if (slots.empty())
        return {};
    // One walk in creation order, the record's slot from its place.
    std::vector<std::uint8_t> take(m_slots.size(), 0);
    for (std::uint32_t s : slots)
        take[s] = 1;
    const MapObjectRecord* first = m_slots.data();
    // The slot is the record's distance from the start of m_slots, so IdsWhere must hand over
    // references into that vector, not copies.
    return IdsWhere([&](const MapObjectRecord& r) { return take[static_cast<std::size_t>(&r - first)] != 0; },
                    slots.size());
}

// For loading: unlike SetProperties it neither checks the list nor tells of a change or records
// one, so the caller must bring a list that is in order.
void MapModel::LoadProperties(ObjectId id, const PropertyList& list)
{
    const std::uint32_t slot = SlotOf(id);
    if (slot == NoSlot)
        return;
    m_properties.Set(slot, list);
    ++m_propertiesRevision;
}

bool MapModel::SetKind(ObjectId id, const std::string& kindKey)
{
    const std::uint32_t slot = SlotOf(id);
    if (slot == NoSlot || kindKey.empty())
        return false;
    const std::uint32_t kind = KindIndex(kindKey);
    MapObjectRecord& r = m_slots[slot];
    if (kind == r.kind)
        return true;
    // Told while the record still has its old kind, whose key is part of the message.
    Tell(ObjectKindChanged{id, m_kinds[r.kind], kindKey});
    // The order counts: the slot leaves its group and the grid under its old kind, then the kind
    // changes, and then it is linked and boxed by the new kind's bounds.
    UnlinkFromGroup(slot);
    CatchUpGrid();
    m_grid.Remove(slot);
    r.kind = kind;
    r.group = GroupOf(kind);
    LinkIntoGroup(slot);
    r.worldBox = TransformBox(LocalBounds(r), r.transform.position, r.transform.rotation, r.transform.scale);
    m_grid.Insert(slot, r.worldBox);
    ++m_groupingRevision;
    RecordSlotChange(slot);
    return true;
}

bool MapModel::ReplaceKind(ObjectId id, const std::string& kindKey)
{
    const MapObjectRecord* r = Find(id);
    if (!r)
        return false;
    const LibraryEntry* before = Entry(*r);
    // Worked out before SetKind, which replaces the kind. With base "Tree", the name "Tree 12"
    // counts as given on placement and is renamed, while "Tree" and "Tree 12b" are kept.
    const std::string base = before ? before->name : KindKey(*r);
    const std::string& name = r->name;
    const bool placementName = name.size() > base.size() + 1 && name.compare(0, base.size(), base) == 0 &&
                               name[base.size()] == ' ' &&
                               name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
    if (!SetKind(id, kindKey))
        return false;
    if (placementName)
    {
        const std::uint32_t kind = m_slots[SlotOf(id)].kind;
        const std::string newBase = m_entries[kind] ? m_entries[kind]->name : kindKey;
        SetName(id, newBase + " " + std::to_string(m_nameCounters[kind]++));
    }
    return true;
}

void MapModel::ClearReferencesTo(ObjectId id)
{
    // Slots are collected first and changed afterwards, because SetProperties writes to the store
    // being walked. The return inside ends the visit to one slot, so a slot with several such
    // references is listed once.
    std::vector<std::uint32_t> referring;
    m_properties.ForEachSlotWith([&](std::uint32_t s) {
        for (const Property& p : m_properties.Get(s))
        {
            if (const auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id == id)
            {
                referring.push_back(s);
                return;
            }
        }
    });
    for (std::uint32_t s : referring)
    {
        PropertyList list = m_properties.Get(s);
        for (Property& p : list)
        {
            if (auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id == id)
                ref->id = 0;
        }
        SetProperties(m_slots[s].id, std::move(list));
    }
}

} // namespace vel::game
