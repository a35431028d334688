#include "game/MapClipboard.h"

#include <unordered_map>
#include <unordered_set>

#include "game/MapFile.h"
#include "game/StorableValues.h"

namespace vel::game
{

std::string WriteObjectsText(const MapModel& map, const std::vector<ObjectId>& ids)
{
    MapModel part(map.LibraryPtr());
    part.Reserve(ids.size());
    // Groups copied whole go along, nested as they are.
    std::vector<AssemblyRecord> whole;
    for (AssemblyId a : map.AssembliesWhole(ids))
        whole.push_back(*map.FindAssembly(a));
    for (AssemblyRecord a : ParentsFirst(whole))
    {
        if (!part.FindAssembly(a.parent))
            a.parent = NoAssembly;
        a.link = 0; // a copy shares nothing with its original, nor places its prefab
        a.prefab.clear();
        a.frame = Transform{};
        part.InsertAssembly(a);
    }
    for (ObjectId id : ids)
    {
        if (const MapObjectRecord* r = map.Find(id))
            part.InsertObject(r->id, map.KindKey(*r), r->name, r->transform,
                              {DefaultLayer, 0, part.FindAssembly(r->assembly) ? r->assembly : NoAssembly});
    }
    // Properties go along; a reference to an object left behind is cleared
    // (the text must stand alone), one within the copied objects follows
    // the copy when pasted.
    if (map.UsesProperties())
    {
        for (ObjectId id : ids)
        {
            PropertyList list = map.Properties(id);
            if (list.empty() || !part.Find(id))
                continue;
            for (Property& p : list)
                if (auto* ref = std::get_if<ObjectRef>(&p.value); ref && !part.Find(ref->id))
                    ref->id = 0;
            part.LoadProperties(id, list);
        }
    }
    return WriteMapText(part);
}

std::vector<ObjectId> PasteObjectsText(MapModel& map, const std::string& text, const glm::vec3* centreAt)
{
    // Read whole first: a text that is not a valid map changes nothing.
    const std::unique_ptr<MapModel> part = ReadMapText(text, "The clipboard", map.LibraryPtr());
    std::unordered_set<std::string> names;
    for (std::uint32_t s = part->FirstSlot(); s != NoSlot; s = part->NextSlot(s))
        names.insert(part->Slot(s).name);
    // Which of those names the map has already: one walk over the map.
    std::unordered_set<std::string> taken;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot && taken.size() < names.size(); s = map.NextSlot(s))
    {
        if (names.count(map.Slot(s).name))
            taken.insert(map.Slot(s).name);
    }
    // Over the ground point the layout keeps its shape and its height above
    // the ground: the boxes' centre moves across, not down.
    glm::dvec3 shift(0);
    if (centreAt && part->ObjectCount() > 0)
    {
        Aabb box;
        for (std::uint32_t s = part->FirstSlot(); s != NoSlot; s = part->NextSlot(s))
        {
            box.Add(part->Slot(s).worldBox.min);
            box.Add(part->Slot(s).worldBox.max);
        }
        const glm::dvec3 centre = (glm::dvec3(box.min) + glm::dvec3(box.max)) * 0.5;
        shift = glm::dvec3(centreAt->x - centre.x, centreAt->y, centreAt->z - centre.z);
    }
    // Every copy is checked before any is added: a layout moved beyond what
    // a map can hold is refused whole.
    auto shifted = [&](const MapObjectRecord& r) {
        Transform t = r.transform;
        t.position = glm::vec3(glm::dvec3(t.position) + shift);
        return t;
    };
    for (std::uint32_t s = part->FirstSlot(); s != NoSlot; s = part->NextSlot(s))
    {
        if (!IsFinite(shifted(part->Slot(s)).position))
            throw zep::Error("The pasted objects would lie beyond the farthest point a map can hold");
    }
    std::vector<ObjectId> added;
    added.reserve(part->ObjectCount());
    std::unordered_map<AssemblyId, AssemblyId> groupOf; // the text's groups to the map's new ones
    try
    {
        for (const AssemblyRecord& a : ParentsFirst(part->Assemblies()))
            groupOf[a.id] = map.AddAssembly(a.name, a.parent == NoAssembly ? NoAssembly : groupOf.at(a.parent));
        for (std::uint32_t s = part->FirstSlot(); s != NoSlot; s = part->NextSlot(s))
        {
            const MapObjectRecord& r = part->Slot(s);
            const Transform t = shifted(r);
            const ObjectId id = map.CreateObject(part->KindKey(r), t);
            added.push_back(id);
            // A name is kept once; more copies of it take placement names.
            if (taken.insert(r.name).second)
                map.SetName(id, r.name);
            if (r.assembly != NoAssembly)
            {
                ObjectLayerState state = MapModel::LayerStateOf(*map.Find(id));
                state.assembly = groupOf.at(r.assembly);
                map.SetLayerState(id, state);
            }
        }
    }
    catch (...)
    {
        // A map that ran out of ids takes none of them (nor their groups).
        for (ObjectId id : added)
            map.DeleteObject(id);
        for (const auto& [from, to] : groupOf)
            map.DeleteAssembly(to);
        throw;
    }
    if (part->UsesProperties())
    {
        // The copies' references to each other name the new copies.
        std::unordered_map<ObjectId, ObjectId> copyOf;
        std::size_t i = 0;
        for (std::uint32_t s = part->FirstSlot(); s != NoSlot; s = part->NextSlot(s), ++i)
            copyOf[part->Slot(s).id] = added[i];
        i = 0;
        for (std::uint32_t s = part->FirstSlot(); s != NoSlot; s = part->NextSlot(s), ++i)
        {
            PropertyList list = part->PropertiesAt(s);
            if (list.empty())
                continue;
            for (Property& p : list)
                if (auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id)
                    ref->id = copyOf.at(ref->id);
            map.SetProperties(added[i], std::move(list));
        }
    }
    return added;
}

} // namespace vel::game
