#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/Error.h"
#include "game/Geometry.h"
#include "game/HugePages.h"
#include "game/LibraryData.h"
#include "game/MapChanges.h"
#include "game/ObjectIndex.h"
#include "game/PropertyStore.h"
#include "game/SpatialGrid.h"

namespace vel::game
{

// The lowest number from 1 that `used` does not hold.
template <class T>
T LowestUnused(std::vector<T> used)
{
    std::sort(used.begin(), used.end());
    T candidate = 1;
    for (T n : used)
    {
        if (n > candidate)
            break;
        if (n == candidate)
            ++candidate;
    }
    return candidate;
}

// A map that cannot take another object or waypoint: every id or number
// is in use.
class MapFullError : public zep::Error
{
public:
    using zep::Error::Error;
};

struct MapObjectRecord
{
    ObjectId id = 0;
    std::uint32_t kind = 0; // index into the map's kind table
    std::int32_t group = 0;
    std::uint32_t prevInGroup = NoSlot, nextInGroup = NoSlot;
    std::uint32_t prevAll = NoSlot, nextAll = NoSlot; // creation order
    Transform transform;
    Aabb worldBox;
    std::string name;
    // In the record's padding: layers and groups cost the map no memory.
    bool alive = false;
    std::uint8_t flags = 0; // ObjectFlag bits
    LayerId layer = DefaultLayer;
    AssemblyId assembly = NoAssembly;
};

// The record, or null when its object is one of the copies in `derived`
// (MapModel::DerivedCopies): what files, diff and merge leave out.
inline const MapObjectRecord* OwnRecord(const MapObjectRecord* r, const std::unordered_set<AssemblyId>& derived)
{
    return r && (derived.empty() || !derived.count(r->assembly)) ? r : nullptr;
}

// The groups with each one's parent before it (the order a file lists
// them in), otherwise in their order.
std::vector<AssemblyRecord> ParentsFirst(const std::vector<AssemblyRecord>& assemblies);

struct PrefabContent;

// A kind's box in its own space: its mesh's, or a placeholder's (null).
Aabb BoundsOfKind(const LibraryEntry* entry);

// A map in memory: objects in groups, waypoints and paths. Every change
// goes through RecordChange, which raises the revision.
class MapModel
{
public:
    explicit MapModel(std::shared_ptr<const LibraryData> library);

    std::uint64_t Revision() const { return m_revision; }
    // Unique per map in the process, so identities never mix two maps.
    std::uint64_t Serial() const { return m_serial; }
    const LibraryData& Library() const { return *m_library; }
    const std::shared_ptr<const LibraryData>& LibraryPtr() const { return m_library; }
    void SetLibrary(std::shared_ptr<const LibraryData> library);

    // Objects.
    // Makes room for `objects` objects before a bulk insertion.
    void Reserve(std::size_t objects);
    ObjectId CreateObject(const std::string& kindKey, const Transform& transform);
    // The id CreateObject hands out next.
    ObjectId NextObjectId() const { return FreeObjectId(); }
    // Adds an object read from a file; false when the id is taken. Throws
    // zep::Error for a transform no map file can hold (see StorableValues).
    bool InsertObject(ObjectId id, const std::string& kindKey, const std::string& name,
                      const Transform& transform, ObjectLayerState layerState = {});
    void DeleteObject(ObjectId id);
    const MapObjectRecord* Find(ObjectId id) const;
    // False, changing nothing, for an object not in the map or a transform
    // no map file can hold (`why` says which value).
    bool SetTransform(ObjectId id, const Transform& transform, std::string* why = nullptr);
    // The same for the object in a live slot, found by the caller.
    bool SetTransformAt(std::uint32_t slot, const Transform& transform, std::string* why = nullptr);
    // Places every object of `set` as `pivot` carries it (see CarriedTo),
    // reported as one change; objects gone from the map are passed over,
    // and a transform no file can hold leaves its object where it is.
    void CarrySet(const std::shared_ptr<CarriedSet>& set, const Transform& pivot);
    void SetName(ObjectId id, const std::string& name);
    // Another kind for the object, which keeps its id, name, transform,
    // layer, properties and the references to it; it moves to the end of
    // its new kind's group. False for an object not in the map or an empty key.
    bool SetKind(ObjectId id, const std::string& kindKey);
    // SetKind, and a name the object had from placement ("Crate 3") becomes
    // one of the new kind ("Barrel 7"); names given by hand stay.
    bool ReplaceKind(ObjectId id, const std::string& kindKey);
    // Raised when objects change groups (their kind changed).
    std::uint64_t GroupingRevision() const { return m_groupingRevision; }
    std::size_t ObjectCount() const { return m_idToSlot.Size(); }
    const std::string& KindKey(const MapObjectRecord& r) const { return m_kinds[r.kind]; }
    // Every kind key the map has used; records name theirs by index.
    const std::vector<std::string>& KindKeys() const { return m_kinds; }
    // The library entry of an object's kind; null for a placeholder.
    const LibraryEntry* Entry(const MapObjectRecord& r) const { return m_entries[r.kind]; }
    Aabb LocalBounds(const MapObjectRecord& r) const;

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    std::size_t GroupSize(int group) const { return m_groups[static_cast<std::size_t>(group)].count; }
    // The last group: objects of kinds no loaded library knows.
    int UnknownKindsGroup() const { return GroupCount() - 1; }
    const std::string& GroupName(int group) const { return m_groups[static_cast<std::size_t>(group)].name; }
    // Creation-order walks; NoSlot past the end.
    std::uint32_t FirstInGroup(int group) const;
    std::uint32_t NextInGroup(std::uint32_t slot) const { return m_slots[slot].nextInGroup; }
    std::uint32_t FirstSlot() const { return m_firstAll; }
    std::uint32_t NextSlot(std::uint32_t slot) const { return m_slots[slot].nextAll; }
    const MapObjectRecord& Slot(std::uint32_t slot) const { return m_slots[slot]; }
    // Slots run from 0 to SlotCount() - 1; free ones are not alive.
    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(m_slots.size()); }
    std::uint32_t SlotOf(ObjectId id) const;
    // The ids, in creation order, of the objects whose record `take`
    // accepts; room is made for `expected` of them first.
    template <class Take>
    std::vector<ObjectId> IdsWhere(Take take, std::size_t expected = 0) const
    {
        std::vector<ObjectId> ids;
        ids.reserve(expected);
        for (std::uint32_t s = m_firstAll; s != NoSlot; s = m_slots[s].nextAll)
            if (take(m_slots[s]))
                ids.push_back(m_slots[s].id);
        return ids;
    }
    // A group's list by place, for views that show a few rows of a big map:
    // the slot at a row (NoSlot past the end) and the row of a live slot in
    // its group. Built at the first question and kept while objects are
    // appended; other changes to the group drop it until asked again.
    std::uint32_t SlotAtRow(int group, std::size_t row) const;
    std::size_t RowOfSlot(std::uint32_t slot) const;

    ObjectId PickObject(const Ray& ray, float* distance = nullptr) const;
    // The slot of the nearest object along the ray whose record `accept`
    // takes (NoSlot when none), and its distance.
    std::uint32_t PickSlot(const Ray& ray, const std::function<bool(const MapObjectRecord&)>& accept,
                           float* distance = nullptr) const;
    // Distance along the ray to the object in `slot`, or -1 when it is missed.
    float HitDistance(const Ray& ray, std::uint32_t slot) const;
    Aabb Bounds() const;

    // Layers (MapLayers.cpp): the default one first, then in the order the
    // designer keeps them.
    const std::vector<LayerRecord>& Layers() const { return m_layers; }
    const LayerRecord* FindLayer(LayerId id) const;
    std::size_t LayerPlace(LayerId id) const; // Layers().size() when none
    // A new layer after the others; throws MapFullError past 65,535.
    LayerId AddLayer(const std::string& name, std::uint32_t colour);
    // For the reader: false when the id is taken.
    bool InsertLayer(const LayerRecord& layer);
    // Name, colour, hide and lock of a layer there is; false otherwise.
    bool SetLayer(const LayerRecord& layer);
    // Its objects go to the default layer first; the default layer stays.
    void DeleteLayer(LayerId id);
    void MoveLayer(LayerId id, std::size_t index);
    void RestoreLayer(const LayerRecord& layer, std::size_t index);
    // Where new objects go (not saved; the default when it is deleted).
    LayerId ActiveLayer() const { return m_activeLayer; }
    void SetActiveLayer(LayerId id);
    // False for an object not in the map or a layer there is not.
    bool SetLayerState(ObjectId id, ObjectLayerState state);
    static ObjectLayerState LayerStateOf(const MapObjectRecord& r) { return {r.layer, r.flags, r.assembly}; }
    // Drawn, picked and selectable: neither it nor its layer is hidden.
    bool IsShown(const MapObjectRecord& r) const
    {
        return !(r.flags & ObjectHidden) && !(LayerFlags(r.layer) & ObjectHidden);
    }
    // Shown but never picked, moved or deleted from the view.
    bool IsLocked(const MapObjectRecord& r) const
    {
        return (r.flags & ObjectLocked) || (LayerFlags(r.layer) & ObjectLocked);
    }
    bool IsSelectable(const MapObjectRecord& r) const { return IsShown(r) && !IsLocked(r); }
    bool IsLayerShown(LayerId id) const { return !(LayerFlags(id) & ObjectHidden); }
    std::size_t LayerObjectCount(LayerId id) const;
    // Objects not shown, by themselves or by their layer.
    std::size_t HiddenObjectCount() const;
    // Anything a plain map does not have: the file needs the newer format.
    bool UsesLayers() const;
    // Raised when a layer is hidden or shown: whatever shows objects looks
    // at every object again (one object's change is in the journal).
    std::uint64_t LayerLookRevision() const { return m_layerLookRevision; }
    // Raised by every change to layers and to objects' layer, hide or lock.
    std::uint64_t LayersRevision() const { return m_layersRevision; }

    // Groups (MapAssemblies.cpp), in the order they were made. A group
    // whose last member goes is removed with it (told, so undo brings it
    // back); an object joins one by SetLayerState.
    const std::vector<AssemblyRecord>& Assemblies() const { return m_assemblies; }
    const AssemblyRecord* FindAssembly(AssemblyId id) const;
    std::size_t AssemblyPlace(AssemblyId id) const; // Assemblies().size() when none
    // A new empty group inside `parent` (NoAssembly: the map); throws
    // MapFullError when every id is taken, zep::Error for a parent there
    // is not.
    AssemblyId AddAssembly(const std::string& name, AssemblyId parent);
    // For the reader: false when the id is 0 or taken, or the parent is
    // not listed before it.
    bool InsertAssembly(const AssemblyRecord& assembly);
    void RestoreAssembly(const AssemblyRecord& assembly, std::size_t index);
    // Name and parent of a group there is; false otherwise, or when the
    // parent is not a group or would hold the group inside itself.
    bool SetAssembly(const AssemblyRecord& assembly);
    // Its members (objects and groups) go to its parent; world places stay.
    void DeleteAssembly(AssemblyId id);
    // The group holding the object, or NoAssembly.
    AssemblyId AssemblyOf(ObjectId id) const;
    // True when `inner` is `outer` or lies inside it (any depth); every
    // group lies inside NoAssembly, the map.
    bool AssemblyWithin(AssemblyId inner, AssemblyId outer) const;
    // The group directly inside `within` that holds `inner` (any depth);
    // NoAssembly when `inner` is `within` or not inside it.
    AssemblyId AssemblyBelow(AssemblyId inner, AssemblyId within) const;
    // Every object inside the group, at any depth, in creation order.
    std::vector<ObjectId> AssemblyObjects(AssemblyId id) const;
    // Objects and groups directly inside the group.
    std::size_t AssemblyMemberCount(AssemblyId id) const;
    bool UsesAssemblies() const { return !m_assemblies.empty(); }

    // Linked copies (MapLinks.cpp): groups sharing what they hold.
    // The copies of a link, by id; the lowest link number not in use.
    std::vector<AssemblyId> LinkedCopies(std::uint32_t link) const;
    std::uint32_t NewLink() const;
    // Where a linked copy stands: its first object's position and turn,
    // and the x of its scale as one size (identity when it is empty).
    Transform CopyFrame(AssemblyId id) const;
    // Every linked copy's frame, from one walk of the map.
    std::unordered_map<AssemblyId, Transform> CopyFrames() const;
    // The copies whose objects a file leaves out (it names them by
    // reference): each linked copy but the one of its link with the lowest id.
    std::unordered_set<AssemblyId> DerivedCopies() const;
    // Every copy of `others`, placed by its frame, is made to hold what
    // `edited` holds seen from `editedFrame`: the n-th object of each in
    // creation order takes the kind, name, place, layer, hide, lock and
    // properties of the n-th of `edited`; objects are added or removed to
    // match. Only what differs is changed (told as usual).
    void SpreadCopy(AssemblyId edited, const Transform& editedFrame,
                    const std::vector<std::pair<AssemblyId, Transform>>& others);
    // After a read: the copies listed by reference get their objects, made
    // from the source copy's through the frames the file gave.
    void ExpandLinkedCopies();
    // The groups every object of which (at any depth, one at least) is
    // among `ids`, in Assemblies() order: what a copy of `ids` takes along.
    std::vector<AssemblyId> AssembliesWhole(const std::vector<ObjectId>& ids) const;
    // Files copies as their originals are (pairs of original and copy): a
    // group copied whole becomes a new group of the same name, in the copy
    // of its parent or beside the original; a copy of a member of a group
    // not copied whole joins that group.
    // With LinkCopies on, a copy of a whole group holding no groups is
    // linked with its original (as Duplicate Linked makes it); a copy of a
    // placed prefab always is.
    // Returns the originals that took a new link for it.
    std::vector<AssemblyId> GroupCopies(const std::vector<std::pair<ObjectId, ObjectId>>& pairs);
    // Undoes such a new link once the copies went again (a cancelled drag).
    void UnlinkAlone(const std::vector<AssemblyId>& originals);
    void SetLinkCopies(bool on) { m_linkCopies = on; }
    // Raised by every change to groups and to which group objects are in.
    std::uint64_t AssembliesRevision() const { return m_assembliesRevision; }
    // Prefabs (MapPrefabs.cpp): what each prefab file held when it was last
    // read or written, by name; null for one not read (no folder given).
    // Not part of the map: what a save leaves out depends on it.
    std::shared_ptr<const PrefabContent> PrefabContentOf(const std::string& name) const;
    void KeepPrefabContent(const std::string& name, std::shared_ptr<const PrefabContent> content);
    bool UsesPrefabs() const;

    // Custom properties (MapProperties.cpp): only what objects were given;
    // their kinds' defaults stay in the library.
    PropertyList Properties(ObjectId id) const;
    PropertyList PropertiesAt(std::uint32_t slot) const { return m_properties.Get(slot); }
    // Replaces an object's properties. False, changing nothing, for an
    // object not in the map, an empty or repeated name, or a reference to
    // an object the map does not hold (`why` says which).
    bool SetProperties(ObjectId id, PropertyList list, std::string* why = nullptr);
    const PropertyStore& PropertyTable() const { return m_properties; }
    bool UsesProperties() const { return m_properties.Any(); }
    // The objects, in creation order, that have exactly this property
    // (name, type and value): compared in the store's packed form.
    std::vector<ObjectId> IdsWithProperty(const Property& property) const;
    // The ids, in creation order, of the objects in these slots.
    std::vector<ObjectId> IdsInSlots(const std::vector<std::uint32_t>& slots) const;
    // Raised by every change to any object's properties.
    std::uint64_t PropertiesRevision() const { return m_propertiesRevision; }
    // For the file reader, which checks references once every object is
    // read: sorted, unique names; nothing told.
    void LoadProperties(ObjectId id, const PropertyList& list);

    // Waypoints and paths.
    const std::vector<WayPointRecord>& WayPoints() const { return m_wayPoints; }
    const std::vector<PathRecord>& Paths() const { return m_paths; }
    const WayPointRecord* FindWayPoint(int number) const;
    // The waypoint's place in WayPoints(), or WayPoints().size() when none.
    std::size_t WayPointPlace(int number) const;
    int AddWayPoint(const glm::vec3& position, float parameter);
    bool InsertWayPoint(const WayPointRecord& w); // false when the number is taken
    void DeleteWayPoint(int number);
    // False, changing nothing, for a waypoint not in the map or a value
    // that is not finite.
    bool SetWayPoint(int number, const glm::vec3& position, float parameter);
    bool IsUsedByPath(int number) const;
    std::uint32_t AddPath();
    void DeletePath(std::uint32_t pathId);
    const PathRecord* FindPath(std::uint32_t pathId) const;
    // Inserts a node after `afterNode` (at the end when NoSlot); returns its id.
    std::uint32_t InsertNode(std::uint32_t pathId, int wayPoint, std::uint32_t afterNode);
    void RemoveNode(std::uint32_t pathId, std::uint32_t nodeId);
    // For the file reader, which checks the waypoints once all are read.
    void AppendNodesUnchecked(std::uint32_t pathId, std::span<const int> wayPoints);
    void AppendNodeUnchecked(std::uint32_t pathId, int wayPoint) { AppendNodesUnchecked(pathId, {&wayPoint, 1}); }
    // The path holding a node, or 0.
    std::uint32_t PathOfNode(std::uint32_t nodeId) const;

    // What a merge could not settle, in order (see MapConflict); a map
    // holding any is written with them, for a person to settle.
    const std::vector<std::shared_ptr<const MapConflict>>& Conflicts() const { return m_conflicts; }
    // Replaces the list (a merge's or a read's result; not told).
    void LoadConflicts(std::vector<MapConflict> conflicts);
    // Takes one off the list (told: undo puts it back).
    void RemoveConflict(std::size_t index);
    void RestoreConflict(std::shared_ptr<const MapConflict> conflict, std::size_t index);
    // Raised when the list changes.
    std::uint64_t ConflictsRevision() const { return m_conflictsRevision; }

    void RecordChange() { ++m_revision; }

    // Every change from now on is also told to `sink` (null: none), with
    // what it replaced: the edit history.
    void SetChangeSink(MapChangeSink* sink) { m_sink = sink; }
    // Puts back what a recorded change took away, at its place.
    void RestoreObject(const ObjectSnapshot& object);
    void RestoreWayPoint(const WayPointRecord& wayPoint, std::size_t index);
    void RestorePath(const PathRecord& path, std::size_t index);
    void RestoreNode(std::uint32_t pathId, const PathNodeRecord& node, std::size_t index);
    // The object as a change records it.
    ObjectSnapshot Snapshot(std::uint32_t slot) const;
    // Raised when waypoints, paths or nodes come or go (not when they move):
    // what lists of the traces follow.
    std::uint64_t TraceLayoutRevision() const { return m_traceLayoutRevision; }

    // The object slots changed since `from` (a JournalEnd() taken earlier),
    // oldest first, for consumers that update only what changed. False when
    // those changes are no longer kept: look at everything again.
    bool ChangedSlotsSince(std::uint64_t from, std::vector<std::uint32_t>& slots) const;
    std::uint64_t JournalEnd() const { return m_journalBase + m_journal.size(); }
    // The latest run of CarrySet calls over one set with no other change
    // between them: the journal's changes from `start` to `end` are all
    // that set's, so a consumer may follow the pivot instead of the slots.
    struct CarryRun
    {
        std::shared_ptr<const CarriedSet> set;
        std::uint64_t start = 0, end = 0;
        Transform startPivot; // where the set's pivot stood when the run began
    };
    const CarryRun& LastCarry() const { return m_carryRun; }

    std::size_t MemoryBytes() const;

private:
    std::uint32_t KindIndex(const std::string& key);
    int GroupOf(std::uint32_t kind) const;
    void BuildGroups();
    void LinkIntoGroup(std::uint32_t slot);
    // Links a new slot after `after` in creation order and `afterInGroup`
    // in its group (NoSlot: first).
    void LinkAfter(std::uint32_t slot, std::uint32_t after, std::uint32_t afterInGroup);
    void Tell(MapChange&& change)
    {
        if (m_sink)
            m_sink->Record(std::move(change));
    }
    void UnlinkFromGroup(std::uint32_t slot);
    std::uint32_t AllocateSlot();
    ObjectId FreeObjectId() const;
    int FreeWayPointNumber() const;
    void IndexWayPoints();
    void RecordSlotChange(std::uint32_t slot);
    // A storable transform into the slot, its box and the grid; not told.
    void PlaceAt(std::uint32_t slot, const Transform& transform);
    // The transform and box alone.
    void Reposition(MapObjectRecord& r, const Transform& transform);
    // Lists a carried set's objects in the grid where they stand now.
    void CatchUpGrid() const;
    void ForgetJournal();
    void RecordTraceLayoutChange()
    {
        ++m_traceLayoutRevision;
        RecordChange();
    }

    struct Group
    {
        std::string name;
        std::uint32_t head = NoSlot, tail = NoSlot;
        std::size_t count = 0;
        mutable std::vector<std::uint32_t> rows{}; // slots by row, when rowsValid
        mutable bool rowsValid = false;
    };
    const Group& GroupWithRows(int group) const;
    void DropRows(const Group& g) const;

    std::shared_ptr<const LibraryData> m_library;
    std::uint64_t m_serial;
    std::uint64_t m_revision = 0;
    MapChangeSink* m_sink = nullptr;
    std::uint64_t m_traceLayoutRevision = 0;
    std::vector<std::uint32_t> m_journal;
    std::uint64_t m_journalBase = 0;
    CarryRun m_carryRun;

    std::vector<std::string> m_kinds;
    std::unordered_map<std::string, std::uint32_t> m_kindIndex;
    std::vector<const LibraryEntry*> m_entries;
    std::vector<std::uint32_t> m_nameCounters; // per kind: the number of the next name

    HugeVector<MapObjectRecord> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    ObjectIndex m_idToSlot;
    std::uint32_t m_firstAll = NoSlot, m_lastAll = NoSlot;
    ObjectId m_nextId = 1; // 0 once the highest id was handed out
    std::vector<Group> m_groups;
    mutable std::vector<std::uint32_t> m_rowOfSlot; // valid for groups with rows
    // Mutable: a query first brings the grid up to date (CatchUpGrid).
    mutable SpatialGrid m_grid;
    // A set CarrySet has moved since the grid last listed its objects.
    mutable std::shared_ptr<const CarriedSet> m_gridBehind;

    std::uint8_t LayerFlags(LayerId id) const { return id < m_layerFlags.size() ? m_layerFlags[id] : 0; }
    void CountLayerState(const MapObjectRecord& r, int sign);
    void IndexLayers();

    void CountAssemblyMember(AssemblyId id, int sign);
    std::vector<AssemblyRecord> m_assemblies;
    std::unordered_map<std::string, std::shared_ptr<const PrefabContent>> m_prefabContents;
    bool m_linkCopies = false;
    std::unordered_map<AssemblyId, std::size_t> m_assemblyPlace;
    std::unordered_map<AssemblyId, std::size_t> m_assemblyMembers; // direct members, by id
    std::uint64_t m_assembliesRevision = 0;

    std::vector<LayerRecord> m_layers{LayerRecord{}};
    std::vector<std::uint8_t> m_layerFlags{0};   // by id: the layer's ObjectFlag bits
    std::vector<std::size_t> m_layerCount{0};     // by id: its objects
    std::vector<std::size_t> m_layerSelfHidden{0}; // by id: its objects hidden by themselves
    std::size_t m_layeredObjects = 0;              // off the default layer or flagged
    LayerId m_activeLayer = DefaultLayer;
    std::uint64_t m_layerLookRevision = 0;
    std::uint64_t m_layersRevision = 0;

    // Before an object goes, references to it are cleared (told, so that
    // undoing the deletion puts them back).
    void ClearReferencesTo(ObjectId id);
    PropertyStore m_properties;
    std::uint64_t m_propertiesRevision = 0;
    std::uint64_t m_groupingRevision = 0;

    std::vector<std::shared_ptr<const MapConflict>> m_conflicts;
    std::uint64_t m_conflictsRevision = 0;

    std::vector<WayPointRecord> m_wayPoints;
    std::unordered_map<int, std::size_t> m_wayPointIndex; // number to place in m_wayPoints
    int m_nextWayPoint = 1; // 0 once the highest number was handed out
    std::vector<PathRecord> m_paths;
    std::uint32_t m_nextPathId = 1;
    std::uint32_t m_nextNodeId = 1;
};

} // namespace vel::game
