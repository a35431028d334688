#pragma once

#include "engine/Assemblies.h"
#include "game/MapModel.h"

namespace vel::game
{

class World;

// The world's IAssemblies, over whatever map the world holds.
class AssembliesFacade final : public edit::IAssemblies
{
public:
    explicit AssembliesFacade(World& world) : m_world(world) {}

    std::vector<edit::AssemblyInfo> GetAssemblies() override;
    std::optional<edit::AssemblyInfo> GetAssembly(unsigned id) override;
    unsigned GroupObjects(const std::vector<unsigned>& ids, unsigned within, const std::string& name) override;
    void PutInto(const std::vector<unsigned>& ids, unsigned into) override;
    void Ungroup(unsigned id) override;
    bool RenameAssembly(unsigned id, const std::string& name) override;
    unsigned GetObjectAssembly(unsigned objectId) override { return Map().AssemblyOf(objectId); }
    unsigned GetPickedAssembly(unsigned objectId, unsigned open) override;
    bool IsWithin(unsigned inner, unsigned outer) override { return Map().AssemblyWithin(inner, outer); }
    std::vector<unsigned> GetAssemblyObjects(unsigned id) override { return Map().AssemblyObjects(id); }
    std::string NextAssemblyName() override;
    unsigned long long GetAssembliesRevision() override { return Map().AssembliesRevision(); }

private:
    MapModel& Map() const;
    edit::AssemblyInfo Info(const AssemblyRecord& a) const;

    World& m_world;
};

} // namespace vel::game
