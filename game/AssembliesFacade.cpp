/*
 * Serves the editor's group operations on whatever map the world holds at the moment of the call.
 * Changes are made by altering a copy of a record and handing it back to the map. Answers that are
 * costly to work out, the copies per link and the open group's objects, are cached against the
 * map's serial and a revision, so a replaced or changed map refreshes them. Linked editing is a
 * sequence: begin records the frames, spread may run repeatedly, end forgets them.
 */
#include "game/AssembliesFacade.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <unordered_set>

#include "game/World.h"

namespace vel::game
{

MapModel& AssembliesFacade::Map() const
{
    return *m_world.Map();
}

edit::AssemblyInfo AssembliesFacade::Info(const AssemblyRecord& a, unsigned copies) const
{
    return {a.id, a.name, a.parent, static_cast<unsigned>(Map().AssemblyMemberCount(a.id)), a.link, copies, a.prefab};
}

// An unlinked group counts as its own single copy. Otherwise one pass counts all links at once,
// and the counts serve until the map or its groups change.
unsigned AssembliesFacade::CopiesOf(std::uint32_t link)
{
    if (!link)
        return 1;
    const MapModel& map = Map();
    if (map.Serial() != m_copiesMap || map.AssembliesRevision() != m_copiesRevision)
    {
        m_copies.clear();
        for (const AssemblyRecord& a : map.Assemblies())
            if (a.link)
                ++m_copies[a.link];
        m_copiesMap = map.Serial();
        m_copiesRevision = map.AssembliesRevision();
    }
    const auto found = m_copies.find(link);
    return found == m_copies.end() ? 1 : found->second;
}

std::vector<edit::AssemblyInfo> AssembliesFacade::GetAssemblies()
{
    std::vector<edit::AssemblyInfo> all;
    for (const AssemblyRecord& a : Map().Assemblies())
        all.push_back(Info(a, CopiesOf(a.link)));
    return all;
}

std::optional<edit::AssemblyInfo> AssembliesFacade::GetAssembly(unsigned id)
{
    const AssemblyRecord* a = Map().FindAssembly(id);
    return a ? std::optional(Info(*a, CopiesOf(a->link))) : std::nullopt;
}

unsigned AssembliesFacade::GroupObjects(const std::vector<unsigned>& ids, unsigned within, const std::string& name)
{
    MapModel& map = Map();
    if (within != NoAssembly && !map.FindAssembly(within))
        return NoAssembly;
    // What goes in: objects directly in `within`, and the groups directly
    // inside it that hold the others.
    std::vector<ObjectId> objects;
    std::vector<AssemblyId> groups;
    std::unordered_set<AssemblyId> seen;
    for (ObjectId id : ids)
    {
        const MapObjectRecord* r = map.Find(id);
        if (!r || !map.AssemblyWithin(r->assembly, within))
            continue;
        // An object deeper down brings in its whole group. With B inside A and A directly inside
        // `within`, objects of both A and B yield A, and `seen` lets it in once.
        if (r->assembly == within)
            objects.push_back(id);
        else if (const AssemblyId below = map.AssemblyBelow(r->assembly, within); seen.insert(below).second)
            groups.push_back(below);
    }
    // Checked before the group is added, so that ids which all drop out leave no empty group
    // behind.
    if (objects.empty() && groups.empty())
        return NoAssembly;
    const AssemblyId made = map.AddAssembly(name, within);
    // Only the parent changes: the objects inside these groups keep their own group and move along
    // with it.
    for (AssemblyId g : groups)
    {
        AssemblyRecord moved = *map.FindAssembly(g);
        moved.parent = made;
        map.SetAssembly(moved);
    }
    for (ObjectId id : objects)
    {
        ObjectLayerState state = MapModel::LayerStateOf(*map.Find(id));
        state.assembly = made;
        map.SetLayerState(id, state);
    }
    return made;
}

void AssembliesFacade::PutInto(const std::vector<unsigned>& ids, unsigned into)
{
    MapModel& map = Map();
    const AssemblyRecord* target = map.FindAssembly(into);
    if (into != NoAssembly && !target)
        return;
    // A linked copy holds objects only: they go in out of their groups.
    const bool flat = target && target->link;
    for (ObjectId id : ids)
    {
        const MapObjectRecord* r = map.Find(id);
        if (!r || r->assembly == into)
            continue;
        // A loose object goes in by itself, while a grouped one takes its outermost group along.
        // The outermost group is left alone if it is the target or contains it, since putting it
        // in would make a cycle. That also covers the second object of a group already moved: its
        // outermost group is then the target or one around it.
        if (r->assembly == NoAssembly || flat)
        {
            ObjectLayerState state = MapModel::LayerStateOf(*r);
            state.assembly = into;
            map.SetLayerState(id, state);
        }
        else if (AssemblyRecord outer = *map.FindAssembly(map.AssemblyBelow(r->assembly, NoAssembly));
                 outer.id != into && !map.AssemblyWithin(into, outer.id))
        {
            outer.parent = into;
            map.SetAssembly(outer);
        }
    }
}

std::vector<unsigned> AssembliesFacade::GetAssembliesObjects(const std::vector<unsigned>& ids)
{
    const MapModel& map = Map();
    const std::unordered_set<AssemblyId> wanted(ids.begin(), ids.end());
    // Each group's answer is kept: one walk up per group, not per object.
    std::unordered_map<AssemblyId, bool> inside;
    // True when the group or one above it is wanted. A wanted id counts even if the map has no
    // record of it; NoAssembly never does, so loose objects stay out.
    const std::function<bool(AssemblyId)> within = [&](AssemblyId a) {
        if (a == NoAssembly)
            return false;
        if (const auto known = inside.find(a); known != inside.end())
            return known->second;
        inside[a] = false; // a cycle ends here
        const AssemblyRecord* record = map.FindAssembly(a);
        const bool in = wanted.count(a) || (record && within(record->parent));
        return inside[a] = in;
    };
    std::vector<unsigned> objects = map.IdsWhere([&](const MapObjectRecord& r) { return within(r.assembly); });
    std::sort(objects.begin(), objects.end());
    return objects;
}

void AssembliesFacade::Ungroup(unsigned id)
{
    Map().DeleteAssembly(id);
}

bool AssembliesFacade::RenameAssembly(unsigned id, const std::string& name)
{
    const AssemblyRecord* a = Map().FindAssembly(id);
    if (!a)
        return false;
    AssemblyRecord renamed = *a;
    renamed.name = name;
    return Map().SetAssembly(renamed);
}

unsigned AssembliesFacade::GetPickedAssembly(unsigned objectId, unsigned open)
{
    return Map().AssemblyBelow(Map().AssemblyOf(objectId), open);
}

std::string AssembliesFacade::NextAssemblyName()
{
    static const std::string base = "Group ";
    std::vector<unsigned> used;
    for (const AssemblyRecord& a : Map().Assemblies())
    {
        unsigned n = 0;
        const char* last = a.name.data() + a.name.size();
        if (a.name.compare(0, base.size(), base) == 0)
        {
            // The whole rest of the name must be a positive number: "Group 12" uses up 12, while
            // "Group 12b", "Group 0" and "Group " use up nothing.
            const auto [end, error] = std::from_chars(a.name.data() + base.size(), last, n);
            if (error == std::errc() && end == last && n > 0)
                used.push_back(n);
        }
    }
    return base + std::to_string(LowestUnused(std::move(used)));
}

void AssembliesFacade::SetOpenAssembly(unsigned id)
{
    m_open = id;
    m_openMap = Map().Serial();
    // No revision matches this, so the next OpenObjects gathers the objects anew.
    m_openRevision = ~0ull;
}

// Null, with `key` untouched, when no group is open, the map was replaced or the group is gone.
// The pointer is to a member that later calls refill, so it should not be kept.
const std::vector<ObjectId>* AssembliesFacade::OpenObjects(std::uint64_t& key)
{
    const MapModel& map = Map();
    if (m_open == NoAssembly || map.Serial() != m_openMap || !map.FindAssembly(m_open))
        return nullptr;
    if (map.Revision() != m_openRevision)
    {
        m_openRevision = map.Revision();
        std::vector<ObjectId> objects = map.AssemblyObjects(m_open);
        std::sort(objects.begin(), objects.end());
        // A new revision alone does not change the key, only a different set of objects does,
        // which spares the caller needless work. The test for zero gives even an empty first group
        // the key 1.
        if (objects != m_openObjects || m_openKey == 0)
        {
            m_openObjects = std::move(objects);
            ++m_openKey;
        }
    }
    key = m_openKey;
    return &m_openObjects;
}

unsigned AssembliesFacade::DuplicateLinked(unsigned id)
{
    MapModel& map = Map();
    const AssemblyRecord* found = map.FindAssembly(id);
    if (!found)
        return NoAssembly;
    for (const AssemblyRecord& a : map.Assemblies())
        if (a.parent == id)
            return NoAssembly; // copies share objects, not groups
    // Held by value, because the map's records are changed and added to below.
    AssemblyRecord original = *found;
    // The first duplication turns a plain group into a linked one; later ones reuse its link.
    if (!original.link)
    {
        original.link = map.NewLink();
        map.SetAssembly(original);
    }
    AssemblyRecord copy = *map.FindAssembly(map.AddAssembly(original.name, original.parent));
    copy.link = original.link;
    copy.prefab = original.prefab;
    map.SetAssembly(copy);
    // Where the original stands: the copy fills itself from it.
    const Transform frame = map.CopyFrame(original.id);
    // Source and copy get the same frame, so the new copy stands exactly on the original.
    map.SpreadCopy(original.id, frame, {{copy.id, frame}});
    return copy.id;
}

// Cuts one copy loose from its link and prefab and resets its frame. Its objects are not touched,
// and the other copies keep their link.
void AssembliesFacade::MakeUnique(unsigned id)
{
    const AssemblyRecord* found = Map().FindAssembly(id);
    if (!found || !found->link)
        return;
    AssemblyRecord unique = *found;
    unique.link = 0;
    unique.prefab.clear();
    unique.frame = Transform{};
    Map().SetAssembly(unique);
}

void AssembliesFacade::BeginLinkedEdit(unsigned id)
{
    // Ends an earlier edit first, so that an id without a link leaves nothing being edited.
    EndLinkedEdit();
    const AssemblyRecord* copy = Map().FindAssembly(id);
    if (!copy || !copy->link)
        return;
    // The frames are taken before the edit, as spreading needs to know where each copy stood then.
    // A copy without a frame is left out and gets no changes.
    const std::unordered_map<AssemblyId, Transform> frames = Map().CopyFrames();
    for (AssemblyId c : Map().LinkedCopies(copy->link))
        if (const auto frame = frames.find(c); frame != frames.end())
            m_frames.emplace_back(c, frame->second);
    m_edited = id;
    m_editedMap = Map().Serial();
}

void AssembliesFacade::SpreadLinkedEdit()
{
    // Ids recorded in one map mean nothing in another, so a replaced map stops the spreading.
    if (m_edited == NoAssembly || Map().Serial() != m_editedMap)
        return;
    const auto edited = std::find_if(m_frames.begin(), m_frames.end(), [&](const auto& f) { return f.first == m_edited; });
    if (edited != m_frames.end())
        Map().SpreadCopy(m_edited, edited->second, m_frames);
}

void AssembliesFacade::EndLinkedEdit()
{
    m_edited = NoAssembly;
    m_frames.clear();
}

} // namespace vel::game
