// The renderer's far forms: objects as points, tiles as points per cell,
// and the far field that draws the farthest tiles with one call.
#include "game/Renderer.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "game/RenderHelpers.h"

namespace vel::game
{

using namespace render;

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

void Renderer::AddCellSums(const MapModel& map, const Tile& tile, const Batch& batch, int perSide,
                           std::vector<CellSum>& sums) const
{
    const float cellSize = TileSize / static_cast<float>(perSide);
    const glm::vec2 origin(std::floor(tile.bounds.Center().x / TileSize) * TileSize,
                           std::floor(tile.bounds.Center().z / TileSize) * TileSize);
    for (int i = batch.first; i < batch.first + batch.count; ++i)
    {
        const MapObjectRecord& r = map.Slot(tile.members[static_cast<std::size_t>(i)]);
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
    const int perSide = FinestCells >> level;
    std::vector<CellSum> sums(static_cast<std::size_t>(perSide * perSide));
    for (const Batch& batch : tile.batches)
    {
        if (map.IsLayerShown(batch.layer))
            AddCellSums(map, tile, batch, perSide, sums);
    }
    const std::vector<Point> cells = CellPoints(sums);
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

} // namespace vel::game
