#include "game/Controls.h"

#include "game/Proxies.h"
#include "game/StorableValues.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace vel::game
{

namespace
{

class MapObjectControl final : public Control
{
public:
    MapObjectControl(std::shared_ptr<MapModel> map, ObjectId id, ObjHandle<edit::IMap::ControlEvent> events)
        : m_map(std::move(map)), m_id(id), m_events(events)
    {
    }
    ObjHandle<IIdentity> GetIdentity() override { return MakeIdentity({this, 20, m_id, {}}); }
    bool IsAlive() override { return m_map->Find(m_id) != nullptr; }
    Transform Get() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        return r ? r->transform : Transform{};
    }
    void Set(const Transform& t) override { m_map->SetTransform(m_id, t); }
    bool CanRotateAndScale() override { return true; }
    MapModel* Map() override { return m_map.get(); }
    Aabb LocalBounds() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        return r ? m_map->LocalBounds(*r) : Aabb{};
    }
    ObjectId TargetObject() override { return m_id; }

    bool CloneTarget() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        if (!r)
            return false;
        // Copies: making the clone may move the records that `r` points into.
        const std::string kind = m_map->KindKey(*r);
        const Transform transform = r->transform;
        const LayerId layer = r->layer;
        const ObjectId clone = m_map->CreateObject(kind, transform);
        m_map->SetLayerState(clone, {layer, 0}); // a copy stays on its original's layer
        m_linked = m_map->GroupCopies({{m_id, clone}});
        m_original = m_id;
        m_id = clone;
        if (m_events)
            m_events->OnObjectCreated(MakeMapObjectHandle(m_map, clone));
        return true;
    }

    void DiscardClone() override
    {
        if (!m_original)
            return;
        const ObjectId clone = m_id;
        m_id = std::exchange(m_original, 0);
        // Those told may attach another control and so end this one: from
        // here on only copies are used.
        const std::shared_ptr<MapModel> map = m_map;
        const ObjHandle<edit::IMap::ControlEvent> events = m_events;
        if (events)
            events->OnCloneDiscarding(MakeMapObjectHandle(map, clone), MakeMapObjectHandle(map, m_id));
        map->DeleteObject(clone);
        map->UnlinkAlone(std::exchange(m_linked, {}));
    }

private:
    std::shared_ptr<MapModel> m_map;
    std::vector<AssemblyId> m_linked; // originals linked for the copy being dragged
    ObjectId m_id;
    ObjectId m_original = 0; // the object copied by CloneTarget, while the copy is dragged
    ObjHandle<edit::IMap::ControlEvent> m_events;
};

class PreviewControl final : public Control
{
public:
    explicit PreviewControl(std::shared_ptr<PlacementPreview> preview) : m_preview(std::move(preview)) {}
    ObjHandle<IIdentity> GetIdentity() override { return MakeIdentity({this, 22, 0, {}}); }
    bool IsAlive() override { return m_preview->alive; }
    Transform Get() override { return m_preview->transform; }
    void Set(const Transform& t) override
    {
        if (const std::optional<Transform> stored = StorableTransform(t))
        {
            m_preview->transform = *stored;
            m_preview->shown = true;
        }
    }
    bool CanRotateAndScale() override { return true; }
    MapModel* Map() override { return nullptr; }
    Aabb LocalBounds() override { return m_preview->bounds; }

private:
    std::shared_ptr<PlacementPreview> m_preview;
};

// The group's transform is a pivot at the centre of the objects' boxes,
// starting unturned and unscaled; setting it places every object as the
// pivot carries it. Setting the starting pivot puts back the very values
// the objects had (Escape must leave no rounding behind).
class GroupControl final : public Control
{
public:
    // `box`: the objects' boxes summed already, or null.
    GroupControl(std::shared_ptr<MapModel> map, std::vector<ObjectId> ids, ObjectId primary,
                 ObjHandle<edit::IMap::ControlEvent> events, const Aabb* box)
        : m_map(std::move(map)), m_ids(std::move(ids)), m_primary(primary), m_events(events)
    {
        if (!std::is_sorted(m_ids.begin(), m_ids.end()))
            std::sort(m_ids.begin(), m_ids.end());
        NewKey();
        Start(box);
    }
    ObjHandle<IIdentity> GetIdentity() override { return MakeIdentity({this, 22, m_primary, {}}); }
    bool IsAlive() override
    {
        return std::any_of(m_ids.begin(), m_ids.end(), [this](ObjectId id) { return m_map->Find(id) != nullptr; });
    }
    Transform Get() override
    {
        // Changed by someone else (an undo, a typed value): start again
        // from where the objects are now.
        if (m_map->Revision() != m_revisionAfterSet)
            Start();
        // The set's pivot where a gesture carries it, else where it starts.
        return m_carried ? m_carried->at : m_startPivot;
    }
    void Set(const Transform& t) override
    {
        if (m_map->Revision() != m_revisionAfterSet)
            Start();
        if (!m_carried)
            TakeMembers();
        m_map->CarrySet(m_carried, t);
        m_revisionAfterSet = m_map->Revision();
    }
    bool CanRotateAndScale() override { return true; }
    MapModel* Map() override { return m_map.get(); }
    // About the pivot as the gesture found it.
    Aabb LocalBounds() override
    {
        Get();
        Aabb box = m_startBox;
        if (!box.IsEmpty())
        {
            box.min -= m_startPivot.position;
            box.max -= m_startPivot.position;
        }
        return box;
    }
    ObjectId TargetObject() override { return m_primary; }
    const std::vector<ObjectId>& TargetGroup() override { return m_ids; }
    std::uint64_t TargetGroupKey() override { return m_key; }

    bool CloneTarget() override
    {
        std::vector<std::pair<ObjectId, ObjectId>> pairs; // original, copy
        pairs.reserve(m_ids.size());
        for (ObjectId id : m_ids)
        {
            const MapObjectRecord* r = m_map->Find(id);
            if (!r)
                continue;
            const std::string kind = m_map->KindKey(*r);
            const Transform transform = r->transform;
            const LayerId layer = r->layer;
            pairs.emplace_back(id, m_map->CreateObject(kind, transform));
            m_map->SetLayerState(pairs.back().second, {layer, 0}); // copies stay on their originals' layers
        }
        if (pairs.empty())
            return false;
        m_linked = m_map->GroupCopies(pairs);
        m_originals = std::exchange(m_ids, {});
        m_originalPrimary = m_primary;
        m_primary = pairs.front().second;
        for (const auto& [original, copy] : pairs)
        {
            m_ids.push_back(copy);
            if (original == m_originalPrimary)
                m_primary = copy;
        }
        std::sort(m_ids.begin(), m_ids.end());
        m_copies = std::move(pairs);
        NewKey();
        Start();
        if (m_events)
            for (const auto& pair : m_copies)
                m_events->OnObjectCreated(MakeMapObjectHandle(m_map, pair.second));
        return true;
    }

    void DiscardClone() override
    {
        if (m_copies.empty())
            return;
        const std::vector<std::pair<ObjectId, ObjectId>> copies = std::exchange(m_copies, {});
        m_ids = std::exchange(m_originals, {});
        m_primary = m_originalPrimary;
        NewKey();
        Start();
        // Those told may attach another control and so end this one: from
        // here on only copies are used.
        const std::shared_ptr<MapModel> map = m_map;
        const ObjHandle<edit::IMap::ControlEvent> events = m_events;
        for (const auto& [original, copy] : copies)
        {
            if (events)
                events->OnCloneDiscarding(MakeMapObjectHandle(map, copy), MakeMapObjectHandle(map, original));
            map->DeleteObject(copy);
        }
        map->UnlinkAlone(std::exchange(m_linked, {}));
    }

private:
    std::vector<AssemblyId> m_linked; // originals linked for the copies being dragged
    void NewKey()
    {
        static std::atomic<std::uint64_t> keys{1};
        m_key = keys++;
    }

    // The pivot at the centre of the objects' boxes, unturned and unscaled.
    // What each object was is taken only when a gesture first moves them,
    // so a big selection at rest costs its ids alone.
    void Start(const Aabb* known = nullptr)
    {
        Aabb box;
        if (known)
            box = *known;
        else
            for (ObjectId id : m_ids)
            {
                if (const MapObjectRecord* r = m_map->Find(id))
                {
                    box.Add(r->worldBox.min);
                    box.Add(r->worldBox.max);
                }
            }
        m_carried.reset();
        m_startBox = box;
        m_startPivot = Transform{};
        m_startPivot.position = box.IsEmpty() ? glm::vec3(0) : box.Center();
        m_revisionAfterSet = m_map->Revision();
    }

    // What each object is as the gesture takes them, shared with the step
    // of the history that records the gesture. Their transforms are taken
    // by the first carry, in the same pass that moves them.
    void TakeMembers()
    {
        m_carried = std::make_shared<CarriedSet>();
        CarriedSet& set = *m_carried;
        set.from = set.at = m_startPivot;
        set.ids.reserve(m_ids.size());
        set.before.reserve(m_ids.size());
        set.slotHints.reserve(m_ids.size());
        for (ObjectId id : m_ids)
        {
            if (const std::uint32_t slot = m_map->SlotOf(id); slot != NoSlot)
            {
                set.ids.push_back(id);
                set.slotHints.push_back(slot);
            }
        }
    }

    std::shared_ptr<MapModel> m_map;
    std::vector<ObjectId> m_ids;
    ObjectId m_primary;
    std::vector<ObjectId> m_originals; // copied by CloneTarget, while the copies are dragged
    std::vector<std::pair<ObjectId, ObjectId>> m_copies;
    ObjectId m_originalPrimary = 0;
    ObjHandle<edit::IMap::ControlEvent> m_events;
    std::shared_ptr<CarriedSet> m_carried; // null until a gesture moves them
    Transform m_startPivot;
    Aabb m_startBox;
    std::uint64_t m_revisionAfterSet = 0;
    std::uint64_t m_key = 0;
};

class WayPointControl final : public Control
{
public:
    WayPointControl(std::shared_ptr<MapModel> map, int number, ObjHandle<edit::ITrace::ControlEvent> events)
        : m_map(std::move(map)), m_number(number), m_events(events)
    {
    }
    ObjHandle<IIdentity> GetIdentity() override { return MakeIdentity({this, 21, static_cast<std::uint64_t>(m_number), {}}); }
    bool IsAlive() override { return m_map->FindWayPoint(m_number) != nullptr; }
    Transform Get() override
    {
        Transform t;
        if (const WayPointRecord* w = m_map->FindWayPoint(m_number))
            t.position = w->position;
        return t;
    }
    void Set(const Transform& t) override
    {
        if (const WayPointRecord* w = m_map->FindWayPoint(m_number))
            m_map->SetWayPoint(m_number, t.position, w->parameter);
    }
    bool CanRotateAndScale() override { return false; }
    MapModel* Map() override { return m_map.get(); }
    ObjHandle<edit::ITrace::ControlEvent> TraceEvents() override { return m_events; }

private:
    std::shared_ptr<MapModel> m_map;
    int m_number;
    ObjHandle<edit::ITrace::ControlEvent> m_events;
};

} // namespace

ObjHandle<Control> MakeMapObjectControl(const std::shared_ptr<MapModel>& map, ObjectId id,
                                        const ObjHandle<edit::IMap::ControlEvent>& events)
{
    auto* c = new MapObjectControl(map, id, events);
    return ObjHandle<Control>(c, c);
}

ObjHandle<Control> MakeGroupControl(const std::shared_ptr<MapModel>& map, std::vector<ObjectId> ids, ObjectId primary,
                                    const ObjHandle<edit::IMap::ControlEvent>& events, const Aabb* box)
{
    auto* c = new GroupControl(map, std::move(ids), primary, events, box);
    return ObjHandle<Control>(c, c);
}

ObjHandle<Control> MakePreviewControl(std::shared_ptr<PlacementPreview> preview)
{
    auto* control = new PreviewControl(std::move(preview));
    return ObjHandle<Control>(control, control);
}

ObjHandle<Control> MakeWayPointControl(const std::shared_ptr<MapModel>& map, int number,
                                       const ObjHandle<edit::ITrace::ControlEvent>& events)
{
    auto* c = new WayPointControl(map, number, events);
    return ObjHandle<Control>(c, c);
}

} // namespace vel::game
