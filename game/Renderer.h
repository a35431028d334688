#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/Camera.h"
#include "game/Manipulator.h"
#include "game/MapModel.h"

namespace vel::game
{

// What a frame shows besides the map itself.
struct FrameState
{
    ObjectId selected = 0;
    bool traceEditing = false;
    bool cubes = false;          // objects' bounding boxes as wireframes
    std::uint32_t editPath = 0;  // emphasised path, or 0
    int editWayPoint = 0;        // the waypoint of the edit node, or 0
    bool operator==(const FrameState&) const = default;
};

// Draws a map with OpenGL 3.3 core into the current context's framebuffer.
// Objects are kept in square tiles of the ground: tiles outside the view
// are not drawn, and a change to an object uploads only its tile again. A
// tile whose objects would be a few pixels on screen is drawn as one point
// per object, sized like the object (so nothing pops where tiles switch);
// nearer tiles are drawn in full with instance buffers per mesh. Each form
// is uploaded the first time a tile needs it. The selected object is
// always drawn in full.
class Renderer
{
public:
    static constexpr float TileSize = 64;
    // A tile's largest object below this many pixels: its objects are points.
    static constexpr float PointPixels = 6;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // `gizmo` is null when none shows.
    void Draw(const MapModel& map, const Camera& camera, const FrameState& state, const Manipulator::Shape* gizmo,
              Manipulator::Handle hover, unsigned framebuffer, int pixelWidth, int pixelHeight);

    struct Stats
    {
        std::size_t tilesDrawn = 0;
        std::size_t tilesUploaded = 0;
        std::size_t instancesDrawn = 0;
        std::size_t pointsDrawn = 0;
    };
    const Stats& LastFrame() const { return m_stats; }

    // The context is gone: the destructor makes no GL calls.
    void AbandonContext() { m_contextLost = true; }

private:
    struct GpuMesh;
    struct Batch
    {
        const Mesh* mesh = nullptr;
        unsigned buffer = 0;
        int count = 0;
    };
    struct Tile
    {
        std::vector<std::uint32_t> members; // map slots
        Aabb bounds;
        float largest = 0; // the largest side of a member's box
        std::vector<Batch> batches;
        unsigned points = 0; // one vertex per member
        bool measured = false, meshesUploaded = false, pointsUploaded = false;
        void Changed() { measured = meshesUploaded = pointsUploaded = false; }
    };

    GpuMesh& MeshFor(const Mesh* mesh);
    const Mesh* MeshOf(const MapModel& map, const MapObjectRecord& r) const;
    void Sync(const MapModel& map, const FrameState& state);
    void Place(const MapModel& map, std::uint32_t slot);
    void Unplace(std::uint32_t slot);
    void MarkDirty(const MapModel& map, ObjectId id);
    void Measure(const MapModel& map, Tile& tile);
    void Upload(const MapModel& map, Tile& tile);
    void UploadPoints(const MapModel& map, Tile& tile);
    // The selected object in full, when its tile is drawn as points.
    void DrawSelected(const MapModel& map);
    void UploadTraces(const MapModel& map, const FrameState& state);
    void DrawBatch(const Batch& batch);
    void DrawFlat(const std::vector<float>& vertices, unsigned primitive, const glm::mat4& viewProjection);
    void DeleteBatches(std::vector<Batch>& batches);
    void ReleaseTile(Tile& tile);

    unsigned m_meshProgram = 0;
    unsigned m_lineProgram = 0;
    unsigned m_pointProgram = 0;
    unsigned m_pointArray = 0;
    Batch m_selectedBatch;
    unsigned m_flatArray = 0;
    unsigned m_flatBuffer = 0;
    std::map<const Mesh*, std::unique_ptr<GpuMesh>> m_meshes;
    std::unique_ptr<Mesh> m_placeholder;
    std::unique_ptr<Mesh> m_sphere;

    std::unordered_map<std::uint64_t, Tile> m_tiles;
    std::vector<std::uint64_t> m_slotTile;  // per slot: its tile's key
    std::vector<std::uint32_t> m_slotIndex; // per slot: its place in the tile's members
    std::uint64_t m_serial = 0;
    std::uint64_t m_journalEnd = 0;
    ObjectId m_selected = 0;

    std::vector<Batch> m_traceBatches;
    std::uint64_t m_traceRevision = ~0ull;
    FrameState m_traceState;
    Stats m_stats;
    bool m_contextLost = false;
};

} // namespace vel::game
