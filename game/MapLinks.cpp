// Linked copies: groups that hold the same objects, each where it stands.
#include <algorithm>
#include <cmath>

#include "game/CopyFrames.h"
#include "game/MapModel.h"
#include "game/StorableValues.h"

namespace vel::game
{


// Sorted by id, so front() is the lowest, the same copy DerivedCopies treats as the source. Link 0
// means not linked and gives an empty list.
std::vector<AssemblyId> MapModel::LinkedCopies(std::uint32_t link) const
{
    std::vector<AssemblyId> copies;
    if (link == 0)
        return copies;
    for (const AssemblyRecord& a : m_assemblies)
        if (a.link == link)
            copies.push_back(a.id);
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::uint32_t MapModel::NewLink() const
{
    std::vector<std::uint32_t> used;
    for (const AssemblyRecord& a : m_assemblies)
        if (a.link)
            used.push_back(a.link);
    return LowestUnused(std::move(used));
}

// Works out the frames of all linked copies to return one, so a caller needing several should use
// CopyFrames once. An unlinked or empty copy gets a default Transform.
Transform MapModel::CopyFrame(AssemblyId id) const
{
    const auto frames = CopyFrames();
    const auto found = frames.find(id);
    return found == frames.end() ? Transform{} : found->second;
}

std::unordered_map<AssemblyId, Transform> MapModel::CopyFrames() const
{
    std::unordered_map<AssemblyId, Transform> frames;
    std::unordered_set<AssemblyId> linked;
    for (const AssemblyRecord& a : m_assemblies)
        if (a.link)
            linked.insert(a.id);
    // The walk meets objects in creation order, so the first one found in a copy sets its frame.
    // It ends early once each linked copy has one; a copy without objects gets no entry and makes
    // the walk run to the end.
    for (std::uint32_t s = m_firstAll; s != NoSlot && frames.size() < linked.size(); s = m_slots[s].nextAll)
    {
        const MapObjectRecord& r = m_slots[s];
        if (r.assembly == NoAssembly || !linked.count(r.assembly) || frames.count(r.assembly))
            continue;
        frames.emplace(r.assembly, FrameOfFirst(r.transform));
    }
    return frames;
}

// All linked copies but the one with the lowest id of their link: if groups 3, 5 and 9 share a
// link, 3 is the source and 5 and 9 are returned.
std::unordered_set<AssemblyId> MapModel::DerivedCopies() const
{
    std::unordered_map<std::uint32_t, AssemblyId> source; // the lowest id of each link
    for (const AssemblyRecord& a : m_assemblies)
        if (a.link)
            if (auto [at, added] = source.emplace(a.link, a.id); !added)
                at->second = std::min(at->second, a.id);
    std::unordered_set<AssemblyId> derived;
    for (const AssemblyRecord& a : m_assemblies)
        if (a.link && source[a.link] != a.id)
            derived.insert(a.id);
    return derived;
}

// Makes the other copies match the edited one by pairing objects by their place in creation order:
// the first with the first, and so on. Missing objects are created, differing ones updated and
// surplus ones deleted.
void MapModel::SpreadCopy(AssemblyId edited, const Transform& editedFrame,
                          const std::vector<std::pair<AssemblyId, Transform>>& others)
{
    // Every copy's objects in creation order, from one walk of the map.
    std::unordered_map<AssemblyId, std::vector<ObjectId>> members;
    // Makes an entry even for a copy without objects, since the walk below only fills entries it
    // finds.
    members[edited];
    for (const auto& [copy, frame] : others)
        members[copy];
    for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
        if (const auto at = members.find(m_slots[s].assembly); at != members.end())
            at->second.push_back(m_slots[s].id);
    const std::vector<ObjectId> from = members[edited];
    if (from.empty())
        return; // the copy went whole (deleted, or undone): the others stay as they are
    std::vector<Transform> locals;
    locals.reserve(from.size());
    for (ObjectId id : from)
        locals.push_back(Relative(editedFrame, Find(id)->transform));
    for (const auto& [copy, frame] : others)
    {
        if (copy == edited || !FindAssembly(copy))
            continue;
        std::vector<ObjectId>& to = members[copy];
        for (std::size_t i = 0; i < from.size(); ++i)
        {
            // With plain shifts, an object at x 12 in a copy framed at 10 has local x 2, and lands
            // at 102 in a copy framed at 100.
            const std::optional<Transform> placed = StorableTransform(Compose(frame, locals[i]));
            if (!placed)
                continue; // beyond what a map holds: that object stays where it is
            // Copies: making an object may move the records.
            const std::string kind = KindKey(*Find(from[i])), name = Find(from[i])->name;
            // Layer, hide and lock follow the edited copy, but the object must stay in its own
            // group.
            ObjectLayerState state = LayerStateOf(*Find(from[i]));
            state.assembly = copy;
            if (i >= to.size())
            {
                const ObjectId made = CreateObject(kind, *placed);
                SetName(made, name);
                SetLayerState(made, state);
                to.push_back(made);
            }
            else
            {
                // Each value is written only if it differs, so objects already in step cause no
                // changes. Transforms are compared with Near because going through the frames can
                // leave small rounding differences.
                if (KindKey(*Find(to[i])) != kind)
                    SetKind(to[i], kind);
                if (Find(to[i])->name != name)
                    SetName(to[i], name);
                if (!Near(Find(to[i])->transform, *placed))
                    SetTransform(to[i], *placed);
                if (!(LayerStateOf(*Find(to[i])) == state))
                    SetLayerState(to[i], state);
            }
            if (m_properties.Any() && !(Properties(to[i]) == Properties(from[i])))
                SetProperties(to[i], Properties(from[i]));
        }
        // What the edited copy no longer holds.
        for (std::size_t i = from.size(); i < to.size(); ++i)
            DeleteObject(to[i]);
    }
}

// Remakes the objects of derived copies from their source. It uses the stored frames and not
// CopyFrames, which has none for a copy without objects; MergeMaps calls it in that state, after
// MergeObjects has left those objects out.
void MapModel::ExpandLinkedCopies()
{
    const std::unordered_set<AssemblyId> derived = DerivedCopies();
    if (derived.empty())
        return;
    // Gathered before anything is spread, so that m_assemblies is not being walked while
    // SpreadCopy changes the map.
    std::unordered_map<std::uint32_t, std::vector<std::pair<AssemblyId, Transform>>> byLink;
    for (const AssemblyRecord& a : m_assemblies)
        if (derived.count(a.id))
            byLink[a.link].emplace_back(a.id, a.frame);
    for (const auto& [link, copies] : byLink)
    {
        const AssemblyId source = LinkedCopies(link).front();
        SpreadCopy(source, FindAssembly(source)->frame, copies);
    }
}

} // namespace vel::game
