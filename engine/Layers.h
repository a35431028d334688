#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vel::edit
{

// A layer as the editor shows it.
struct LayerInfo
{
    unsigned id = 0; // 0: the default layer, always there and first
    std::string name;
    unsigned colour = 0x8c8c8c; // 0xRRGGBB
    bool hidden = false;
    bool locked = false;
    unsigned objects = 0; // how many objects are on it
    bool operator==(const LayerInfo&) const = default;
};

// An object's layer, and whether it shows and is locked (by itself or by
// its layer).
struct ObjectState
{
    unsigned layer = 0;
    bool shown = true;
    bool locked = false;
};

// The map's layers, and each object's layer, hide and lock. Hidden objects
// (by themselves or by their layer) are not drawn, picked or selected from
// the view; locked ones are drawn but not picked, moved or deleted from it.
// Every change is one change of the map (an edit-history step when the
// caller opens one); the active layer is where new objects go, not saved.
class ILayers
{
public:
    // In the map's order.
    virtual std::vector<LayerInfo> GetLayers() = 0;
    virtual unsigned AddLayer(const std::string& name, unsigned colour) = 0;
    // Name, colour, hide and lock of the layer `layer.id`; false when none.
    virtual bool SetLayer(const LayerInfo& layer) = 0;
    // Its objects go to the default layer, which itself stays.
    virtual void DeleteLayer(unsigned id) = 0;
    // To a place in the list (after the default layer).
    virtual void MoveLayer(unsigned id, unsigned index) = 0;
    virtual unsigned GetActiveLayer() = 0;
    virtual void SetActiveLayer(unsigned id) = 0;

    virtual void SetObjectsLayer(const std::vector<unsigned>& ids, unsigned layer) = 0;
    virtual void SetObjectsHidden(const std::vector<unsigned>& ids, bool hidden) = 0;
    virtual void SetObjectsLocked(const std::vector<unsigned>& ids, bool locked) = 0;
    virtual std::vector<unsigned> GetObjectsOfLayer(unsigned id) = 0;
    // Objects hidden, or locked, by themselves (not by their layer).
    virtual std::vector<unsigned> GetHiddenObjects() = 0;
    virtual std::vector<unsigned> GetLockedObjects() = 0;
    // Empty for an id not in the map.
    virtual std::optional<ObjectState> GetObjectState(unsigned id) = 0;
    // Objects not shown, by themselves or by their layer.
    virtual unsigned GetHiddenCount() = 0;
    // Raised by every change to layers and to objects' layer, hide or lock.
    virtual unsigned long long GetLayersRevision() = 0;

protected:
    ~ILayers() = default;
};

} // namespace vel::edit
