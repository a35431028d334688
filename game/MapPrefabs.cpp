// Prefabs: groups kept in small map files of their own and placed as
// linked copies of them.
#include "game/MapPrefabs.h"

#include <unordered_map>

#include "game/CopyFrames.h"
#include "game/MapModel.h"

namespace vel::game
{

namespace
{

// The transform is kept relative to `frame`, so PlaceContent can compose it with another frame and
// get the same arrangement elsewhere. Layer and group are not kept, since they belong to the map
// the object stands in.
PrefabContent::Item ItemOf(const MapModel& map, const MapObjectRecord& r, const Transform& frame)
{
    PrefabContent::Item item;
    item.kind = map.KindKey(r);
    item.name = r.name;
    item.local = Relative(frame, r.transform);
    item.flags = r.flags;
    if (map.UsesProperties())
        item.properties = map.Properties(r.id);
    return item;
}

// The objects of each of `copies`, in creation order, from one walk.
std::unordered_map<AssemblyId, std::vector<const MapObjectRecord*>>
MembersOf(const MapModel& map, const std::unordered_set<AssemblyId>& copies)
{
    // A copy without objects gets no entry here, so callers look it up with operator[] and get an
    // empty list. The pointers lead into the map's own records, so use them before the map is
    // changed.
    std::unordered_map<AssemblyId, std::vector<const MapObjectRecord*>> members;
    if (copies.empty())
        return members;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
        if (const MapObjectRecord& r = map.Slot(s); r.assembly != NoAssembly && copies.count(r.assembly))
            members[r.assembly].push_back(&r);
    return members;
}

PrefabContent ContentOf(const MapModel& map, const std::vector<const MapObjectRecord*>& objects)
{
    PrefabContent content;
    if (objects.empty())
        return content;
    // The first object sets the frame for all the others, so the order of the list is part of the
    // content: another first object would change every `local`.
    const Transform frame = FrameOfFirst(objects.front()->transform);
    content.items.reserve(objects.size());
    for (const MapObjectRecord* r : objects)
        content.items.push_back(ItemOf(map, *r, frame));
    return content;
}

} // namespace

bool IsPrefabName(const std::string& name)
{
    static const std::string ending = ".velMap";
    // The name must be longer than the ending, so ".velMap" alone is refused. compare gives
    // non-zero when the last characters differ from it.
    if (name.size() <= ending.size() || name.size() > 255 || name.compare(name.size() - ending.size(), ending.size(), ending))
        return false;
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find("//") != std::string::npos)
        return false;
    // The cast matters where char is signed: bytes of UTF-8 letters from 0x80 up would otherwise
    // be negative and count as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    // No part may climb out of the folder or stand for it.
    std::size_t from = 0;
    // Walks the parts between slashes. For "a/../b.velMap" the parts are "a", then "..", which is
    // refused. After the last part `from` is size + 1, which ends the loop.
    while (from <= name.size())
    {
        const std::size_t to = std::min(name.find('/', from), name.size());
        const std::string part = name.substr(from, to - from);
        if (part.empty() || part == "." || part == "..")
            return false;
        from = to + 1;
    }
    return true;
}

std::string PrefabTitle(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    // "walls/brick.velMap" gives "brick". A dot at the very start is not taken as the start of an
    // ending, so such a name stays whole.
    std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
    if (const std::size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0)
        title.resize(dot);
    return title;
}

std::string MissingPrefabKind(const std::string& name)
{
    return "missing prefab:" + name;
}

bool IsMissingPrefabKind(const std::string& kind)
{
    // Built by the same function that names the kind, so the test and the name cannot drift apart.
    static const std::string start = MissingPrefabKind("");
    return kind.compare(0, start.size(), start) == 0;
}

PrefabContent MissingPrefabContent(const std::string& name)
{
    PrefabContent content;
    content.missing = true;
    // `local` keeps its default, so the box is placed by the frame of the copy it stands in for.
    PrefabContent::Item box;
    box.kind = MissingPrefabKind(name);
    box.name = PrefabTitle(name) + " (prefab file missing)";
    content.items.push_back(box);
    return content;
}

PrefabContent ContentOfMap(const MapModel& prefab)
{
    std::vector<const MapObjectRecord*> objects;
    for (std::uint32_t s = prefab.FirstSlot(); s != NoSlot; s = prefab.NextSlot(s))
        objects.push_back(&prefab.Slot(s));
    return ContentOf(prefab, objects);
}

PrefabContent ContentOfCopy(const MapModel& map, AssemblyId copy)
{
    // A copy that holds nothing gives an empty list here and so empty content, not an error.
    auto members = MembersOf(map, {copy});
    return ContentOf(map, members[copy]);
}

std::unique_ptr<MapModel> MapOfContent(const PrefabContent& content, std::shared_ptr<const LibraryData> library)
{
    auto map = std::make_unique<MapModel>(std::move(library));
    for (const PrefabContent::Item& item : content.items)
    {
        // Objects are created in the order of the items, so ContentOfMap meets the same first
        // object and derives its frame from it.
        const ObjectId id = map->CreateObject(item.kind, item.local);
        map->SetName(id, item.name);
        map->SetLayerState(id, {DefaultLayer, item.flags, NoAssembly});
        // A reference to an object outside the prefab cannot go along.
        if (!item.properties.empty())
            map->SetProperties(id, item.properties);
    }
    return map;
}

bool SameContent(const PrefabContent& a, const PrefabContent& b)
{
    if (a.items.size() != b.items.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
    {
        // Items are paired by index: the same objects in another order count as different content.
        const PrefabContent::Item &x = a.items[i], &y = b.items[i];
        if (x.kind != y.kind || x.name != y.name || !Near(x.local, y.local) || !(x.properties == y.properties))
            return false;
    }
    return true;
}

void PlaceContent(MapModel& map, AssemblyId copy, const Transform& frame, const PrefabContent& content)
{
    for (const PrefabContent::Item& item : content.items)
    {
        const ObjectId id = map.CreateObject(item.kind, Compose(frame, item.local));
        map.SetName(id, item.name);
        // SetLayerState takes the whole state at once, so the layer the new object was created on
        // is read back and passed along unchanged.
        map.SetLayerState(id, {map.Find(id)->layer, item.flags, copy});
        if (!item.properties.empty())
            map.SetProperties(id, item.properties);
    }
}

void FillPrefabCopies(MapModel& map, const std::string& name)
{
    const std::shared_ptr<const PrefabContent> content = map.PrefabContentOf(name);
    if (!content)
        return;
    // All copies of a link can carry the prefab's name. The set makes each link be filled once.
    std::unordered_set<std::uint32_t> links;
    for (const AssemblyRecord& a : map.Assemblies())
        if (a.link && a.prefab == name)
            links.insert(a.link);
    for (const std::uint32_t link : links)
    {
        const std::vector<AssemblyId> copies = map.LinkedCopies(link);
        const AssemblyId source = copies.front();
        if (map.AssemblyMemberCount(source) != 0)
            continue; // the map holds its own, changed here
        // Taken before any object is placed, as this is the frame the file gave. The source is
        // filled first, then its objects are spread to the other copies, each with its own frame.
        const Transform frame = map.FindAssembly(source)->frame;
        PlaceContent(map, source, frame, *content);
        std::vector<std::pair<AssemblyId, Transform>> others;
        for (std::size_t i = 1; i < copies.size(); ++i)
            others.emplace_back(copies[i], map.FindAssembly(copies[i])->frame);
        map.SpreadCopy(source, map.CopyFrame(source), others);
    }
}

std::unordered_set<AssemblyId> LeftOutCopies(const MapModel& map)
{
    std::unordered_set<AssemblyId> leftOut = map.DerivedCopies();
    if (!map.UsesPrefabs())
        return leftOut;
    // Each prefab link's first copy, with the prefab it places.
    std::unordered_map<AssemblyId, const std::string*> sources;
    // Copies already left out are skipped, so a link's later copies are not compared with the
    // prefab. The stored pointers into the assemblies hold because the map is not changed here.
    for (const AssemblyRecord& a : map.Assemblies())
        if (a.link && !a.prefab.empty() && !leftOut.count(a.id))
            sources.emplace(a.id, &a.prefab);
    std::unordered_set<AssemblyId> ids;
    for (const auto& [id, prefab] : sources)
        ids.insert(id);
    // One walk over the map serves all the sources, instead of one walk for each.
    auto members = MembersOf(map, ids);
    for (const auto& [id, prefab] : sources)
    {
        const std::shared_ptr<const PrefabContent> content = map.PrefabContentOf(*prefab);
        const std::vector<const MapObjectRecord*>& objects = members[id];
        // Unread prefabs (no folder given) keep what the file gave them.
        if (objects.empty() || (content && SameContent(ContentOf(map, objects), *content)))
            leftOut.insert(id);
    }
    return leftOut;
}

std::shared_ptr<const PrefabContent> MapModel::PrefabContentOf(const std::string& name) const
{
    // Null means no content was kept under this name. That differs from content marked `missing`,
    // which holds a box.
    const auto found = m_prefabContents.find(name);
    return found == m_prefabContents.end() ? nullptr : found->second;
}

void MapModel::KeepPrefabContent(const std::string& name, std::shared_ptr<const PrefabContent> content)
{
    // Replaces earlier content of that name. Whoever still holds the old pointer keeps the old
    // content alive.
    m_prefabContents[name] = std::move(content);
}

bool MapModel::UsesPrefabs() const
{
    return std::any_of(m_assemblies.begin(), m_assemblies.end(), [](const AssemblyRecord& a) { return !a.prefab.empty(); });
}

} // namespace vel::game
