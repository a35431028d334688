/*
 * Carries out the editor's map, trace and library calls on the world's current map. Handles and
 * listed group numbers come in, are turned into ids, slots or model groups, and the model's answer
 * goes back as new handles, with an empty handle, 0, -1 or false where there is nothing to give.
 * The edit path and edit node are kept as plain ids shared by the trace calls: clicks add nodes at
 * them, and deleting the edit path clears both. Snapshots copy the map's records first and write
 * them out later, handing one spare buffer on from a finished snapshot to the next.
 */
#include "game/MapFacade.h"

#include "game/Arrange.h"

#include <cmath>
#include <mutex>

#include "game/MapClipboard.h"
#include "game/MapFile.h"
#include "game/Proxies.h"
#include "game/StorableValues.h"
#include "game/WayPointMarkers.h"

namespace vel::game
{

ObjHandle<edit::IMapObject> MapFacade::CreateObject(const ObjHandle<edit::ILibraryObject>& libraryObject)
{
    const std::string key = ReadLibraryObjectHandle(libraryObject.Get());
    // With no key there is no kind to create, so the map stays untouched.
    if (key.empty())
        return {};
    return MakeMapObjectHandle(m_world.Map(), Map().CreateObject(key, Transform{}));
}

void MapFacade::DeleteObject(const ObjHandle<edit::IMapObject>& object)
{
    if (const ObjectId id = ReadMapObjectHandle(object.Get()))
        Map().DeleteObject(id);
}

void MapFacade::NewMap()
{
    m_world.ReplaceMap(std::make_shared<MapModel>(m_world.Library()));
    // A new map starts from the view a new editor starts with.
    Camera& camera = m_world.GetCameraState();
    // The viewport size belongs to the window, not to the map, so it is carried over the camera's
    // reset.
    const int width = camera.Width(), height = camera.Height();
    camera = Camera{};
    camera.SetViewport(width, height);
}

ObjHandle<edit::IMapObject> MapFacade::PickObject(const POINT* point)
{
    if (!point)
        return {};
    const Ray ray = m_world.GetCameraState().RayThrough(static_cast<float>(point->x), static_cast<float>(point->y));
    const ObjectId id = Map().PickObject(ray);
    return id ? MakeMapObjectHandle(m_world.Map(), id) : ObjHandle<edit::IMapObject>();
}

ObjHandle<edit::IControl> MapFacade::CreateControl(const ObjHandle<edit::IMapObject>& object,
                                                   const ObjHandle<edit::IMap::ControlEvent>& events)
{
    // Previews are tried first, as they have no object id in the map. One that has ended gets no
    // control, even if its handle is still held.
    if (const std::shared_ptr<PlacementPreview> preview = ReadPreviewHandle(object.Get()))
        return preview->alive ? MakePreviewControl(preview) : ObjHandle<edit::IControl>();
    const ObjectId id = ReadMapObjectHandle(object.Get());
    const MapObjectRecord* r = id ? Map().Find(id) : nullptr;
    if (!r || Map().IsLocked(*r))
        return {}; // a locked object gets no gizmo
    // Read anew for each gizmo, so a change of the setting reaches the next one made.
    Map().SetLinkCopies(m_assemblies.CopiesLinked()); // what a Shift+drag copy does
    return MakeMapObjectControl(m_world.Map(), id, events);
}

ObjHandle<edit::IMapObject> MapFacade::StartPlacementPreview(const ObjHandle<edit::ILibraryObject>& kind,
                                                             const plat::Vector3* at)
{
    const std::string key = ReadLibraryObjectHandle(kind.Get());
    if (key.empty())
    {
        // A call without a usable kind also ends the preview that was running, so none of the old
        // kind is left behind.
        m_world.EndPreview();
        return {};
    }
    const glm::vec3 point = at ? glm::vec3(at->x, at->y, at->z) : glm::vec3(0);
    // Without a given point the preview gets null, not the zero vector, so "no place yet" stays
    // distinct from the origin.
    return m_world.StartPreview(key, at ? &point : nullptr);
}

void MapFacade::EndPlacementPreview()
{
    m_world.EndPreview();
}

ObjHandle<edit::IMapObject> MapFacade::PlacePreview()
{
    const std::shared_ptr<PlacementPreview>& preview = m_world.Preview();
    // A preview that exists but is not shown places nothing. Placing does not end the preview, so
    // the same one can be placed again and again until EndPlacementPreview or a new start.
    if (!preview || !preview->shown)
        return {};
    return MakeMapObjectHandle(m_world.Map(), Map().CreateObject(preview->kindKey, preview->transform));
}

ObjHandle<edit::IMapObject> MapFacade::GetObjectById(unsigned id)
{
    return id && Map().Find(id) ? MakeMapObjectHandle(m_world.Map(), id) : ObjHandle<edit::IMapObject>();
}

std::vector<unsigned> MapFacade::GetAllObjectIds()
{
    return Map().IdsWhere([](const MapObjectRecord&) { return true; }, Map().ObjectCount());
}

void MapFacade::GetObjectValues(const std::vector<unsigned>& ids, edit::ObjectValueTable& out)
{
    out.kindKeys = Map().KindKeys();
    // Filled for each id up front, so the results keep the order and length of the ids: an id that
    // the map lacks leaves ~0u as its kind and an empty name.
    out.kinds.assign(ids.size(), ~0u);
    out.names.assign(ids.size(), std::string());
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (const MapObjectRecord* r = Map().Find(ids[i]))
        {
            out.kinds[i] = r->kind;
            out.names[i] = r->name;
        }
}

// Writes ten floats per id without a bounds check, so the caller's buffer must hold ids.size() *
// 10. The values of the id at index 2 start at float 20.
void MapFacade::GetPlacements(const std::vector<unsigned>& ids, float* out)
{
    for (unsigned id : ids)
    {
        const MapObjectRecord* r = Map().Find(id);
        if (!r)
        {
            // An unknown id still takes its ten floats, as NaN, so that those after it stay in
            // place.
            out = std::fill_n(out, 10, std::nanf(""));
            continue;
        }
        const Transform& t = r->transform;
        // The order is part of the contract with the caller: position x y z, rotation x y z w,
        // scale x y z.
        const float values[10] = {t.position.x, t.position.y, t.position.z, t.rotation.x, t.rotation.y,
                                  t.rotation.z, t.rotation.w, t.scale.x,    t.scale.y,    t.scale.z};
        out = std::copy(std::begin(values), std::end(values), out);
    }
}

std::vector<unsigned> MapFacade::GetSelectableObjectIds()
{
    // The min keeps the unsigned subtraction from wrapping: 10 objects with 3 hidden give 7, and a
    // hidden count above the total gives 0 instead of a huge number.
    return Map().IdsWhere([this](const MapObjectRecord& r) { return Map().IsSelectable(r); },
                          Map().ObjectCount() - std::min(Map().ObjectCount(), Map().HiddenObjectCount()));
}

// Takes an object when the centre of its world box projects into the rectangle, edges included. A
// big object that merely overlaps the rectangle is left out.
std::vector<unsigned> MapFacade::GetObjectIdsInRect(const POINT& corner, const POINT& opposite)
{
    // The drag may run in any direction, so the corners are sorted on both axes first.
    const float left = static_cast<float>(std::min(corner.x, opposite.x));
    const float right = static_cast<float>(std::max(corner.x, opposite.x));
    const float top = static_cast<float>(std::min(corner.y, opposite.y));
    const float bottom = static_cast<float>(std::max(corner.y, opposite.y));
    const Camera& camera = m_world.GetCameraState();
    std::vector<unsigned> ids;
    for (std::uint32_t s = Map().FirstSlot(); s != NoSlot; s = Map().NextSlot(s))
    {
        if (!Map().IsSelectable(Map().Slot(s)))
            continue;
        const glm::vec3 at = camera.Project(Map().Slot(s).worldBox.Center());
        // Depth beyond [0, 1]: behind the camera or past its far plane.
        if (at.z >= 0 && at.z <= 1 && at.x >= left && at.x <= right && at.y >= top && at.y <= bottom)
            ids.push_back(Map().Slot(s).id);
    }
    return ids;
}

ObjHandle<edit::IControl> MapFacade::CreateGroupControl(const std::vector<unsigned>& ids, unsigned primary,
                                                        const ObjHandle<edit::IMap::ControlEvent>& events)
{
    // Locked objects stay where they are: the gizmo takes the others.
    // Their boxes are summed on the way: a big set is looked up once.
    std::vector<ObjectId> alive;
    alive.reserve(ids.size());
    Aabb box;
    for (unsigned id : ids)
        if (const MapObjectRecord* r = Map().Find(id); r && !Map().IsLocked(*r))
        {
            alive.push_back(id);
            box.Add(r->worldBox.min);
            box.Add(r->worldBox.max);
        }
    // Nothing found or all of it locked: no gizmo, and the empty box is never used.
    if (alive.empty())
        return {};
    Map().SetLinkCopies(m_assemblies.CopiesLinked()); // what a Shift+drag copy does
    // The primary must be one of the objects the gizmo moves. With ids 4, 7, 9 and a locked
    // primary 4, object 7 takes its place.
    if (std::find(alive.begin(), alive.end(), primary) == alive.end())
        primary = alive.front();
    return MakeGroupControl(m_world.Map(), std::move(alive), primary, events, &box);
}

std::string MapFacade::CopyObjects(const std::vector<unsigned>& ids)
{
    return WriteObjectsText(Map(), std::vector<ObjectId>(ids.begin(), ids.end()));
}

std::vector<unsigned> MapFacade::PasteObjects(const std::string& text, const plat::Vector3* centreAt)
{
    const glm::vec3 at = centreAt ? glm::vec3(centreAt->x, centreAt->y, centreAt->z) : glm::vec3(0);
    // Null is passed on as null, so that pasting without a centre is not mistaken for pasting
    // around the origin.
    const std::vector<ObjectId> added = PasteObjectsText(Map(), text, centreAt ? &at : nullptr);
    return {added.begin(), added.end()};
}

// Meets the ray through a view point with the plane y = 0. Returns false, leaving `ground` as it
// was, when the ray misses the plane.
bool MapFacade::GroundPoint(const POINT& point, plat::Vector3& ground)
{
    const Ray ray = m_world.GetCameraState().RayThrough(static_cast<float>(point.x), static_cast<float>(point.y));
    // A ray almost level with the ground would divide by nearly zero and land extremely far away.
    if (std::abs(ray.direction.y) < 1e-6f)
        return false;
    // Solves origin.y + t * direction.y = 0: from a height of 10 with direction.y at -0.5, t is
    // 20. A negative t means the plane lies behind the ray's start.
    const float t = -ray.origin.y / ray.direction.y;
    if (t < 0)
        return false;
    const glm::vec3 p = ray.origin + ray.direction * t;
    ground = {p.x, p.y, p.z};
    return true;
}

namespace
{

// Copies the box out for both bounds calls. On an empty box it returns false and leaves min and
// max alone, so callers must check the result before using them.
bool GiveBox(const Aabb& box, plat::Vector3& min, plat::Vector3& max)
{
    if (box.IsEmpty())
        return false;
    min = {box.min.x, box.min.y, box.min.z};
    max = {box.max.x, box.max.y, box.max.z};
    return true;
}

} // namespace

bool MapFacade::GetObjectsBounds(const std::vector<unsigned>& ids, plat::Vector3& min, plat::Vector3& max)
{
    Aabb box;
    for (unsigned id : ids)
    {
        // Ids no longer in the map are skipped; if none is left, the box stays empty and the call
        // returns false.
        if (const MapObjectRecord* r = Map().Find(id))
        {
            box.Add(r->worldBox.min);
            box.Add(r->worldBox.max);
        }
    }
    return GiveBox(box, min, max);
}

bool MapFacade::GetMapBounds(plat::Vector3& min, plat::Vector3& max)
{
    return GiveBox(Map().Bounds(), min, max);
}

std::string MapFacade::GetGroupName(int group)
{
    // Unlike the object calls, this one does not accept -1: the group of unknown kinds has no name
    // here, so the caller gets an empty string.
    return group >= 0 && group < Map().UnknownKindsGroup() ? Map().GroupName(group) : std::string();
}

unsigned MapFacade::GetObjectCount(int group)
{
    return ModelGroup(group) < 0 ? 0 : static_cast<unsigned>(Map().GroupSize(ModelGroup(group)));
}

ObjHandle<edit::IMapObject> MapFacade::GetPreviousObject(int group, const ObjHandle<edit::IMapObject>& object)
{
    const std::uint32_t slot = Map().SlotOf(ReadMapObjectHandle(object.Get()));
    // The object must be in the asked group, as prevInGroup links run within the object's own
    // group and would otherwise answer for another one.
    if (slot == NoSlot || ModelGroup(group) < 0 || Map().Slot(slot).group != ModelGroup(group))
        return {};
    const std::uint32_t previous = Map().Slot(slot).prevInGroup;
    return previous == NoSlot ? ObjHandle<edit::IMapObject>() : MakeMapObjectHandle(m_world.Map(), Map().Slot(previous).id);
}

ObjHandle<edit::IMapObject> MapFacade::GetObjectAt(int group, unsigned row)
{
    const std::uint32_t slot = Map().SlotAtRow(ModelGroup(group), row);
    return slot == NoSlot ? ObjHandle<edit::IMapObject>() : MakeMapObjectHandle(m_world.Map(), Map().Slot(slot).id);
}

// Visits the names in row order, with one call per row. The string is a temporary copy, so the
// visitor must copy it to keep it beyond the call.
void MapFacade::ForEachObjectName(int group, const std::function<void(const std::string& name)>& visit)
{
    const int modelGroup = ModelGroup(group);
    if (modelGroup < 0)
        return;
    const std::size_t rows = Map().GroupSize(modelGroup);
    for (std::size_t row = 0; row < rows; ++row)
    {
        const std::uint32_t slot = Map().SlotAtRow(modelGroup, row);
        // A row without a slot is still visited, with an empty name, so that the count of calls
        // matches the row numbers.
        visit(slot == NoSlot ? std::string() : Map().Slot(slot).name);
    }
}

int MapFacade::GetObjectRow(const ObjHandle<edit::IMapObject>& object)
{
    const std::uint32_t slot = Map().SlotOf(ReadMapObjectHandle(object.Get()));
    return slot == NoSlot ? -1 : static_cast<int>(Map().RowOfSlot(slot));
}

// Turns a listed group number into the model's. If UnknownKindsGroup() is 5, then 0 to 4 stay as
// they are, -1 becomes 5, and 5 or -2 give -1 for no such group. A result of -1 therefore never
// means unknown kinds, though an argument of -1 does.
int MapFacade::ModelGroup(int group) const
{
    if (group == -1)
        return Map().UnknownKindsGroup();
    return group >= 0 && group < Map().UnknownKindsGroup() ? group : -1;
}

ObjHandle<edit::IMapObject> MapFacade::GetFirstObject(int group)
{
    const std::uint32_t slot = Map().FirstInGroup(ModelGroup(group));
    return slot == NoSlot ? ObjHandle<edit::IMapObject>() : MakeMapObjectHandle(m_world.Map(), Map().Slot(slot).id);
}

// Moves the cursor one object on, or empties it at the end. An object that has changed its group
// since the last step also ends the walk, rather than leading it into the other group.
void MapFacade::GetNextObject(int group, ObjHandle<edit::IMapObject>& cursor)
{
    const std::uint32_t slot = Map().SlotOf(ReadMapObjectHandle(cursor.Get()));
    if (slot == NoSlot || Map().Slot(slot).group != ModelGroup(group) || ModelGroup(group) < 0 ||
        Map().NextInGroup(slot) == NoSlot)
    {
        cursor = ObjHandle<edit::IMapObject>();
        return;
    }
    cursor = MakeMapObjectHandle(m_world.Map(), Map().Slot(Map().NextInGroup(slot)).id);
}

int MapFacade::WayPointNumber(const edit::ITraceItem* item) const
{
    TraceKind kind;
    std::uint64_t id = 0;
    // The kind must be checked along with the id: paths, nodes and waypoints are all read into the
    // same integer, so a path's id could pass for a waypoint's number. 0 stands for no waypoint.
    return ReadTraceHandle(item, kind, id) && kind == TraceKind::WayPoint ? static_cast<int>(id) : 0;
}

ObjHandle<edit::ITraceItem> MapFacade::PickTraceItem(const POINT* point)
{
    if (!point)
        return {};
    const int number = markers::Pick(Map(), m_world.GetCameraState(),
                                     glm::vec2(static_cast<float>(point->x), static_cast<float>(point->y)));
    return number ? ObjHandle<edit::ITraceItem>(MakeWayPointHandle(m_world.Map(), number))
                  : ObjHandle<edit::ITraceItem>();
}

ObjHandle<edit::IWayPoint> MapFacade::AddWayPoint()
{
    constexpr float Parameter = 7.0f;
    // Under the view's centre when that is free, else beside the newest
    // waypoint (and on along the row until a free place): new waypoints
    // never stack on one point.
    const auto isFree = [this](const glm::vec3& p) {
        for (const WayPointRecord& w : Map().WayPoints())
            if (glm::length(w.position - p) < WayPointRadius(w) + Parameter)
                return false;
        return true;
    };
    glm::vec3 at = m_world.GetCameraState().Target();
    // The camera's target may lie above or below the ground, while new waypoints start on y = 0.
    at.y = 0;
    if (!isFree(at) && !Map().WayPoints().empty())
    {
        const WayPointRecord& newest = Map().WayPoints().back();
        // The extra 1 clears the newest waypoint for certain, beyond rounding: a radius of 7 gives
        // a step of 15 against the 14 needed. The row runs along x.
        const glm::vec3 step{WayPointRadius(newest) + Parameter + 1.0f, 0, 0};
        glm::vec3 beside = newest.position + step;
        // Bounded twice: by the number of tries, and by IsFinite, as repeated adding can overflow
        // far out.
        for (int tries = 0; tries < 1000 && IsFinite(beside) && !isFree(beside); ++tries)
            beside += step;
        // Far out where the numbers run out, the view's centre it is.
        if (IsFinite(beside) && std::isfinite(step.x))
            at = beside;
    }
    return MakeWayPointHandle(m_world.Map(), Map().AddWayPoint(at, Parameter));
}

void MapFacade::DeleteWayPoint(const ObjHandle<edit::IWayPoint>& wayPoint)
{
    if (const int number = WayPointNumber(wayPoint.Get()))
        Map().DeleteWayPoint(number);
}

ObjHandle<edit::IControl> MapFacade::CreateControl(const ObjHandle<edit::ITraceItem>& item,
                                                   const ObjHandle<edit::ITrace::ControlEvent>& events)
{
    const int number = WayPointNumber(item.Get());
    // A handle can outlive its waypoint, so the number is looked up before a control is made for
    // it.
    if (!number || !Map().FindWayPoint(number))
        return {};
    return MakeWayPointControl(m_world.Map(), number, events);
}

ObjHandle<edit::IPath> MapFacade::AddPath()
{
    return MakePathHandle(m_world.Map(), Map().AddPath());
}

void MapFacade::DeletePath(const ObjHandle<edit::IPath>& path)
{
    TraceKind kind;
    std::uint64_t id = 0;
    if (ReadTraceHandle(path.Get(), kind, id) && kind == TraceKind::Path)
    {
        Map().DeletePath(static_cast<std::uint32_t>(id));
        // The edit node belongs to the edit path and must go with it, or later clicks would use a
        // node that no longer exists.
        if (m_editPath == id)
            m_editPath = m_editNode = 0;
    }
}

ObjHandle<edit::IPath> MapFacade::GetEditPath()
{
    // Looked up at each call, as a path can leave the map without passing through DeletePath here.
    // The stored id may then be stale, but is not handed out.
    return m_editPath && Map().FindPath(m_editPath) ? MakePathHandle(m_world.Map(), m_editPath)
                                                    : ObjHandle<edit::IPath>();
}

void MapFacade::SetEditPath(const ObjHandle<edit::IPath>& path)
{
    TraceKind kind;
    std::uint64_t id = 0;
    // Null or an item that is not a path clears the edit path. The node is cleared in both cases,
    // since it belonged to the path edited before.
    m_editPath = ReadTraceHandle(path.Get(), kind, id) && kind == TraceKind::Path ? static_cast<std::uint32_t>(id) : 0;
    m_editNode = 0;
}

ObjHandle<edit::IPathNode> MapFacade::GetEditNode()
{
    // The path comes from the node itself, not from m_editPath, so a node that has been deleted
    // yields no handle.
    const std::uint32_t path = Map().PathOfNode(m_editNode);
    return m_editNode && path ? MakeNodeHandle(m_world.Map(), path, m_editNode) : ObjHandle<edit::IPathNode>();
}

void MapFacade::SetEditNode(const ObjHandle<edit::IPathNode>& node)
{
    TraceKind kind;
    std::uint64_t id = 0;
    m_editNode = ReadTraceHandle(node.Get(), kind, id) && kind == TraceKind::Node ? static_cast<std::uint32_t>(id) : 0;
    // Choosing a node also makes its path the edit path, which keeps the two in step. Clearing the
    // node leaves the path as it is.
    if (m_editNode)
        m_editPath = Map().PathOfNode(m_editNode);
}

namespace
{

// The last snapshot's memory, kept for the next one (autosave takes one a
// minute): filling memory already touched is what keeps it quick.
struct SnapshotSpare
{
    std::mutex lock;
    std::unique_ptr<MapSnapshot> records;
};

// Made on first use; the language guarantees that two threads calling at once still get one
// instance.
SnapshotSpare& Spare()
{
    static SnapshotSpare spare;
    return spare;
}

class Snapshot final : public edit::IMapSnapshot
{
public:
    explicit Snapshot(std::unique_ptr<MapSnapshot> records) : m_records(std::move(records)) {}
    ~Snapshot() override
    {
        // Given back, from whichever thread wrote it.
        const std::lock_guard<std::mutex> guard(Spare().lock);
        // There is one spare: when two snapshots end one after the other, the later one's records
        // replace and free the earlier one's.
        Spare().records = std::move(m_records);
    }
    void Save(const std::string& path) const override { SaveSnapshotFile(*m_records, path); }
    std::string SaveAs(const std::string& path, bool replaceReadOnly,
                       const std::function<void(double)>& progress) const override
    {
        SaveOptions options;
        options.replaceReadOnly = replaceReadOnly;
        options.progress = progress;
        return SaveSnapshotFile(*m_records, path, options).warning;
    }

private:
    std::unique_ptr<MapSnapshot> m_records;
};

} // namespace

std::unique_ptr<edit::IMapSnapshot> MapFacade::TakeSnapshot()
{
    std::unique_ptr<MapSnapshot> records;
    {
        // The lock covers just the handing over of the pointer. Copying the map happens after it,
        // so a snapshot ending on another thread need not wait for the copy.
        const std::lock_guard<std::mutex> guard(Spare().lock);
        records = std::move(Spare().records);
    }
    // The spare is missing on the first snapshot and while an earlier one is still alive, so
    // overlapping snapshots never share records.
    if (!records)
        records = std::make_unique<MapSnapshot>();
    // The prefix is needed: inside the class the plain name finds the member, which hides the free
    // function.
    game::TakeSnapshot(Map(), *records);
    return std::make_unique<Snapshot>(std::move(records));
}

unsigned long long MapFacade::GetLayoutRevision()
{
    // The map's serial in the high bits: a new map is a new layout.
    return (static_cast<unsigned long long>(Map().Serial()) << 40) ^ Map().TraceLayoutRevision();
}

void MapFacade::Reset()
{
    m_editPath = m_editNode = 0;
}

ObjHandle<edit::IWayPoint> MapFacade::GetFirstWayPoint()
{
    const auto& all = Map().WayPoints();
    return all.empty() ? ObjHandle<edit::IWayPoint>() : MakeWayPointHandle(m_world.Map(), all.front().number);
}

void MapFacade::GetNextWayPoint(ObjHandle<edit::IWayPoint>& cursor)
{
    // By the index: walking every waypoint stays linear.
    const int number = WayPointNumber(cursor.Get());
    const auto& all = Map().WayPoints();
    // No waypoint under the cursor counts as the end. From place 2 of 3 waypoints the next place
    // is 3, which equals the size and empties the cursor.
    const std::size_t next = number ? Map().WayPointPlace(number) + 1 : all.size();
    cursor = next < all.size() ? MakeWayPointHandle(m_world.Map(), all[next].number) : ObjHandle<edit::IWayPoint>();
}

ObjHandle<edit::IPath> MapFacade::GetFirstPath()
{
    const auto& all = Map().Paths();
    return all.empty() ? ObjHandle<edit::IPath>() : MakePathHandle(m_world.Map(), all.front().id);
}

void MapFacade::GetNextPath(ObjHandle<edit::IPath>& cursor)
{
    TraceKind kind;
    std::uint64_t id = 0;
    const auto& all = Map().Paths();
    if (ReadTraceHandle(cursor.Get(), kind, id) && kind == TraceKind::Path)
    {
        // Stops one short of the end, so the last path finds no successor and falls through to the
        // empty cursor, as does a path that is no longer listed.
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
        {
            if (all[i].id == id)
            {
                cursor = MakePathHandle(m_world.Map(), all[i + 1].id);
                return;
            }
        }
    }
    cursor = ObjHandle<edit::IPath>();
}

ObjHandle<edit::ITrace::ControlEvent> MapFacade::TraceEvents() const
{
    Control* control = m_world.GetManipulatorState().Attached();
    return control ? control->TraceEvents() : ObjHandle<edit::ITrace::ControlEvent>();
}

// Adds a waypoint at the clicked point and, with an edit path, a node for it too. The listener
// hears of the waypoint before the path that uses it.
bool MapFacade::AddWayPointAt(const glm::vec3& ground)
{
    const int number = Map().AddWayPoint(ground, 7.0f);
    ObjHandle<edit::ITrace::ControlEvent> events = TraceEvents();
    if (events)
        events->OnWayPointAdded(MakeWayPointHandle(m_world.Map(), number));
    if (m_editPath && Map().FindPath(m_editPath))
    {
        // The new node becomes the edit node, so that the next click continues from it. NoSlot
        // tells InsertNode that no node is chosen, as 0 does in m_editNode.
        m_editNode = Map().InsertNode(m_editPath, number, m_editNode ? m_editNode : NoSlot);
        if (events)
            events->OnPathsChanged();
    }
    return true;
}

// Adds an existing waypoint to the edit path, so the same waypoint can be on a path more than
// once. Returns false, with nothing changed, when there is no path to edit.
bool MapFacade::AppendNodeFor(int wayPoint)
{
    if (!m_editPath || !Map().FindPath(m_editPath))
        return false;
    m_editNode = Map().InsertNode(m_editPath, wayPoint, m_editNode ? m_editNode : NoSlot);
    ObjHandle<edit::ITrace::ControlEvent> events = TraceEvents();
    if (events)
        events->OnPathsChanged();
    return true;
}

void MapFacade::ForgetMap()
{
    m_editPath = m_editNode = 0;
}

ObjHandle<edit::ILibraryGroup> LibraryFacade::GetGroup(int index)
{
    const auto& groups = m_world.Library()->Groups();
    // The sign is tested before the cast, which would turn a negative index into a huge unsigned
    // one.
    if (index < 0 || static_cast<std::size_t>(index) >= groups.size())
        return {};
    return MakeLibraryGroupHandle(m_world.Library(), nullptr, static_cast<std::size_t>(index));
}

unsigned LibraryFacade::GetGroupCount()
{
    return static_cast<unsigned>(m_world.Library()->Groups().size());
}

std::uint32_t MapFacade::EditPathId() const
{
    return m_editPath && Map().FindPath(m_editPath) ? m_editPath : 0;
}

// Finds the path that owns the edit node and searches its nodes for the waypoint. Returns 0 when
// no node is chosen or it has left the map.
int MapFacade::EditWayPoint() const
{
    const PathRecord* path = m_editNode ? Map().FindPath(Map().PathOfNode(m_editNode)) : nullptr;
    if (!path)
        return 0;
    for (const PathNodeRecord& n : path->nodes)
        if (n.id == m_editNode)
            return n.wayPoint;
    return 0;
}

void MapFacade::TranslateObjects(const std::vector<unsigned>& ids, const plat::Vector3& offset)
{
    game::TranslateObjects(Map(), ids, {offset.x, offset.y, offset.z});
}

unsigned MapFacade::ArrangeObjects(const std::vector<unsigned>& ids, unsigned primary, edit::Arrangement how, int axis)
{
    return static_cast<unsigned>(game::ArrangeObjects(Map(), ids, primary, how, axis));
}

} // namespace vel::game
