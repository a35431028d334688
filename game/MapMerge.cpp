#include "game/MapMerge.h"

#include <charconv>
#include <cstring>
#include <set>
#include <unordered_map>
#include <type_traits>

#include "game/MapDiff.h"

namespace vel::game
{

namespace
{

std::string Text(float v)
{
    return NumberText(v);
}

std::string Text(const glm::vec3& v)
{
    return "[" + NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.z) + "]";
}

std::string Text(const glm::quat& q)
{
    return "[" + NumberText(q.x) + ", " + NumberText(q.y) + ", " + NumberText(q.z) + ", " + NumberText(q.w) + "]";
}

std::string Text(const std::string& s)
{
    return "\"" + CappedText(s) + "\"";
}

std::string Text(bool b)
{
    return b ? "true" : "false";
}

template <class T>
    requires std::is_integral_v<T>
std::string Text(T n) // ids and colours
{
    return std::to_string(n);
}

template <class T>
bool Same(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, std::string>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof a) == 0;
}

// One field, three ways: a change on one side wins; the same change on
// both is taken once; different changes keep ours and are a conflict.
template <class T>
T MergeField(const T& base, const T& ours, const T& theirs, const std::string& what, std::vector<std::string>& conflicts)
{
    if (Same(ours, base))
        return theirs;
    if (Same(theirs, base) || Same(ours, theirs))
        return ours;
    conflicts.push_back(what + ": ours " + Text(ours) + ", theirs " + Text(theirs));
    return ours;
}

struct ObjectFields
{
    std::string kind, name;
    Transform transform;
    ObjectLayerState layerState;
    PropertyList properties;
};

ObjectFields FieldsOf(const MapModel& map, const MapObjectRecord& r)
{
    return {map.KindKey(r), r.name, r.transform, MapModel::LayerStateOf(r),
            map.UsesProperties() ? map.Properties(r.id) : PropertyList{}};
}

bool SameObject(const ObjectFields& a, const ObjectFields& b)
{
    return a.kind == b.kind && a.name == b.name && SameTransform(a.transform, b.transform) &&
           a.layerState == b.layerState && a.properties == b.properties;
}

std::string Text(const Property* p)
{
    if (!p)
        return "(none)";
    const std::string value = CappedText(ValueText(p->value));
    return std::string(TypeName(p->Type())) + " " +
           (p->Type() == PropertyType::String || p->Type() == PropertyType::Colour ? "\"" + value + "\"" : value);
}

// Each property by name as a field of its own, so that two sides changing
// different properties of one object merge cleanly. The names of the
// values taken from theirs go to `fromTheirs`.
PropertyList MergeProperties(const PropertyList& base, const PropertyList& ours, const PropertyList& theirs,
                             const std::string& label, std::vector<std::string>& conflicts,
                             std::vector<std::string>& fromTheirs)
{
    std::set<std::string> names;
    for (const PropertyList* list : {&base, &ours, &theirs})
        for (const Property& p : *list)
            names.insert(p.name);
    PropertyList merged;
    for (const std::string& name : names)
    {
        const Property* b = FindProperty(base, name);
        const Property* o = FindProperty(ours, name);
        const Property* t = FindProperty(theirs, name);
        const auto same = [](const Property* x, const Property* y) { return x == y || (x && y && *x == *y); };
        const Property* taken = o;
        if (same(o, b) && !same(t, b))
        {
            taken = t;
            fromTheirs.push_back(name);
        }
        else if (!same(t, b) && !same(o, t))
            conflicts.push_back(label + " property \"" + CappedText(name) + "\": ours " + Text(o) + ", theirs " + Text(t));
        if (taken)
            merged.push_back(*taken);
    }
    return merged;
}

// Layers by id, field by field; ours' order, then what theirs added. A
// layer one side deleted goes unless the other changed it.
void MergeLayers(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                 std::vector<std::string>& conflicts)
{
    for (const LayerRecord& o : ours.Layers())
    {
        const LayerRecord* b = base.FindLayer(o.id);
        const LayerRecord* t = theirs.FindLayer(o.id);
        const std::string label = "layer " + std::to_string(o.id) + " " + Text(o.name);
        if (!b)
        {
            if (t && !(*t == o))
                conflicts.push_back(label + ": added by both sides differently (ours kept)");
            out.InsertLayer(o);
            continue;
        }
        if (!t)
        {
            if (o == *b)
                continue;
            conflicts.push_back(label + ": deleted by theirs, changed by ours (ours kept)");
            out.InsertLayer(o);
            continue;
        }
        LayerRecord merged = o;
        merged.name = MergeField(b->name, o.name, t->name, label + " name", conflicts);
        merged.colour = MergeField(b->colour, o.colour, t->colour, label + " colour", conflicts);
        merged.hidden = MergeField(b->hidden, o.hidden, t->hidden, label + " hidden", conflicts);
        merged.locked = MergeField(b->locked, o.locked, t->locked, label + " locked", conflicts);
        out.InsertLayer(merged);
    }
    for (const LayerRecord& t : theirs.Layers())
    {
        if (ours.FindLayer(t.id))
            continue;
        const LayerRecord* b = base.FindLayer(t.id);
        if (!b)
            out.InsertLayer(t);
        else if (!(*b == t))
            conflicts.push_back("layer " + std::to_string(t.id) + " " + Text(t.name) +
                                ": deleted by ours, changed by theirs (ours kept: deleted)");
    }
}

std::string ObjectLabel(ObjectId id, const std::string& name)
{
    return "object " + std::to_string(id) + " \"" + CappedText(name) + "\"";
}

void MergeObjects(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                  std::vector<std::string>& conflicts)
{
    // Ours first, in its order, merged with what theirs did to each.
    std::vector<std::pair<ObjectId, ObjectFields>> theirsOnlyAdded;
    // An object on a layer the merge dropped goes to the default layer.
    auto add = [&](ObjectId id, const ObjectFields& f) {
        out.InsertObject(id, f.kind, f.name, f.transform, f.layerState);
        if (!f.properties.empty())
            out.LoadProperties(id, f.properties);
    };
    // Values theirs gave, which may name objects theirs added under ids
    // that change below: by object, the names of such properties.
    std::vector<std::pair<ObjectId, std::vector<std::string>>> theirsValues;
    for (std::uint32_t s = ours.FirstSlot(); s != NoSlot; s = ours.NextSlot(s))
    {
        const MapObjectRecord& o = ours.Slot(s);
        const ObjectFields mine = FieldsOf(ours, o);
        const MapObjectRecord* b = base.Find(o.id);
        const MapObjectRecord* t = theirs.Find(o.id);
        const std::string label = ObjectLabel(o.id, o.name);
        if (!b)
        {
            // Added by ours; theirs may have added another with this id.
            if (t && !SameObject(mine, FieldsOf(theirs, *t)))
                theirsOnlyAdded.emplace_back(t->id, FieldsOf(theirs, *t)); // a new id below
            add(o.id, mine);
            continue;
        }
        const ObjectFields old = FieldsOf(base, *b);
        if (!t)
        {
            // Theirs deleted it: gone, unless ours changed it.
            if (SameObject(mine, old))
                continue;
            conflicts.push_back(label + ": deleted by theirs, changed by ours (ours kept)");
            add(o.id, mine);
            continue;
        }
        const ObjectFields other = FieldsOf(theirs, *t);
        ObjectFields merged;
        merged.kind = MergeField(old.kind, mine.kind, other.kind, label + " kind", conflicts);
        merged.name = MergeField(old.name, mine.name, other.name, label + " name", conflicts);
        merged.transform.position =
            MergeField(old.transform.position, mine.transform.position, other.transform.position, label + " position", conflicts);
        merged.transform.rotation =
            MergeField(old.transform.rotation, mine.transform.rotation, other.transform.rotation, label + " rotation", conflicts);
        merged.transform.scale =
            MergeField(old.transform.scale, mine.transform.scale, other.transform.scale, label + " scale", conflicts);
        merged.layerState.layer =
            MergeField(old.layerState.layer, mine.layerState.layer, other.layerState.layer, label + " layer", conflicts);
        // Hide and lock each on its own: one side hiding, the other locking is no conflict.
        const auto has = [](const ObjectFields& f, std::uint8_t flag) { return (f.layerState.flags & flag) != 0; };
        const bool hidden = MergeField(has(old, ObjectHidden), has(mine, ObjectHidden), has(other, ObjectHidden),
                                       label + " hidden", conflicts);
        const bool locked = MergeField(has(old, ObjectLocked), has(mine, ObjectLocked), has(other, ObjectLocked),
                                       label + " locked", conflicts);
        merged.layerState.flags = static_cast<std::uint8_t>((hidden ? ObjectHidden : 0) | (locked ? ObjectLocked : 0));
        std::vector<std::string> fromTheirs;
        merged.properties = MergeProperties(old.properties, mine.properties, other.properties, label, conflicts, fromTheirs);
        if (!fromTheirs.empty())
            theirsValues.emplace_back(o.id, std::move(fromTheirs));
        add(o.id, merged);
    }
    // What only theirs has: added by theirs, or deleted by ours.
    for (std::uint32_t s = theirs.FirstSlot(); s != NoSlot; s = theirs.NextSlot(s))
    {
        const MapObjectRecord& t = theirs.Slot(s);
        if (ours.Find(t.id))
            continue;
        const MapObjectRecord* b = base.Find(t.id);
        if (!b)
            theirsOnlyAdded.emplace_back(t.id, FieldsOf(theirs, t));
        else if (!SameObject(FieldsOf(theirs, t), FieldsOf(base, *b)))
            conflicts.push_back(ObjectLabel(t.id, t.name) + ": deleted by ours, changed by theirs (ours kept: deleted)");
    }
    std::unordered_map<ObjectId, ObjectId> renumbered; // theirs' id to the merged one
    for (auto& [id, fields] : theirsOnlyAdded)
    {
        // Taken ids (by ours, or by a base object either side deleted) give
        // way: theirs gets the next free one.
        const ObjectId theirsId = id;
        if (id == 0 || out.Find(id) || base.Find(id))
            id = out.NextObjectId();
        while (base.Find(id) || out.Find(id))
            ++id;
        if (theirsId)
            renumbered[theirsId] = id;
        add(id, fields);
        std::vector<std::string> names;
        for (const Property& p : fields.properties)
            names.push_back(p.name);
        theirsValues.emplace_back(id, std::move(names));
    }
    // Theirs' references follow its objects to their merged ids; a
    // reference to an object the merge does not hold is cleared.
    for (const auto& [id, names] : theirsValues)
    {
        PropertyList list = out.Properties(id);
        bool changed = false;
        for (Property& p : list)
        {
            auto* ref = std::get_if<ObjectRef>(&p.value);
            if (!ref || !ref->id || !std::binary_search(names.begin(), names.end(), p.name))
                continue;
            if (const auto to = renumbered.find(ref->id); to != renumbered.end() && to->second != ref->id)
                ref->id = to->second, changed = true;
        }
        if (changed)
            out.LoadProperties(id, list);
    }
    std::vector<std::pair<ObjectId, PropertyList>> dangling;
    out.PropertyTable().ForEachSlotWith([&](std::uint32_t s) {
        PropertyList list = out.PropertiesAt(s);
        bool changed = false;
        for (Property& p : list)
        {
            auto* ref = std::get_if<ObjectRef>(&p.value);
            if (ref && ref->id && !out.Find(ref->id))
            {
                conflicts.push_back(ObjectLabel(out.Slot(s).id, out.Slot(s).name) + " property \"" +
                                    CappedText(p.name) + "\": refers to object " + std::to_string(ref->id) +
                                    ", which the merge removed (cleared)");
                ref->id = 0;
                changed = true;
            }
        }
        if (changed)
            dangling.emplace_back(out.Slot(s).id, std::move(list));
    });
    for (const auto& [id, list] : dangling)
        out.LoadProperties(id, list);
}

void MergeWayPoints(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                    std::vector<std::string>& conflicts)
{
    for (const WayPointRecord& o : ours.WayPoints())
    {
        const WayPointRecord* b = base.FindWayPoint(o.number);
        const WayPointRecord* t = theirs.FindWayPoint(o.number);
        const std::string label = "waypoint " + std::to_string(o.number);
        if (!b || !t)
        {
            if (b && !t && Same(o.position, b->position) && o.parameter == b->parameter)
                continue; // deleted by theirs, unchanged by ours
            if (b && !t)
                conflicts.push_back(label + ": deleted by theirs, changed by ours (ours kept)");
            else if (t && (!Same(t->position, o.position) || t->parameter != o.parameter))
                conflicts.push_back(label + ": added by both with different values (ours kept)");
            out.InsertWayPoint(o);
            continue;
        }
        WayPointRecord merged = o;
        merged.position = MergeField(b->position, o.position, t->position, label + " position", conflicts);
        const float parameter = MergeField(b->parameter, o.parameter, t->parameter, label + " parameter", conflicts);
        merged.parameter = parameter;
        out.InsertWayPoint(merged);
    }
    for (const WayPointRecord& t : theirs.WayPoints())
    {
        if (ours.FindWayPoint(t.number))
            continue;
        const WayPointRecord* b = base.FindWayPoint(t.number);
        if (!b)
            out.InsertWayPoint(t);
        else if (!Same(t.position, b->position) || t.parameter != b->parameter)
            conflicts.push_back("waypoint " + std::to_string(t.number) +
                                ": deleted by ours, changed by theirs (ours kept: deleted)");
    }
}

void MergePaths(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                std::vector<std::string>& conflicts)
{
    const auto& b = base.Paths();
    const auto& o = ours.Paths();
    const auto& t = theirs.Paths();
    std::vector<const PathRecord*> merged;
    const std::size_t common = std::min({b.size(), o.size(), t.size()});
    for (std::size_t i = 0; i < common; ++i)
    {
        const std::string label = "path " + std::to_string(i + 1);
        if (SameNodes(o[i], b[i]))
            merged.push_back(&t[i]);
        else if (SameNodes(t[i], b[i]) || SameNodes(o[i], t[i]))
            merged.push_back(&o[i]);
        else
        {
            // What each side did to the base's nodes, not both lists whole.
            conflicts.push_back(label + ": ours " + NodeChangeText(b[i], o[i]) + "; theirs " +
                                NodeChangeText(b[i], t[i]));
            merged.push_back(&o[i]);
        }
    }
    // Beyond the paths all three have: a path deleted on one side stays
    // deleted when the other left it as it was; additions are kept, ours
    // first, and one that both added alike only once.
    for (std::size_t i = common; i < b.size(); ++i)
    {
        const PathRecord* mine = i < o.size() ? &o[i] : nullptr;
        const PathRecord* other = i < t.size() ? &t[i] : nullptr;
        const PathRecord* kept = mine ? mine : other;
        if (kept && !SameNodes(*kept, b[i]))
        {
            conflicts.push_back("path " + std::to_string(i + 1) + ": deleted by one side, changed by the other (kept)");
            merged.push_back(kept);
        }
    }
    for (std::size_t i = b.size(); i < o.size(); ++i)
        merged.push_back(&o[i]);
    for (std::size_t i = b.size(); i < t.size(); ++i)
    {
        const bool same = i < o.size() && SameNodes(o[i], t[i]);
        if (!same)
            merged.push_back(&t[i]);
    }
    for (const PathRecord* p : merged)
    {
        const std::uint32_t id = out.AddPath();
        for (const PathNodeRecord& n : p->nodes)
            out.AppendNodeUnchecked(id, n.wayPoint);
    }
}

// A node whose waypoint one side deleted brings the waypoint back.
void KeepNodesWhole(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                    std::vector<std::string>& conflicts)
{
    std::set<int> missing;
    for (const PathRecord& p : out.Paths())
        for (const PathNodeRecord& n : p.nodes)
            if (!out.FindWayPoint(n.wayPoint))
                missing.insert(n.wayPoint);
    for (int number : missing)
    {
        const WayPointRecord* w = ours.FindWayPoint(number);
        w = w ? w : theirs.FindWayPoint(number);
        w = w ? w : base.FindWayPoint(number);
        if (w)
            out.InsertWayPoint(*w);
        conflicts.push_back("waypoint " + std::to_string(number) + ": deleted by one side, used by a path of the other (kept)");
    }
}

} // namespace

MergeResult MergeMaps(const MapModel& base, const MapModel& ours, const MapModel& theirs,
                      std::shared_ptr<const LibraryData> library)
{
    MergeResult result;
    result.map = std::make_unique<MapModel>(std::move(library));
    result.map->Reserve(ours.ObjectCount() + theirs.ObjectCount() / 16);
    MergeLayers(base, ours, theirs, *result.map, result.conflicts);
    MergeObjects(base, ours, theirs, *result.map, result.conflicts);
    MergeWayPoints(base, ours, theirs, *result.map, result.conflicts);
    MergePaths(base, ours, theirs, *result.map, result.conflicts);
    KeepNodesWhole(base, ours, theirs, *result.map, result.conflicts);
    return result;
}

} // namespace vel::game
