#include "game/MapMerge.h"

#include <charconv>
#include <cstring>
#include <set>
#include <unordered_map>
#include <type_traits>

#include "game/MapConflicts.h"
#include "game/MapDiff.h"

namespace vel::game
{

namespace
{

template <class T>
bool Same(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, std::string>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof a) == 0;
}

// One field, three ways: a change on one side wins; the same change on
// both is taken once; different changes keep ours and are a conflict,
// told to `apart` with the field's name.
template <class T, class Apart>
T MergeField(const T& base, const T& ours, const T& theirs, const char* field, Apart&& apart)
{
    if (Same(ours, base))
        return theirs;
    if (Same(theirs, base) || Same(ours, theirs))
        return ours;
    apart(field);
    return ours;
}

struct ObjectFields
{
    std::string kind, name;
    Transform transform;
    ObjectLayerState layerState;
    PropertyList properties;
};

// Theirs' groups that took other ids in the merge: theirs' id to the merged one.
using GroupRenumbering = std::unordered_map<AssemblyId, AssemblyId>;

ObjectFields FieldsOf(const MapModel& map, const MapObjectRecord& r, const GroupRenumbering* groups = nullptr)
{
    ObjectFields f{map.KindKey(r), r.name, r.transform, MapModel::LayerStateOf(r),
                   map.UsesProperties() ? map.Properties(r.id) : PropertyList{}};
    if (groups)
        if (const auto to = groups->find(f.layerState.assembly); to != groups->end())
            f.layerState.assembly = to->second;
    return f;
}

bool SameObject(const ObjectFields& a, const ObjectFields& b)
{
    return a.kind == b.kind && a.name == b.name && SameTransform(a.transform, b.transform) &&
           a.layerState == b.layerState && a.properties == b.properties;
}

ConflictSide ObjectSide(ObjectId id, const ObjectFields* f)
{
    ConflictSide side;
    if (f)
    {
        side.present = true;
        side.object = ObjectSnapshot{id, f->kind, f->name, f->transform, 0, 0, f->layerState, f->properties};
    }
    return side;
}

ConflictSide WayPointSide(const WayPointRecord* w)
{
    ConflictSide side;
    if (w)
        side.present = true, side.wayPoint = *w;
    return side;
}

ConflictSide LayerSide(const LayerRecord* l)
{
    ConflictSide side;
    if (l)
        side.present = true, side.layer = *l;
    return side;
}

ConflictSide GroupSide(const AssemblyRecord* g)
{
    ConflictSide side;
    if (g)
        side.present = true, side.group = *g;
    return side;
}

ConflictSide PathSide(const PathRecord* p)
{
    ConflictSide side;
    if (p)
    {
        side.present = true;
        for (const PathNodeRecord& n : p->nodes)
            side.nodes.push_back(n.wayPoint);
    }
    return side;
}

MapConflict Conflict(ConflictOn on, std::uint32_t id, std::string field, ConflictSide base, ConflictSide ours,
                     ConflictSide theirs)
{
    return MapConflict{on, id, std::move(field), {}, std::move(base), std::move(ours), std::move(theirs)};
}

// Each property by name as a field of its own, so that two sides changing
// different properties of one object merge cleanly. The names of the
// values taken from theirs go to `fromTheirs`; a conflict's sides are the
// whole objects.
PropertyList MergeProperties(ObjectId id, const ObjectFields& base, const ObjectFields& ours,
                             const ObjectFields& theirs, std::vector<MapConflict>& conflicts,
                             std::vector<std::string>& fromTheirs)
{
    std::set<std::string> names;
    for (const ObjectFields* f : {&base, &ours, &theirs})
        for (const Property& p : f->properties)
            names.insert(p.name);
    PropertyList merged;
    for (const std::string& name : names)
    {
        const Property* b = FindProperty(base.properties, name);
        const Property* o = FindProperty(ours.properties, name);
        const Property* t = FindProperty(theirs.properties, name);
        const auto same = [](const Property* x, const Property* y) { return x == y || (x && y && *x == *y); };
        const Property* taken = o;
        if (same(o, b) && !same(t, b))
        {
            taken = t;
            fromTheirs.push_back(name);
        }
        else if (!same(t, b) && !same(o, t))
        {
            MapConflict c = Conflict(ConflictOn::Object, id, "property", ObjectSide(id, &base), ObjectSide(id, &ours),
                                     ObjectSide(id, &theirs));
            c.property = name;
            conflicts.push_back(std::move(c));
        }
        if (taken)
            merged.push_back(*taken);
    }
    return merged;
}

// Layers by id, field by field; ours' order, then what theirs added. A
// layer one side deleted goes unless the other changed it.
void MergeLayers(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                 std::vector<MapConflict>& conflicts)
{
    for (const LayerRecord& o : ours.Layers())
    {
        const LayerRecord* b = base.FindLayer(o.id);
        const LayerRecord* t = theirs.FindLayer(o.id);
        const auto conflict = [&](const char* field) {
            conflicts.push_back(Conflict(ConflictOn::Layer, o.id, field, LayerSide(b), LayerSide(&o), LayerSide(t)));
        };
        if (!b)
        {
            if (t && !(*t == o))
                conflict(""); // added by both, differently
            out.InsertLayer(o);
            continue;
        }
        if (!t)
        {
            if (o == *b)
                continue;
            conflict(""); // deleted by theirs, changed by ours: kept
            out.InsertLayer(o);
            continue;
        }
        LayerRecord merged = o;
        merged.name = MergeField(b->name, o.name, t->name, "name", conflict);
        merged.colour = MergeField(b->colour, o.colour, t->colour, "colour", conflict);
        merged.hidden = MergeField(b->hidden, o.hidden, t->hidden, "hidden", conflict);
        merged.locked = MergeField(b->locked, o.locked, t->locked, "locked", conflict);
        out.InsertLayer(merged);
    }
    for (const LayerRecord& t : theirs.Layers())
    {
        if (ours.FindLayer(t.id))
            continue;
        const LayerRecord* b = base.FindLayer(t.id);
        if (!b)
            out.InsertLayer(t);
        else if (!(*b == t)) // deleted by ours, changed by theirs: stays deleted
            conflicts.push_back(Conflict(ConflictOn::Layer, t.id, "", LayerSide(b), LayerSide(nullptr), LayerSide(&t)));
    }
}

// Groups by id, field by field: a field changed on one side is taken;
// changed apart on both, ours is kept and a conflict names the field. A
// group one side deleted goes unless the other changed it. Groups both
// sides made under one id keep ours, and theirs get new ids (returned), as
// objects do.
GroupRenumbering MergeAssemblies(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                                 std::vector<MapConflict>& conflicts)
{
    GroupRenumbering renumbered;
    AssemblyId next = 1;
    for (const MapModel* map : {&base, &ours, &theirs})
        for (const AssemblyRecord& a : map->Assemblies())
            next = std::max(next, a.id + 1);
    std::vector<AssemblyRecord> merged;
    for (const AssemblyRecord& o : ours.Assemblies())
    {
        const AssemblyRecord* b = base.FindAssembly(o.id);
        const AssemblyRecord* t = theirs.FindAssembly(o.id);
        if (b && t)
        {
            const auto apart = [&](const char* field) {
                conflicts.push_back(Conflict(ConflictOn::Group, o.id, field, GroupSide(b), GroupSide(&o), GroupSide(t)));
            };
            AssemblyRecord m = o;
            m.name = MergeField(b->name, o.name, t->name, "name", apart);
            m.parent = MergeField(b->parent, o.parent, t->parent, "group", apart);
            m.link = MergeField(b->link, o.link, t->link, "link", apart);
            m.frame = MergeField(b->frame, o.frame, t->frame, "frame", apart);
            m.prefab = MergeField(b->prefab, o.prefab, t->prefab, "prefab", apart);
            merged.push_back(m);
        }
        else if (!b || !(o == *b)) // added by ours, or changed by ours and deleted by theirs
            merged.push_back(o);
    }
    for (const AssemblyRecord& t : theirs.Assemblies())
    {
        if (const AssemblyRecord* b = base.FindAssembly(t.id); b && !ours.FindAssembly(t.id) && !(t == *b))
            merged.push_back(t); // deleted by ours, changed by theirs
        else if (!b && ours.FindAssembly(t.id))
            renumbered[t.id] = next++;
        else if (!b)
            merged.push_back(t);
    }
    for (const AssemblyRecord& t : theirs.Assemblies())
        if (const auto to = renumbered.find(t.id); to != renumbered.end())
        {
            AssemblyRecord copy = t;
            copy.id = to->second;
            merged.push_back(copy);
        }
    // Links theirs made that ours also made, for other groups: theirs take
    // new numbers.
    std::set<std::uint32_t> baseLinks, oursLinks;
    std::uint32_t nextLink = 1;
    for (const MapModel* map : {&base, &ours, &theirs})
        for (const AssemblyRecord& a : map->Assemblies())
        {
            nextLink = std::max(nextLink, a.link + 1);
            if (map == &base)
                baseLinks.insert(a.link);
            else if (map == &ours)
                oursLinks.insert(a.link);
        }
    std::unordered_map<std::uint32_t, std::uint32_t> theirsLinks;
    for (AssemblyRecord& a : merged)
    {
        const bool fromTheirs = !ours.FindAssembly(a.id) || renumbered.count(a.id);
        if (!a.link || !fromTheirs || baseLinks.count(a.link) || !oursLinks.count(a.link))
            continue;
        const auto [at, added] = theirsLinks.emplace(a.link, nextLink);
        nextLink += added ? 1 : 0;
        a.link = at->second;
    }
    for (AssemblyRecord& a : merged)
        if (const auto to = renumbered.find(a.parent); to != renumbered.end() && !ours.FindAssembly(a.id))
            a.parent = to->second;
    // A group whose group the merge dropped (or that ended up inside
    // itself) sits in the map.
    for (AssemblyRecord a : ParentsFirst(merged))
        if (!out.InsertAssembly(a))
            a.parent = NoAssembly, out.InsertAssembly(a);
    return renumbered;
}

void MergeObjects(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                  std::vector<MapConflict>& conflicts, const GroupRenumbering& theirsGroups)
{
    // The objects of copies the files name by reference are not merged:
    // they are made again from the merged source copies at the end.
    const std::unordered_set<AssemblyId> baseDerived = base.DerivedCopies(), oursDerived = ours.DerivedCopies(),
                                         theirsDerived = theirs.DerivedCopies();
    const auto inBase = [&](ObjectId id) { return OwnRecord(base.Find(id), baseDerived); };
    const auto inOurs = [&](ObjectId id) { return OwnRecord(ours.Find(id), oursDerived); };
    const auto inTheirs = [&](ObjectId id) { return OwnRecord(theirs.Find(id), theirsDerived); };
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
        if (!OwnRecord(&o, oursDerived))
            continue;
        const ObjectFields mine = FieldsOf(ours, o);
        const MapObjectRecord* b = inBase(o.id);
        const MapObjectRecord* t = inTheirs(o.id);
        if (!b)
        {
            // Added by ours; theirs may have added another with this id.
            if (t && !SameObject(mine, FieldsOf(theirs, *t, &theirsGroups)))
                theirsOnlyAdded.emplace_back(t->id, FieldsOf(theirs, *t, &theirsGroups)); // a new id below
            add(o.id, mine);
            continue;
        }
        const ObjectFields old = FieldsOf(base, *b);
        if (!t)
        {
            // Theirs deleted it: gone, unless ours changed it.
            if (SameObject(mine, old))
                continue;
            conflicts.push_back(
                Conflict(ConflictOn::Object, o.id, "", ObjectSide(o.id, &old), ObjectSide(o.id, &mine), {}));
            add(o.id, mine);
            continue;
        }
        const ObjectFields other = FieldsOf(theirs, *t, &theirsGroups);
        const auto conflict = [&](const char* field) {
            conflicts.push_back(Conflict(ConflictOn::Object, o.id, field, ObjectSide(o.id, &old),
                                         ObjectSide(o.id, &mine), ObjectSide(o.id, &other)));
        };
        ObjectFields merged;
        const auto field = [&](const auto& b, const auto& m, const auto& t, const char* name) {
            return MergeField(b, m, t, name, conflict);
        };
        merged.kind = field(old.kind, mine.kind, other.kind, "kind");
        merged.name = field(old.name, mine.name, other.name, "name");
        merged.transform.position =
            field(old.transform.position, mine.transform.position, other.transform.position, "position");
        merged.transform.rotation =
            field(old.transform.rotation, mine.transform.rotation, other.transform.rotation, "rotation");
        merged.transform.scale = field(old.transform.scale, mine.transform.scale, other.transform.scale, "scale");
        merged.layerState.layer = field(old.layerState.layer, mine.layerState.layer, other.layerState.layer, "layer");
        merged.layerState.assembly =
            field(old.layerState.assembly, mine.layerState.assembly, other.layerState.assembly, "group");
        // Hide and lock each on its own: one side hiding, the other locking is no conflict.
        const auto has = [](const ObjectFields& f, std::uint8_t flag) { return (f.layerState.flags & flag) != 0; };
        const bool hidden = field(has(old, ObjectHidden), has(mine, ObjectHidden), has(other, ObjectHidden), "hidden");
        const bool locked = field(has(old, ObjectLocked), has(mine, ObjectLocked), has(other, ObjectLocked), "locked");
        merged.layerState.flags = static_cast<std::uint8_t>((hidden ? ObjectHidden : 0) | (locked ? ObjectLocked : 0));
        std::vector<std::string> fromTheirs;
        merged.properties = MergeProperties(o.id, old, mine, other, conflicts, fromTheirs);
        if (!fromTheirs.empty())
            theirsValues.emplace_back(o.id, std::move(fromTheirs));
        add(o.id, merged);
    }
    // What only theirs has: added by theirs, or deleted by ours.
    for (std::uint32_t s = theirs.FirstSlot(); s != NoSlot; s = theirs.NextSlot(s))
    {
        const MapObjectRecord& t = theirs.Slot(s);
        if (!OwnRecord(&t, theirsDerived))
            continue;
        if (inOurs(t.id))
            continue;
        const MapObjectRecord* b = inBase(t.id);
        if (!b)
            theirsOnlyAdded.emplace_back(t.id, FieldsOf(theirs, t, &theirsGroups));
        else if (const ObjectFields other = FieldsOf(theirs, t, &theirsGroups), old = FieldsOf(base, *b); !SameObject(other, old))
            conflicts.push_back(
                Conflict(ConflictOn::Object, t.id, "", ObjectSide(t.id, &old), {}, ObjectSide(t.id, &other)));
    }
    std::unordered_map<ObjectId, ObjectId> renumbered; // theirs' id to the merged one
    for (auto& [id, fields] : theirsOnlyAdded)
    {
        // Taken ids (by ours, or by a base object either side deleted) give
        // way: theirs gets the next free one.
        const ObjectId theirsId = id;
        if (id == 0 || out.Find(id) || inBase(id))
            id = out.NextObjectId();
        while (inBase(id) || out.Find(id))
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
                // The sides as each holds the object; the map keeps the
                // reference cleared until one is taken.
                const ObjectId id = out.Slot(s).id;
                // A side without the object (one side added it) holds it as
                // the merge does, without the reference: a conflict over one
                // field names the object on all three sides.
                ObjectFields cleared = FieldsOf(out, out.Slot(s));
                std::erase_if(cleared.properties, [&](const Property& q) { return q.name == p.name; });
                const auto sideOf = [&](const MapModel& map) {
                    const MapObjectRecord* r = map.Find(id);
                    const ObjectFields f = r ? FieldsOf(map, *r) : cleared;
                    return ObjectSide(id, &f);
                };
                MapConflict c = Conflict(ConflictOn::Object, id, "property", sideOf(base), sideOf(ours), sideOf(theirs));
                c.property = p.name;
                conflicts.push_back(std::move(c));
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
                    std::vector<MapConflict>& conflicts)
{
    const auto same = [](const WayPointRecord& a, const WayPointRecord& b) {
        return Same(a.position, b.position) && a.parameter == b.parameter;
    };
    for (const WayPointRecord& o : ours.WayPoints())
    {
        const WayPointRecord* b = base.FindWayPoint(o.number);
        const WayPointRecord* t = theirs.FindWayPoint(o.number);
        const auto conflict = [&](const char* field) {
            conflicts.push_back(Conflict(ConflictOn::WayPoint, static_cast<std::uint32_t>(o.number), field,
                                         WayPointSide(b), WayPointSide(&o), WayPointSide(t)));
        };
        if (!b || !t)
        {
            if (b && !t && same(o, *b))
                continue; // deleted by theirs, unchanged by ours
            // Deleted by theirs and changed by ours, or added by both
            // differently: ours kept.
            if ((b && !t) || (t && !same(*t, o)))
                conflict("");
            out.InsertWayPoint(o);
            continue;
        }
        WayPointRecord merged = o;
        merged.position = MergeField(b->position, o.position, t->position, "position", conflict);
        merged.parameter = MergeField(b->parameter, o.parameter, t->parameter, "parameter", conflict);
        out.InsertWayPoint(merged);
    }
    for (const WayPointRecord& t : theirs.WayPoints())
    {
        if (ours.FindWayPoint(t.number))
            continue;
        const WayPointRecord* b = base.FindWayPoint(t.number);
        if (!b)
            out.InsertWayPoint(t);
        else if (!same(t, *b)) // deleted by ours, changed by theirs: stays deleted
            conflicts.push_back(Conflict(ConflictOn::WayPoint, static_cast<std::uint32_t>(t.number), "",
                                         WayPointSide(b), {}, WayPointSide(&t)));
    }
}

void MergePaths(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                std::vector<MapConflict>& conflicts)
{
    const auto& b = base.Paths();
    const auto& o = ours.Paths();
    const auto& t = theirs.Paths();
    // The merged paths, each with the conflict it holds (by the sides' places).
    struct Merged
    {
        const PathRecord* path;
        const char* field = nullptr; // a conflict: "nodes" or "" (deleted by one side)
        const PathRecord *base = nullptr, *ours = nullptr, *theirs = nullptr;
    };
    std::vector<Merged> merged;
    const std::size_t common = std::min({b.size(), o.size(), t.size()});
    for (std::size_t i = 0; i < common; ++i)
    {
        if (SameNodes(o[i], b[i]))
            merged.push_back({&t[i]});
        else if (SameNodes(t[i], b[i]) || SameNodes(o[i], t[i]))
            merged.push_back({&o[i]});
        else
            merged.push_back({&o[i], "nodes", &b[i], &o[i], &t[i]});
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
            merged.push_back({kept, "", &b[i], mine, other});
    }
    for (std::size_t i = b.size(); i < o.size(); ++i)
        merged.push_back({&o[i]});
    for (std::size_t i = b.size(); i < t.size(); ++i)
    {
        const bool same = i < o.size() && SameNodes(o[i], t[i]);
        if (!same)
            merged.push_back({&t[i]});
    }
    for (const Merged& m : merged)
    {
        const std::uint32_t id = out.AddPath();
        for (const PathNodeRecord& n : m.path->nodes)
            out.AppendNodeUnchecked(id, n.wayPoint);
        if (m.field)
            conflicts.push_back(
                Conflict(ConflictOn::Path, id, m.field, PathSide(m.base), PathSide(m.ours), PathSide(m.theirs)));
    }
}

// A node whose waypoint one side deleted brings the waypoint back.
void KeepNodesWhole(const MapModel& base, const MapModel& ours, const MapModel& theirs, MapModel& out,
                    std::vector<MapConflict>& conflicts)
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
        conflicts.push_back(Conflict(ConflictOn::WayPoint, static_cast<std::uint32_t>(number), "",
                                     WayPointSide(base.FindWayPoint(number)), WayPointSide(ours.FindWayPoint(number)),
                                     WayPointSide(theirs.FindWayPoint(number))));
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
    const GroupRenumbering theirsGroups = MergeAssemblies(base, ours, theirs, *result.map, result.conflicts);
    MergeObjects(base, ours, theirs, *result.map, result.conflicts, theirsGroups);
    result.map->ExpandLinkedCopies();
    MergeWayPoints(base, ours, theirs, *result.map, result.conflicts);
    MergePaths(base, ours, theirs, *result.map, result.conflicts);
    KeepNodesWhole(base, ours, theirs, *result.map, result.conflicts);
    return result;
}

} // namespace vel::game
