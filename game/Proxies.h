#pragma once

#include <memory>

#include "engine/Library.h"
#include "engine/Trace.h"
#include "game/LibraryData.h"
#include "game/MapModel.h"
#include "game/PlacementPreview.h"

namespace vel::game
{

// Engine objects are small self-owned proxies that name a record by id and
// keep its map alive, so a handle stays safe after its record is deleted or
// its map replaced: it then reads defaults and changes nothing.

// What an identity compares: the map (or library), the kind of item, the id.
struct IdentityKey
{
    const void* scope;
    int kind;
    std::uint64_t id;
    std::string key;
};
ObjHandle<IIdentity> MakeIdentity(IdentityKey key);

enum class TraceKind
{
    WayPoint = 1,
    Path = 2,
    Node = 3,
};

ObjHandle<edit::IWayPoint> MakeWayPointHandle(const std::shared_ptr<MapModel>& map, int number);
ObjHandle<edit::IPath> MakePathHandle(const std::shared_ptr<MapModel>& map, std::uint32_t pathId);
ObjHandle<edit::IPathNode> MakeNodeHandle(const std::shared_ptr<MapModel>& map, std::uint32_t pathId,
                                          std::uint32_t nodeId);
// What a trace handle names; false for a handle of another world or kind.
bool ReadTraceHandle(const edit::ITraceItem* item, TraceKind& kind, std::uint64_t& id);

ObjHandle<edit::ILibraryGroup> MakeLibraryGroupHandle(const std::shared_ptr<const LibraryData>& library,
                                                      const LibraryGroupData* parent, std::size_t index);
ObjHandle<edit::ILibraryObject> MakeLibraryObjectHandle(const std::shared_ptr<const LibraryData>& library,
                                                        const LibraryGroupData* group, std::size_t index);

// The id of a map object handle made by this engine, or 0.
ObjectId ReadMapObjectHandle(const edit::IMapObject* object);
// The placement's object that follows the mouse as a map object handle
// (id 0), and back: null for any other handle.
ObjHandle<edit::IMapObject> MakePreviewHandle(std::shared_ptr<PlacementPreview> preview,
                                              std::shared_ptr<const LibraryData> library);
std::shared_ptr<PlacementPreview> ReadPreviewHandle(const edit::IMapObject* object);
// The key of a library object handle made by this engine, or "".
std::string ReadLibraryObjectHandle(const edit::ILibraryObject* object);

} // namespace vel::game
