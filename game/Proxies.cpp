/*
 * Wraps records of the map, its paths and the catalogue in small objects the editor can hold, and
 * turns such objects back into ids and keys. A proxy keeps a shared pointer to its data plus an
 * id, a number or a place, and looks the record up again when it is called. The Make functions at
 * the end build the proxies; the Read functions recognise them by dynamic_cast, so an object of
 * another class gives no id. Most handles get a new proxy per call and are matched through their
 * identities. Library objects instead share one live proxy per entry, kept in a list without a
 * lock, so they belong on one thread.
 */
#include "game/Proxies.h"

#include "game/Controls.h"
#include "game/StorableValues.h"
#include "foundation/Log.h"

#include <map>
#include <utility>

namespace vel::game
{

namespace
{

// The new object is given to the handle both as the pointer to use and as its owner, and nothing
// in these functions deletes it.
template <class T, class... Args>
ObjHandle<T> SelfOwned(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    return ObjHandle<T>(object, object);
}

glm::vec3 ToGlm(const plat::Vector3& v)
{
    return {v.x, v.y, v.z};
}

plat::Vector3 ToPlat(const glm::vec3& v)
{
    return {v.x, v.y, v.z};
}

class Identity final : public IIdentity
{
public:
    explicit Identity(IdentityKey key) : m_key(std::move(key)) {}
    ObjHandle<IIdentity> GetIdentity() override { return {this, this}; }
    // Starts from the hash of the string and folds in scope, kind and id by xor and multiply. It
    // reads the same four fields as IsSame, so equal identities hash alike; a field added to one
    // must be added to the other. The scope is an address, so a hash means nothing in another run.
    std::uint64_t GetHashKey() override
    {
        std::uint64_t h = std::hash<std::string>()(m_key.key);
        for (std::uint64_t part : {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(m_key.scope)),
                                   static_cast<std::uint64_t>(m_key.kind), static_cast<std::uint64_t>(m_key.id)})
            h = (h ^ part) * 0x100000001B3ull;
        return h;
    }
    // An identity of another class fails the cast and counts as different.
    bool IsSame(const ObjHandle<IIdentity>& other) override
    {
        const auto* o = dynamic_cast<const Identity*>(other.Get());
        return o && o->m_key.scope == m_key.scope && o->m_key.kind == m_key.kind && o->m_key.id == m_key.id &&
               o->m_key.key == m_key.key;
    }

private:
    IdentityKey m_key;
};

// Shares the kind field with TraceKind, whose values are 1 to 3 and which also uses the map as
// scope. Starting at 10 keeps them apart: map object 2 has kind 10 and path 2 has kind 2, so they
// never compare equal. New values must stay clear of both ranges.
enum IdentityKind
{
    MapObjectIdentity = 10,
    LibraryGroupIdentity = 11,
    LibraryObjectIdentity = 12,
    PreviewIdentity = 13,
};

// Finds the group and place of an entry in the catalogue's tree.
bool FindInGroup(const LibraryGroupData& group, int entry,
                 const LibraryGroupData*& found, std::size_t& index)
{
    // The group's own objects are tried before its subgroups, so an entry listed in both places is
    // found in the outer one.
    for (std::size_t i = 0; i < group.objects.size(); ++i)
    {
        if (group.objects[i] == entry)
        {
            found = &group;
            index = i;
            return true;
        }
    }
    for (const auto& sub : group.subgroups)
    {
        if (FindInGroup(*sub, entry, found, index))
            return true;
    }
    return false;
}

// A library object is addressed by group and place, not by key, so the key is first turned into an
// entry index and the tree is then searched for it. The result is an empty handle when the key has
// no entry or no group lists it.
ObjHandle<edit::ILibraryObject> FindLibraryObject(const std::shared_ptr<const LibraryData>& library,
                                                  const std::string& key)
{
    const int entry = library->FindIndex(key);
    for (const auto& group : library->Groups())
    {
        const LibraryGroupData* found = nullptr;
        std::size_t index = 0;
        if (entry >= 0 && FindInGroup(*group, entry, found, index))
            return MakeLibraryObjectHandle(library, found, index);
    }
    return {};
}

// An object of the map, known by its id. Record pointers from Find are used within one call and
// not kept, since the record may be gone by the next one; a missing record reads as an empty name,
// a default transform and group -1.
class MapObjectProxy final : public edit::IMapObject
{
public:
    MapObjectProxy(std::shared_ptr<MapModel> map, ObjectId id) : m_map(std::move(map)), m_id(id) {}

    ObjHandle<IIdentity> GetIdentity() override { return MakeIdentity({m_map.get(), MapObjectIdentity, m_id, {}}); }
    std::string GetName() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        return r ? r->name : std::string();
    }
    void SetName(const std::string& name) override { m_map->SetName(m_id, name); }
    unsigned GetId() override { return m_id; }
    std::string GetKindKey() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        return r ? m_map->KindKey(*r) : std::string();
    }
    plat::Vector3 GetPosition() override { return ToPlat(Current().position); }
    void SetPosition(const plat::Vector3& p) override { Change([&](Transform& t) { t.position = ToGlm(p); }); }
    plat::Vector3 GetScale() override { return ToPlat(Current().scale); }
    void SetScale(const plat::Vector3& s) override { Change([&](Transform& t) { t.scale = ToGlm(s); }); }
    plat::Quaternion GetRotation() override
    {
        const glm::quat q = Current().rotation;
        return {q.x, q.y, q.z, q.w};
    }
    void SetRotation(const plat::Quaternion& q) override
    {
        // glm's constructor takes w first while the platform's quaternion lists it last: no
        // rotation, {0, 0, 0, 1}, becomes quat(1, 0, 0, 0).
        Change([&](Transform& t) { t.rotation = glm::quat(q.w, q.x, q.y, q.z); });
    }
    ObjHandle<edit::ILibraryObject> GetLibraryObject() override
    {
        // Both the object and its kind must be there; an object whose kind is not in the library
        // gets an empty handle.
        const MapObjectRecord* r = m_map->Find(m_id);
        if (!r || !m_map->Entry(*r))
            return {};
        return FindLibraryObject(m_map->LibraryPtr(), m_map->KindKey(*r));
    }
    int GetMapGroup() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        // The whole "or" is the condition, so r is not read when it is null. The group for unknown
        // kinds is reported as -1, the same as a missing object.
        return !r || r->group == m_map->UnknownKindsGroup() ? -1 : r->group;
    }

    ObjectId Id() const { return m_id; }

private:
    Transform Current() const
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        return r ? r->transform : Transform{};
    }
    // Edits a copy and hands the whole transform to the map, so setting one part passes the other
    // two on unchanged and the map can judge the result as one value.
    template <class F>
    void Change(F change)
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        if (!r)
            return;
        Transform t = r->transform;
        change(t);
        // The old value stays; the log says why (the editor checks typed
        // values before they get here).
        std::string why;
        if (!m_map->SetTransform(m_id, t, &why))
            zep::appLog << ("Object " + std::to_string(m_id) + " kept its transform: " + why + "\n");
    }

    std::shared_ptr<MapModel> m_map;
    ObjectId m_id;
};

// The placement's object that follows the mouse, as the editor sees it: a
// map object with no id that lives outside the map.
class PreviewObjectProxy final : public edit::IMapObject
{
public:
    PreviewObjectProxy(std::shared_ptr<PlacementPreview> preview, std::shared_ptr<const LibraryData> library)
        : m_preview(std::move(preview)), m_library(std::move(library))
    {
    }

    // The preview's address is the scope, so two proxies of one preview compare equal although
    // both have id 0.
    ObjHandle<IIdentity> GetIdentity() override { return MakeIdentity({m_preview.get(), PreviewIdentity, 0, {}}); }
    std::string GetName() override
    {
        // A kind the library does not have shows its key in place of a name.
        const LibraryEntry* e = m_library->Find(m_preview->kindKey);
        return e ? e->name : m_preview->kindKey;
    }
    void SetName(const std::string&) override {}
    unsigned GetId() override { return 0; }
    std::string GetKindKey() override { return m_preview->kindKey; }
    plat::Vector3 GetPosition() override { return ToPlat(m_preview->transform.position); }
    void SetPosition(const plat::Vector3& p) override
    {
        Change([&](Transform& t) { t.position = ToGlm(p); });
        // Turns on with the first finite position and stays on: a later position that is not
        // finite does not hide the preview again.
        m_preview->shown = m_preview->shown || IsFinite(ToGlm(p));
    }
    plat::Vector3 GetScale() override { return ToPlat(m_preview->transform.scale); }
    void SetScale(const plat::Vector3& s) override { Change([&](Transform& t) { t.scale = ToGlm(s); }); }
    plat::Quaternion GetRotation() override
    {
        const glm::quat q = m_preview->transform.rotation;
        return {q.x, q.y, q.z, q.w};
    }
    void SetRotation(const plat::Quaternion& q) override
    {
        Change([&](Transform& t) { t.rotation = glm::quat(q.w, q.x, q.y, q.z); });
    }
    ObjHandle<edit::ILibraryObject> GetLibraryObject() override
    {
        return FindLibraryObject(m_library, m_preview->kindKey);
    }
    int GetMapGroup() override
    {
        const LibraryEntry* e = m_library->Find(m_preview->kindKey);
        return e ? e->mapGroup : -1;
    }

    const std::shared_ptr<PlacementPreview>& Preview() const { return m_preview; }

private:
    // Keeps what StorableTransform returns, not the edited copy itself. When it returns nothing
    // the old transform stays, without a log line.
    template <class F>
    void Change(F change)
    {
        Transform t = m_preview->transform;
        change(t);
        if (const std::optional<Transform> stored = StorableTransform(t))
            m_preview->transform = *stored;
    }

    std::shared_ptr<PlacementPreview> m_preview;
    std::shared_ptr<const LibraryData> m_library;
};

// Declared early because the type of the list below names it, while the class itself uses the
// list.
class LibraryObjectProxy;

// The live proxy of each library entry. A kind is one object for as long as
// anyone holds it, so callers may compare library objects by pointer; each
// proxy keeps its catalogue alive and leaves this list when it dies.
std::map<std::pair<const LibraryData*, int>, LibraryObjectProxy*>& LiveLibraryObjects()
{
    // Holds plain pointers, so being listed does not keep a proxy alive.
    static std::map<std::pair<const LibraryData*, int>, LibraryObjectProxy*> live;
    return live;
}

class LibraryObjectProxy final : public edit::ILibraryObject
{
public:
    LibraryObjectProxy(std::shared_ptr<const LibraryData> library, const LibraryGroupData* group, std::size_t index)
        : m_library(std::move(library)), m_group(group), m_index(index)
    {
        // Registers under the entry. A second proxy for the same entry would overwrite the first
        // here and its destructor would remove the shared slot, so create these through
        // MakeLibraryObjectHandle, which looks in the list first.
        LiveLibraryObjects()[Key()] = this;
    }
    // Key reads the library and the group, which is possible here because members are destroyed
    // after the destructor's body.
    ~LibraryObjectProxy() override { LiveLibraryObjects().erase(Key()); }

    // Names the entry, not its place: with objects {7, 3} and place 1 the key holds 3.
    std::pair<const LibraryData*, int> Key() const { return {m_library.get(), m_group->objects[m_index]}; }
    // Scope and id are left empty, so only the key text tells two kinds apart, and proxies from
    // two catalogues with the same key match.
    ObjHandle<IIdentity> GetIdentity() override
    {
        // Keys are stable, so a kind stays the same kind when folders change.
        return MakeIdentity({nullptr, LibraryObjectIdentity, 0, Entry().key});
    }
    int GetMapGroup() override { return Entry().mapGroup; }
    std::string GetKey() override { return Entry().key; }
    std::string GetName() override { return Entry().name; }
    std::string GetSourceFile() override { return Entry().sourceFile; }

    const LibraryGroupData* Group() const { return m_group; }
    std::size_t Index() const { return m_index; }
    const std::shared_ptr<const LibraryData>& Library() const { return m_library; }

private:
    const LibraryEntry& Entry() const
    {
        // No range check: the group must belong to this library and the place must lie within its
        // objects.
        return m_library->Entries()[static_cast<std::size_t>(m_group->objects[m_index])];
    }

    std::shared_ptr<const LibraryData> m_library;
    // Must point into m_library, which is held so that this pointer stays good.
    const LibraryGroupData* m_group;
    std::size_t m_index;
};

// A folder of the catalogue, known by its parent and its place there. Walks use a cursor: the
// caller passes the last handle back and gets the next one in its place, or an empty handle at the
// end.
class LibraryGroupProxy final : public edit::ILibraryGroup
{
public:
    LibraryGroupProxy(std::shared_ptr<const LibraryData> library, const LibraryGroupData* parent, std::size_t index)
        : m_library(std::move(library)), m_parent(parent), m_index(index)
    {
    }
    ObjHandle<IIdentity> GetIdentity() override
    {
        // The address of the group's data serves as id, so two proxies that reach the same group
        // compare equal.
        return MakeIdentity({m_library.get(), LibraryGroupIdentity, reinterpret_cast<std::uintptr_t>(&Group()), {}});
    }
    ObjHandle<edit::ILibraryObject> GetFirstObject() override
    {
        return Group().objects.empty() ? ObjHandle<edit::ILibraryObject>()
                                       : MakeLibraryObjectHandle(m_library, &Group(), 0);
    }
    // An empty cursor, one from another group and the last object all end the walk. With three
    // objects, place 1 leads to 2, and place 2 gives 3 >= 3 and so an empty handle. The new handle
    // is built from the old proxy before the assignment replaces it.
    void GetNextObject(ObjHandle<edit::ILibraryObject>& cursor) override
    {
        const auto* at = dynamic_cast<LibraryObjectProxy*>(cursor.Get());
        if (!at || at->Group() != &Group() || at->Index() + 1 >= Group().objects.size())
            cursor = ObjHandle<edit::ILibraryObject>();
        else
            cursor = MakeLibraryObjectHandle(m_library, &Group(), at->Index() + 1);
    }
    ObjHandle<edit::ILibraryGroup> GetFirstSubgroup() override
    {
        return Group().subgroups.empty() ? ObjHandle<edit::ILibraryGroup>()
                                         : MakeLibraryGroupHandle(m_library, &Group(), 0);
    }
    void GetNextSubgroup(ObjHandle<edit::ILibraryGroup>& cursor) override
    {
        const auto* at = dynamic_cast<LibraryGroupProxy*>(cursor.Get());
        // A cursor here is a child, so its parent is what must match this group; a top-level group
        // has a null parent and ends the walk.
        if (!at || at->m_parent != &Group() || at->m_index + 1 >= Group().subgroups.size())
            cursor = ObjHandle<edit::ILibraryGroup>();
        else
            cursor = MakeLibraryGroupHandle(m_library, &Group(), at->m_index + 1);
    }
    std::string GetName() override { return Group().name; }

private:
    const LibraryGroupData& Group() const
    {
        return m_parent ? *m_parent->subgroups[m_index] : *m_library->Groups()[m_index];
    }

    std::shared_ptr<const LibraryData> m_library;
    const LibraryGroupData* m_parent; // null for a top-level group
    std::size_t m_index;
};

// A way point, known by its number in the map. A missing one reads as parameter 0 and a default
// position, and its setters do nothing.
class WayPointProxy final : public edit::IWayPoint
{
public:
    WayPointProxy(std::shared_ptr<MapModel> map, int number) : m_map(std::move(map)), m_number(number) {}
    ObjHandle<IIdentity> GetIdentity() override
    {
        return MakeIdentity({m_map.get(), static_cast<int>(TraceKind::WayPoint), static_cast<std::uint64_t>(m_number), {}});
    }
    bool IsUsedByPath() override { return m_map->IsUsedByPath(m_number); }
    int GetNumber() override { return m_number; }
    float GetParameter() override
    {
        const WayPointRecord* w = m_map->FindWayPoint(m_number);
        return w ? w->parameter : 0.0f;
    }
    void SetParameter(float parameter) override
    {
        // SetWayPoint takes position and parameter together, so the one that is not changing is
        // read from the record and passed back.
        if (const WayPointRecord* w = m_map->FindWayPoint(m_number))
            if (!m_map->SetWayPoint(m_number, w->position, parameter))
                zep::appLog << ("Waypoint " + std::to_string(m_number) + " kept its parameter: it must be finite\n");
    }
    plat::Vector3 GetPosition() override
    {
        const WayPointRecord* w = m_map->FindWayPoint(m_number);
        return w ? ToPlat(w->position) : plat::Vector3{};
    }
    void SetPosition(const plat::Vector3& position) override
    {
        if (const WayPointRecord* w = m_map->FindWayPoint(m_number))
            if (!m_map->SetWayPoint(m_number, ToGlm(position), w->parameter))
                zep::appLog << ("Waypoint " + std::to_string(m_number) + " kept its position: it must be finite\n");
    }

    // Public because ReadTraceHandle reads the number from outside the class.
    std::shared_ptr<MapModel> m_map;
    int m_number;
};

class PathProxy final : public edit::IPath
{
public:
    PathProxy(std::shared_ptr<MapModel> map, std::uint32_t id) : m_map(std::move(map)), m_id(id) {}
    ObjHandle<IIdentity> GetIdentity() override
    {
        return MakeIdentity({m_map.get(), static_cast<int>(TraceKind::Path), m_id, {}});
    }
    // Defined further down, as is GetNextNode: both need the full PathNodeProxy.
    void RemoveNode(const ObjHandle<edit::IPathNode>& node) override;
    // An empty way point handle and an insertion that gives 0 both end as an empty handle.
    ObjHandle<edit::IPathNode> AppendNode(const ObjHandle<edit::IWayPoint>& wayPoint) override
    {
        // No node has id 0: the new one goes after the last.
        const std::uint32_t node = wayPoint ? m_map->InsertNode(m_id, wayPoint->GetNumber(), 0) : 0;
        return node ? MakeNodeHandle(m_map, m_id, node) : ObjHandle<edit::IPathNode>();
    }
    ObjHandle<edit::IPathNode> GetFirstNode() override
    {
        const PathRecord* p = m_map->FindPath(m_id);
        return p && !p->nodes.empty() ? MakeNodeHandle(m_map, m_id, p->nodes.front().id)
                                       : ObjHandle<edit::IPathNode>();
    }
    void GetNextNode(ObjHandle<edit::IPathNode>& cursor) override;

    std::shared_ptr<MapModel> m_map;
    std::uint32_t m_id;
};

// Carries the path's id beside its own because nodes are looked up inside their path.
class PathNodeProxy final : public edit::IPathNode
{
public:
    PathNodeProxy(std::shared_ptr<MapModel> map, std::uint32_t path, std::uint32_t id)
        : m_map(std::move(map)), m_path(path), m_id(id)
    {
    }
    ObjHandle<IIdentity> GetIdentity() override
    {
        // The path is not part of the key, so two nodes of one map must not share an id, even on
        // different paths.
        return MakeIdentity({m_map.get(), static_cast<int>(TraceKind::Node), m_id, {}});
    }
    ObjHandle<edit::IPath> GetPath() override { return MakePathHandle(m_map, m_path); }
    ObjHandle<edit::IWayPoint> GetWayPoint() override
    {
        if (const PathRecord* p = m_map->FindPath(m_path))
        {
            // Searched by id, since a node's place shifts as others come and go. A node no longer
            // on the path gives an empty handle.
            for (const PathNodeRecord& n : p->nodes)
            {
                if (n.id == m_id)
                    return MakeWayPointHandle(m_map, n.wayPoint);
            }
        }
        return {};
    }

    std::shared_ptr<MapModel> m_map;
    std::uint32_t m_path;
    std::uint32_t m_id;
};

void PathProxy::RemoveNode(const ObjHandle<edit::IPathNode>& node)
{
    // Ids only mean something within their own map, so a node of another map is ignored rather
    // than matched by number.
    if (const auto* n = dynamic_cast<const PathNodeProxy*>(node.Get()); n && n->m_map == m_map)
        m_map->RemoveNode(m_id, n->m_id);
}

// Finds the cursor's node by id and steps to the one after it: with nodes 4, 9, 6, node 9 leads to
// 6. The loop stops before the last node, so 6 leads to an empty handle. A node already removed
// also ends the walk, so step on before removing the current one.
void PathProxy::GetNextNode(ObjHandle<edit::IPathNode>& cursor)
{
    const auto* at = dynamic_cast<const PathNodeProxy*>(cursor.Get());
    const PathRecord* p = m_map->FindPath(m_id);
    if (at && p)
    {
        for (std::size_t i = 0; i + 1 < p->nodes.size(); ++i)
        {
            if (p->nodes[i].id == at->m_id)
            {
                cursor = MakeNodeHandle(m_map, m_id, p->nodes[i + 1].id);
                return;
            }
        }
    }
    cursor = ObjHandle<edit::IPathNode>();
}

} // namespace

// The id is not checked here; an id without a record gives a proxy that reads defaults.
ObjHandle<edit::IMapObject> MakeMapObjectHandle(const std::shared_ptr<MapModel>& map, ObjectId id)
{
    return SelfOwned<MapObjectProxy>(map, id);
}

ObjectId ReadMapObjectHandle(const edit::IMapObject* object)
{
    // A preview is an IMapObject too but of another class, so it gives 0 here and is read by
    // ReadPreviewHandle.
    const auto* proxy = dynamic_cast<const MapObjectProxy*>(object);
    return proxy ? proxy->Id() : 0;
}

ObjHandle<edit::IMapObject> MakePreviewHandle(std::shared_ptr<PlacementPreview> preview,
                                              std::shared_ptr<const LibraryData> library)
{
    return SelfOwned<PreviewObjectProxy>(std::move(preview), std::move(library));
}

std::shared_ptr<PlacementPreview> ReadPreviewHandle(const edit::IMapObject* object)
{
    const auto* proxy = dynamic_cast<const PreviewObjectProxy*>(object);
    return proxy ? proxy->Preview() : nullptr;
}

std::string ReadLibraryObjectHandle(const edit::ILibraryObject* object)
{
    // The cast drops const only because GetKey is not a const method; nothing is changed.
    auto* proxy = dynamic_cast<LibraryObjectProxy*>(const_cast<edit::ILibraryObject*>(object));
    return proxy ? proxy->GetKey() : std::string();
}

// A null parent means the index counts the library's top-level groups. The index must be in range,
// as the proxy does not check it.
ObjHandle<edit::ILibraryGroup> MakeLibraryGroupHandle(const std::shared_ptr<const LibraryData>& library,
                                                      const LibraryGroupData* parent, std::size_t index)
{
    return SelfOwned<LibraryGroupProxy>(library, parent, index);
}

// Looks for the entry's live proxy and makes a new one only when there is none; the new one lists
// itself. The search key must be built as LibraryObjectProxy::Key builds it. A listed proxy holds
// its library, so another library cannot take over that address while the proxy lives.
ObjHandle<edit::ILibraryObject> MakeLibraryObjectHandle(const std::shared_ptr<const LibraryData>& library,
                                                        const LibraryGroupData* group, std::size_t index)
{
    const auto live = LiveLibraryObjects().find({library.get(), group->objects[index]});
    if (live != LiveLibraryObjects().end())
        return ObjHandle<edit::ILibraryObject>(live->second, live->second);
    return SelfOwned<LibraryObjectProxy>(library, group, index);
}

ObjHandle<edit::IWayPoint> MakeWayPointHandle(const std::shared_ptr<MapModel>& map, int number)
{
    return SelfOwned<WayPointProxy>(map, number);
}

ObjHandle<edit::IPath> MakePathHandle(const std::shared_ptr<MapModel>& map, std::uint32_t pathId)
{
    return SelfOwned<PathProxy>(map, pathId);
}

ObjHandle<edit::IPathNode> MakeNodeHandle(const std::shared_ptr<MapModel>& map, std::uint32_t pathId,
                                          std::uint32_t nodeId)
{
    return SelfOwned<PathNodeProxy>(map, pathId, nodeId);
}

// Tries the three trace classes in turn. On false, kind and id are left as they were, so the
// caller must test the result first.
bool ReadTraceHandle(const edit::ITraceItem* item, TraceKind& kind, std::uint64_t& id)
{
    if (const auto* w = dynamic_cast<const WayPointProxy*>(item))
    {
        kind = TraceKind::WayPoint;
        id = static_cast<std::uint64_t>(w->m_number);
        return true;
    }
    if (const auto* p = dynamic_cast<const PathProxy*>(item))
    {
        kind = TraceKind::Path;
        id = p->m_id;
        return true;
    }
    if (const auto* n = dynamic_cast<const PathNodeProxy*>(item))
    {
        kind = TraceKind::Node;
        id = n->m_id;
        return true;
    }
    return false;
}

ObjHandle<IIdentity> MakeIdentity(IdentityKey key)
{
    return SelfOwned<Identity>(std::move(key));
}

} // namespace vel::game
