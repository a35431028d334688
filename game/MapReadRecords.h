#pragma once

// The map reader's records once each is read: into the map, with the
// checks that name where in the text a record went wrong, and the checks
// left for the end (references, paths' waypoints).
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "game/MapModel.h"
#include "game/MapReadStream.h"
#include "game/StorableValues.h"

namespace vel::game::reading
{

// Whether the group is a linked copy a file names by reference (its objects
// are not listed); `derived` is taken from the map at the first question.
inline bool IsDerivedCopy(const MapModel& map, AssemblyId group, std::optional<std::unordered_set<AssemblyId>>& derived)
{
    if (!derived)
        derived = map.DerivedCopies();
    return !derived->empty() && derived->count(group);
}

class MapRecords
{
public:
    // A fragment: one record of a list, as a conflict's side holds it; the
    // layer and group it names need not be listed, and its links are not
    // followed.
    MapRecords(MapModel& map, bool fragment) : m_map(map), m_fragment(fragment) {}

    bool Fragment() const { return m_fragment; }

    // `at`: where the record starts in the text.
    void Object(ObjectId id, const std::string& kind, const std::string& name, const Transform& transform,
                const ObjectLayerState& state, PropertyList& properties, std::size_t at)
    {
        if (m_fragment && !m_map.FindLayer(state.layer))
            m_map.InsertLayer(LayerRecord{state.layer});
        if (!m_map.FindLayer(state.layer))
            Fail(at, "layer " + std::to_string(state.layer) + " does not exist (layers are listed before the objects)");
        if (m_fragment && state.assembly != NoAssembly && !m_map.FindAssembly(state.assembly))
            m_map.InsertAssembly(AssemblyRecord{state.assembly, "", NoAssembly});
        if (state.assembly != NoAssembly && !m_map.FindAssembly(state.assembly))
            Fail(at, "group " + std::to_string(state.assembly) +
                         " does not exist (groups are listed before the objects)");
        if (state.assembly != NoAssembly && !m_fragment && IsDerivedCopy(m_map, state.assembly, m_derived))
            Fail(at, "group " + std::to_string(state.assembly) +
                         " is a linked copy, whose objects are those of its link's first group");
        if (!m_map.InsertObject(id, kind, name, transform, state))
            Fail(at, "id " + std::to_string(id) + " is used twice");
        if (properties.empty())
            return;
        std::sort(properties.begin(), properties.end(),
                  [](const Property& a, const Property& b) { return a.name < b.name; });
        m_map.LoadProperties(id, properties);
        if (std::any_of(properties.begin(), properties.end(),
                        [](const Property& p) { return p.Type() == PropertyType::Object; }))
            m_referring.emplace_back(id, at);
    }

    void WayPoint(const WayPointRecord& wayPoint, std::size_t at)
    {
        if (!m_map.InsertWayPoint(wayPoint))
            Fail(at, "waypoint number " + std::to_string(wayPoint.number) + " is used twice");
    }

    void Layer(const LayerRecord& layer, std::size_t at)
    {
        if (layer.id == DefaultLayer && std::exchange(m_sawDefaultLayer, true))
            Fail(at, "layer id 0 is used twice");
        if (!m_map.InsertLayer(layer))
            Fail(at, "layer id " + std::to_string(layer.id) + " is used twice");
    }

    void Assembly(const AssemblyRecord& assembly, std::size_t at)
    {
        if (m_map.FindAssembly(assembly.id))
            Fail(at, "group id " + std::to_string(assembly.id) + " is used twice");
        if (assembly.parent == assembly.id)
            Fail(at, "group " + std::to_string(assembly.id) + " cannot be inside itself");
        // A fragment's group may sit in a group the fragment leaves out.
        if (m_fragment && assembly.parent != NoAssembly && !m_map.FindAssembly(assembly.parent))
            m_map.InsertAssembly(AssemblyRecord{assembly.parent, "", NoAssembly});
        if (assembly.parent != NoAssembly && !m_map.FindAssembly(assembly.parent))
            Fail(at, "group " + std::to_string(assembly.parent) +
                         " does not exist (a group's group is listed before it)");
        std::string why;
        if (assembly.link && !StorableTransform(assembly.frame, &why))
            Fail(at, "group " + std::to_string(assembly.id) + ": " + why);
        // The copies of a link hold the same, so they place the same prefab.
        if (assembly.link)
            if (const auto [first, added] = m_linkPrefabs.emplace(assembly.link, assembly.prefab);
                !added && first->second != assembly.prefab)
                Fail(at, "group " + std::to_string(assembly.id) + ": the copies of link " +
                             std::to_string(assembly.link) + " place different prefabs");
        m_map.InsertAssembly(assembly);
    }

    void Path(const std::vector<int>& nodes, std::size_t at)
    {
        const std::uint32_t path = m_map.AddPath();
        m_map.AppendNodesUnchecked(path, nodes);
        m_pathPlaces.emplace_back(path, at);
    }

    // Checks that remain once everything is read.
    void Finish() const
    {
        if (m_fragment)
            return;
        for (const auto& [id, at] : m_referring)
        {
            for (const Property& p : m_map.Properties(id))
            {
                const auto* ref = std::get_if<ObjectRef>(&p.value);
                if (ref && ref->id && !m_map.Find(ref->id))
                    Fail(at, "property \"" + p.name + "\" refers to object " + std::to_string(ref->id) +
                                 ", which the map does not hold");
            }
        }
        for (const auto& [path, at] : m_pathPlaces)
        {
            for (const PathNodeRecord& n : m_map.FindPath(path)->nodes)
            {
                if (!m_map.FindWayPoint(n.wayPoint))
                    Fail(at, "path node names waypoint " + std::to_string(n.wayPoint) + ", which does not exist");
            }
        }
    }

private:
    [[noreturn]] static void Fail(std::size_t offset, const std::string& reason) { throw ParseFailure{offset, reason}; }

    MapModel& m_map;
    bool m_fragment;
    bool m_sawDefaultLayer = false;
    std::optional<std::unordered_set<AssemblyId>> m_derived; // taken at the first object
    std::vector<std::pair<ObjectId, std::size_t>> m_referring; // objects with references, and where
    std::vector<std::pair<std::uint32_t, std::size_t>> m_pathPlaces;
    std::unordered_map<std::uint32_t, std::string> m_linkPrefabs; // by link
};

} // namespace vel::game::reading
