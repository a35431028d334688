/*
 * Gives the editor one object for both the map and its trace, plus a small one for the library.
 * Map calls reach the model through the world at the time of the call, so they follow a replaced
 * map, while layers, assemblies, properties and conflicts are handed to member facades built on
 * the same world. What is stored here is little: two options and the ids of the path and node
 * being edited. Those ids belong to one map, and ForgetMap or Reset clears them.
 */
#pragma once

#include "engine/Engine.h"
#include "game/AssembliesFacade.h"
#include "game/ConflictsFacade.h"
#include "game/LayersFacade.h"
#include "game/PropertiesFacade.h"
#include "game/World.h"

namespace vel::game
{

// The world's IMap and ITrace: thin views over the current map

class MapFacade final : public edit::IMap, public edit::ITrace
{
public:
    explicit MapFacade(World& world) : m_world(world), m_layers(world), m_assemblies(world), m_properties(world), m_conflicts(world)
    {
    }

    // IMap
    ObjHandle<edit::IMapObject> CreateObject(const ObjHandle<edit::ILibraryObject>& libraryObject) override;
    void DeleteObject(const ObjHandle<edit::IMapObject>& object) override;
    void NewMap() override;
    ObjHandle<edit::IMapObject> PickObject(const POINT* point) override;
    // The two CreateControl overloads are told apart by their handle types: this one serves map
    // objects and placement previews, the other one waypoints.
    ObjHandle<edit::IControl> CreateControl(const ObjHandle<edit::IMapObject>& object,
                                            const ObjHandle<edit::IMap::ControlEvent>& events) override;
    ObjHandle<edit::IMapObject> GetObjectById(unsigned id) override;
    std::vector<unsigned> GetAllObjectIds() override;
    void GetObjectValues(const std::vector<unsigned>& ids, edit::ObjectValueTable& out) override;
    // `out` needs room for ten floats per id; the vector's length is the sole guide to how much is
    // written.
    void GetPlacements(const std::vector<unsigned>& ids, float* out) override;
    std::vector<unsigned> GetSelectableObjectIds() override;
    std::vector<unsigned> GetObjectIdsInRect(const POINT& corner, const POINT& opposite) override;
    ObjHandle<edit::IControl> CreateGroupControl(const std::vector<unsigned>& ids, unsigned primary,
                                                 const ObjHandle<edit::IMap::ControlEvent>& events) override;
    std::string CopyObjects(const std::vector<unsigned>& ids) override;
    std::vector<unsigned> PasteObjects(const std::string& text, const plat::Vector3* centreAt) override;
    // Starts the cycle of a placement: this shows the preview, PlacePreview makes a real object
    // from it as often as wanted, and EndPlacementPreview takes it away.
    ObjHandle<edit::IMapObject> StartPlacementPreview(const ObjHandle<edit::ILibraryObject>& kind,
                                                      const plat::Vector3* at) override;
    void EndPlacementPreview() override;
    ObjHandle<edit::IMapObject> PlacePreview() override;
    bool GroundPoint(const POINT& point, plat::Vector3& ground) override;
    bool GetObjectsBounds(const std::vector<unsigned>& ids, plat::Vector3& min, plat::Vector3& max) override;
    bool GetMapBounds(plat::Vector3& min, plat::Vector3& max) override;
    std::string GetGroupName(int group) override;
    // The group of unknown kinds comes right after the listed ones, so its index is also their
    // count. It is left out of the count and reached as group -1.
    int GetGroupCount() override { return Map().UnknownKindsGroup(); }
    ObjHandle<edit::IMapObject> GetFirstObject(int group) override;
    unsigned GetObjectCount(int group) override;
    unsigned GetTotalObjectCount() override { return static_cast<unsigned>(Map().ObjectCount()); }
    // Walks a group together with GetFirstObject: loop until the cursor is empty. The cursor is
    // replaced in place, so keep a copy of the handle if the object is still needed.
    void GetNextObject(int group, ObjHandle<edit::IMapObject>& cursor) override;
    ObjHandle<edit::IMapObject> GetPreviousObject(int group, const ObjHandle<edit::IMapObject>& object) override;
    ObjHandle<edit::IMapObject> GetObjectAt(int group, unsigned row) override;
    void ForEachObjectName(int group, const std::function<void(const std::string& name)>& visit) override;
    int GetObjectRow(const ObjHandle<edit::IMapObject>& object) override;
    bool GetCubeOption() override { return m_cubes; }
    void SetCubeOption(bool on) override { m_cubes = on; }
    // The trace is this same object, so it lives as long as the map facade and must not be deleted
    // by the caller.
    edit::ITrace* GetTrace() override { return this; }
    edit::ILayers* GetLayers() override { return &m_layers; }
    edit::IAssemblies* GetAssemblies() override { return &m_assemblies; }
    AssembliesFacade& Assemblies() { return m_assemblies; }
    edit::IProperties* GetProperties() override { return &m_properties; }
    edit::IConflicts* GetConflicts() override { return &m_conflicts; }
    void ReplaceKind(const std::vector<unsigned>& ids, const std::string& kindKey) override
    {
        for (unsigned id : ids)
            Map().ReplaceKind(id, kindKey);
    }
    void TranslateObjects(const std::vector<unsigned>& ids, const plat::Vector3& offset) override;
    unsigned ArrangeObjects(const std::vector<unsigned>& ids, unsigned primary, edit::Arrangement how,
                            int axis) override;
    unsigned long long GetGroupingRevision() override { return Map().GroupingRevision(); }
    unsigned long long GetRevision() override { return Map().Revision(); }
    unsigned long long GetLayoutRevision() override;
    unsigned GetWayPointCount() override { return static_cast<unsigned>(Map().WayPoints().size()); }
    unsigned GetPathCount() override { return static_cast<unsigned>(Map().Paths().size()); }
    // The caller owns the result and can save it from another thread, as it holds its own copy of
    // the records.
    std::unique_ptr<edit::IMapSnapshot> TakeSnapshot() override;

    // ITrace
    ObjHandle<edit::ITraceItem> PickTraceItem(const POINT* point) override;
    ObjHandle<edit::IWayPoint> AddWayPoint() override;
    void DeleteWayPoint(const ObjHandle<edit::IWayPoint>& wayPoint) override;
    ObjHandle<edit::IControl> CreateControl(const ObjHandle<edit::ITraceItem>& item,
                                            const ObjHandle<edit::ITrace::ControlEvent>& events) override;
    ObjHandle<edit::IPath> AddPath() override;
    void DeletePath(const ObjHandle<edit::IPath>& path) override;
    ObjHandle<edit::IPath> GetEditPath() override;
    void SetEditPath(const ObjHandle<edit::IPath>& path) override;
    ObjHandle<edit::IPathNode> GetEditNode() override;
    // A node brings its own path along as the edit path, so a SetEditPath call is needed only to
    // choose a path without a node, and made afterwards it would clear the node.
    void SetEditNode(const ObjHandle<edit::IPathNode>& node) override;
    void Reset() override;
    ObjHandle<edit::IWayPoint> GetFirstWayPoint() override;
    void GetNextWayPoint(ObjHandle<edit::IWayPoint>& cursor) override;
    ObjHandle<edit::IPath> GetFirstPath() override;
    void GetNextPath(ObjHandle<edit::IPath>& cursor) override;
    bool GetTraceEditing() override { return m_traceEditing; }
    // For drawing: the edit path's id and the edit node's waypoint, or 0.
    std::uint32_t EditPathId() const;
    int EditWayPoint() const;
    void SetTraceEditing(bool on) override { m_traceEditing = on; }

    // Trace editing clicks of the view; true when consumed.
    bool AddWayPointAt(const glm::vec3& ground);
    bool AppendNodeFor(int wayPoint);
    // Clears the edit path and node, whose ids mean nothing in another map.
    void ForgetMap();

private:
    // Fetched anew at each use. Do not keep the reference across NewMap, which puts another model
    // in the world. It is const yet gives a model that can be changed, as the facade itself does
    // not change.
    MapModel& Map() const { return *m_world.Map(); }
    // The events of the attached trace control: trace-editing clicks report
    // there, and only while that control lives.
    ObjHandle<edit::ITrace::ControlEvent> TraceEvents() const;
    // The model's group for a listed group index (-1: unknown kinds); -1
    // when there is none.
    int ModelGroup(int group) const;
    // The waypoint's number, or 0 for null, a path or a node; callers use 0 as "none", so they
    // test the number before using it.
    int WayPointNumber(const edit::ITraceItem* item) const;

    // Held by reference, not owned: the world must outlive this object and the member facades
    // built from it.
    World& m_world;
    LayersFacade m_layers;
    AssembliesFacade m_assemblies;
    PropertiesFacade m_properties;
    ConflictsFacade m_conflicts;
    bool m_cubes = false;
    bool m_traceEditing = false;
    // Ids with 0 for none, kept instead of handles. They can go stale when the map changes, so
    // readers look them up in the map first.
    std::uint32_t m_editPath = 0;
    // A node of m_editPath, or 0. Code that changes the path must clear or replace this as well.
    std::uint32_t m_editNode = 0;
};

// The world's ILibrary.
class LibraryFacade final : public edit::ILibrary
{
public:
    explicit LibraryFacade(World& world) : m_world(world) {}
    ObjHandle<edit::ILibraryGroup> GetGroup(int index) override;
    unsigned GetGroupCount() override;

private:
    // The library is asked for through the world at each call, so nothing of it is stored here.
    World& m_world;
};

} // namespace vel::game
