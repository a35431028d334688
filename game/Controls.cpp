#include "game/Controls.h"

#include "game/Proxies.h"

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
    ObjectId TargetObject() override { return m_id; }

    bool CloneTarget() override
    {
        const MapObjectRecord* r = m_map->Find(m_id);
        if (!r)
            return false;
        // Copies: making the clone may move the records that `r` points into.
        const std::string kind = m_map->KindKey(*r);
        const Transform transform = r->transform;
        const ObjectId clone = m_map->CreateObject(kind, transform);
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
    }

private:
    std::shared_ptr<MapModel> m_map;
    ObjectId m_id;
    ObjectId m_original = 0; // the object copied by CloneTarget, while the copy is dragged
    ObjHandle<edit::IMap::ControlEvent> m_events;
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

ObjHandle<Control> MakeWayPointControl(const std::shared_ptr<MapModel>& map, int number,
                                       const ObjHandle<edit::ITrace::ControlEvent>& events)
{
    auto* c = new WayPointControl(map, number, events);
    return ObjHandle<Control>(c, c);
}

} // namespace vel::game
