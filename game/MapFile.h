#pragma once

#include <functional>

#include <memory>
#include <string>

#include "foundation/Error.h"
#include "game/MapModel.h"

namespace vel::game
{

// Maps that use layers, hiding or locking are version 2, maps with custom
// properties version 3, maps holding a merge's unsettled conflicts version
// 4, maps with groups version 5, maps placing prefabs version 6, so that editors before them refuse such
// maps instead of dropping what they do not know; every other map is
// written as version 1, byte for byte as before.
inline constexpr int MapFormatVersion = 6;
inline constexpr int PrefabsMapFormatVersion = 6;
inline constexpr int AssembliesMapFormatVersion = 5;
inline constexpr int ConflictsMapFormatVersion = 4;
inline constexpr int PropertiesMapFormatVersion = 3;
inline constexpr int LayersMapFormatVersion = 2;
inline constexpr int PlainMapFormatVersion = 1;

inline int FormatVersionFor(bool usesLayers, bool usesProperties, bool hasConflicts = false,
                            bool usesAssemblies = false, bool usesPrefabs = false)
{
    return usesPrefabs      ? PrefabsMapFormatVersion
           : usesAssemblies ? AssembliesMapFormatVersion
           : hasConflicts   ? ConflictsMapFormatVersion
           : usesProperties ? PropertiesMapFormatVersion
           : usesLayers     ? LayersMapFormatVersion
                            : PlainMapFormatVersion;
}

// A map file that cannot be read: where and why. The message reads
// "FILE: line L, column C: REASON".
class MapFileError : public zep::Error
{
public:
    MapFileError(const std::string& file, int line, int column, const std::string& reason);

    const std::string& File() const { return m_file; }
    int Line() const { return m_line; }
    int Column() const { return m_column; }
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_file;
    int m_line;
    int m_column;
    std::string m_reason;
};

// The text of a map: UTF-8 JSON, one object per line, numbers in their
// shortest round-trip form, independent of the locale.
std::string WriteMapText(const MapModel& map);

// How far a read has come (0 to 1); returning false stops it, and the read
// throws MapReadCancelled.
using ReadProgress = std::function<bool(double done)>;

class MapReadCancelled : public zep::Error
{
public:
    MapReadCancelled() : zep::Error(Unlogged{}, "The map was not opened: cancelled") {}
};

// Builds a new map from text; throws MapFileError naming `fileName`.
std::unique_ptr<MapModel> ReadMapText(const std::string& text, const std::string& fileName,
                                      std::shared_ptr<const LibraryData> library, const ReadProgress& progress = {});

// The same by the exact reader alone, never its fast path for the writer's
// own form: for checking that both read alike.
std::unique_ptr<MapModel> ReadMapTextExactly(const std::string& text, const std::string& fileName,
                                             std::shared_ptr<const LibraryData> library);

// How a save went, beyond success: what the user should know.
struct SaveReport
{
    std::string warning; // empty, or one sentence (other hard links keep the old text)
};

struct SaveOptions
{
    // Replace a file the user has no write permission for (they said so).
    bool replaceReadOnly = false;
    // Told the share of the objects written (0 to 1) about every megabyte.
    std::function<void(double)> progress;
};

// Writes beside the target and renames over it only when everything is on
// disk, so a failed save leaves the old file as it was. Through a symbolic
// link it writes the file the link names (made when missing). A file
// without write permission is refused with zep::ReadOnlyFileError ("is
// read-only") unless the options allow it. Throws zep::Error.
SaveReport SaveMapFile(const MapModel& map, const std::string& path, const SaveOptions& options = {});

// A copy of a map's records, taken quickly on one thread and written on
// another (autosave): no index, no grid, kinds by number.
struct MapSnapshot
{
    struct Object
    {
        ObjectId id;
        std::uint32_t kind; // index into kinds
        std::string name;
        Transform transform;
        ObjectLayerState layerState;
        std::uint32_t slot; // where its properties are in `properties`
    };
    PropertyStore properties;
    std::vector<LayerRecord> layers;
    bool usesLayers = false;
    std::vector<AssemblyRecord> assemblies;
    std::vector<std::string> kinds;
    HugeVector<Object> objects; // in creation order
    std::vector<WayPointRecord> wayPoints;
    std::vector<PathRecord> paths;
    std::vector<std::shared_ptr<const MapConflict>> conflicts;
};

MapSnapshot TakeSnapshot(const MapModel& map);
// Into `snapshot`, reusing its memory.
void TakeSnapshot(const MapModel& map, MapSnapshot& snapshot);
// Writes the snapshot as SaveMapFile writes a map: the same text, safely.
SaveReport SaveSnapshotFile(const MapSnapshot& snapshot, const std::string& path, const SaveOptions& options = {});

// Removes the hidden temporaries that saves of `mapPath` killed mid-write
// left beside it, unless a running save still holds one. Touches nothing
// else. Returns how many went.
int RemoveLeftoverSaves(const std::string& mapPath);

std::unique_ptr<MapModel> LoadMapFile(const std::string& path, std::shared_ptr<const LibraryData> library,
                                      const ReadProgress& progress = {});

// Writes `bytes` to `path` the same safe way.
SaveReport WriteFileAtomically(const std::string& path, const std::string& bytes, const SaveOptions& options = {});

} // namespace vel::game
