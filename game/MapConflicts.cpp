/*
 * Keeps a map's list of merge conflicts and turns a conflict into text for people. The list holds
 * shared pointers to const records, so a conflict can leave through RemoveConflict and come back
 * through RestoreConflict as the same record. Each change to the list raises m_conflictsRevision
 * and then calls RecordChange. ConflictLine joins the subject, the field and the three sides'
 * values; ConflictValueText picks a writer by the kind of item, and that writer picks the value by
 * the field's name.
 */
#include "game/MapConflicts.h"

#include <algorithm>
#include <cstring>

#include "game/MapDiff.h"
#include "game/MapNumbers.h"

namespace vel::game
{

const char* ConflictOnName(ConflictOn on)
{
    switch (on)
    {
    case ConflictOn::Object: return "object";
    case ConflictOn::WayPoint: return "waypoint";
    case ConflictOn::Path: return "path";
    case ConflictOn::Layer: return "layer";
    case ConflictOn::Group: return "group";
    }
    return "object";
}

// A name counts only for its own kind of item: "locked" holds for an object or a layer but not for
// a waypoint. A name added here also needs a branch in the matching ...ValueText function below,
// or its value is written as if the conflict were about the whole item.
bool IsConflictField(ConflictOn on, const std::string& field)
{
    static const char* const objectFields[] = {"kind",  "name",   "position", "rotation", "scale",
                                               "layer", "hidden", "locked",   "property", "group"};
    static const char* const wayPointFields[] = {"position", "parameter"};
    static const char* const pathFields[] = {"nodes"};
    static const char* const layerFields[] = {"name", "colour", "hidden", "locked"};
    static const char* const groupFields[] = {"name", "group", "link", "frame", "prefab"};
    const auto in = [&](const auto& names) {
        return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return field == n; });
    };
    // An empty field stands for the item as a whole, which fits each kind of item.
    if (field.empty())
        return true;
    switch (on)
    {
    case ConflictOn::Object: return in(objectFields);
    case ConflictOn::WayPoint: return in(wayPointFields);
    case ConflictOn::Path: return in(pathFields);
    case ConflictOn::Layer: return in(layerFields);
    case ConflictOn::Group: return in(groupFields);
    }
    return false;
}

std::size_t PlaceOfPath(const std::vector<PathRecord>& paths, std::uint32_t id)
{
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i].id == id)
            return i + 1;
    return 0;
}

// The map's list of conflicts.

void MapModel::LoadConflicts(std::vector<MapConflict> conflicts)
{
    m_conflicts.clear();
    // Each conflict is moved into a shared const record of its own, so later holders of the
    // pointer see the same unchanging conflict. Unlike RemoveConflict, loading sends nothing
    // through Tell.
    for (MapConflict& c : conflicts)
        m_conflicts.push_back(std::make_shared<const MapConflict>(std::move(c)));
    ++m_conflictsRevision;
    RecordChange();
}

void MapModel::RemoveConflict(std::size_t index)
{
    // An index past the end changes nothing, not even the revision.
    if (index >= m_conflicts.size())
        return;
    // Told before the erase, while m_conflicts[index] is still the settled conflict; afterwards
    // that index would hold the next one, or none.
    Tell(ConflictSettled{m_conflicts[index], index});
    m_conflicts.erase(m_conflicts.begin() + static_cast<std::ptrdiff_t>(index));
    ++m_conflictsRevision;
    RecordChange();
}

void MapModel::RestoreConflict(std::shared_ptr<const MapConflict> conflict, std::size_t index)
{
    // The list may be shorter than when the conflict left it: index 5 in a list of 2 becomes 2,
    // which appends. Without the clamp the iterator would point past the end.
    index = std::min(index, m_conflicts.size());
    m_conflicts.insert(m_conflicts.begin() + static_cast<std::ptrdiff_t>(index), std::move(conflict));
    ++m_conflictsRevision;
    RecordChange();
}

namespace
{

std::string Quoted(const std::string& text)
{
    return "\"" + CappedText(text) + "\"";
}

std::string YesNo(bool b)
{
    return b ? "yes" : "no";
}

std::string NodesOf(const std::vector<int>& numbers)
{
    // A throwaway path lets NodesText do the writing, with its limit on how many nodes are shown.
    // NodesText reads only the waypoint numbers, so the other member can be 0.
    PathRecord path;
    for (int n : numbers)
        path.nodes.push_back({0, n});
    return NodesText(path);
}

const Property* PropertyOf(const ConflictSide& side, const std::string& name)
{
    return FindProperty(side.object.properties, name);
}

std::string ObjectValueText(const MapConflict& c, const ConflictSide& s)
{
    const ObjectSnapshot& o = s.object;
    if (c.field == "kind")
        return CappedText(o.kind);
    if (c.field == "name")
        return Quoted(o.name);
    if (c.field == "position")
        return PointText(o.transform.position);
    if (c.field == "rotation")
        return AnglesText(o.transform.rotation);
    if (c.field == "scale")
        return PointText(o.transform.scale);
    if (c.field == "layer")
        return "layer " + std::to_string(o.layerState.layer);
    if (c.field == "group")
        return o.layerState.assembly ? "group " + std::to_string(o.layerState.assembly) : "no group";
    // The mask leaves a nonzero number when the flag is set, and the conversion to bool makes that
    // "yes".
    if (c.field == "hidden")
        return YesNo(o.layerState.flags & ObjectHidden);
    if (c.field == "locked")
        return YesNo(o.layerState.flags & ObjectLocked);
    if (c.field == "property")
    {
        // A side can have the object yet lack this property, so the lookup may give null.
        const Property* p = PropertyOf(s, c.property);
        return p ? PropertyText(*p) : "(none)";
    }
    // With no field named, the object is summed up by name, kind and position.
    return Quoted(o.name) + " " + CappedText(o.kind) + " at " + PointText(o.transform.position);
}

std::string WayPointValueText(const MapConflict& c, const ConflictSide& s)
{
    if (c.field == "position")
        return PointText(s.wayPoint.position);
    if (c.field == "parameter")
        return NumberText(s.wayPoint.parameter);
    return "at " + PointText(s.wayPoint.position) + ", parameter " + NumberText(s.wayPoint.parameter);
}

std::string LayerValueText(const MapConflict& c, const ConflictSide& s)
{
    if (c.field == "name")
        return Quoted(s.layer.name);
    if (c.field == "colour")
        return reading::ColourText(s.layer.colour);
    if (c.field == "hidden")
        return YesNo(s.layer.hidden);
    if (c.field == "locked")
        return YesNo(s.layer.locked);
    return Quoted(s.layer.name) + " " + reading::ColourText(s.layer.colour);
}

std::string GroupValueText(const MapConflict& c, const ConflictSide& s)
{
    const AssemblyRecord& g = s.group;
    if (c.field == "group")
        return g.parent ? "group " + std::to_string(g.parent) : std::string("no group");
    if (c.field == "link")
        return g.link ? "link " + std::to_string(g.link) : std::string("no link");
    if (c.field == "frame")
        return PointText(g.frame.position);
    if (c.field == "prefab")
        return g.prefab.empty() ? std::string("no prefab") : Quoted(g.prefab);
    // Serves both the "name" field and a conflict over the whole group.
    return Quoted(g.name);
}

} // namespace

std::string ConflictSubjectText(const MapConflict& c, const MapModel& map)
{
    // Named as the side that still has it names it.
    const ConflictSide& named = c.ours.present ? c.ours : c.theirs.present ? c.theirs : c.base;
    const std::string id = std::to_string(c.id);
    switch (c.on)
    {
    case ConflictOn::Object: return "object " + id + " " + Quoted(named.object.name);
    case ConflictOn::WayPoint: return "waypoint " + id;
    case ConflictOn::Path:
    {
        // The conflict keeps the path's id, while people know a path by its place, so the place is
        // looked up in the map as it stands now.
        const std::size_t place = PlaceOfPath(map.Paths(), c.id);
        return place ? "path " + std::to_string(place) : std::string("a path the map no longer has");
    }
    case ConflictOn::Layer: return "layer " + id + " " + Quoted(named.layer.name);
    case ConflictOn::Group: return "group " + id + " " + Quoted(named.group.name);
    }
    return {};
}

std::string ConflictFieldText(const MapConflict& c)
{
    if (c.field == "property")
        return "property " + Quoted(c.property);
    return c.field.empty() ? std::string("whole") : c.field;
}

std::string ConflictValueText(const MapConflict& c, const ConflictSide& side)
{
    // An absent side reads "deleted" only if the base had the item. When both sides added it, the
    // base itself reads "(none)".
    if (!side.present)
        return c.base.present ? "deleted" : "(none)";
    switch (c.on)
    {
    case ConflictOn::Object: return ObjectValueText(c, side);
    case ConflictOn::WayPoint: return WayPointValueText(c, side);
    case ConflictOn::Path: return NodesOf(side.nodes);
    case ConflictOn::Layer: return LayerValueText(c, side);
    case ConflictOn::Group: return GroupValueText(c, side);
    }
    return {};
}

std::string ConflictLine(const MapConflict& c, const MapModel& map)
{
    std::string line = ConflictSubjectText(c, map);
    // A conflict over the whole item goes straight to the values, as in: waypoint 4: base at (1,
    // 0, 2), parameter 0, ours deleted, theirs at (3, 0, 2), parameter 0.
    if (!c.field.empty())
        line += " " + ConflictFieldText(c);
    line += ": base " + ConflictValueText(c, c.base) + ", ours " + ConflictValueText(c, c.ours) + ", theirs " +
            ConflictValueText(c, c.theirs);
    return line;
}

} // namespace vel::game
