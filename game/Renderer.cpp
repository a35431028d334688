/*
 * Draws the map as tiles of instanced batches, then the overlays: paths, markers, the selection
 * band and the gizmo. Draw first calls Sync, which follows the map's journal and moves changed
 * objects between tiles; changed tiles are then measured, and those in view go through DrawTile,
 * which picks meshes or points by their size on screen. Points and far ranges are gathered in that
 * loop and drawn after it. m_slotTile and m_slotIndex record the tile and place of each map slot
 * and must stay in step with the tiles' member lists. GL calls run throughout, so the context must
 * be current.
 */
#include "game/Renderer.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "game/GlPrograms.h"
#include "game/RenderHelpers.h"
#include "game/WayPointMarkers.h"
#include "game/MeshShapes.h"

namespace vel::game
{

namespace
{

using namespace render;

glm::vec4 HandleColour(Manipulator::Handle h, Manipulator::Handle hover)
{
    using H = Manipulator::Handle;
    // Hovering wins over the handle's own colour.
    if (h == hover)
        return {1, 0.9f, 0.1f, 1};
    switch (h)
    {
    // A plane handle takes the colour of the axis it stands square to: the YZ plane is red like X.
    case H::AxisX: case H::PlaneYZ: return {0.95f, 0.2f, 0.2f, 1};
    case H::AxisY: case H::PlaneXZ: return {0.25f, 0.85f, 0.25f, 1};
    case H::AxisZ: case H::PlaneXY: return {0.25f, 0.4f, 1.0f, 1};
    default: return {0.95f, 0.95f, 0.95f, 1};
    }
}

// The gizmo as lines and see-through plane handles, drawn over everything:
// parts on the far side of the pivot are dimmed, so a ring's near half
// reads as the one to grab.
void AddGizmo(std::vector<float>& lines, std::vector<float>& triangles, const Manipulator::Shape& shape,
              Manipulator::Handle hover, const glm::vec3& eye)
{
    const float s = shape.size;
    const glm::vec3 towardEye = glm::normalize(eye - shape.centre);
    // The small margin keeps parts level with the pivot at full strength: at size 2 a point must
    // lie more than 0.1 beyond the pivot, seen from the eye.
    const auto behind = [&](const glm::vec3& p) { return glm::dot(p - shape.centre, towardEye) < -0.05f * s; };
    for (const Manipulator::Shape::Line& line : shape.lines)
    {
        glm::vec4 colour = HandleColour(line.handle, hover);
        // Judged at the middle of the line, so one segment is dimmed as a whole.
        if (behind((line.a + line.b) * 0.5f))
            colour.a *= 0.3f;
        AddLine(lines, line.a, line.b, colour);
        if (shape.mode != 2)
            continue;
        // Arrow heads: four barbs around the tip.
        const glm::vec3 axis = glm::normalize(line.b - line.a);
        // Any direction not along the axis will do for the cross product. The Y axis gets X as its
        // side and the others get Y, so the two are never parallel for a world axis.
        const glm::vec3 side = std::abs(axis.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 other = glm::cross(axis, side);
        for (const glm::vec3& d : {side, -side, other, -other})
            AddLine(lines, line.b, line.b - axis * (0.15f * s) + d * (0.05f * s), colour);
    }
    for (const auto& [at, handle] : shape.knobs)
        AddBoxLines(lines, {at - glm::vec3(0.06f * s), at + glm::vec3(0.06f * s)}, HandleColour(handle, hover));
    if (shape.hasCentre)
        AddBoxLines(lines, {shape.centre - glm::vec3(0.05f * s), shape.centre + glm::vec3(0.05f * s)},
                    HandleColour(Manipulator::Handle::Centre, hover));
    for (const Manipulator::Shape::Quad& quad : shape.planes)
    {
        glm::vec4 colour = HandleColour(quad.handle, hover);
        for (int i = 0; i < 4; ++i)
            AddLine(lines, quad.corners[i], quad.corners[(i + 1) % 4], colour);
        colour.a = quad.handle == hover ? 0.6f : 0.25f;
        // Splits the quad into triangles 0-1-2 and 0-2-3, which needs the corners listed in order
        // around it. The border above keeps its full colour; only the fill is see-through.
        for (int i : {0, 1, 2, 0, 2, 3})
            AddVertex(triangles, quad.corners[i], colour);
    }
}

} // namespace

// One mesh's buffers on the GPU; count is the number of indices, not of vertices.
struct Renderer::GpuMesh
{
    unsigned array = 0, vertices = 0, indices = 0;
    int count = 0;
};

Renderer::Renderer()
{
    m_meshProgram = MakeMeshProgram();
    m_lineProgram = MakeLineProgram();
    m_pointProgram = MakePointProgram();
    m_gridProgram = MakeGridProgram();
    glGenVertexArrays(1, &m_pointArray);
    glBindVertexArray(m_pointArray);
    // Only switches the attributes on. No buffer is attached here, since point runs come from many
    // buffers.
    for (unsigned a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);
    glBindVertexArray(0);
    glGenVertexArrays(1, &m_flatArray);
    glGenBuffers(1, &m_flatBuffer);
    glBindVertexArray(m_flatArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_flatBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // Matches AddVertex: three floats of position and four of colour, so a vertex takes 28 bytes
    // and its colour starts at byte 12.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    m_placeholder = std::make_unique<Mesh>(MakeBox(glm::vec3(1)));
}

Renderer::~Renderer()
{
    // GL names go with their context, so after a loss there is nothing left to delete and no
    // context to delete it with.
    if (m_contextLost)
        return;
    for (auto& [mesh, gpu] : m_meshes)
    {
        glDeleteVertexArrays(1, &gpu->array);
        glDeleteBuffers(1, &gpu->vertices);
        glDeleteBuffers(1, &gpu->indices);
    }
    for (auto& [key, tile] : m_tiles)
        ReleaseTile(tile);
    if (m_carried)
        ReleaseCarried();
    ReleaseOutline();
    glDeleteBuffers(1, &m_selectedBatch.buffer);
    glDeleteBuffers(FarLevels, m_farBuffers);
    glDeleteVertexArrays(1, &m_pointArray);
    glDeleteProgram(m_pointProgram);
    glDeleteProgram(m_gridProgram);
    glDeleteVertexArrays(1, &m_flatArray);
    glDeleteBuffers(1, &m_flatBuffer);
    glDeleteProgram(m_meshProgram);
    glDeleteProgram(m_lineProgram);
}

void Renderer::ReleaseTile(Tile& tile)
{
    DeleteBatches(tile.batches);
    glDeleteBuffers(1, &tile.points);
    glDeleteBuffers(CellLevels, tile.cells);
    // Zeroed so that a second release does nothing, as GL ignores the name 0 when deleting.
    tile.points = 0;
    std::fill(std::begin(tile.cells), std::end(tile.cells), 0u);
}

void Renderer::DeleteBatches(std::vector<Batch>& batches)
{
    for (Batch& b : batches)
        glDeleteBuffers(1, &b.buffer);
    batches.clear();
}

// Uploads a mesh the first time it is asked for and keeps it under the mesh's address. A mesh
// edited in place afterwards would still draw from its old buffers.
Renderer::GpuMesh& Renderer::MeshFor(const Mesh* mesh)
{
    auto& slot = m_meshes[mesh];
    if (slot)
        return *slot;
    slot = std::make_unique<GpuMesh>();
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * 6);
    for (std::size_t i = 0; i < mesh->positions.size(); ++i)
    {
        // A vertex without a normal of its own gets one pointing up.
        const glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
        const glm::vec3& p = mesh->positions[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &slot->array);
    glBindVertexArray(slot->array);
    glGenBuffers(1, &slot->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &slot->indices);
    // The index buffer's binding is stored in the vertex array, so it must be bound while the
    // array is, and drawing then needs only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    slot->count = static_cast<int>(mesh->indices.size());
    // Attributes 2 to 6 come from each batch's instance buffer.
    for (unsigned a = 2; a <= 6; ++a)
    {
        glEnableVertexAttribArray(a);
        // Steps once per instance instead of once per vertex. The matrix takes locations 2 to 5,
        // one per column, and the colour takes 6.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return *slot;
}

const Mesh* Renderer::MeshOf(const MapModel& map, const MapObjectRecord& r) const
{
    const LibraryEntry* entry = map.Entry(r);
    // An unknown kind and a kind without a mesh both get the placeholder box, so callers need no
    // null check.
    return entry && entry->mesh ? entry->mesh.get() : m_placeholder.get();
}

// Adds the slot to the tile its box falls in. The slot must not be in a tile already, or the old
// tile would keep a stale member.
void Renderer::Place(const MapModel& map, std::uint32_t slot)
{
    const MapObjectRecord& r = map.Slot(slot);
    // Objects hidden by themselves are in no tile: nothing draws them (the
    // selected one still shows, drawn on its own).
    if (!r.alive || (r.flags & ObjectHidden))
        return;
    const std::uint64_t key = TileKey(TileBox(r));
    Tile& tile = m_tiles[key];
    m_slotTile[slot] = key;
    // The place is the size before the push: the fourth member gets 3.
    m_slotIndex[slot] = static_cast<std::uint32_t>(tile.members.size());
    tile.members.push_back(slot);
    tile.Changed();
}

// Uses the recorded tile, not the record's box, because the object may have moved already. The
// last member fills the gap: taking 5 out of {5, 8, 9} gives {9, 8}, and slot 9 now has place 0.
// When the slot is itself the last, it is written over itself and then dropped.
void Renderer::Unplace(std::uint32_t slot)
{
    const std::uint64_t key = m_slotTile[slot];
    if (key == NoTile)
        return;
    Tile& tile = m_tiles[key];
    const std::uint32_t index = m_slotIndex[slot];
    const std::uint32_t last = tile.members.back();
    tile.members[index] = last;
    m_slotIndex[last] = index;
    tile.members.pop_back();
    tile.Changed();
    m_slotTile[slot] = NoTile;
    if (tile.members.empty())
    {
        // The buffers must go before the tile is erased, or their names would be lost. The tile
        // reference is dead after the erase.
        ReleaseTile(tile);
        m_tiles.erase(key);
    }
}

void Renderer::Recolour(const MapModel& map, ObjectId id)
{
    const std::uint32_t slot = id ? map.SlotOf(id) : NoSlot;
    // The old selection may have been deleted, or may be hidden and so in no tile; then there is
    // nothing to colour.
    if (slot == NoSlot || slot >= m_slotTile.size() || m_slotTile[slot] == NoTile)
        return;
    m_tiles[m_slotTile[slot]].Recolour();
}

// Brings the tiles in line with the map. A carried set that is all that changed is dealt with
// first and returns early; otherwise the set goes back, the journal's slots are placed again or
// everything is rebuilt, and then the selection's colours are renewed.
void Renderer::Sync(const MapModel& map, const FrameState& state)
{
    // New slots start in no tile, which lets the loop over changed slots call Unplace on them
    // without effect.
    m_slotTile.resize(map.SlotCount(), NoTile);
    m_slotIndex.resize(map.SlotCount(), 0);
    if (FollowWholeMapCarry(map))
        ; // the tiles stand; the journal's carries are seen
    else if (OnlyCarried(map, state))
    {
        // Taken when the set moves, so that a set put back (say, by a
        // click that selects something else) is not taken out again
        // before it moves once more.
        const MapModel::CarryRun& run = map.LastCarry();
        const bool following = m_carried && m_carried->set == run.set;
        if (following || m_journalEnd < run.end)
        {
            if (!following)
            {
                // One set is out at a time, so the old one returns to the tiles before the next is
                // taken.
                if (m_carried)
                    PutBackCarried(map, true);
                TakeCarried(map, run);
            }
            // Marks the carry as seen, so the journal is not read again from before it.
            m_journalEnd = run.end;
            return;
        }
    }
    if (m_carried)
        PutBackCarried(map, map.Serial() == m_serial);
    std::vector<std::uint32_t> changed;
    // The journal is asked only when the serial matches, because m_journalEnd is a position in
    // that map's journal. When it cannot tell what changed, the tiles are rebuilt as for a new
    // map.
    const bool sameMap = map.Serial() == m_serial && map.ChangedSlotsSince(m_journalEnd, changed);
    if (!sameMap)
    {
        // Released one by one before the clear, which would otherwise drop the tiles with their
        // buffers still allocated. The slots are then reset so that none points at a tile that is
        // gone.
        for (auto& [key, tile] : m_tiles)
            ReleaseTile(tile);
        m_tiles.clear();
        std::fill(m_slotTile.begin(), m_slotTile.end(), NoTile);
        m_space = TileSpace{};
        m_spaceHeld = {};
        PlaceAll(map);
        m_serial = map.Serial();
    }
    else if (map.LayerLookRevision() != m_layerLook)
    {
        // A layer hidden or shown: its batches are skipped or drawn again;
        // only the tiles' forms that sum over their objects change.
        for (auto& [key, tile] : m_tiles)
        {
            // One bit per cell level; zero makes each level upload again when next needed. Tiles
            // not yet measured are skipped below, as Draw measures them anyway.
            tile.cellsUploaded = 0;
            if (tile.measured)
                ComposeFar(map, tile);
        }
    }
    m_layerLook = map.LayerLookRevision();
    // Taking out and placing again covers all cases: a new slot was in no tile, a moved one
    // changes tile, and a dead or hidden one is not placed. A slot listed twice ends up the same.
    for (std::uint32_t slot : changed)
    {
        Unplace(slot);
        Place(map, slot);
    }
    m_journalEnd = map.JournalEnd();
    if (state.selected != m_selected)
    {
        Recolour(map, m_selected);
        Recolour(map, state.selected);
        m_selected = state.selected;
    }
    if (state.groupKey != m_groupKey)
    {
        // Done once with the old group, so its members lose the tint, and again below with the new
        // one.
        RecolourGroup(map);
        m_group = state.group ? *state.group : std::vector<ObjectId>();
        m_groupBits.clear();
        constexpr ObjectId MostBits = ObjectId{1} << 26; // 8 MB of bits
        // Needs the group in ascending order: back() is taken as the largest id and sizes the
        // bits, so a last id of 5000 makes 5001 of them. Small groups and very high ids go without
        // bits.
        if (m_group.size() > 64 && m_group.back() < MostBits)
        {
            m_groupBits.assign(m_group.back() + 1, false);
            for (ObjectId id : m_group)
                m_groupBits[id] = true;
        }
        // The selection holds only objects of the map, so a set as big as
        // the map is all of it.
        m_groupIsAll = !m_group.empty() && m_group.size() == map.ObjectCount();
        m_allCount = map.ObjectCount();
        m_allNextId = map.NextObjectId();
        RecolourGroup(map);
        m_groupKey = state.groupKey;
    }
}

// Takes the shorter way: 5000 ids over 300 tiles means 300 marks instead of 5000 lookups, at the
// price of renewing tiles without a member of the group.
void Renderer::RecolourGroup(const MapModel& map)
{
    if (m_group.size() > m_tiles.size())
    {
        for (auto& [key, tile] : m_tiles)
            tile.Recolour();
        return;
    }
    for (ObjectId id : m_group)
        Recolour(map, id);
}

// Draw calls this when no batch showed the selected object as a mesh, so it stays visible when
// hidden, out of a drawn tile or reduced to a point.
void Renderer::DrawSelected(const MapModel& map)
{
    const std::uint32_t slot = m_selected ? map.SlotOf(m_selected) : NoSlot;
    if (slot == NoSlot)
        return;
    const MapObjectRecord& r = map.Slot(slot);
    DrawSingle(MeshOf(map, r), r.transform, ObjectColour(map.Entry(r), true));
}

// Reuses one buffer for each single object. GL runs commands in order, so filling it again does
// not change what an earlier call drew.
void Renderer::DrawSingle(const Mesh* mesh, const Transform& transform, const glm::vec4& colour)
{
    const Instance instance{ModelMatrix(transform), colour};
    if (!m_selectedBatch.buffer)
        glGenBuffers(1, &m_selectedBatch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_selectedBatch.buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof instance, &instance, GL_STREAM_DRAW);
    m_selectedBatch.mesh = mesh;
    m_selectedBatch.count = 1;
    DrawBatch(m_selectedBatch);
}

// Fills the batch from its range of the tile's members. When uncarry is given it multiplies from
// the left, after the object's own transform, and takes world positions back into the space the
// tiles are kept in.
void Renderer::Upload(const MapModel& map, const Tile& tile, Batch& batch, const glm::mat4* uncarry)
{
    std::vector<Instance> instances;
    instances.reserve(static_cast<std::size_t>(batch.count));
    for (int i = batch.first; i < batch.first + batch.count; ++i)
    {
        const MapObjectRecord& r = map.Slot(tile.members[static_cast<std::size_t>(i)]);
        const glm::mat4 model = ModelMatrix(r.transform);
        instances.push_back({uncarry ? *uncarry * model : model, ObjectColour(map.Entry(r), IsSelected(r.id))});
    }
    if (!batch.buffer)
        glGenBuffers(1, &batch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_DYNAMIC_DRAW);
    batch.uploaded = true;
    ++m_stats.tilesUploaded;
}

// Draws one tile by its size on screen: far ranges, cells, or batch by batch as points or meshes.
// Returns true only when the watched member was drawn as a mesh. The pixels argument is screen
// pixels per unit of length.
bool Renderer::DrawTile(const MapModel& map, Tile& tile, float pixels, FrameRuns& runs, const glm::mat4* uncarry,
                        bool carried, std::uint32_t watched)
{
    if (runs.boxes)
    {
        for (const Batch& batch : tile.batches)
        {
            for (int i = batch.first; map.IsLayerShown(batch.layer) && i < batch.first + batch.count; ++i)
                AddBoxLines(*runs.boxes, map.Slot(tile.members[static_cast<std::size_t>(i)]).worldBox,
                            glm::vec4(1, 1, 1, 0.8f));
        }
    }
    const auto addRun = [](std::vector<int>& firsts, std::vector<int>& counts, int first, int count) {
        // A range that starts where the last one ended extends it: 0 to 99 followed by 50 from 100
        // becomes one run of 150.
        if (!firsts.empty() && firsts.back() + counts.back() == first)
            counts.back() += count; // tiles one after the other in the buffer
        else
        {
            firsts.push_back(first);
            counts.push_back(count);
        }
    };
    if (const int level = CellLevelFor(pixels); level >= CellLevels - FarLevels)
    {
        // The far levels are the last of the cell levels: if there were five levels and two far
        // ones, levels 3 and 4 would become 0 and 1.
        const int f = level - (CellLevels - FarLevels);
        // Sorted by whether the largest reaches 1.5 pixels: 0.5 units at 4 pixels per unit gives
        // 2, so it counts as sized.
        const int sized = tile.farLargest[f] * pixels >= 1.5f ? 1 : 0;
        addRun(runs.farFirst[f][sized], runs.farCount[f][sized], tile.farFirst[f], static_cast<int>(tile.far[f].size()));
        return false;
    }
    else if (level > 0 && !carried)
    {
        // Level 2 is bit 4 of the mask; cells are made on first use and kept until the mask is
        // cleared.
        if (!(tile.cellsUploaded & (1u << level)))
            UploadCells(map, tile, level);
        runs.points.push_back({tile.cells[level], 0, tile.cellCount[level], tile.cellLargest[level] * pixels >= 1.5f});
        return false;
    }
    bool watchedInFull = false;
    for (Batch& batch : tile.batches)
    {
        if (!map.IsLayerShown(batch.layer))
            continue;
        // Decided per batch, so one tile can show its small kinds as points and its large ones as
        // meshes.
        if (batch.largest * pixels < PointPixels)
        {
            if (!tile.pointsUploaded)
                UploadPoints(map, tile, uncarry);
            const bool sized = batch.largest * pixels >= 1.5f;
            PointRun* last = runs.points.empty() ? nullptr : &runs.points.back();
            if (last && last->buffer == tile.points && last->first + last->count == batch.first)
            {
                last->count += batch.count; // the tile's runs are one after the other
                last->sized = last->sized || sized;
            }
            else
                runs.points.push_back({tile.points, batch.first, batch.count, sized});
            continue;
        }
        if (!batch.uploaded)
            Upload(map, tile, batch, uncarry);
        DrawBatch(batch);
        // The watched value is a place in the member list: a batch with first 10 and count 5 holds
        // places 10 to 14. NoMember must lie outside every range.
        if (watched >= static_cast<std::uint32_t>(batch.first) &&
            watched < static_cast<std::uint32_t>(batch.first + batch.count))
            watchedInFull = true;
    }
    return watchedInFull;
}

void Renderer::DrawBatch(const Batch& batch)
{
    if (batch.count == 0)
        return;
    // Comes before the bindings because a first upload binds buffers of its own and leaves no
    // vertex array bound.
    const GpuMesh& gpu = MeshFor(batch.mesh);
    glBindVertexArray(gpu.array);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    // Set on each draw, since the array belongs to the mesh and the instances to the batch. The
    // pointers refer to the buffer bound just above; the columns start at bytes 0, 16, 32 and 48,
    // and the colour follows at 64.
    for (unsigned column = 0; column < 4; ++column)
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * column));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, colour)));
    glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr, batch.count);
    m_stats.instancesDrawn += static_cast<std::size_t>(batch.count);
}

void Renderer::Draw(const MapModel& map, const Camera& camera, const FrameState& state,
                    const Manipulator::Shape* gizmo, Manipulator::Handle hover, unsigned framebuffer, int pixelWidth,
                    int pixelHeight)
{
    m_stats = Stats{};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(0.55f, 0.66f, 0.78f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 viewProjection = camera.Projection() * camera.View();

    // Must run before anything below reads the tiles or m_space, as it can change both.
    Sync(map, state);
    // Tile bounds are in the tiles' own space, so the frustum is built there; the eye is moved
    // there too, further down.
    const ViewFrustum frustum(viewProjection * m_space.toWorldF);

    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    // Pixels per world unit at depth 1 (at any depth for the flat cameras).
    const glm::mat4 projection = camera.Projection();
    // With a 90 degree vertical view the matrix entry is 1, so 800 pixels of height give 400
    // pixels per unit at depth 1.
    const float pixelScale = projection[1][1] * static_cast<float>(pixelHeight) / 2;
    const glm::vec3 eye = glm::vec3(m_space.toTiles * glm::vec4(camera.Eye(), 1));
    std::vector<float> lines;
    bool selectedInFull = false;
    const std::uint32_t selectedSlot = m_selected ? map.SlotOf(m_selected) : NoSlot;
    DrawThrough(viewProjection, m_space.toWorldF, pixelScale);
    std::vector<std::pair<std::uint64_t, Tile*>> changedTiles;
    for (auto& [key, tile] : m_tiles)
    {
        if (!tile.measured || tile.recolour)
            changedTiles.emplace_back(key, &tile);
    }
    // Measured before the tile loop, which relies on each tile's bounds and batches and gathers
    // ranges of the far field.
    MeasureChanged(map, changedTiles);
    if (m_farFieldChanged)
        UploadFarField();
    FrameRuns runs;
    runs.boxes = state.cubes ? &lines : nullptr;
    for (auto& [key, tile] : m_tiles)
    {
        if (!frustum.Intersects(tile.bounds))
            continue;
        ++m_stats.tilesDrawn;
        // Only the selected object's tile gets a place to watch for; the others get NoMember.
        const bool hasSelected =
            selectedSlot != NoSlot && selectedSlot < m_slotTile.size() && m_slotTile[selectedSlot] == key;
        if (DrawTile(map, tile, TilePixels(camera, tile, eye, pixelScale, m_space.grow), runs, ToTiles(), false,
                     hasSelected ? m_slotIndex[selectedSlot] : NoMember))
            selectedInFull = true;
    }
    DrawCarried(map, camera, viewProjection, pixelScale, state.cubes, lines);
    if (!selectedInFull)
        DrawSelected(map);
    const auto meshOf = [&](const LibraryEntry* entry) {
        return entry && entry->mesh ? entry->mesh.get() : m_placeholder.get();
    };
    if (state.preview)
        DrawSingle(meshOf(state.previewEntry), state.previewTransform, ObjectColour(state.previewEntry, true));
    if (state.ghost)
    {
        const glm::vec4 ghostColour(1.0f, 0.55f, 0.1f, 0.45f);
        const Transform& t = state.ghostTransform;
        // Drawn after the tiles' meshes so that it blends over them; its box is drawn solid.
        DrawSingle(meshOf(state.ghostEntry), t, ghostColour);
        AddBoxLines(lines, TransformBox(BoundsOfKind(state.ghostEntry), t.position, t.rotation, t.scale),
                    glm::vec4(glm::vec3(ghostColour), 1));
    }
    AddMissingPrefabMarks(map, lines);
    DrawPoints(runs.points);
    DrawFarField(runs.farFirst, runs.farCount);
    glBindVertexArray(0);

    if (state.grid)
        DrawGrid(camera, viewProjection, state.gridStep);
    if (state.focus && !m_carried)
        DimAllBut(map, *state.focus);
    // The paths.
    for (const PathRecord& p : map.Paths())
    {
        const bool edit = p.id == state.editPath;
        // All paths are dull outside trace editing; during it, the edited path stands out from the
        // rest.
        const glm::vec4 colour = !state.traceEditing ? glm::vec4(0.6f, 0.45f, 0.35f, 0.5f)
                                 : edit            ? glm::vec4(1, 0.25f, 0.05f, 1)
                                                   : glm::vec4(0.85f, 0.55f, 0.25f, 0.9f);
        // Starts at 1 to join each node to the one before it, so a path of one node draws nothing.
        // A missing way point leaves out the lines on both sides of it.
        for (std::size_t i = 1; i < p.nodes.size(); ++i)
        {
            const WayPointRecord* a = map.FindWayPoint(p.nodes[i - 1].wayPoint);
            const WayPointRecord* b = map.FindWayPoint(p.nodes[i].wayPoint);
            if (a && b)
                AddLine(lines, a->position + glm::vec3(0, 0.2f, 0), b->position + glm::vec3(0, 0.2f, 0), colour);
        }
    }
    const markers::Look traceLook{state.traceEditing, state.editWayPoint};
    markers::AddRings(lines, map, traceLook);
    // Everything gathered in lines so far is drawn here, so a line added to it later would not
    // appear.
    DrawFlat(lines, GL_LINES, viewProjection);
    DrawOutline(map, viewProjection, framebuffer, pixelWidth, pixelHeight);
    std::vector<float> wayPointMarkers;
    markers::AddMarkers(wayPointMarkers, map, camera, traceLook);
    glDisable(GL_DEPTH_TEST);
    // The identity matrix means the markers are already in screen coordinates from -1 to 1. They
    // need no depth test, which is switched back on for what follows.
    DrawFlat(wayPointMarkers, GL_TRIANGLES, glm::mat4(1));
    glEnable(GL_DEPTH_TEST);

    if (state.showBand)
    {
        // In view points, drawn flat over everything.
        const auto ndc = [&](float x, float y) {
            // Y is flipped because view points count down from the top: in a view of 800 by 600,
            // the point (200, 150) becomes (-0.5, 0.5).
            return glm::vec3(2 * x / static_cast<float>(camera.Width()) - 1,
                             1 - 2 * y / static_cast<float>(camera.Height()), 0);
        };
        // The band holds two opposite corners, x y and z w, not a corner and a size.
        const glm::vec3 a = ndc(state.band.x, state.band.y), b = ndc(state.band.z, state.band.y),
                        c = ndc(state.band.z, state.band.w), d = ndc(state.band.x, state.band.w);
        std::vector<float> band;
        const glm::vec4 colour(1, 1, 1, 0.9f);
        AddLine(band, a, b, colour);
        AddLine(band, b, c, colour);
        AddLine(band, c, d, colour);
        AddLine(band, d, a, colour);
        glDisable(GL_DEPTH_TEST);
        DrawFlat(band, GL_LINES, glm::mat4(1));
        glEnable(GL_DEPTH_TEST);
    }

    // The gizmo stays in front of everything.
    if (gizmo)
    {
        std::vector<float> gizmoLines, planes;
        AddGizmo(gizmoLines, planes, *gizmo, hover, camera.Eye());
        // Clearing the depth puts the gizmo in front but loses the scene's depth, so whatever is
        // tested against the scene must be drawn earlier. The planes then write no depth, so gizmo
        // lines behind them still show through.
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        DrawFlat(planes, GL_TRIANGLES, viewProjection);
        glDepthMask(GL_TRUE);
        DrawFlat(gizmoLines, GL_LINES, viewProjection);
    }
}

} // namespace vel::game
