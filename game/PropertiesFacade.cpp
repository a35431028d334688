/*
 * Answers the editor's property calls by working on the world's current map. Edits take a copy of
 * an object's list, change it and hand it back through SetProperties. Setting and renaming over
 * several objects check them all first and write afterwards, so a refusal changes none of them.
 * Searches turn names and kinds into table indices first, then compare numbers.
 */
#include "game/PropertiesFacade.h"

#include "game/World.h"

namespace vel::game
{

MapModel& PropertiesFacade::Map() const
{
    // Fetched anew on each call, so a map the world has swapped in is picked up. The world must
    // hold a map by then.
    return *m_world.Map();
}

// Merges the object's own values with its kind's defaults. With own b=1 and defaults a=2, b=3, c=4
// the result is a=2 as a default, b=1 as its own, c=4 as a default. An unknown id gives an empty
// list.
std::vector<edit::PropertyInfo> PropertiesFacade::GetProperties(unsigned id)
{
    std::vector<edit::PropertyInfo> out;
    const MapObjectRecord* r = Map().Find(id);
    if (!r)
        return out;
    const PropertyList own = Map().Properties(id);
    const PropertyList* defaults = Map().Library().Defaults(Map().KindKey(*r));
    // Both lists are in name order: merged, an object's own value first.
    std::size_t d = 0;
    const auto add = [&](const Property& p, bool isDefault) {
        out.push_back({p.name, static_cast<edit::PropertyType>(p.Type()), ValueText(p.value), isDefault});
    };
    for (const Property& p : own)
    {
        for (; defaults && d < defaults->size() && (*defaults)[d].name < p.name; ++d)
            add((*defaults)[d], true);
        // The object's own value hides the default of the same name, so that default is stepped
        // over.
        if (defaults && d < defaults->size() && (*defaults)[d].name == p.name)
            ++d;
        add(p, false);
    }
    for (; defaults && d < defaults->size(); ++d)
        add((*defaults)[d], true);
    return out;
}

bool PropertiesFacade::SetProperty(const std::vector<unsigned>& ids, const std::string& name, edit::PropertyType type,
                                   const std::string& value, std::string& why)
{
    if (name.empty())
    {
        why = "A property needs a name";
        return false;
    }
    // The type is converted by number, so the editor's enum and the map's must list their types in
    // the same order.
    const std::optional<PropertyValue> parsed = ParseValue(static_cast<PropertyType>(type), value, &why);
    if (!parsed)
    {
        why = "\"" + value + "\" " + why;
        return false;
    }
    // A reference with id 0 points at nothing and is accepted; others must name an object in the
    // map.
    if (const auto* ref = std::get_if<ObjectRef>(&*parsed); ref && ref->id && !Map().Find(ref->id))
    {
        why = "There is no object " + std::to_string(ref->id);
        return false;
    }
    // The first object whose kind's definition does not accept the value stops the call before
    // anything is written. Ids not in the map are passed over here.
    for (unsigned id : ids)
    {
        const MapObjectRecord* r = Map().Find(id);
        if (!r)
            continue;
        why = DefinitionMismatch(Map().Library().Definitions(), Map().KindKey(*r), {name, *parsed});
        if (!why.empty())
            return false;
    }
    for (unsigned id : ids)
    {
        PropertyList list = Map().Properties(id);
        PutProperty(list, {name, *parsed});
        Map().SetProperties(id, std::move(list));
    }
    return true;
}

void PropertiesFacade::RemoveProperty(const std::vector<unsigned>& ids, const std::string& name)
{
    for (unsigned id : ids)
    {
        PropertyList list = Map().Properties(id);
        // The qualifier is needed because this method hides the free function of the same name.
        // Objects without the property are not written back.
        if (game::RemoveProperty(list, name))
            Map().SetProperties(id, std::move(list));
    }
}

bool PropertiesFacade::RenameProperty(const std::vector<unsigned>& ids, const std::string& from, const std::string& to,
                                      std::string& why)
{
    if (to.empty())
    {
        why = "A property needs a name";
        return false;
    }
    // Without this, the clash check below would find the property itself under the new name and
    // refuse.
    if (from == to)
        return true;
    for (unsigned id : ids)
    {
        const PropertyList list = Map().Properties(id);
        // An object clashes only if it has both names. One that has just the new name has nothing
        // to rename and is left alone.
        if (FindProperty(list, from) && FindProperty(list, to))
        {
            why = "Object " + std::to_string(id) + " already has a property \"" + to + "\"";
            return false;
        }
    }
    for (unsigned id : ids)
    {
        PropertyList list = Map().Properties(id);
        const Property* p = FindProperty(list, from);
        if (!p)
            continue;
        // The value is copied out first, because `p` points into the list that the next line
        // changes.
        Property renamed{to, p->value};
        game::RemoveProperty(list, from);
        PutProperty(list, std::move(renamed));
        Map().SetProperties(id, std::move(list));
    }
    return true;
}

// Matches type and value together; text that does not parse as the given type finds nothing.
std::vector<unsigned> PropertiesFacade::GetObjectsWithProperty(const edit::PropertyInfo& value)
{
    const std::optional<PropertyValue> parsed = ParseValue(static_cast<PropertyType>(value.type), value.value);
    return parsed ? Map().IdsWithProperty({value.name, *parsed}) : std::vector<unsigned>();
}

// Finds objects by property name and, if `value` is not null, by the value's text whatever its
// type.
std::vector<unsigned> PropertiesFacade::FindObjects(const std::string& name, const std::string* value)
{
    const PropertyStore& store = Map().PropertyTable();
    const std::uint32_t index = store.FindName(name);
    if (index == PropertyStore::NoIndex)
        return {};
    std::vector<std::uint32_t> slots;
    store.ForEachSlotWith([&](std::uint32_t s) {
        // A cheap test on the packed entries, so that only slots with the name are unpacked into a
        // list.
        if (!store.Find(s, index))
            return;
        if (value)
        {
            const PropertyList list = store.Get(s);
            const Property* p = FindProperty(list, name);
            if (!p || ValueText(p->value) != *value)
                return;
        }
        slots.push_back(s);
    });
    return Map().IdsInSlots(slots);
}

std::vector<unsigned> PropertiesFacade::GetObjectsOfKind(const std::string& kindKey)
{
    const MapModel& map = Map();
    const auto& kinds = map.KindKeys();
    const auto at = std::find(kinds.begin(), kinds.end(), kindKey);
    if (at == kinds.end())
        return {};
    // A record stores its kind as a position in KindKeys, so a key found third is compared as 2.
    const auto kind = static_cast<std::uint32_t>(at - kinds.begin());
    return map.IdsWhere([kind](const MapObjectRecord& r) { return r.kind == kind; });
}

unsigned long long PropertiesFacade::GetPropertiesRevision()
{
    return Map().PropertiesRevision();
}

} // namespace vel::game
