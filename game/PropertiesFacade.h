/*
 * Declares the adapter between the editor's property interface and the map model. It keeps no
 * property data of its own, so there is nothing to refresh when the world changes its map.
 */
#pragma once

#include "engine/Properties.h"
#include "game/MapModel.h"

namespace vel::game
{

class World;

// The world's IProperties, over whatever map the world holds.
class PropertiesFacade final : public edit::IProperties
{
public:
    // Only a reference is kept, so the world must outlive this object.
    explicit PropertiesFacade(World& world) : m_world(world) {}

    std::vector<edit::PropertyInfo> GetProperties(unsigned id) override;
    bool SetProperty(const std::vector<unsigned>& ids, const std::string& name, edit::PropertyType type,
                     const std::string& value, std::string& why) override;
    void RemoveProperty(const std::vector<unsigned>& ids, const std::string& name) override;
    bool RenameProperty(const std::vector<unsigned>& ids, const std::string& from, const std::string& to,
                        std::string& why) override;
    // This search compares a typed value, while FindObjects compares text and takes a null `value`
    // to mean any value.
    std::vector<unsigned> GetObjectsWithProperty(const edit::PropertyInfo& value) override;
    std::vector<unsigned> FindObjects(const std::string& name, const std::string* value) override;
    std::vector<unsigned> GetObjectsOfKind(const std::string& kindKey) override;
    unsigned long long GetPropertiesRevision() override;

private:
    MapModel& Map() const;

    World& m_world;
};

} // namespace vel::game
