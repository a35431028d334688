#pragma once

#include <algorithm>
#include <atomic>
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

namespace render
{
struct Instance;
}

// What a frame shows besides the map itself.
struct FrameState
{
    ObjectId selected = 0;
    // Many selected objects (sorted ids; null: none) and a key that changes
    // whenever that set does.
    const std::vector<ObjectId>* group = nullptr;
    std::uint64_t groupKey = 0;
    bool grid = true;
    float gridStep = 1; // units between the ground grid's fine lines
    bool showBand = false;
    glm::vec4 band{0}; // a selection drag's corners in view points
    bool traceEditing = false;
    bool cubes = false;          // objects' bounding boxes as wireframes
    std::uint32_t editPath = 0;  // emphasised path, or 0
    int editWayPoint = 0;        // the waypoint of the edit node, or 0
    // The placement's object that follows the mouse, drawn as selected but
    // no part of the map: its kind (null: a kind no library has) and place.
    bool preview = false;
    const LibraryEntry* previewEntry = nullptr;
    Transform previewTransform;
    // Another version of an object, drawn see-through in its own colour
    // inside its box: a merge conflict's other side.
    bool ghost = false;
    const LibraryEntry* ghostEntry = nullptr;
    Transform ghostTransform;
    // The objects of the group open for editing (sorted; null: none): the
    // rest of the map is drawn dimmed. The key changes with the set.
    const std::vector<ObjectId>* focus = nullptr;
    std::uint64_t focusKey = 0;
    bool operator==(const FrameState&) const = default;
};

// Draws a map with OpenGL 3.3 core into the current context's framebuffer.
// Objects are kept in square tiles of the ground: tiles outside the view
// are not drawn, and a change to an object uploads only its tile again.
// Within a tile, the objects of each mesh are drawn in full while the
// largest of them covers a few pixels on screen, and farther away as one
// point each, sized like the object so nothing pops at the switch; a tile
// so far that its cells of CellSize shrink to a pixel or two is drawn as
// one point per occupied cell. Each form is uploaded the first time a tile
// needs it. The selected object is always drawn in full.
class Renderer
{
public:
    static constexpr float TileSize = 64;
    // A mesh's largest object in a tile below this many pixels: those
    // objects are points.
    static constexpr float PointPixels = 12;
    // Cells of a tile drawn as points: 8, 4, 2 or 1 per side, the finest
    // whose cells still cover CellPixels on screen.
    static constexpr int CellLevels = 4;
    static constexpr int FinestCells = 8;
    static constexpr float CellPixels = 5;
    // The coarsest levels of all tiles share one buffer each (the far
    // field, drawn with one call), kept on the CPU per tile to rebuild it.
    static constexpr int FarLevels = 2;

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
        std::size_t tilesMeasured = 0; // tiles whose objects changed
        std::size_t tilesUploaded = 0;
        std::size_t instancesDrawn = 0;
        std::size_t pointsDrawn = 0;
    };
    const Stats& LastFrame() const { return m_stats; }

    // Draws every object in full (a benchmark's baseline).
    void SetFullDetail(bool on) { m_fullDetail = on; }

    // The context is gone: the destructor makes no GL calls.
    void AbandonContext() { m_contextLost = true; }

private:
    struct GpuMesh;
    // An object (or a cell of objects) as a point: its centre, its size,
    // its colour.
    struct Point
    {
        glm::vec3 centre;
        float size;
        std::uint8_t colour[4];
    };
    struct Batch
    {
        const Mesh* mesh = nullptr;
        unsigned buffer = 0; // instances, once drawn in full
        int count = 0;
        int first = 0;     // where its members start in the tile's members
        float largest = 0; // the largest side of a member's box
        LayerId layer = DefaultLayer; // a hidden layer's batches are not drawn
        bool uploaded = false;
    };
    struct CellSum
    {
        glm::vec3 centre{0};
        glm::vec4 colour{0};
        float area = 0;
        int count = 0;
    };
    // A layer's sums over the cells of a tile's finest far level: hiding or
    // showing a layer adds up these again instead of walking the objects.
    struct LayerSums
    {
        LayerId layer;
        std::vector<CellSum> sums;
    };
    struct Tile
    {
        // Map slots, by layer and then mesh once measured. Objects of hidden
        // layers stay (their batches are skipped), so that hiding a layer
        // changes no tile; objects hidden by themselves are in none.
        std::vector<std::uint32_t> members;
        Aabb bounds;
        std::vector<Batch> batches; // one per layer and mesh
        // Without the selection's tint; the tint is added when the far
        // levels are composed: from these very sums when every member is
        // selected (Select All), from the selected members' own sums when
        // some are, none when none is.
        std::vector<LayerSums> farSums;
        enum class Cover { None, Some, All } cover = Cover::None;
        std::vector<LayerSums> farTint; // by farSums' place, while Some
        unsigned points = 0;        // one vertex per member, in member order
        unsigned cells[CellLevels] = {}; // per level, one vertex per occupied cell
        int cellCount[CellLevels] = {};
        float cellLargest[CellLevels] = {}; // the largest cell point's size
        std::vector<Point> far[FarLevels];
        float farLargest[FarLevels] = {};
        int farFirst[FarLevels] = {}; // where they start in the far field's buffers
        unsigned cellsUploaded = 0; // a bit per level
        bool measured = false, pointsUploaded = false;
        bool recolour = false; // the members stand, their colours changed
        void Changed()
        {
            measured = pointsUploaded = false;
            cellsUploaded = 0;
        }
        // The selection changed colours only: the grouping and bounds stay,
        // the sums and every uploaded form are made again.
        void Recolour()
        {
            recolour = true;
            pointsUploaded = false;
            cellsUploaded = 0;
            for (Batch& b : batches)
                b.uploaded = false;
        }
    };

    GpuMesh& MeshFor(const Mesh* mesh);
    const Mesh* MeshOf(const MapModel& map, const MapObjectRecord& r) const;
    void Sync(const MapModel& map, const FrameState& state);
    void Place(const MapModel& map, std::uint32_t slot);
    // Every object of the map into tiles that hold none yet.
    void PlaceAll(const MapModel& map);
    void Unplace(std::uint32_t slot);
    // The tile of an object whose selection changed is coloured again.
    void Recolour(const MapModel& map, ObjectId id);
    // Groups the members by layer and mesh and finds the bounds. Makes no
    // GL call (it may run on another thread): buffers of batches the tile
    // no longer has go to `retired`.
    void Measure(const MapModel& map, Tile& tile, std::uint64_t key, std::vector<unsigned>& retired);
    // Measures the tiles not measured and sums again the selection of
    // those recoloured, on both cores when they are many.
    void MeasureChanged(const MapModel& map, const std::vector<std::pair<std::uint64_t, Tile*>>& tiles);
    // Each layer's sums at the finest far level, and the far levels.
    void SumFar(const MapModel& map, Tile& tile, std::uint64_t key);
    // `uncarry`, for a carried set's tiles: from where the objects stand
    // to where the tiles hold them (the carry's inverse).
    void Upload(const MapModel& map, const Tile& tile, Batch& batch, const glm::mat4* uncarry = nullptr);
    void UploadPoints(const MapModel& map, Tile& tile, const glm::mat4* uncarry = nullptr);
    // Adds a batch's objects to sums over its tile's square cells, perSide
    // to a side, row by row.
    // How AddCellSums colours: as drawn (selected ones tinted), all plain,
    // or only the selected members, plain.
    enum class Colouring { AsDrawn, Plain, SelectedOnly };
    void AddCellSums(const MapModel& map, const Tile& tile, const Batch& batch, int perSide,
                     std::vector<CellSum>& sums, Colouring colouring = Colouring::AsDrawn) const;
    // Which of the tile's members are selected, and their sums when some are.
    void SumSelection(const MapModel& map, Tile& tile, std::uint64_t key);
    // The far levels from the shown layers' sums.
    void ComposeFar(const MapModel& map, Tile& tile);
    static std::vector<CellSum> HalveCells(const std::vector<CellSum>& sums, int perSide);
    static std::vector<Point> CellPoints(const std::vector<CellSum>& sums);
    static float Largest(const std::vector<Point>& points);
    static Point MakePoint(const glm::vec3& centre, float size, const glm::vec4& colour);
    void UploadCells(const MapModel& map, Tile& tile, int level);
    // The cell level a tile is drawn at, `pixels` to a unit of it: 0 while
    // its objects are drawn one by one.
    static int CellLevelFor(float pixels);
    void UploadFarField();
    // The tiles' far levels into one buffer per level, tile after tile.
    void UploadFarLevels(const std::vector<Tile*>& tiles, unsigned (&buffers)[FarLevels]);
    void DrawFarField(const std::vector<int> (&first)[FarLevels][2], const std::vector<int> (&count)[FarLevels][2]);
    // Runs of one buffer's points with one call per kind (one-pixel,
    // sized); the point program is in use.
    void DrawPointRuns(unsigned buffer, const std::vector<int> (&first)[2], const std::vector<int> (&count)[2]);
    void BindPoints(unsigned buffer);
    struct PointRun
    {
        unsigned buffer;
        int first, count;
        bool sized; // false: every point is about a pixel
    };
    // What the frame draws after its tiles' batches: point runs, far-level
    // runs (one-pixel and sized), and the objects' boxes when shown.
    struct FrameRuns
    {
        std::vector<float>* boxes = nullptr;
        std::vector<PointRun> points;
        std::vector<int> farFirst[FarLevels][2], farCount[FarLevels][2];
    };
    // Draws one tile's batches in full and adds its other forms to `runs`,
    // as `pixels` to a unit of it ask: its far level, its cells, or its
    // objects as points. `uncarry`: from where the objects stand now to
    // where the tile holds them, when not the same. A `carried` set's tile
    // has no cells (its objects are points). True when the member at
    // `watched` was drawn in full.
    static constexpr std::uint32_t NoMember = ~0u;
    bool DrawTile(const MapModel& map, Tile& tile, float pixels, FrameRuns& runs, const glm::mat4* uncarry,
                  bool carried, std::uint32_t watched = NoMember);
    // All runs at the end of the frame, in two passes (one-pixel points,
    // then sized ones), each with one program and state setup: switching
    // per tile costs more than the points themselves.
    void DrawPoints(const std::vector<PointRun>& runs);
    // The selected object in full, when its tile is drawn as points.
    void DrawSelected(const MapModel& map);
    // One object in full from the selection's buffer.
    void DrawSingle(const Mesh* mesh, const Transform& transform, const glm::vec4& colour);
    // A veil over the frame drawn so far, the focused objects drawn again
    // over it (not while a carried set stands out of the tiles).
    void DimAllBut(const MapModel& map, const std::vector<ObjectId>& focus);
    // The boxes standing in for prefabs whose file is missing, outlined in
    // a colour of their own so they read as marked, not as any unknown kind.
    static void AddMissingPrefabMarks(const MapModel& map, std::vector<float>& lines);
    static constexpr std::size_t FocusDrawnAtMost = 4096;
    // The selection's outline over the frame drawn so far (see
    // MakeOutlineProgram): its silhouettes into a mask, then the band
    // around them, within the selection's rectangle on screen.
    void DrawOutline(const MapModel& map, const glm::mat4& viewProjection, unsigned framebuffer, int pixelWidth,
                     int pixelHeight);
    void UploadOutline(const MapModel& map);
    void ReleaseOutline();
    void DrawBatch(const Batch& batch);
    void DrawFlat(const std::vector<float>& vertices, unsigned primitive, const glm::mat4& viewProjection);
    // The ground grid (see MakeGridProgram).
    void DrawGrid(const Camera& camera, const glm::mat4& viewProjection, float spacing);
    void DeleteBatches(std::vector<Batch>& batches);
    void ReleaseTile(Tile& tile);

    unsigned m_meshProgram = 0;
    unsigned m_lineProgram = 0;
    unsigned m_pointProgram = 0;
    unsigned m_gridProgram = 0;
    unsigned m_pointArray = 0;
    unsigned m_farBuffers[FarLevels] = {};
    std::atomic<bool> m_farFieldChanged{false}; // set by tiles measured on either thread
    bool m_fullDetail = false;
    Batch m_selectedBatch;
    unsigned m_flatArray = 0;
    unsigned m_flatBuffer = 0;
    std::map<const Mesh*, std::unique_ptr<GpuMesh>> m_meshes;
    std::unique_ptr<Mesh> m_placeholder;

    std::unordered_map<std::uint64_t, Tile> m_tiles;
    std::vector<std::uint64_t> m_slotTile;  // per slot: its tile's key
    std::vector<std::uint32_t> m_slotIndex; // per slot: its place in the tile's members
    std::uint64_t m_serial = 0;
    std::uint64_t m_layerLook = 0;
    std::uint64_t m_journalEnd = 0;
    ObjectId m_selected = 0;
    std::vector<ObjectId> m_group; // sorted
    std::uint64_t m_groupKey = 0;
    // The group by id, one bit each, while its largest id is small enough
    // (ids are handed out in order): colouring a tile asks once per object.
    std::vector<bool> m_groupBits;
    // The set was every object when it came (Select All): the map's count
    // and next id then. While both stand no object has come since, so the
    // set still covers every tile.
    bool m_groupIsAll = false;
    std::size_t m_allCount = 0;
    ObjectId m_allNextId = 0;
    bool GroupCoversMap(const MapModel& map) const
    {
        return m_groupIsAll && map.ObjectCount() == m_allCount && map.NextObjectId() == m_allNextId;
    }
    bool IsSelected(ObjectId id) const
    {
        if (id == m_selected)
            return true;
        if (!m_groupBits.empty())
            return id < m_groupBits.size() && m_groupBits[id];
        return !m_group.empty() && std::binary_search(m_group.begin(), m_group.end(), id);
    }
    // Colours the tiles of the group's objects again: every tile at once
    // for a set bigger than the tiles are many.
    void RecolourGroup(const MapModel& map);

    // A set carried by a gesture, out of the tiles while only it moves:
    // its own tiles, measured and uploaded once where it was taken, then
    // drawn through one matrix that follows the pivot. A frame of the
    // gesture then costs nothing per object; the first other change puts
    // the set back into the tiles. Smaller sets just move between tiles.
    static constexpr std::size_t CarriedAtLeast = 1000;
    // Forms a pass's tile needs later are made from where its objects
    // stand then, carried back to where the tiles hold them.
    struct CarriedPass
    {
        std::shared_ptr<const CarriedSet> set;
        Transform taken; // the pivot when the set was taken
        std::vector<std::pair<std::uint64_t, Tile>> tiles;
        std::vector<std::uint32_t> members; // map slots
        unsigned far[FarLevels] = {}; // the tiles' far levels, tile after tile
    };
    std::unique_ptr<CarriedPass> m_carried;
    // True when the map's changes since the last frame are the latest
    // carry run's alone and nothing else the tiles show has changed.
    bool OnlyCarried(const MapModel& map, const FrameState& state) const;
    void TakeCarried(const MapModel& map, const MapModel::CarryRun& run);
    // The set's objects into the tiles again where they stand now; with
    // `placeBack` false (another map) only the buffers go.
    void PutBackCarried(const MapModel& map, bool placeBack);
    void ReleaseCarried();
    void DrawCarried(const MapModel& map, const Camera& camera, const glm::mat4& viewProjection, float pixelScale,
                     bool cubes, std::vector<float>& lines);

    // Where the tiles hold the objects: the world itself, or the world as
    // it stood before gestures that carried every object of the map, drawn
    // through those gestures' matrix. Carrying the whole map then costs no
    // tile anything, during the gesture or after it; objects that change
    // later go into the tiles through `toTiles`. Kept in doubles so that
    // gestures undone bring it back to exactly the world.
    struct TileSpace
    {
        glm::dmat4 toWorld{1};
        glm::mat4 toWorldF{1}, toTiles{1};
        float grow = 1; // world units to a tile unit (its scale is even)
        bool identity = true;
    };
    TileSpace m_space;
    // The set whose carries the space follows and its pivot when the tiles
    // last caught up with the map (at journal entry `journal`).
    struct SpaceHeld
    {
        std::weak_ptr<const CarriedSet> set;
        std::uint64_t journal = 0;
        Transform pivot;
    } m_spaceHeld;
    void SetSpace(const glm::dmat4& toWorld);
    // Follows a carry of every object of the map by the space alone: true
    // when it did (the journal's carries are then seen).
    bool FollowWholeMapCarry(const MapModel& map);
    const glm::mat4* ToTiles() const { return m_space.identity ? nullptr : &m_space.toTiles; }
    // An object's box where the tiles hold it.
    Aabb TileBox(const MapObjectRecord& r) const;
    // Both programs draw tiles carried by `carry`; the point program's
    // sizes are in the tiles' units.
    void DrawThrough(const glm::mat4& viewProjection, const glm::mat4& carry, float pixelScale);
    // A tile's pixels to a unit of it, the eye in the tiles' units.
    float TilePixels(const Camera& camera, const Tile& tile, const glm::vec3& eye, float pixelScale, float grow) const;

    // Outlines stop at this many selected objects (beyond, the tint and
    // the primary's outline show the set).
    static constexpr std::size_t OutlinedAtMost = 20000;
    struct Outline
    {
        unsigned maskProgram = 0, program = 0, array = 0;
        unsigned framebuffer = 0, texture = 0;
        int width = 0, height = 0;
        std::vector<Batch> batches; // the primary's batch last
        Aabb bounds;
        std::uint64_t revision = ~0ull, groupKey = ~0ull;
        ObjectId selected = 0;
    } m_outline;

    Stats m_stats;
    bool m_contextLost = false;
};

} // namespace vel::game
