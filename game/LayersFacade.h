/*
 * Declares an edit::ILayers implementation that keeps no layer state of its own. Its calls reach
 * the layers through Map(), which asks the world anew each time, so the facade keeps working when
 * the world takes another map.
 */
#pragma once

#include "engine/Layers.h"
#include "game/MapModel.h"

namespace vel::game
{

class World;

// The world's ILayers, over whatever map the world holds.
class LayersFacade final : public edit::ILayers
{
public:
    explicit LayersFacade(World& world) : m_world(world) {}

    std::vector<edit::LayerInfo> GetLayers() override;
    unsigned AddLayer(const std::string& name, unsigned colour) override;
    bool SetLayer(const edit::LayerInfo& layer) override;
    void DeleteLayer(unsigned id) override;
    void MoveLayer(unsigned id, unsigned index) override;
    unsigned GetActiveLayer() override { return Map().ActiveLayer(); }
    void SetActiveLayer(unsigned id) override;
    void SetObjectsLayer(const std::vector<unsigned>& ids, unsigned layer) override;
    void SetObjectsHidden(const std::vector<unsigned>& ids, bool hidden) override;
    void SetObjectsLocked(const std::vector<unsigned>& ids, bool locked) override;
    std::vector<unsigned> GetObjectsOfLayer(unsigned id) override;
    std::vector<unsigned> GetHiddenObjects() override;
    std::vector<unsigned> GetLockedObjects() override;
    std::optional<edit::ObjectState> GetObjectState(unsigned id) override;
    unsigned GetHiddenCount() override { return static_cast<unsigned>(Map().HiddenObjectCount()); }
    unsigned long long GetLayersRevision() override { return Map().LayersRevision(); }

private:
    MapModel& Map() const;
    // Sets or clears the given flag bits on each listed object; the hidden and locked setters
    // share it.
    void SetFlag(const std::vector<unsigned>& ids, std::uint8_t flag, bool on);

    // Not owned: the world must outlive this facade.
    World& m_world;
};

} // namespace vel::game
