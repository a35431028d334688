/*
 * Carries out layer requests made with plain unsigned ids on the map the world currently holds.
 * Layer ids are range-checked before they are narrowed to LayerId, and one out of range makes the
 * call do nothing or return an empty or false result. Changes to objects go through SetLayerState,
 * which takes layer, flags and assembly together, so each caller reads the record first and passes
 * back the parts it does not change.
 */
#include "game/LayersFacade.h"

#include "game/World.h"

namespace vel::game
{

namespace
{

// Ids beyond a layer id's range name no layer.
bool IsLayerId(unsigned id)
{
    // Without this test the narrowing cast would wrap: 0x10001 would become layer 1 and the wrong
    // layer would be changed.
    return id <= 0xFFFF;
}

} // namespace

MapModel& LayersFacade::Map() const
{
    // The pointer is not tested, so the world must hold a map before a call is made here.
    return *m_world.Map();
}

std::vector<edit::LayerInfo> LayersFacade::GetLayers()
{
    std::vector<edit::LayerInfo> layers;
    for (const LayerRecord& l : Map().Layers())
        layers.push_back({l.id, l.name, l.colour, l.hidden, l.locked, static_cast<unsigned>(Map().LayerObjectCount(l.id))});
    return layers;
}

unsigned LayersFacade::AddLayer(const std::string& name, unsigned colour)
{
    return Map().AddLayer(name, colour);
}

bool LayersFacade::SetLayer(const edit::LayerInfo& layer)
{
    if (!IsLayerId(layer.id))
        return false;
    return Map().SetLayer({static_cast<LayerId>(layer.id), layer.name, layer.colour, layer.hidden, layer.locked});
}

void LayersFacade::DeleteLayer(unsigned id)
{
    if (IsLayerId(id))
        Map().DeleteLayer(static_cast<LayerId>(id));
}

void LayersFacade::MoveLayer(unsigned id, unsigned index)
{
    if (IsLayerId(id))
        Map().MoveLayer(static_cast<LayerId>(id), index);
}

void LayersFacade::SetActiveLayer(unsigned id)
{
    if (IsLayerId(id))
        Map().SetActiveLayer(static_cast<LayerId>(id));
}

void LayersFacade::SetObjectsLayer(const std::vector<unsigned>& ids, unsigned layer)
{
    // The target must exist before any object is touched, so no object is left on a layer that is
    // not there.
    if (!IsLayerId(layer) || !Map().FindLayer(static_cast<LayerId>(layer)))
        return;
    for (unsigned id : ids)
    {
        // Ids without a record are skipped and the rest still move.
        if (const MapObjectRecord* r = Map().Find(id))
            Map().SetLayerState(id, {static_cast<LayerId>(layer), r->flags, r->assembly});
    }
}

void LayersFacade::SetFlag(const std::vector<unsigned>& ids, std::uint8_t flag, bool on)
{
    for (unsigned id : ids)
    {
        // With flags 3 and flag 1, off gives 2 and leaves the other bit alone. The operators widen
        // to int, hence the cast back.
        if (const MapObjectRecord* r = Map().Find(id))
            Map().SetLayerState(id, {r->layer, static_cast<std::uint8_t>(on ? r->flags | flag : r->flags & ~flag), r->assembly});
    }
}

void LayersFacade::SetObjectsHidden(const std::vector<unsigned>& ids, bool hidden)
{
    SetFlag(ids, ObjectHidden, hidden);
}

void LayersFacade::SetObjectsLocked(const std::vector<unsigned>& ids, bool locked)
{
    SetFlag(ids, ObjectLocked, locked);
}

std::vector<unsigned> LayersFacade::GetObjectsOfLayer(unsigned id)
{
    // A layer without objects returns before the records are searched.
    if (!IsLayerId(id) || !Map().LayerObjectCount(static_cast<LayerId>(id)))
        return {};
    return Map().IdsWhere([id](const MapObjectRecord& r) { return r.layer == id; },
                          Map().LayerObjectCount(static_cast<LayerId>(id)));
}

std::vector<unsigned> LayersFacade::GetHiddenObjects()
{
    return Map().IdsWhere([](const MapObjectRecord& r) { return (r.flags & ObjectHidden) != 0; });
}

std::vector<unsigned> LayersFacade::GetLockedObjects()
{
    return Map().IdsWhere([](const MapObjectRecord& r) { return (r.flags & ObjectLocked) != 0; });
}

std::optional<edit::ObjectState> LayersFacade::GetObjectState(unsigned id)
{
    const MapObjectRecord* r = Map().Find(id);
    if (!r)
        return std::nullopt;
    // Shown and locked are asked of the map instead of being read from the record's own flags.
    return edit::ObjectState{r->layer, Map().IsShown(*r), Map().IsLocked(*r)};
}

} // namespace vel::game
