/*
 * Settles conflicts recorded in a map by writing the values of one chosen side into it.
 * SettleConflict hands the side to the helper for the kind of item, and drops the conflict from
 * the map's list when the helper returns an empty string; any other text is the reason for a
 * refusal, and the conflict stays. A conflict covers either one named field or, with an empty
 * field, the whole item, which may then be added or deleted.
 */
#include <algorithm>

#include "game/MapConflicts.h"

namespace vel::game
{

namespace
{

// Whether settling `c` sets `field`: its own field, or every field of the item.
bool Takes(const MapConflict& c, const char* field)
{
    return c.field.empty() || c.field == field;
}

// Why `list` cannot be an object's properties in `map` ("" when it can):
// every reference must name an object the map holds, or the object itself.
std::string ReferencesRefusal(const MapModel& map, ObjectId self, const PropertyList& list)
{
    for (const Property& p : list)
    {
        const auto* ref = std::get_if<ObjectRef>(&p.value);
        // A reference of 0 points at nothing and passes. The object itself passes too, as it may
        // not be inserted yet.
        if (ref && ref->id && ref->id != self && !map.Find(ref->id))
            return "property \"" + p.name + "\" would refer to object " + std::to_string(ref->id) +
                   ", which the map does not hold";
    }
    return {};
}

std::string SettleObject(MapModel& map, const MapConflict& c, const ConflictSide& side)
{
    const MapObjectRecord* r = map.Find(c.id);
    const ObjectSnapshot& o = side.object;
    if (c.field.empty() && !side.present)
    {
        // An object already gone needs no deletion, and the conflict counts as settled.
        if (r)
            map.DeleteObject(c.id);
        return {};
    }
    if (!side.present)
        return "this side has no such object";
    // One field cannot be put on a deleted object; a whole-item conflict goes on and inserts it
    // below.
    if (!r && !c.field.empty())
        return "object " + std::to_string(c.id) + " is no longer in the map";
    // Asked only when the layer is taken, so a conflict over the name, say, is not refused for it.
    if (!map.FindLayer(o.layerState.layer) && (Takes(c, "layer")))
        return "layer " + std::to_string(o.layerState.layer) + " is not in the map";
    if (o.layerState.assembly != NoAssembly && !map.FindAssembly(o.layerState.assembly) && Takes(c, "group"))
        return "group " + std::to_string(o.layerState.assembly) + " is not in the map";
    if (Takes(c, "property"))
    {
        // The list starts from what the map has now, so taking one property leaves the others
        // alone. A property the side lacks is erased, and a whole-item conflict replaces the list.
        PropertyList list = r ? map.Properties(c.id) : PropertyList{};
        if (c.field.empty())
            list = o.properties;
        else if (const Property* p = FindProperty(o.properties, c.property))
            PutProperty(list, *p);
        else
            std::erase_if(list, [&](const Property& p) { return p.name == c.property; });
        // Checked before the insertion, so a refusal leaves no half-made object behind.
        if (std::string why = ReferencesRefusal(map, c.id, list); !why.empty())
            return why;
        if (!r)
        {
            map.InsertObject(c.id, o.kind, o.name, o.transform, o.layerState);
            r = map.Find(c.id);
        }
        map.SetProperties(c.id, list);
        if (!c.field.empty())
            return {};
    }
    // Both start as the map's present values, so fields not taken are written back unchanged at
    // the end.
    Transform t = r->transform;
    ObjectLayerState state = MapModel::LayerStateOf(*r);
    const auto flag = [&](std::uint8_t bit) {
        // Copies the one bit from the side and keeps the rest: with flags 5 and bit 2, a side that
        // has the bit gives 7, one without it leaves 5.
        state.flags = static_cast<std::uint8_t>((state.flags & ~bit) | (o.layerState.flags & bit));
    };
    if (Takes(c, "kind"))
        map.SetKind(c.id, o.kind);
    if (Takes(c, "name"))
        map.SetName(c.id, o.name);
    if (Takes(c, "position"))
        t.position = o.transform.position;
    if (Takes(c, "rotation"))
        t.rotation = o.transform.rotation;
    if (Takes(c, "scale"))
        t.scale = o.transform.scale;
    if (Takes(c, "layer"))
        state.layer = o.layerState.layer;
    if (Takes(c, "group"))
        state.assembly = o.layerState.assembly;
    if (Takes(c, "hidden"))
        flag(ObjectHidden);
    if (Takes(c, "locked"))
        flag(ObjectLocked);
    map.SetTransform(c.id, t);
    map.SetLayerState(c.id, state);
    return {};
}

std::string SettleWayPoint(MapModel& map, const MapConflict& c, const ConflictSide& side)
{
    const int number = static_cast<int>(c.id);
    const WayPointRecord* w = map.FindWayPoint(number);
    if (!side.present)
    {
        if (!w)
            return {};
        // Refused while a path still goes through it; the conflict stays and can be settled once
        // no path does.
        if (map.IsUsedByPath(number))
            return "waypoint " + std::to_string(number) + " is still used by a path";
        map.DeleteWayPoint(number);
        return {};
    }
    WayPointRecord next = w ? *w : side.wayPoint;
    if (Takes(c, "position"))
        next.position = side.wayPoint.position;
    if (Takes(c, "parameter"))
        next.parameter = side.wayPoint.parameter;
    if (!w)
    {
        if (!c.field.empty())
            return "waypoint " + std::to_string(number) + " is no longer in the map";
        next.number = number;
        map.InsertWayPoint(next);
    }
    else
        map.SetWayPoint(number, next.position, next.parameter);
    return {};
}

// A path is taken whole: `field` is not looked at, and the side's waypoints replace all the nodes.
// No node is touched until every waypoint is known to exist, since they are appended unchecked.
std::string SettlePath(MapModel& map, const MapConflict& c, const ConflictSide& side)
{
    const PathRecord* path = c.id ? map.FindPath(c.id) : nullptr;
    if (!side.present)
    {
        if (path)
            map.DeletePath(c.id);
        return {};
    }
    for (int n : side.nodes)
        if (!map.FindWayPoint(n))
            return "the path goes through waypoint " + std::to_string(n) + ", which the map does not have";
    std::uint32_t id = c.id;
    // A path that is gone comes back under the id AddPath gives, which need not be the old one.
    if (!path)
        id = map.AddPath();
    else
    {
        // Copied, since RemoveNode works on the path whose nodes are being walked.
        const std::vector<PathNodeRecord> nodes = path->nodes;
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
            map.RemoveNode(id, it->id);
    }
    for (int n : side.nodes)
        map.AppendNodeUnchecked(id, n);
    return {};
}

std::string SettleLayer(MapModel& map, const MapConflict& c, const ConflictSide& side)
{
    const LayerId id = static_cast<LayerId>(c.id);
    const LayerRecord* layer = map.FindLayer(id);
    if (!side.present)
    {
        // Its objects go to the default layer, as when a person deletes it.
        if (layer && id != DefaultLayer)
            map.DeleteLayer(id);
        return {};
    }
    LayerRecord next = layer ? *layer : side.layer;
    if (Takes(c, "name"))
        next.name = side.layer.name;
    if (Takes(c, "colour"))
        next.colour = side.layer.colour;
    if (Takes(c, "hidden"))
        next.hidden = side.layer.hidden;
    if (Takes(c, "locked"))
        next.locked = side.layer.locked;
    next.id = id;
    if (layer)
        map.SetLayer(next);
    else if (!c.field.empty())
        return "layer " + std::to_string(id) + " is no longer in the map";
    else
        map.InsertLayer(next);
    return {};
}

std::string SettleGroup(MapModel& map, const MapConflict& c, const ConflictSide& side)
{
    const AssemblyRecord* group = map.FindAssembly(c.id);
    if (!side.present)
    {
        // Its members go to the group around it, as when a person ungroups.
        if (group)
            map.DeleteAssembly(c.id);
        return {};
    }
    // Unlike the other kinds, a group that is gone is refused even for a whole-item conflict and
    // is not added back.
    if (!group)
        return "group " + std::to_string(c.id) + " is no longer in the map";
    AssemblyRecord next = *group;
    if (Takes(c, "name"))
        next.name = side.group.name;
    if (Takes(c, "group"))
        next.parent = side.group.parent;
    if (Takes(c, "link"))
        next.link = side.group.link;
    if (Takes(c, "frame"))
        next.frame = side.group.frame;
    if (Takes(c, "prefab"))
        next.prefab = side.group.prefab;
    if (!map.SetAssembly(next))
        return "group " + std::to_string(next.parent) + " is not in the map, or holds this one";
    return {};
}

} // namespace

std::string SettleConflict(MapModel& map, std::size_t index, ConflictTake take)
{
    if (index >= map.Conflicts().size())
        return "there is no such conflict";
    // Held: settling may change the list.
    const std::shared_ptr<const MapConflict> held = map.Conflicts()[index];
    const MapConflict& c = *held;
    const ConflictSide& side = c.Side(take);
    std::string why;
    switch (c.on)
    {
    case ConflictOn::Object: why = SettleObject(map, c, side); break;
    case ConflictOn::WayPoint: why = SettleWayPoint(map, c, side); break;
    case ConflictOn::Path: why = SettlePath(map, c, side); break;
    case ConflictOn::Layer: why = SettleLayer(map, c, side); break;
    case ConflictOn::Group: why = SettleGroup(map, c, side); break;
    }
    if (!why.empty())
        return ConflictSubjectText(c, map) + ": " + why;
    map.RemoveConflict(index);
    return {};
}

std::vector<std::string> SettleAllConflicts(MapModel& map, ConflictTake take)
{
    std::vector<std::string> refused;
    std::size_t index = 0;
    while (index < map.Conflicts().size())
    {
        std::string why = SettleConflict(map, index, take);
        // A settled conflict has left the list, so the next one now stands at `index`; only a
        // refusal steps on. With A, B and C where B is refused, A goes at 0, B stays at 0 and C
        // goes at 1.
        if (why.empty())
            continue;
        refused.push_back(std::move(why));
        ++index;
    }
    return refused;
}

} // namespace vel::game
