// The renderer's tiles and far forms: objects placed into tiles, a tile's
// batches by layer and mesh with their summed cells (measured on both
// cores when many changed), objects as points, tiles as points per cell,
// and the far field that draws the farthest tiles with one call.
#include "game/Renderer.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>
#include <thread>
#include <glm/gtc/type_ptr.hpp>

#include "game/RenderHelpers.h"

namespace vel::game
{

using namespace render;

// Fills the tiles from nothing. It relies on m_slotTile and m_slotIndex covering the slots already
// and on m_slotTile holding NoTile throughout, since that is how the second walk knows the hidden
// objects.
void Renderer::PlaceAll(const MapModel& map)
{
    // Two walks over the objects: each one's tile first, numbered in a
    // small table, then the tiles' members, each tile sized once. A lookup
    // among a few numbers costs far less than one among the tiles.
    std::unordered_map<std::uint64_t, std::uint32_t> numberOf;
    std::vector<std::uint32_t> counts;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        if (r.flags & ObjectHidden)
            continue; // as Place leaves it
        const std::uint64_t key = TileKey(TileBox(r));
        const auto [at, added] = numberOf.try_emplace(key, static_cast<std::uint32_t>(counts.size()));
        if (added)
            counts.push_back(0);
        m_slotTile[s] = key;
        m_slotIndex[s] = at->second; // the tile's number until the second walk
        ++counts[at->second];
    }
    // Turns a tile's number into its address. The addresses are taken while m_tiles is still
    // growing, so they must outlast later inserts.
    std::vector<Tile*> tiles(counts.size());
    m_tiles.reserve(numberOf.size());
    for (const auto& [key, number] : numberOf)
    {
        Tile& tile = m_tiles[key];
        tile.members.reserve(counts[number]);
        tile.Changed();
        tiles[number] = &tile;
    }
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        // Hidden in the first walk, so it has no number to read.
        if (m_slotTile[s] == NoTile)
            continue;
        // The number has to be read before the next line writes the final index over it: a slot
        // holding 3 goes to tile 3, and holds 0 afterwards if it is that tile's first member.
        Tile& tile = *tiles[m_slotIndex[s]];
        m_slotIndex[s] = static_cast<std::uint32_t>(tile.members.size());
        tile.members.push_back(s);
    }
}

// Brings the given tiles up to date: a tile whose members changed is measured whole, while one
// already measured has just its selection summed again.
void Renderer::MeasureChanged(const MapModel& map, const std::vector<std::pair<std::uint64_t, Tile*>>& tiles)
{
    // Tiles are independent; each thread takes every other one, so both
    // get near and far, full and sparse tiles alike.
    constexpr std::size_t BothCoresFrom = 64;
    // The second thread has no GL context, so buffers no longer needed are collected, one list per
    // thread, and deleted below by the caller's thread.
    std::vector<unsigned> retired[2];
    // Counted before the work starts, because Measure sets the flag this looks at, and so that the
    // threads don't share the counter.
    for (const auto& [key, tile] : tiles)
        m_stats.tilesMeasured += tile->measured ? 0 : 1;
    // With a stride of 2, part 0 takes tiles 0, 2, 4 and part 1 takes 1, 3, 5; with a stride of 1,
    // part 0 takes them all.
    const auto work = [&](std::size_t part, std::size_t stride) {
        for (std::size_t i = part; i < tiles.size(); i += stride)
        {
            const auto& [key, tile] = tiles[i];
            if (!tile->measured)
                Measure(map, *tile, key, retired[part]);
            else
                SumSelection(map, *tile, key);
        }
    };
    // For few tiles starting a thread isn't worth its cost. An unknown core count is reported as 0
    // and also keeps the work on one thread.
    if (tiles.size() >= BothCoresFrom && std::thread::hardware_concurrency() > 1)
    {
        std::thread other(work, 1, 2);
        work(0, 2);
        // The second list may be read only once its thread has ended.
        other.join();
    }
    else
        work(0, 1);
    for (const std::vector<unsigned>& buffers : retired)
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

// Sorts the members into batches by counting: one walk finds the groups and their sizes, a second
// puts each member into its place. It may run on the second thread, so it must make no GL call;
// buffers to delete go into retired.
void Renderer::Measure(const MapModel& map, Tile& tile, std::uint64_t key, std::vector<unsigned>& retired)
{
    // Members grouped by layer and mesh (layers in ascending order, meshes
    // in first-seen order), so that each group's objects are one run of the
    // tile's points too and each layer's groups follow one another.
    struct Group
    {
        LayerId layer;
        const Mesh* mesh;
        int count;
    };
    std::vector<Group> groups;
    // Sixteen bits limit a tile to 65536 groups.
    std::vector<std::uint16_t> groupOf(tile.members.size());
    // Members lie anywhere in the map's records: asking for the ones a few
    // places ahead keeps several of those reads in flight at once.
    constexpr std::size_t Ahead = 8;
    for (std::size_t i = 0; i < tile.members.size(); ++i)
    {
        if (i + Ahead < tile.members.size())
        {
            const MapObjectRecord& next = map.Slot(tile.members[i + Ahead]);
            __builtin_prefetch(&next.kind);
            __builtin_prefetch(&next.worldBox);
            __builtin_prefetch(&next.layer);
        }
        const MapObjectRecord& r = map.Slot(tile.members[i]);
        const Mesh* mesh = MeshOf(map, r);
        std::size_t g = 0;
        // A plain search, at its best while a tile has few pairs of layer and mesh.
        while (g < groups.size() && (groups[g].mesh != mesh || groups[g].layer != r.layer))
            ++g;
        if (g == groups.size())
            groups.push_back({r.layer, mesh, 0});
        groupOf[i] = static_cast<std::uint16_t>(g);
        ++groups[g].count;
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t g = 0; g < order.size(); ++g)
        order[g] = g;
    // Stable, to keep the first-seen order within a layer: groups of layers 2, 1, 2 come out in
    // the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return groups[a].layer < groups[b].layer; });
    std::vector<std::size_t> batchOf(groups.size());
    std::vector<Batch> batches(groups.size());
    int first = 0;
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        const Group& group = groups[order[k]];
        // The inverse of order: from a group's number to its batch's place.
        batchOf[order[k]] = k;
        Batch& b = batches[k];
        // Buffers are handed on by place, not by mesh, so what one holds may belong to another
        // group until it is filled again.
        if (k < tile.batches.size())
            b.buffer = tile.batches[k].buffer; // kept for reuse
        b.mesh = group.mesh;
        b.layer = group.layer;
        // The runs follow one another: groups of 3, 2 and 4 objects start at 0, 3 and 5.
        b.first = first;
        first += group.count;
    }
    for (std::size_t k = groups.size(); k < tile.batches.size(); ++k)
        if (tile.batches[k].buffer)
            retired.push_back(tile.batches[k].buffer);
    std::vector<std::uint32_t> sorted(tile.members.size());
    tile.bounds = Aabb{};
    for (std::size_t i = 0; i < tile.members.size(); ++i)
    {
        Batch& b = batches[batchOf[groupOf[i]]];
        const std::uint32_t slot = tile.members[i];
        // The count doubles as the cursor: a batch starting at 3 puts its members at 3, 4 and so
        // on, and ends with the group's full count.
        const auto at = static_cast<std::uint32_t>(b.first + b.count++);
        sorted[at] = slot;
        m_slotIndex[slot] = at;
        // Measured in the tiles' own space, which differs from the world once the whole map has
        // been carried.
        const Aabb box = TileBox(map.Slot(slot));
        tile.bounds.Add(box.min);
        tile.bounds.Add(box.max);
        b.largest = std::max(b.largest, LargestSide(box));
    }
    tile.members = std::move(sorted);
    tile.batches = std::move(batches);
    // Must follow the two moves above: the sums read the members through the batches' runs.
    SumFar(map, tile, key);
    tile.measured = true;
}

// Sums every layer, hidden ones too, in plain colours. Neither a new selection nor a switched
// layer makes these sums stale; they are brought in later by SumSelection and ComposeFar.
void Renderer::SumFar(const MapModel& map, Tile& tile, std::uint64_t key)
{
    // Each layer's sums at the finest far level; the coarser ones halve it.
    const int perSide = FinestCells >> (CellLevels - FarLevels);
    tile.farSums.clear();
    for (const Batch& b : tile.batches)
    {
        // Batches come in layer order, so comparing with the last entry is enough to give each
        // layer exactly one.
        if (tile.farSums.empty() || tile.farSums.back().layer != b.layer)
            tile.farSums.push_back({b.layer, std::vector<CellSum>(static_cast<std::size_t>(perSide * perSide))});
        AddCellSums(map, tile, b, perSide, tile.farSums.back().sums, Colouring::Plain);
    }
    SumSelection(map, tile, key);
}

// Works out how far the selection covers the tile, sums the selected objects if it may cover a
// part, and composes the far points anew.
void Renderer::SumSelection(const MapModel& map, Tile& tile, std::uint64_t key)
{
    const std::uint32_t primary = m_selected ? map.SlotOf(m_selected) : NoSlot;
    // Some is a cautious answer: with a group selected, a tile gets it even if none of its objects
    // belong. Its selected sums are then zero and so is the tint.
    const bool primaryHere = primary != NoSlot && primary < m_slotTile.size() && m_slotTile[primary] == key;
    // A set of every object in the map covers every tile: no walk.
    if (GroupCoversMap(map))
        tile.cover = Tile::Cover::All;
    else
        tile.cover = m_group.empty() && !primaryHere ? Tile::Cover::None : Tile::Cover::Some;
    // Filled by the same walk as farSums, so both have the same layers in the same order;
    // ComposeFar reads them with one index.
    tile.farTint.clear();
    if (tile.cover == Tile::Cover::Some)
    {
        const int perSide = FinestCells >> (CellLevels - FarLevels);
        for (const Batch& b : tile.batches)
        {
            if (tile.farTint.empty() || tile.farTint.back().layer != b.layer)
                tile.farTint.push_back({b.layer, std::vector<CellSum>(static_cast<std::size_t>(perSide * perSide))});
            // The selected objects' plain colours, not highlighted ones: the tint takes them away
            // again.
            AddCellSums(map, tile, b, perSide, tile.farTint.back().sums, Colouring::SelectedOnly);
        }
    }
    ComposeFar(map, tile);
    tile.recolour = false;
}

// Adds up the layers now shown, tints the selected share and makes the points of each far level.
// It has to run again whenever a layer is shown or hidden.
void Renderer::ComposeFar(const MapModel& map, Tile& tile)
{
    int perSide = FinestCells >> (CellLevels - FarLevels);
    std::vector<CellSum> sums(static_cast<std::size_t>(perSide * perSide));
    // Highlight is linear: the tint of n selected objects is its share of n
    // times the highlight less their plain colours.
    const auto tint = [](const CellSum& selected) {
        // For one channel, three selected objects with colours summing to 1.2 and a highlight of 1
        // add 1.8 times the share. Alpha stays as it was.
        return glm::vec4(HighlightShare * (static_cast<float>(selected.count) * HighlightColour() - glm::vec3(selected.colour)),
                         0);
    };
    for (std::size_t l = 0; l < tile.farSums.size(); ++l)
    {
        const LayerSums& layer = tile.farSums[l];
        // The index still counts a skipped layer, which keeps farTint in step.
        if (!map.IsLayerShown(layer.layer))
            continue;
        for (std::size_t c = 0; c < sums.size(); ++c)
        {
            sums[c].centre += layer.sums[c].centre;
            sums[c].colour += layer.sums[c].colour;
            sums[c].area += layer.sums[c].area;
            sums[c].count += layer.sums[c].count;
            // Everything is selected, so the layer's own sums serve as the selected ones and
            // farTint can stay empty.
            if (tile.cover == Tile::Cover::All)
                sums[c].colour += tint(layer.sums[c]);
            else if (tile.cover == Tile::Cover::Some)
                sums[c].colour += tint(tile.farTint[l].sums[c]);
        }
    }
    // The side is halved after each level, while HalveCells wants the side it starts from: for the
    // second of levels 8 and 4 wide it is given 4 * 2 = 8.
    for (int f = 0; f < FarLevels; ++f, perSide /= 2)
    {
        if (f > 0)
            sums = HalveCells(sums, perSide * 2);
        tile.far[f] = CellPoints(sums);
        tile.farLargest[f] = Largest(tile.far[f]);
    }
    // The shared buffers hold copies of these points and are out of date until UploadFarField
    // runs.
    m_farFieldChanged = true;
}

// Writes one point per member in the members' order, so a batch's first and count also name its
// run of points. For a carried set, uncarry takes the objects from their present place back to
// where their tiles were measured.
void Renderer::UploadPoints(const MapModel& map, Tile& tile, const glm::mat4* uncarry)
{
    std::vector<Point> points;
    points.reserve(tile.members.size());
    // With an even scale the length of one column is the scale: at 0.5, a side of 4 becomes 2.
    const float shrink = uncarry ? glm::length(glm::vec3((*uncarry)[0])) : 1.0f; // its scale is even
    for (std::uint32_t slot : tile.members)
    {
        const MapObjectRecord& r = map.Slot(slot);
        const glm::vec3 centre = r.worldBox.Center();
        points.push_back(MakePoint(uncarry ? glm::vec3(*uncarry * glm::vec4(centre, 1)) : centre,
                                   LargestSide(r.worldBox) * shrink, ObjectColour(map.Entry(r), IsSelected(r.id))));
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
    // Clamped first, because turning a float beyond 255 into a byte is undefined. Fractions are
    // cut off: 0.5 becomes 127.
    const glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f;
    return {centre, size,
            {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b),
             static_cast<std::uint8_t>(c.a)}};
}

// Adds one batch's objects to the cells they lie in, on top of what sums already holds. Plain
// ignores the selection, SelectedOnly takes just the selected objects in their plain colours, and
// AsDrawn highlights them.
void Renderer::AddCellSums(const MapModel& map, const Tile& tile, const Batch& batch, int perSide,
                           std::vector<CellSum>& sums, Colouring colouring) const
{
    const float cellSize = TileSize / static_cast<float>(perSide);
    // The tile's corner, found from its bounds: a centre at 2.5 tile sizes gives a corner at 2.
    // The second component is z.
    const glm::vec2 origin(std::floor(tile.bounds.Center().x / TileSize) * TileSize,
                           std::floor(tile.bounds.Center().z / TileSize) * TileSize);
    for (int i = batch.first; i < batch.first + batch.count; ++i)
    {
        const MapObjectRecord& r = map.Slot(tile.members[static_cast<std::size_t>(i)]);
        const bool selected = colouring != Colouring::Plain && IsSelected(r.id);
        if (colouring == Colouring::SelectedOnly && !selected)
            continue;
        const Aabb box = TileBox(r);
        const glm::vec3 centre = box.Center();
        // With 8 cells to a side, a centre 0.3 of the way across falls at 2.4, in cell 2. The
        // clamp keeps a centre on or past the edge within the array.
        const int cx = std::clamp(static_cast<int>((centre.x - origin.x) / cellSize), 0, perSide - 1);
        const int cz = std::clamp(static_cast<int>((centre.z - origin.y) / cellSize), 0, perSide - 1);
        CellSum& sum = sums[static_cast<std::size_t>(cz * perSide + cx)];
        const float side = LargestSide(box);
        sum.centre += centre;
        sum.colour += ObjectColour(map.Entry(r), colouring == Colouring::AsDrawn && selected);
        sum.area += side * side;
        ++sum.count;
    }
}

// Adds each square of four cells into one. Sums are added, not means, so a cell with many objects
// keeps its weight. The side must be even.
std::vector<Renderer::CellSum> Renderer::HalveCells(const std::vector<CellSum>& sums, int perSide)
{
    const int half = perSide / 2;
    std::vector<CellSum> out(static_cast<std::size_t>(half * half));
    for (int z = 0; z < perSide; ++z)
    {
        for (int x = 0; x < perSide; ++x)
        {
            const CellSum& from = sums[static_cast<std::size_t>(z * perSide + x)];
            // From a side of 4, the cell at x 3, z 2 goes to place 1 * 2 + 1 = 3.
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
        // An empty cell gives no point, and no division by zero; a point's place in the result
        // therefore doesn't tell its cell.
        if (sum.count == 0)
            continue;
        const float n = static_cast<float>(sum.count);
        // Objects with sides 3 and 4 add 9 + 16 = 25 to the area, so their cell's point is 5 wide.
        cells.push_back(MakePoint(sum.centre / n, std::sqrt(sum.area), sum.colour / n));
    }
    return cells;
}

// Makes one tile's cells at one level straight from the objects, with the layers shown and the
// selection as they are now; a change to either makes the result stale.
void Renderer::UploadCells(const MapModel& map, Tile& tile, int level)
{
    // Level 0 is the finest, and each level after it has half as many cells to a side.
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
    // One bit per level, so levels are made as they are needed: level 2 sets 4 and leaves the
    // others' bits alone.
    tile.cellsUploaded |= 1u << level;
    ++m_stats.tilesUploaded;
}

// The finest level whose cells cover at least CellPixels. If a cell at level 0 covers 0.3 of that,
// level 1 covers 0.6 and level 2 covers 1.2, so level 2 is chosen; the coarsest level is taken
// when none is large enough.
int Renderer::CellLevelFor(float pixels)
{
    if (TileSize / FinestCells * pixels >= CellPixels)
        return 0;
    int level = 1;
    while (level < CellLevels - 1 && TileSize / static_cast<float>(FinestCells >> level) * pixels < CellPixels)
        ++level;
    return level;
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
    std::vector<Tile*> tiles;
    tiles.reserve(m_tiles.size());
    for (auto& [key, tile] : m_tiles)
        tiles.push_back(&tile);
    UploadFarLevels(tiles, m_farBuffers);
    m_farFieldChanged = false;
}

// Joins the tiles' points into one buffer per far level and notes where each tile's run begins. A
// tile has one set of these starts, so it can belong to only one set of buffers at a time.
void Renderer::UploadFarLevels(const std::vector<Tile*>& tiles, unsigned (&buffers)[FarLevels])
{
    for (int f = 0; f < FarLevels; ++f)
    {
        std::vector<Point> all;
        for (Tile* tile : tiles)
        {
            // Taken before the points are added: tiles with 3, 0 and 5 points start at 0, 3 and 3.
            tile->farFirst[f] = static_cast<int>(all.size());
            all.insert(all.end(), tile->far[f].begin(), tile->far[f].end());
        }
        if (!buffers[f])
            glGenBuffers(1, &buffers[f]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[f]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Point)), all.data(),
                     GL_DYNAMIC_DRAW);
    }
}

void Renderer::DrawPoints(const std::vector<PointRun>& runs)
{
    if (runs.empty())
        return;
    glUseProgram(m_pointProgram);
    glBindVertexArray(m_pointArray);
    // Two passes over the runs, so that the point size state is switched once rather than at each
    // run.
    for (const bool sized : {false, true})
    {
        // GL heeds the size the shader gives only while this is on; otherwise the fixed size of 1
        // pixel applies.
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
            // Attribute pointers remember the buffer bound when they were set, so each run's
            // buffer needs them set again.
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
    for (int f = 0; f < FarLevels; ++f)
        DrawPointRuns(m_farBuffers[f], first[f], count[f]);
    glUseProgram(m_meshProgram);
}

// Draws many runs of one buffer, those of one pixel first, then the sized ones. Unlike DrawPoints
// it leaves the choice of program to the caller, who must have the point program in use and
// restore another afterwards.
void Renderer::DrawPointRuns(unsigned buffer, const std::vector<int> (&first)[2], const std::vector<int> (&count)[2])
{
    glBindVertexArray(m_pointArray);
    for (const int sized : {0, 1})
    {
        if (first[sized].empty())
            continue;
        if (sized)
            glEnable(GL_PROGRAM_POINT_SIZE);
        else
        {
            glDisable(GL_PROGRAM_POINT_SIZE);
            glPointSize(1);
        }
        BindPoints(buffer);
        // One call for all the runs; first and count must be equally long, entry for entry.
        glMultiDrawArrays(GL_POINTS, first[sized].data(), count[sized].data(), static_cast<GLsizei>(first[sized].size()));
        for (int n : count[sized])
            m_stats.pointsDrawn += static_cast<std::size_t>(n);
    }
    glDisable(GL_PROGRAM_POINT_SIZE);
}

// The pointers are stored in whichever vertex array is bound, so m_pointArray must be bound before
// this.
void Renderer::BindPoints(unsigned buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Point), nullptr);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Point), reinterpret_cast<void*>(offsetof(Point, size)));
    // Normalised, so a byte of 255 reaches the shader as 1.0, undoing the scaling in MakePoint.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Point),
                          reinterpret_cast<void*>(offsetof(Point, colour)));
}

} // namespace vel::game
