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
    std::vector<unsigned> GetAssembliesObjects(const std::vector<unsigned>& ids) override;
    std::string NextAssemblyName() override;
    unsigned long long GetAssembliesRevision() override { return Map().AssembliesRevision(); }
    unsigned DuplicateLinked(unsigned id) override;
    void MakeUnique(unsigned id) override;
    void BeginLinkedEdit(unsigned id) override;
    void SpreadLinkedEdit() override;
    void EndLinkedEdit() override;
    void SetOpenAssembly(unsigned id) override;
    void SetCopiesLinked(bool on) override { m_copiesLinked = on; }
    bool CopiesLinked() const { return m_copiesLinked; }
    // The open group's objects (sorted), for the view to draw undimmed,
    // and a key that changes with them; null when no group is open.
    const std::vector<ObjectId>* OpenObjects(std::uint64_t& key);
    // Prefabs (PrefabsFacade.cpp).
    edit::PrefabState GetPrefabState(unsigned id) override;
    bool SaveAsPrefab(unsigned id, const std::string& folder, const std::string& name, std::string& why) override;
    unsigned PlacePrefab(const std::string& folder, const std::string& name, const float at[3],
                         std::string& why) override;
    bool UpdatePrefab(unsigned id, const std::string& folder, std::string& why) override;
    std::vector<std::string> LoadPrefabs(const std::string& folder) override;
    std::vector<std::string> GetPrefabKinds(const std::string& folder, const std::string& name) override;

private:
    MapModel& Map() const;
    edit::AssemblyInfo Info(const AssemblyRecord& a, unsigned copies) const;
    // How many copies each link has; counted again when groups change.
    unsigned CopiesOf(std::uint32_t link);

    World& m_world;
    // The linked copy being edited, and every copy's frame when it began.
    AssemblyId m_edited = NoAssembly;
    std::vector<std::pair<AssemblyId, Transform>> m_frames;
    std::uint64_t m_editedMap = 0; // the map's serial: another map ends the editing
    // The open group, in the map with this serial, and its objects as of
    // the map's revision.
    AssemblyId m_open = NoAssembly;
    std::uint64_t m_openMap = 0, m_openRevision = ~0ull, m_openKey = 0;
    std::vector<ObjectId> m_openObjects;
    // Copies by link, as of the map with this serial at this revision:
    // a list view asks once per painted row.
    std::unordered_map<std::uint32_t, unsigned> m_copies;
    std::uint64_t m_copiesMap = 0, m_copiesRevision = ~0ull;
    bool m_copiesLinked = false;
};

} // namespace vel::game
