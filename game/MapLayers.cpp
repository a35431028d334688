// The map's layers and its objects' hide and lock.
#include "game/MapModel.h"

namespace vel::game
{

// The pointer goes into m_layers, so adding, deleting or moving a layer can invalidate it.
const LayerRecord* MapModel::FindLayer(LayerId id) const
{
    const std::size_t place = LayerPlace(id);
    return place < m_layers.size() ? &m_layers[place] : nullptr;
}

// Returns m_layers.size() when no layer has the id; callers test for that value.
std::size_t MapModel::LayerPlace(LayerId id) const
{
    for (std::size_t i = 0; i < m_layers.size(); ++i)
    {
        if (m_layers[i].id == id)
            return i;
    }
    return m_layers.size();
}

// Rebuilds the per-layer tables, which are indexed by layer id and not by place: a highest id of 5
// needs six entries. Must run after each change to the ids, hidden or locked state in m_layers.
void MapModel::IndexLayers()
{
    LayerId highest = 0;
    for (const LayerRecord& l : m_layers)
        highest = std::max(highest, l.id);
    const std::size_t size = static_cast<std::size_t>(highest) + 1;
    m_layerFlags.assign(size, 0);
    // The flags start afresh, but the counts belong to the objects and are only ever lengthened
    // here, never reset or cut.
    m_layerCount.resize(std::max(m_layerCount.size(), size), 0);
    m_layerSelfHidden.resize(std::max(m_layerSelfHidden.size(), size), 0);
    for (const LayerRecord& l : m_layers)
        m_layerFlags[l.id] = static_cast<std::uint8_t>((l.hidden ? ObjectHidden : 0) | (l.locked ? ObjectLocked : 0));
}

// Adds (sign above zero) or takes away one object's share of the counts. The share is read from
// the record itself, so a change needs a call with -1 before the record is written and one with +1
// after.
void MapModel::CountLayerState(const MapObjectRecord& r, int sign)
{
    if (r.layer >= m_layerCount.size())
    {
        m_layerCount.resize(r.layer + 1u, 0);
        m_layerSelfHidden.resize(r.layer + 1u, 0);
    }
    const auto add = [sign](std::size_t& n) { n = sign > 0 ? n + 1 : n - 1; };
    add(m_layerCount[r.layer]);
    if (r.flags & ObjectHidden)
        add(m_layerSelfHidden[r.layer]);
    // Counts the objects with any layer state of their own, which lets UsesLayers answer without a
    // walk.
    if (r.layer != DefaultLayer || r.flags)
        add(m_layeredObjects);
}

LayerId MapModel::AddLayer(const std::string& name, std::uint32_t colour)
{
    std::vector<LayerId> used;
    for (const LayerRecord& l : m_layers)
        used.push_back(l.id);
    used.push_back(DefaultLayer);
    if (m_layers.size() >= 0xFFFF)
        throw MapFullError("the map holds as many layers as it can number");
    LayerRecord layer;
    layer.id = LowestUnused(std::move(used));
    layer.name = name;
    layer.colour = colour & 0xFFFFFF;
    RestoreLayer(layer, m_layers.size());
    return layer.id;
}

// The default layer is overwritten and not inserted; any other id already present is refused.
bool MapModel::InsertLayer(const LayerRecord& layer)
{
    if (layer.id == DefaultLayer)
        return SetLayer(layer);
    if (FindLayer(layer.id))
        return false;
    RestoreLayer(layer, m_layers.size());
    return true;
}

void MapModel::RestoreLayer(const LayerRecord& layer, std::size_t index)
{
    if (FindLayer(layer.id))
        return;
    // Place 0 is kept for the layer already there: with three layers, index 0 becomes 1 and index
    // 9 becomes 3.
    index = std::min(std::max<std::size_t>(index, 1), m_layers.size());
    m_layers.insert(m_layers.begin() + static_cast<std::ptrdiff_t>(index), layer);
    IndexLayers();
    Tell(LayerAdded{layer, index});
    if (layer.hidden)
        ++m_layerLookRevision;
    ++m_layersRevision;
    RecordChange();
}

// False means an unknown id. Setting equal values succeeds without telling anyone or moving a
// revision.
bool MapModel::SetLayer(const LayerRecord& wanted)
{
    const std::size_t place = LayerPlace(wanted.id);
    if (place == m_layers.size())
        return false;
    LayerRecord& layer = m_layers[place];
    LayerRecord after = wanted;
    after.colour &= 0xFFFFFF;
    if (after == layer)
        return true;
    if (after.hidden != layer.hidden)
        ++m_layerLookRevision;
    // Told before the assignment, while the record still holds the old values and `after` has not
    // been moved from.
    Tell(LayerChanged{layer, after});
    layer = std::move(after);
    IndexLayers();
    ++m_layersRevision;
    RecordChange();
    return true;
}

void MapModel::DeleteLayer(LayerId id)
{
    const std::size_t place = LayerPlace(id);
    if (id == DefaultLayer || place == m_layers.size())
        return;
    if (LayerObjectCount(id))
    {
        // Each object goes through SetLayerState, so its move is told and counted before the layer
        // itself goes. It keeps its own flags and group.
        for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
        {
            if (m_slots[s].layer == id)
                SetLayerState(m_slots[s].id, {DefaultLayer, m_slots[s].flags, m_slots[s].assembly});
        }
    }
    // A copy, because the erase below destroys the record and its hidden flag is still needed
    // afterwards.
    const LayerRecord layer = m_layers[place];
    Tell(LayerRemoved{layer, place});
    m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(place));
    IndexLayers();
    if (m_activeLayer == id)
        m_activeLayer = DefaultLayer;
    if (layer.hidden)
        ++m_layerLookRevision;
    ++m_layersRevision;
    RecordChange();
}

void MapModel::MoveLayer(LayerId id, std::size_t index)
{
    const std::size_t from = LayerPlace(id);
    if (id == DefaultLayer || from == m_layers.size())
        return;
    // The index is the place after the move, so the last valid one is size - 1. Of four layers,
    // moving place 1 to 3 leaves three after the erase and inserts at their end.
    index = std::min(std::max<std::size_t>(index, 1), m_layers.size() - 1);
    if (index == from)
        return;
    LayerRecord layer = std::move(m_layers[from]);
    m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(from));
    m_layers.insert(m_layers.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
    Tell(LayerMoved{id, from, index});
    ++m_layersRevision;
    RecordChange();
}

void MapModel::SetActiveLayer(LayerId id)
{
    if (FindLayer(id))
        m_activeLayer = id;
}

bool MapModel::SetLayerState(ObjectId id, ObjectLayerState state)
{
    const std::uint32_t slot = SlotOf(id);
    // All checks come before the first write, so a refused call leaves the object as it was.
    if (slot == NoSlot || !FindLayer(state.layer) || (state.assembly != NoAssembly && !FindAssembly(state.assembly)))
        return false;
    state.flags &= ObjectHidden | ObjectLocked;
    MapObjectRecord& r = m_slots[slot];
    const ObjectLayerState before = LayerStateOf(r);
    if (before == state)
        return true;
    Tell(ObjectLayered{id, before, state});
    CountLayerState(r, -1);
    r.layer = state.layer;
    r.flags = state.flags;
    r.assembly = state.assembly;
    CountLayerState(r, +1);
    // A change of group alone leaves the layers revision as it is.
    if (before.layer != state.layer || before.flags != state.flags)
        ++m_layersRevision;
    RecordSlotChange(slot);
    if (before.assembly != state.assembly)
    {
        ++m_assembliesRevision;
        CountAssemblyMember(state.assembly, +1);
        CountAssemblyMember(before.assembly, -1);
    }
    return true;
}

std::size_t MapModel::LayerObjectCount(LayerId id) const
{
    return id < m_layerCount.size() ? m_layerCount[id] : 0;
}

std::size_t MapModel::HiddenObjectCount() const
{
    std::size_t hidden = 0;
    // A hidden layer hides all its objects, so its whole count is taken; a shown one adds just
    // those hidden themselves. With ten objects, three of them hidden, that is ten or three, and
    // none is counted twice.
    for (const LayerRecord& l : m_layers)
        hidden += l.hidden ? LayerObjectCount(l.id) : (l.id < m_layerSelfHidden.size() ? m_layerSelfHidden[l.id] : 0);
    return hidden;
}

bool MapModel::UsesLayers() const
{
    return m_layeredObjects > 0 || m_layers.size() > 1 || !(m_layers.front() == LayerRecord{});
}

} // namespace vel::game
