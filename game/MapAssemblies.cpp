// The map's groups: objects and groups gathered to be picked and moved as one.
#include <unordered_set>

#include "game/MapModel.h"

namespace vel::game
{

// Each record not yet listed is followed up through its parents, and that chain is written out
// backwards, outermost first. Given 3 (parent 2), 2 (parent 1) and 1 in that order, the first pass
// collects 3, 2, 1 and lists 1, 2, 3; the later passes add nothing. A parent that is not among the
// records ends the walk, so its child counts as outermost.
std::vector<AssemblyRecord> ParentsFirst(const std::vector<AssemblyRecord>& assemblies)
{
    std::unordered_map<AssemblyId, const AssemblyRecord*> byId;
    for (const AssemblyRecord& a : assemblies)
        byId[a.id] = &a;
    std::unordered_set<AssemblyId> done;
    std::vector<AssemblyRecord> ordered;
    ordered.reserve(assemblies.size());
    std::vector<const AssemblyRecord*> chain;
    for (const AssemblyRecord& a : assemblies)
    {
        // The unlisted ancestors, innermost first; a cycle stops the walk.
        chain.clear();
        for (const AssemblyRecord* at = &a; at && !done.count(at->id) && chain.size() <= assemblies.size();)
        {
            chain.push_back(at);
            const auto parent = byId.find(at->parent);
            at = parent == byId.end() ? nullptr : parent->second;
        }
        // A walk round a cycle can put the same record in the chain twice; the insert lets only
        // its first appearance through.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (done.insert((*it)->id).second)
                ordered.push_back(**it);
    }
    return ordered;
}

const AssemblyRecord* MapModel::FindAssembly(AssemblyId id) const
{
    const std::size_t place = AssemblyPlace(id);
    return place < m_assemblies.size() ? &m_assemblies[place] : nullptr;
}

// An unknown id gives the list's size, one past the last place, and callers test for that.
std::size_t MapModel::AssemblyPlace(AssemblyId id) const
{
    const auto found = m_assemblyPlace.find(id);
    return found == m_assemblyPlace.end() ? m_assemblies.size() : found->second;
}

AssemblyId MapModel::AddAssembly(const std::string& name, AssemblyId parent)
{
    if (parent != NoAssembly && !FindAssembly(parent))
        throw zep::Error("group " + std::to_string(parent) + " is not in the map");
    // Ids have 32 bits and 0 means no group, so the limit stays below the number of ids there are.
    if (m_assemblies.size() >= 0xFFFFFFFEu)
        throw MapFullError("the map holds as many groups as it can number");
    std::vector<AssemblyId> used;
    used.reserve(m_assemblies.size());
    for (const AssemblyRecord& a : m_assemblies)
        used.push_back(a.id);
    const AssemblyRecord assembly{LowestUnused(std::move(used)), name, parent};
    RestoreAssembly(assembly, m_assemblies.size());
    return assembly.id;
}

// Refuses what RestoreAssembly would mend or pass over: a parent has to be in the map before its
// children, the order ParentsFirst gives.
bool MapModel::InsertAssembly(const AssemblyRecord& assembly)
{
    if (assembly.id == NoAssembly || FindAssembly(assembly.id) ||
        (assembly.parent != NoAssembly && !FindAssembly(assembly.parent)))
        return false;
    RestoreAssembly(assembly, m_assemblies.size());
    return true;
}

void MapModel::RestoreAssembly(const AssemblyRecord& assembly, std::size_t index)
{
    if (assembly.id == NoAssembly || FindAssembly(assembly.id))
        return;
    // A parent that is gone is cleared in the copy, so the list, the reported change and the
    // member counts all agree on a group at the top level.
    AssemblyRecord placed = assembly;
    if (placed.parent != NoAssembly && !FindAssembly(placed.parent))
        placed.parent = NoAssembly;
    index = std::min(index, m_assemblies.size());
    m_assemblies.insert(m_assemblies.begin() + static_cast<std::ptrdiff_t>(index), placed);
    // Groups from the insertion on have shifted by one. Inserting at 1 into a list of three
    // rewrites places 1, 2 and 3.
    for (std::size_t i = index; i < m_assemblies.size(); ++i)
        m_assemblyPlace[m_assemblies[i].id] = i;
    // A new group starts at zero and stays, since only a count that falls to zero deletes a group.
    m_assemblyMembers[placed.id] = 0;
    Tell(AssemblyAdded{placed, index});
    if (placed.parent != NoAssembly)
        ++m_assemblyMembers[placed.parent];
    ++m_assembliesRevision;
    RecordChange();
}

bool MapModel::SetAssembly(const AssemblyRecord& wanted)
{
    const std::size_t place = AssemblyPlace(wanted.id);
    if (place == m_assemblies.size())
        return false;
    // AssemblyWithin also holds for a group and itself, so this refuses a group as its own parent
    // as well as longer cycles: with 2 inside 1, giving 1 the parent 2 is turned down.
    if (wanted.parent != NoAssembly && (!FindAssembly(wanted.parent) || AssemblyWithin(wanted.parent, wanted.id)))
        return false;
    const AssemblyRecord before = m_assemblies[place];
    if (before == wanted)
        return true;
    Tell(AssemblyChanged{before, wanted});
    m_assemblies[place] = wanted;
    if (before.parent != wanted.parent)
    {
        // The new parent gains before the old one loses, because the loss can delete groups
        // upwards. Say P is the only member of G and X, the only member of P, moves to G: G goes
        // to 2, P empties and is deleted, G returns to 1. The other way round G would reach 0 and
        // be deleted with X moving into it.
        if (wanted.parent != NoAssembly)
            ++m_assemblyMembers[wanted.parent];
        CountAssemblyMember(before.parent, -1);
    }
    ++m_assembliesRevision;
    RecordChange();
    return true;
}

// Members are refiled under the group's own parent. When the last one leaves, CountAssemblyMember
// calls back here with the count at zero, and that inner call does the erasing.
void MapModel::DeleteAssembly(AssemblyId id)
{
    const AssemblyRecord* found = FindAssembly(id);
    if (!found)
        return;
    // Copied now, since `found` points into the list, which changes below.
    const AssemblyId parent = found->parent;
    // Members leave first; the last to go takes the group with it.
    if (m_assemblyMembers[id] != 0)
    {
        // Gathered as copies first, as SetAssembly can erase from the list this loop reads.
        std::vector<AssemblyRecord> inner;
        for (const AssemblyRecord& a : m_assemblies)
            if (a.parent == id)
                inner.push_back(a);
        for (AssemblyRecord& a : inner)
        {
            a.parent = parent;
            SetAssembly(a);
        }
        for (std::uint32_t s = m_firstAll; s != NoSlot && FindAssembly(id);)
        {
            const std::uint32_t next = m_slots[s].nextAll;
            if (m_slots[s].assembly == id)
            {
                ObjectLayerState state = LayerStateOf(m_slots[s]);
                state.assembly = parent;
                SetLayerState(m_slots[s].id, state);
            }
            s = next;
        }
    }
    // Looked up again: the inner call may have erased the group already, and its place may have
    // moved.
    const std::size_t place = AssemblyPlace(id);
    if (place == m_assemblies.size())
        return;
    Tell(AssemblyRemoved{m_assemblies[place], place});
    m_assemblies.erase(m_assemblies.begin() + static_cast<std::ptrdiff_t>(place));
    m_assemblyPlace.erase(id);
    m_assemblyMembers.erase(id);
    for (std::size_t i = place; i < m_assemblies.size(); ++i)
        m_assemblyPlace[m_assemblies[i].id] = i;
    ++m_assembliesRevision;
    RecordChange();
    // Comes last, when the list and both maps are consistent again, because it may delete the
    // parent in turn.
    CountAssemblyMember(parent, -1);
}

// Losing the last member deletes the group, which then counts as a loss for its parent. If 3 is
// all that 2 holds and 2 all that 1 holds, emptying 3 removes all three.
void MapModel::CountAssemblyMember(AssemblyId id, int sign)
{
    if (id == NoAssembly)
        return;
    const auto found = m_assemblyMembers.find(id);
    if (found == m_assemblyMembers.end())
        return;
    if (sign > 0)
        ++found->second;
    else if (found->second > 0 && --found->second == 0)
        DeleteAssembly(id); // nothing left in it: an empty group is never kept
}

AssemblyId MapModel::AssemblyOf(ObjectId id) const
{
    const MapObjectRecord* r = Find(id);
    return r ? r->assembly : NoAssembly;
}

// Climbs from `inner` towards the top. A group is within itself, and the number of groups bounds
// the steps, so a cycle cannot hang it.
bool MapModel::AssemblyWithin(AssemblyId inner, AssemblyId outer) const
{
    for (std::size_t depth = 0; depth <= m_assemblies.size(); ++depth)
    {
        if (inner == outer)
            return true;
        if (inner == NoAssembly)
            return false;
        const AssemblyRecord* a = FindAssembly(inner);
        inner = a ? a->parent : NoAssembly;
    }
    return false;
}

// Finds which direct member of `within` contains `inner`, or is it. With 3 in 2 in 1, asking for 3
// within 1 gives 2, and within NoAssembly gives 1. The result is NoAssembly when `inner` is
// `within` itself or lies outside it.
AssemblyId MapModel::AssemblyBelow(AssemblyId inner, AssemblyId within) const
{
    for (std::size_t depth = 0; depth <= m_assemblies.size() && inner != NoAssembly && inner != within; ++depth)
    {
        const AssemblyRecord* a = FindAssembly(inner);
        if (!a)
            return NoAssembly;
        if (a->parent == within)
            return inner;
        inner = a->parent;
    }
    return NoAssembly;
}

std::vector<ObjectId> MapModel::AssemblyObjects(AssemblyId id) const
{
    if (!FindAssembly(id))
        return {};
    return IdsWhere([&](const MapObjectRecord& r) { return r.assembly != NoAssembly && AssemblyWithin(r.assembly, id); });
}

// A group is whole when as many of its objects are in `ids` as it has in the map. With objects a
// and b in group 2, itself inside 1, which also holds c, the ids a and b make 2 whole (2 of 2) but
// not 1 (2 of 3). Each id should appear once, since repeats are counted again.
std::vector<AssemblyId> MapModel::AssembliesWhole(const std::vector<ObjectId>& ids) const
{
    if (m_assemblies.empty())
        return {};
    // Objects at any depth: in all, and among `ids`.
    std::unordered_map<AssemblyId, std::size_t> total, taken;
    const auto count = [&](AssemblyId a, std::unordered_map<AssemblyId, std::size_t>& into) {
        for (std::size_t depth = 0; a != NoAssembly && depth <= m_assemblies.size(); ++depth)
        {
            ++into[a];
            const AssemblyRecord* record = FindAssembly(a);
            a = record ? record->parent : NoAssembly;
        }
    };
    for (ObjectId id : ids)
        if (const MapObjectRecord* r = Find(id); r && r->assembly != NoAssembly)
            count(r->assembly, taken);
    if (taken.empty())
        return {};
    for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
        if (m_slots[s].assembly != NoAssembly)
            count(m_slots[s].assembly, total);
    std::vector<AssemblyId> whole;
    for (const AssemblyRecord& a : m_assemblies)
        if (const auto t = taken.find(a.id); t != taken.end() && t->second == total[a.id])
            whole.push_back(a.id);
    return whole;
}

// Groups whose objects were all copied get a copy of their own; copies from a group only partly
// taken join that same group. Returns the originals that had no link and were given one here.
std::vector<AssemblyId> MapModel::GroupCopies(const std::vector<std::pair<ObjectId, ObjectId>>& pairs)
{
    std::vector<AssemblyId> linked;
    if (m_assemblies.empty())
        return linked;
    std::vector<ObjectId> originals;
    originals.reserve(pairs.size());
    for (const auto& [original, copy] : pairs)
        originals.push_back(original);
    const std::vector<AssemblyId> whole = AssembliesWhole(originals);
    // Held by value, because AddAssembly grows the list that FindAssembly points into.
    std::vector<AssemblyRecord> records;
    for (AssemblyId a : whole)
        records.push_back(*FindAssembly(a));
    std::unordered_map<AssemblyId, AssemblyId> copyOf;
    const auto filedAt = [&](AssemblyId a) {
        const auto found = copyOf.find(a);
        return found == copyOf.end() ? a : found->second;
    };
    std::unordered_set<AssemblyId> holding; // groups with groups inside: never linked
    for (const AssemblyRecord& a : m_assemblies)
        if (m_linkCopies && a.parent != NoAssembly)
            holding.insert(a.parent);
    // Parents first, so that filedAt already knows the new parent when an inner group is copied.
    for (const AssemblyRecord& a : ParentsFirst(records))
    {
        copyOf[a.id] = AddAssembly(a.name, filedAt(a.parent));
        // A copy of a placed prefab is one more placed copy of it, as in
        // every editor with prefabs; other copies are linked when asked.
        if (a.prefab.empty() && (!m_linkCopies || holding.count(a.id)))
            continue;
        std::uint32_t link = a.link;
        if (!link)
        {
            AssemblyRecord original = a;
            original.link = link = NewLink();
            SetAssembly(original);
            linked.push_back(original.id);
        }
        AssemblyRecord copy = *FindAssembly(copyOf[a.id]);
        copy.link = link;
        copy.prefab = a.prefab;
        SetAssembly(copy);
    }
    // Objects are filed last, when every group copy they may go into exists.
    for (const auto& [original, copy] : pairs)
    {
        const MapObjectRecord* from = Find(original);
        const MapObjectRecord* to = Find(copy);
        if (!from || !to || from->assembly == NoAssembly)
            continue;
        ObjectLayerState state = LayerStateOf(*to);
        state.assembly = filedAt(from->assembly);
        SetLayerState(copy, state);
    }
    return linked;
}

// Takes the link off groups that have become the only one carrying it, and resets their frame.
// Placed prefabs keep theirs.
void MapModel::UnlinkAlone(const std::vector<AssemblyId>& originals)
{
    for (const AssemblyId id : originals)
        if (const AssemblyRecord* a = FindAssembly(id); a && a->link && a->prefab.empty() && LinkedCopies(a->link).size() == 1)
        {
            AssemblyRecord plain = *a;
            plain.link = 0;
            plain.frame = Transform{};
            SetAssembly(plain);
        }
}

// Direct members only, not those of inner groups; 0 also for an id that is not in the map.
std::size_t MapModel::AssemblyMemberCount(AssemblyId id) const
{
    const auto found = m_assemblyMembers.find(id);
    return found == m_assemblyMembers.end() ? 0 : found->second;
}

} // namespace vel::game
