#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineObject.h"
#include "platform/Types.h"
#include "platform/VectorMath.h"

namespace vel::edit
{

class IAssemblies;
class IConflicts;
class ILibraryObject;
class ILayers;
class IProperties;
class ITrace;

// What the manipulator acts on: made by IMap::CreateControl or
// ITrace::CreateControl.
class IControl : public IEngineObject
{
};

class IMapObject : public IEngineObject
{
public:
    virtual std::string GetName() = 0;
    // Names need not be unique in a map.
    virtual void SetName(const std::string& name) = 0;
    virtual unsigned GetId() = 0;
    // The kind as the map file stores it (also for kinds no library has).
    virtual std::string GetKindKey() = 0;
    virtual plat::Vector3 GetPosition() = 0;
    virtual void SetPosition(const plat::Vector3& position) = 0;
    virtual plat::Vector3 GetScale() = 0;
    virtual void SetScale(const plat::Vector3& scale) = 0;
    virtual plat::Quaternion GetRotation() = 0;
    virtual void SetRotation(const plat::Quaternion& rotation) = 0;
    virtual ObjHandle<ILibraryObject> GetLibraryObject() = 0;
    // The map group it is listed under; -1 for a kind no library knows.
    virtual int GetMapGroup() = 0;
};

// A copy of the map's records as they were when taken: cheap to take, and
// writable as a map file from any thread while the map goes on changing.
class IMapSnapshot
{
public:
    virtual ~IMapSnapshot() = default;
    // Writes the map file safely (a temporary renamed); throws zep::Error.
    virtual void Save(const std::string& path) const = 0;
    // The same as the user's save: a file without write permission is
    // refused with zep::ReadOnlyFileError unless `replaceReadOnly`;
    // `progress` is told the share written (on the writing thread). Returns
    // what the user should know of a save that worked (other hard links
    // keep the old text), or "".
    virtual std::string SaveAs(const std::string& path, bool replaceReadOnly,
                               const std::function<void(double)>& progress) const = 0;
};

// Many objects' names and kinds at once (scripts, exports), where a handle
// per object would cost more than the values: row i is the i-th id asked
// for.
struct ObjectValueTable
{
    std::vector<std::string> kindKeys; // the kinds the rows name
    std::vector<std::uint32_t> kinds;   // index into kindKeys; ~0u: no such object
    std::vector<std::string> names;
};

// How ArrangeObjects lines objects up.
enum class Arrangement
{
    AlignMin,
    AlignCentre,
    AlignMax,
    Distribute,
    DropToSurface,
};

class IMap
{
public:
    // Implemented by the editor; called from inside engine calls.
    class ControlEvent : public zep::Object
    {
    public:
        // The control made a new map object (a clone).
        virtual void OnObjectCreated(const ObjHandle<IMapObject>& object) = 0;
        // A drag that made `clone` was cancelled: the clone is about to be
        // deleted (it still exists) and the control moves `original` again.
        virtual void OnCloneDiscarding(const ObjHandle<IMapObject>& clone, const ObjHandle<IMapObject>& original) = 0;
    };

    virtual ObjHandle<IMapObject> CreateObject(const ObjHandle<ILibraryObject>& libraryObject) = 0;
    virtual void DeleteObject(const ObjHandle<IMapObject>& object) = 0;
    virtual void NewMap() = 0;
    // The object under a client point; empty if none.
    virtual ObjHandle<IMapObject> PickObject(const POINT* point) = 0;
    virtual ObjHandle<IControl> CreateControl(const ObjHandle<IMapObject>& object,
                                              const ObjHandle<ControlEvent>& controlEvent) = 0;
    // Many objects are named by id (IMapObject::GetId): a handle per object
    // would cost more than the objects of a big selection themselves.
    virtual ObjHandle<IMapObject> GetObjectById(unsigned id) = 0;
    // Every object, in map order.
    virtual std::vector<unsigned> GetAllObjectIds() = 0;
    // The objects the view may select, in map order: shown and not locked.
    virtual std::vector<unsigned> GetSelectableObjectIds() = 0;
    // The selectable objects whose box centres a view rectangle (client
    // points) holds.
    virtual std::vector<unsigned> GetObjectIdsInRect(const POINT& corner, const POINT& opposite) = 0;
    // A control that moves, turns and scales several objects as one about
    // the centre of their boxes; `primary` is the one shown as picked.
    // Shift+drag copies them all (OnObjectCreated for each copy).
    virtual ObjHandle<IControl> CreateGroupControl(const std::vector<unsigned>& ids, unsigned primary,
                                                   const ObjHandle<ControlEvent>& controlEvent) = 0;
    // The objects as a map file of their own: the clipboard's text.
    virtual std::string CopyObjects(const std::vector<unsigned>& ids) = 0;
    // Adds copies of the objects of a map file's text: new ids, the same
    // kinds (also kinds no library has) and transforms, names kept unless
    // the map has them already (then named as placement names them). With
    // `centreAt` (a ground point), the copies keep their layout and height
    // above the ground with the centre of their boxes over it. Throws
    // zep::Error naming what is wrong, having added nothing, for text that
    // is not a valid map or copies beyond the range a map holds.
    virtual std::vector<unsigned> PasteObjects(const std::string& text, const plat::Vector3* centreAt) = 0;
    // The placement's object that follows the mouse: drawn as selected and
    // moved by the manipulator's placement mode (attach CreateControl of
    // the handle), but no part of the map: never saved, counted, listed,
    // picked, selected or copied; its GetId() is 0. It shows once the mouse
    // moves over the ground, or at once at `at`. Replaces any earlier one.
    virtual ObjHandle<IMapObject> StartPlacementPreview(const ObjHandle<ILibraryObject>& kind,
                                                        const plat::Vector3* at) = 0;
    // Ends it (nothing is left behind); its handles go dead.
    virtual void EndPlacementPreview() = 0;
    // A new map object of the preview's kind where the preview stands (one
    // change, named as placement names), or empty while it is not shown.
    virtual ObjHandle<IMapObject> PlacePreview() = 0;
    // The point of the ground (height 0) under a client point; false when
    // the ray misses it (looking at the sky).
    virtual bool GroundPoint(const POINT& point, plat::Vector3& ground) = 0;
    // The world box around the objects with these ids (ids not in the map
    // are passed over); false when none is.
    virtual bool GetObjectsBounds(const std::vector<unsigned>& ids, plat::Vector3& min, plat::Vector3& max) = 0;
    // The names and kinds of these objects, in the order given.
    virtual void GetObjectValues(const std::vector<unsigned>& ids, ObjectValueTable& out) = 0;
    // Their placements, ten floats an id into `out` (position, rotation
    // x y z w, scale); NaN for an id not in the map.
    virtual void GetPlacements(const std::vector<unsigned>& ids, float* out) = 0;
    // Around every object and waypoint; false for an empty map.
    virtual bool GetMapBounds(plat::Vector3& min, plat::Vector3& max) = 0;
    virtual std::string GetGroupName(int group) = 0;
    // The library's groups; objects of unknown kinds form group -1, which has
    // no name and is not counted.
    virtual int GetGroupCount() = 0;
    virtual ObjHandle<IMapObject> GetFirstObject(int group) = 0;
    virtual unsigned GetObjectCount(int group) = 0;
    // Every object of the map, kept by the map (no walk).
    virtual unsigned GetTotalObjectCount() = 0;
    virtual void GetNextObject(int group, ObjHandle<IMapObject>& cursor) = 0;
    // The object listed before this one in its group (-1: unknown kinds);
    // empty for the first.
    virtual ObjHandle<IMapObject> GetPreviousObject(int group, const ObjHandle<IMapObject>& object) = 0;
    // A group's list by place (group -1: unknown kinds), for list views that
    // show a few rows of a big map: the object at a row, empty past the end,
    // and an object's row in its group's list, -1 when it is not in the map.
    // Appending keeps both constant-time; other changes make the next
    // question walk the group once.
    virtual ObjHandle<IMapObject> GetObjectAt(int group, unsigned row) = 0;
    virtual int GetObjectRow(const ObjHandle<IMapObject>& object) = 0;
    // Each name of a group's objects in row order, without a handle per
    // object: for searches over every name.
    virtual void ForEachObjectName(int group, const std::function<void(const std::string& name)>& visit) = 0;
    virtual bool GetCubeOption() = 0;
    virtual void SetCubeOption(bool on) = 0;
    virtual ITrace* GetTrace() = 0;
    virtual ILayers* GetLayers() = 0;
    // Groups of objects (Ctrl+G).
    virtual IAssemblies* GetAssemblies() = 0;
    // Objects' custom properties.
    virtual IProperties* GetProperties() = 0;
    // What a merge left to settle.
    virtual IConflicts* GetConflicts() = 0;
    // Gives the objects another kind, keeping ids, transforms, names given
    // by hand, layers, properties and references to them (a placement name
    // such as "Crate 3" becomes one of the new kind). One change per object.
    virtual void ReplaceKind(const std::vector<unsigned>& ids, const std::string& kindKey) = 0;
    // Moves the objects by one offset; locked ones stay. One change per
    // object moved.
    virtual void TranslateObjects(const std::vector<unsigned>& ids, const plat::Vector3& offset) = 0;
    // Lines the objects' boxes up with `primary`'s along an axis (0 x, 1 y,
    // 2 z: its minimum, centre or maximum), spreads their box centres evenly
    // between the outermost two (Distribute, three or more), or lets each
    // fall onto the shown object or ground below it (DropToSurface, lowest
    // first, so a stack lands on itself; the axis is not used). Locked
    // objects stay. Returns how many moved.
    virtual unsigned ArrangeObjects(const std::vector<unsigned>& ids, unsigned primary, Arrangement how,
                                    int axis) = 0;
    // Raised when objects change groups (their kind changed).
    virtual unsigned long long GetGroupingRevision() = 0;
    // Raised by every change to the map and its traces, and by loading.
    virtual unsigned long long GetRevision() = 0;
    virtual std::unique_ptr<IMapSnapshot> TakeSnapshot() = 0;

protected:
    ~IMap() = default;
};

} // namespace vel::edit
