#include "game/Renderer.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "game/GlPrograms.h"
#include "game/MeshShapes.h"

namespace vel::game
{

namespace
{

constexpr std::uint64_t NoTile = ~0ull;

struct Instance
{
    glm::mat4 model;
    glm::vec4 colour;
};

// Lighter and warmer, so the selection reads on every colour.
glm::vec4 Highlight(const glm::vec3& colour)
{
    return glm::vec4(glm::mix(colour, glm::vec3(1.0f, 0.62f, 0.1f), 0.6f), 1);
}

glm::vec4 ObjectColour(const LibraryEntry* entry, bool selected)
{
    // A kind this library does not have shows as magenta.
    const glm::vec3 colour = entry ? entry->colour : glm::vec3(1, 0, 1);
    return selected ? Highlight(colour) : glm::vec4(colour, 1);
}

float LargestSide(const Aabb& box)
{
    const glm::vec3 size = box.Size();
    return std::max({size.x, size.y, size.z});
}

// The distance from a point to a box; 0 inside.
float DistanceTo(const Aabb& box, const glm::vec3& p)
{
    return glm::length(glm::max(glm::max(box.min - p, p - box.max), glm::vec3(0)));
}

glm::mat4 ModelMatrix(const Transform& t)
{
    return glm::translate(glm::mat4(1), t.position) * glm::mat4_cast(t.rotation) * glm::scale(glm::mat4(1), t.scale);
}

std::int32_t TileCoordinate(float v)
{
    const float c = std::floor(v / Renderer::TileSize);
    if (std::isnan(c))
        return 0;
    return static_cast<std::int32_t>(std::clamp(c, -1.0e6f, 1.0e6f));
}

// Coordinates are biased so that no tile's key is NoTile (tile -1, -1
// once had it, and its objects were never taken out again).
std::uint64_t TileKey(const Aabb& box)
{
    const glm::vec3 c = box.Center();
    const auto biased = [](std::int32_t v) { return static_cast<std::uint32_t>(v) + 0x80000000u; };
    return (static_cast<std::uint64_t>(biased(TileCoordinate(c.x))) << 32) | biased(TileCoordinate(c.z));
}

// Lines and triangles for the flat program: x y z r g b a per vertex.
void AddVertex(std::vector<float>& out, const glm::vec3& p, const glm::vec4& colour)
{
    out.insert(out.end(), {p.x, p.y, p.z, colour.r, colour.g, colour.b, colour.a});
}

void AddLine(std::vector<float>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec4& colour)
{
    AddVertex(out, a, colour);
    AddVertex(out, b, colour);
}

void AddBoxLines(std::vector<float>& out, const Aabb& box, const glm::vec4& colour)
{
    const glm::vec3 lo = box.min, hi = box.max;
    const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                            {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (int i = 0; i < 4; ++i)
    {
        AddLine(out, c[i], c[(i + 1) % 4], colour);
        AddLine(out, c[i + 4], c[(i + 1) % 4 + 4], colour);
        AddLine(out, c[i], c[i + 4], colour);
    }
}

glm::vec4 HandleColour(Manipulator::Handle h, Manipulator::Handle hover)
{
    using H = Manipulator::Handle;
    if (h == hover)
        return {1, 0.9f, 0.1f, 1};
    switch (h)
    {
    case H::AxisX: case H::PlaneYZ: return {0.95f, 0.2f, 0.2f, 1};
    case H::AxisY: case H::PlaneXZ: return {0.25f, 0.85f, 0.25f, 1};
    case H::AxisZ: case H::PlaneXY: return {0.25f, 0.4f, 1.0f, 1};
    default: return {0.95f, 0.95f, 0.95f, 1};
    }
}

// The gizmo as lines and see-through plane handles.
void AddGizmo(std::vector<float>& lines, std::vector<float>& triangles, const Manipulator::Shape& shape,
              Manipulator::Handle hover)
{
    const float s = shape.size;
    for (const Manipulator::Shape::Line& line : shape.lines)
    {
        const glm::vec4 colour = HandleColour(line.handle, hover);
        AddLine(lines, line.a, line.b, colour);
        if (shape.mode != 2)
            continue;
        // Arrow heads: four barbs around the tip.
        const glm::vec3 axis = glm::normalize(line.b - line.a);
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
        for (int i : {0, 1, 2, 0, 2, 3})
            AddVertex(triangles, quad.corners[i], colour);
    }
}

} // namespace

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
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    m_placeholder = std::make_unique<Mesh>(MakeBox(glm::vec3(1)));
    m_sphere = std::make_unique<Mesh>(MakeSphere(1, 10, 16));
}

Renderer::~Renderer()
{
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
    DeleteBatches(m_traceBatches);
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
    tile.points = 0;
    std::fill(std::begin(tile.cells), std::end(tile.cells), 0u);
}

void Renderer::DeleteBatches(std::vector<Batch>& batches)
{
    for (Batch& b : batches)
        glDeleteBuffers(1, &b.buffer);
    batches.clear();
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    slot->count = static_cast<int>(mesh->indices.size());
    // Attributes 2 to 6 come from each batch's instance buffer.
    for (unsigned a = 2; a <= 6; ++a)
    {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return *slot;
}

const Mesh* Renderer::MeshOf(const MapModel& map, const MapObjectRecord& r) const
{
    const LibraryEntry* entry = map.Entry(r);
    return entry && entry->mesh ? entry->mesh.get() : m_placeholder.get();
}

void Renderer::Place(const MapModel& map, std::uint32_t slot)
{
    const MapObjectRecord& r = map.Slot(slot);
    if (!r.alive)
        return;
    const std::uint64_t key = TileKey(r.worldBox);
    Tile& tile = m_tiles[key];
    m_slotTile[slot] = key;
    m_slotIndex[slot] = static_cast<std::uint32_t>(tile.members.size());
    tile.members.push_back(slot);
    tile.Changed();
}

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
        ReleaseTile(tile);
        m_tiles.erase(key);
    }
}

void Renderer::MarkDirty(const MapModel& map, ObjectId id)
{
    const std::uint32_t slot = id ? map.SlotOf(id) : NoSlot;
    if (slot == NoSlot || slot >= m_slotTile.size() || m_slotTile[slot] == NoTile)
        return;
    m_tiles[m_slotTile[slot]].Changed();
}

void Renderer::Sync(const MapModel& map, const FrameState& state)
{
    std::vector<std::uint32_t> changed;
    const bool sameMap = map.Serial() == m_serial && map.ChangedSlotsSince(m_journalEnd, changed);
    m_slotTile.resize(map.SlotCount(), NoTile);
    m_slotIndex.resize(map.SlotCount(), 0);
    if (!sameMap)
    {
        for (auto& [key, tile] : m_tiles)
            ReleaseTile(tile);
        m_tiles.clear();
        std::fill(m_slotTile.begin(), m_slotTile.end(), NoTile);
        for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
            Place(map, s);
        m_serial = map.Serial();
    }
    for (std::uint32_t slot : changed)
    {
        Unplace(slot);
        Place(map, slot);
    }
    m_journalEnd = map.JournalEnd();
    if (state.selected != m_selected)
    {
        MarkDirty(map, m_selected);
        MarkDirty(map, state.selected);
        m_selected = state.selected;
    }
    if (state.groupKey != m_groupKey)
    {
        for (ObjectId id : m_group)
            MarkDirty(map, id);
        m_group = state.group ? *state.group : std::vector<ObjectId>();
        for (ObjectId id : m_group)
            MarkDirty(map, id);
        m_groupKey = state.groupKey;
    }
}

void Renderer::Measure(const MapModel& map, Tile& tile)
{
    // Members grouped by mesh (in first-seen order), so that each mesh's
    // objects are one run of the tile's points too.
    std::vector<const Mesh*> meshes;
    std::vector<int> counts;
    std::vector<std::uint8_t> groupOf(tile.members.size());
    for (std::size_t i = 0; i < tile.members.size(); ++i)
    {
        const Mesh* mesh = MeshOf(map, map.Slot(tile.members[i]));
        std::size_t g = std::find(meshes.begin(), meshes.end(), mesh) - meshes.begin();
        if (g == meshes.size())
        {
            if (meshes.size() == 255)
                g = 0; // more meshes than a tile groups: they share the first group
            else
            {
                meshes.push_back(mesh);
                counts.push_back(0);
            }
        }
        groupOf[i] = static_cast<std::uint8_t>(g);
        ++counts[g];
    }
    std::vector<Batch> batches(meshes.size());
    int first = 0;
    for (std::size_t g = 0; g < meshes.size(); ++g)
    {
        Batch& b = batches[g];
        if (g < tile.batches.size())
            b.buffer = tile.batches[g].buffer; // kept for reuse
        b.mesh = meshes[g];
        b.first = first;
        first += counts[g];
    }
    for (std::size_t g = meshes.size(); g < tile.batches.size(); ++g)
        glDeleteBuffers(1, &tile.batches[g].buffer);
    std::vector<std::uint32_t> sorted(tile.members.size());
    tile.bounds = Aabb{};
    for (std::size_t i = 0; i < tile.members.size(); ++i)
    {
        Batch& b = batches[groupOf[i]];
        const std::uint32_t slot = tile.members[i];
        const auto at = static_cast<std::uint32_t>(b.first + b.count++);
        sorted[at] = slot;
        m_slotIndex[slot] = at;
        const Aabb& box = map.Slot(slot).worldBox;
        tile.bounds.Add(box.min);
        tile.bounds.Add(box.max);
        b.largest = std::max(b.largest, LargestSide(box));
    }
    tile.members = std::move(sorted);
    tile.batches = std::move(batches);
    // The far levels from one walk: each is the one before, halved.
    int perSide = FinestCells >> (CellLevels - FarLevels);
    std::vector<CellSum> sums = CellSums(map, tile, perSide);
    for (int f = 0; f < FarLevels; ++f, perSide /= 2)
    {
        if (f > 0)
            sums = HalveCells(sums, perSide * 2);
        tile.far[f] = CellPoints(sums);
        tile.farLargest[f] = Largest(tile.far[f]);
    }
    tile.measured = true;
    m_farFieldChanged = true;
    ++m_stats.tilesMeasured;
}

void Renderer::UploadPoints(const MapModel& map, Tile& tile)
{
    std::vector<Point> points;
    points.reserve(tile.members.size());
    for (std::uint32_t slot : tile.members)
    {
        const MapObjectRecord& r = map.Slot(slot);
        points.push_back(MakePoint(r.worldBox.Center(), LargestSide(r.worldBox),
                                   ObjectColour(map.Entry(r), IsSelected(r.id))));
    }
    if (!tile.points)
        glGenBuffers(1, &tile.points);
    glBindBuffer(GL_ARRAY_BUFFER, tile.points);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Point)), points.data(),
                 GL_DYNAMIC_DRAW);
    tile.pointsUploaded = true;
    ++m_stats.tilesUploaded;
}

Renderer::Point Renderer::MakePoint(const glm::vec3& centre, float size, const glm::vec4& colour)
{
    const glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f;
    return {centre, size,
            {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b),
             static_cast<std::uint8_t>(c.a)}};
}

std::vector<Renderer::CellSum> Renderer::CellSums(const MapModel& map, const Tile& tile, int perSide) const
{
    const float cellSize = TileSize / static_cast<float>(perSide);
    std::vector<CellSum> sums(static_cast<std::size_t>(perSide * perSide));
    const glm::vec2 origin(std::floor(tile.bounds.Center().x / TileSize) * TileSize,
                           std::floor(tile.bounds.Center().z / TileSize) * TileSize);
    for (std::uint32_t slot : tile.members)
    {
        const MapObjectRecord& r = map.Slot(slot);
        const glm::vec3 centre = r.worldBox.Center();
        const int cx = std::clamp(static_cast<int>((centre.x - origin.x) / cellSize), 0, perSide - 1);
        const int cz = std::clamp(static_cast<int>((centre.z - origin.y) / cellSize), 0, perSide - 1);
        CellSum& sum = sums[static_cast<std::size_t>(cz * perSide + cx)];
        const float side = LargestSide(r.worldBox);
        sum.centre += centre;
        sum.colour += ObjectColour(map.Entry(r), IsSelected(r.id));
        sum.area += side * side;
        ++sum.count;
    }
    return sums;
}

std::vector<Renderer::CellSum> Renderer::HalveCells(const std::vector<CellSum>& sums, int perSide)
{
    const int half = perSide / 2;
    std::vector<CellSum> out(static_cast<std::size_t>(half * half));
    for (int z = 0; z < perSide; ++z)
    {
        for (int x = 0; x < perSide; ++x)
        {
            const CellSum& from = sums[static_cast<std::size_t>(z * perSide + x)];
            CellSum& to = out[static_cast<std::size_t>(z / 2 * half + x / 2)];
            to.centre += from.centre;
            to.colour += from.colour;
            to.area += from.area;
            to.count += from.count;
        }
    }
    return out;
}

std::vector<Renderer::Point> Renderer::CellPoints(const std::vector<CellSum>& sums)
{
    // Per cell: the mean centre and colour of its objects, and a size that
    // covers about the area they cover together.
    std::vector<Point> cells;
    for (const CellSum& sum : sums)
    {
        if (sum.count == 0)
            continue;
        const float n = static_cast<float>(sum.count);
        cells.push_back(MakePoint(sum.centre / n, std::sqrt(sum.area), sum.colour / n));
    }
    return cells;
}

void Renderer::UploadCells(const MapModel& map, Tile& tile, int level)
{
    const std::vector<Point> cells = CellPoints(CellSums(map, tile, FinestCells >> level));
    unsigned& buffer = tile.cells[level];
    if (!buffer)
        glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * sizeof(Point)), cells.data(),
                 GL_DYNAMIC_DRAW);
    tile.cellCount[level] = static_cast<int>(cells.size());
    tile.cellLargest[level] = Largest(cells);
    tile.cellsUploaded |= 1u << level;
    ++m_stats.tilesUploaded;
}

float Renderer::Largest(const std::vector<Point>& points)
{
    float largest = 0;
    for (const Point& p : points)
        largest = std::max(largest, p.size);
    return largest;
}

void Renderer::UploadFarField()
{
    for (int f = 0; f < FarLevels; ++f)
    {
        std::vector<Point> all;
        for (auto& [key, tile] : m_tiles)
        {
            tile.farFirst[f] = static_cast<int>(all.size());
            all.insert(all.end(), tile.far[f].begin(), tile.far[f].end());
        }
        if (!m_farBuffers[f])
            glGenBuffers(1, &m_farBuffers[f]);
        glBindBuffer(GL_ARRAY_BUFFER, m_farBuffers[f]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Point)), all.data(),
                     GL_DYNAMIC_DRAW);
    }
    m_farFieldChanged = false;
}

void Renderer::DrawPoints(const std::vector<PointRun>& runs)
{
    if (runs.empty())
        return;
    glUseProgram(m_pointProgram);
    glBindVertexArray(m_pointArray);
    for (const bool sized : {false, true})
    {
        if (sized)
            glEnable(GL_PROGRAM_POINT_SIZE);
        else
        {
            glDisable(GL_PROGRAM_POINT_SIZE);
            glPointSize(1);
        }
        for (const PointRun& run : runs)
        {
            if (run.sized != sized)
                continue;
            BindPoints(run.buffer);
            glDrawArrays(GL_POINTS, run.first, run.count);
            m_stats.pointsDrawn += static_cast<std::size_t>(run.count);
        }
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(m_meshProgram);
}

void Renderer::DrawFarField(const std::vector<int> (&first)[FarLevels][2], const std::vector<int> (&count)[FarLevels][2])
{
    glUseProgram(m_pointProgram);
    glBindVertexArray(m_pointArray);
    for (int f = 0; f < FarLevels; ++f)
    {
        for (const int sized : {0, 1})
        {
            if (first[f][sized].empty())
                continue;
            if (sized)
                glEnable(GL_PROGRAM_POINT_SIZE);
            else
            {
                glDisable(GL_PROGRAM_POINT_SIZE);
                glPointSize(1);
            }
            BindPoints(m_farBuffers[f]);
            glMultiDrawArrays(GL_POINTS, first[f][sized].data(), count[f][sized].data(),
                              static_cast<GLsizei>(first[f][sized].size()));
            for (int n : count[f][sized])
                m_stats.pointsDrawn += static_cast<std::size_t>(n);
        }
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
    glUseProgram(m_meshProgram);
}

void Renderer::BindPoints(unsigned buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Point), nullptr);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Point), reinterpret_cast<void*>(offsetof(Point, size)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Point),
                          reinterpret_cast<void*>(offsetof(Point, colour)));
}

void Renderer::DrawSelected(const MapModel& map)
{
    const std::uint32_t slot = m_selected ? map.SlotOf(m_selected) : NoSlot;
    if (slot == NoSlot)
        return;
    const MapObjectRecord& r = map.Slot(slot);
    DrawSingle(MeshOf(map, r), r.transform, map.Entry(r));
}

void Renderer::DrawSingle(const Mesh* mesh, const Transform& transform, const LibraryEntry* entry)
{
    const Instance instance{ModelMatrix(transform), ObjectColour(entry, true)};
    if (!m_selectedBatch.buffer)
        glGenBuffers(1, &m_selectedBatch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_selectedBatch.buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof instance, &instance, GL_STREAM_DRAW);
    m_selectedBatch.mesh = mesh;
    m_selectedBatch.count = 1;
    DrawBatch(m_selectedBatch);
}

void Renderer::Upload(const MapModel& map, const Tile& tile, Batch& batch)
{
    std::vector<Instance> instances;
    instances.reserve(static_cast<std::size_t>(batch.count));
    for (int i = batch.first; i < batch.first + batch.count; ++i)
    {
        const MapObjectRecord& r = map.Slot(tile.members[static_cast<std::size_t>(i)]);
        instances.push_back({ModelMatrix(r.transform), ObjectColour(map.Entry(r), IsSelected(r.id))});
    }
    if (!batch.buffer)
        glGenBuffers(1, &batch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_DYNAMIC_DRAW);
    batch.uploaded = true;
    ++m_stats.tilesUploaded;
}

void Renderer::UploadTraces(const MapModel& map, const FrameState& state)
{
    std::vector<Instance> spheres;
    // See-through, and fainter while traces are not being edited, so they
    // never hide the objects inside them.
    const glm::vec4 normal = state.traceEditing ? glm::vec4(1, 0.85f, 0.2f, 0.55f) : glm::vec4(0.8f, 0.75f, 0.5f, 0.3f);
    for (const WayPointRecord& w : map.WayPoints())
    {
        const glm::mat4 model =
            glm::translate(glm::mat4(1), w.position) * glm::scale(glm::mat4(1), glm::vec3(WayPointRadius(w)));
        spheres.push_back({model, w.number == state.editWayPoint ? glm::vec4(1, 0.3f, 0.1f, 0.7f) : normal});
    }
    if (m_traceBatches.empty())
    {
        m_traceBatches.resize(1);
        glGenBuffers(1, &m_traceBatches[0].buffer);
        m_traceBatches[0].mesh = m_sphere.get();
    }
    m_traceBatches[0].count = static_cast<int>(spheres.size());
    glBindBuffer(GL_ARRAY_BUFFER, m_traceBatches[0].buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spheres.size() * sizeof(Instance)), spheres.data(),
                 GL_DYNAMIC_DRAW);
    m_traceRevision = map.Revision();
    m_traceState = state;
}

void Renderer::DrawBatch(const Batch& batch)
{
    if (batch.count == 0)
        return;
    const GpuMesh& gpu = MeshFor(batch.mesh);
    glBindVertexArray(gpu.array);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    for (unsigned column = 0; column < 4; ++column)
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * column));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offsetof(Instance, colour)));
    glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr, batch.count);
    m_stats.instancesDrawn += static_cast<std::size_t>(batch.count);
}

void Renderer::DrawFlat(const std::vector<float>& vertices, unsigned primitive, const glm::mat4& viewProjection)
{
    if (vertices.empty())
        return;
    glUseProgram(m_lineProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_lineProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(m_flatArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_flatBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(primitive, 0, static_cast<GLsizei>(vertices.size() / 7));
    glBindVertexArray(0);
}

void Renderer::DrawGrid(const Camera& camera, const glm::mat4& viewProjection)
{
    // Perspective: fading with distance from the eye, out to a few times
    // the camera's distance; flat cameras: around the target, a little
    // beyond what the view shows.
    const glm::vec3 from = camera.IsOrthographic() ? camera.Target() : camera.Eye();
    const float radius = camera.IsOrthographic() ? camera.Distance() * 2 : std::max(camera.Distance() * 4, 40.0f);
    const glm::vec2 c(from.x, from.z);
    const glm::vec2 corners[4] = {c + glm::vec2(-radius, -radius), c + glm::vec2(radius, -radius),
                                  c + glm::vec2(radius, radius), c + glm::vec2(-radius, radius)};
    std::vector<float> quad;
    for (int i : {0, 1, 2, 0, 2, 3})
        quad.insert(quad.end(), {corners[i].x, 0, corners[i].y, 0, 0, 0, 0});
    glUseProgram(m_gridProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_gridProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3f(glGetUniformLocation(m_gridProgram, "fadeFrom"), from.x, from.y, from.z);
    glUniform1f(glGetUniformLocation(m_gridProgram, "fadeRadius"), radius);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_flatArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_flatBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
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
    const ViewFrustum frustum(viewProjection);

    Sync(map, state);
    if (map.Revision() != m_traceRevision || !(state == m_traceState))
        UploadTraces(map, state);

    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    // Pixels per world unit at depth 1 (at any depth for the flat cameras).
    const glm::mat4 projection = camera.Projection();
    const float pixelScale = projection[1][1] * static_cast<float>(pixelHeight) / 2;
    const glm::vec3 eye = camera.Eye();
    std::vector<float> lines;
    bool selectedInFull = false;
    const std::uint32_t selectedSlot = m_selected ? map.SlotOf(m_selected) : NoSlot;
    std::vector<PointRun> pointRuns;
    glUseProgram(m_pointProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_pointProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform1f(glGetUniformLocation(m_pointProgram, "pixelScale"), pixelScale);
    glUseProgram(m_meshProgram);
    for (auto& [key, tile] : m_tiles)
    {
        if (!tile.measured)
            Measure(map, tile);
    }
    if (m_farFieldChanged)
        UploadFarField();
    // Per far level, the tiles' runs of one-pixel and of sized points.
    std::vector<GLint> farFirst[FarLevels][2];
    std::vector<GLsizei> farCount[FarLevels][2];
    for (auto& [key, tile] : m_tiles)
    {
        if (!frustum.Intersects(tile.bounds))
            continue;
        ++m_stats.tilesDrawn;
        if (state.cubes)
        {
            for (std::uint32_t slot : tile.members)
                AddBoxLines(lines, map.Slot(slot).worldBox, glm::vec4(1, 1, 1, 0.8f));
        }
        const float pixels = m_fullDetail ? FLT_MAX
                                          : pixelScale / (camera.IsOrthographic() ? 1.0f : std::max(DistanceTo(tile.bounds, eye), 0.1f));
        if (TileSize / FinestCells * pixels < CellPixels)
        {
            int level = 1;
            while (level < CellLevels - 1 && TileSize / static_cast<float>(FinestCells >> level) * pixels < CellPixels)
                ++level;
            if (level >= CellLevels - FarLevels)
            {
                const int f = level - (CellLevels - FarLevels);
                const int sized = tile.farLargest[f] * pixels >= 1.5f ? 1 : 0;
                farFirst[f][sized].push_back(tile.farFirst[f]);
                farCount[f][sized].push_back(static_cast<GLsizei>(tile.far[f].size()));
                continue;
            }
            if (!(tile.cellsUploaded & (1u << level)))
                UploadCells(map, tile, level);
            pointRuns.push_back({tile.cells[level], 0, tile.cellCount[level], tile.cellLargest[level] * pixels >= 1.5f});
            continue;
        }
        const bool hasSelected =
            selectedSlot != NoSlot && selectedSlot < m_slotTile.size() && m_slotTile[selectedSlot] == key;
        for (Batch& batch : tile.batches)
        {
            if (batch.largest * pixels < PointPixels)
            {
                if (!tile.pointsUploaded)
                    UploadPoints(map, tile);
                const bool sized = batch.largest * pixels >= 1.5f;
                PointRun* last = pointRuns.empty() ? nullptr : &pointRuns.back();
                if (last && last->buffer == tile.points && last->first + last->count == batch.first)
                {
                    last->count += batch.count; // the tile's runs are one after the other
                    last->sized = last->sized || sized;
                }
                else
                    pointRuns.push_back({tile.points, batch.first, batch.count, sized});
                continue;
            }
            if (!batch.uploaded)
                Upload(map, tile, batch);
            DrawBatch(batch);
            if (hasSelected && m_slotIndex[selectedSlot] >= static_cast<std::uint32_t>(batch.first) &&
                m_slotIndex[selectedSlot] < static_cast<std::uint32_t>(batch.first + batch.count))
                selectedInFull = true;
        }
    }
    if (!selectedInFull)
        DrawSelected(map);
    if (state.preview)
        DrawSingle(state.previewEntry && state.previewEntry->mesh ? state.previewEntry->mesh.get() : m_placeholder.get(),
                   state.previewTransform, state.previewEntry);
    DrawPoints(pointRuns);
    DrawFarField(farFirst, farCount);
    glDepthMask(GL_FALSE);
    for (const Batch& batch : m_traceBatches)
        DrawBatch(batch);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    if (state.grid)
        DrawGrid(camera, viewProjection);
    // The paths.
    for (const PathRecord& p : map.Paths())
    {
        const bool edit = p.id == state.editPath;
        const glm::vec4 colour = !state.traceEditing ? glm::vec4(0.6f, 0.45f, 0.35f, 0.5f)
                                 : edit            ? glm::vec4(1, 0.25f, 0.05f, 1)
                                                   : glm::vec4(0.85f, 0.55f, 0.25f, 0.9f);
        for (std::size_t i = 1; i < p.nodes.size(); ++i)
        {
            const WayPointRecord* a = map.FindWayPoint(p.nodes[i - 1].wayPoint);
            const WayPointRecord* b = map.FindWayPoint(p.nodes[i].wayPoint);
            if (a && b)
                AddLine(lines, a->position + glm::vec3(0, 0.2f, 0), b->position + glm::vec3(0, 0.2f, 0), colour);
        }
    }
    DrawFlat(lines, GL_LINES, viewProjection);

    if (state.showBand)
    {
        // In view points, drawn flat over everything.
        const auto ndc = [&](float x, float y) {
            return glm::vec3(2 * x / static_cast<float>(camera.Width()) - 1,
                             1 - 2 * y / static_cast<float>(camera.Height()), 0);
        };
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
        AddGizmo(gizmoLines, planes, *gizmo, hover);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        DrawFlat(planes, GL_TRIANGLES, viewProjection);
        glDepthMask(GL_TRUE);
        DrawFlat(gizmoLines, GL_LINES, viewProjection);
    }
}

} // namespace vel::game
