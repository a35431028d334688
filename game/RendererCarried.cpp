// A set carried by a gesture, drawn through one matrix while only it
// moves: taking it out of the tiles, following the pivot, putting it back.
#include "game/Renderer.h"

#include <cfloat>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "game/RenderHelpers.h"

namespace vel::game
{

using namespace render;

namespace
{

// Where the pivot `at` puts a point of the set, relative to where the
// pivot started: as CarriedTo places the objects' positions.
glm::mat4 PivotPlacement(const Transform& at, const Transform& from)
{
    return glm::translate(glm::mat4(1), at.position) * glm::mat4_cast(at.rotation) *
           glm::scale(glm::mat4(1), at.scale) * glm::translate(glm::mat4(1), -from.position);
}

// One matrix carries the objects' matrices exactly as CarriedTo places
// them only while the pivot scales the same along every axis (a stretch
// of a turned object scales along the object's own axes).
bool ScalesEvenly(const Transform& pivot)
{
    return pivot.scale.x == pivot.scale.y && pivot.scale.y == pivot.scale.z && pivot.scale.x != 0;
}

} // namespace

bool Renderer::OnlyCarried(const MapModel& map, const FrameState& state) const
{
    const MapModel::CarryRun& run = map.LastCarry();
    if (!run.set || run.set->ids.size() < CarriedAtLeast || !ScalesEvenly(run.set->at))
        return false;
    return map.Serial() == m_serial && map.JournalEnd() == run.end && m_journalEnd >= run.start &&
           m_journalEnd <= run.end && state.selected == m_selected && state.groupKey == m_groupKey &&
           map.LayerLookRevision() == m_layerLook;
}

void Renderer::TakeCarried(const MapModel& map, const std::shared_ptr<const CarriedSet>& set)
{
    m_carried = std::make_unique<CarriedPass>();
    CarriedPass& pass = *m_carried;
    pass.set = set;
    pass.taken = set->at;
    pass.members.reserve(set->ids.size());
    std::unordered_map<std::uint64_t, std::size_t> tileOf;
    for (std::size_t i = 0; i < set->ids.size(); ++i)
    {
        std::uint32_t slot = i < set->slotHints.size() ? set->slotHints[i] : NoSlot;
        if (slot >= map.SlotCount() || !map.Slot(slot).alive || map.Slot(slot).id != set->ids[i])
            slot = map.SlotOf(set->ids[i]);
        if (slot == NoSlot)
            continue;
        Unplace(slot);
        const MapObjectRecord& r = map.Slot(slot);
        if (r.flags & ObjectHidden)
            continue;
        const std::uint64_t key = TileKey(r.worldBox);
        const auto [at, added] = tileOf.try_emplace(key, pass.tiles.size());
        if (added)
            pass.tiles.push_back({key, {}, 0});
        Tile& tile = pass.tiles[at->second].tile;
        m_slotIndex[slot] = static_cast<std::uint32_t>(tile.members.size());
        tile.members.push_back(slot);
        pass.members.push_back(slot);
    }
    // Every form is made now, from the places the objects have now: later
    // frames draw them through the pivot's matrix alone. The points of all
    // tiles share one buffer, so the set far away is one call.
    std::vector<Instance> instances;
    std::vector<Point> points;
    instances.reserve(pass.members.size());
    points.reserve(pass.members.size());
    glGenBuffers(1, &pass.instances);
    for (CarriedTile& carried : pass.tiles)
    {
        Measure(map, carried.tile, carried.key);
        carried.first = static_cast<int>(points.size());
        for (Batch& batch : carried.tile.batches)
        {
            AddInstances(map, carried.tile, batch, instances);
            batch.buffer = pass.instances;
            batch.bufferFirst = carried.first + batch.first;
            batch.uploaded = true;
        }
        AddPoints(map, carried.tile, points);
    }
    const auto upload = [](unsigned& buffer, const auto& all) {
        if (!buffer)
            glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(all[0])), all.data(), GL_STATIC_DRAW);
    };
    upload(pass.instances, instances);
    upload(pass.points, points);
    // Far away the set is drawn by cells, as the tiles around it are: a
    // point per object costs the rasteriser more than the objects do.
    for (int f = 0; f < FarLevels; ++f)
    {
        std::vector<Point> far;
        for (CarriedTile& carried : pass.tiles)
        {
            carried.tile.farFirst[f] = static_cast<int>(far.size());
            far.insert(far.end(), carried.tile.far[f].begin(), carried.tile.far[f].end());
        }
        upload(pass.far[f], far);
    }
}

void Renderer::ReleaseCarried()
{
    // The tiles' batches share the pass's buffers and have none of their own.
    glDeleteBuffers(1, &m_carried->instances);
    glDeleteBuffers(1, &m_carried->points);
    glDeleteBuffers(FarLevels, m_carried->far);
}

void Renderer::PutBackCarried(const MapModel& map, bool placeBack)
{
    ReleaseCarried();
    if (placeBack)
    {
        for (std::uint32_t slot : m_carried->members)
        {
            if (slot < map.SlotCount())
                Place(map, slot);
        }
    }
    m_carried.reset();
}

void Renderer::DrawCarried(const MapModel& map, const Camera& camera, const glm::mat4& viewProjection,
                           float pixelScale, bool cubes, std::vector<float>& lines)
{
    if (!m_carried)
        return;
    CarriedPass& pass = *m_carried;
    const CarriedSet& set = *pass.set;
    // From where the objects were taken to where the pivot has them now.
    const glm::mat4 carry = PivotPlacement(set.at, set.from) * glm::inverse(PivotPlacement(pass.taken, set.from));
    const float grow = std::abs(set.at.scale.x / pass.taken.scale.x);
    const glm::mat4 carriedViewProjection = viewProjection * carry;
    // Culling and detail in the space the tiles were measured in.
    const ViewFrustum frustum(carriedViewProjection);
    const glm::vec3 eye = glm::vec3(glm::inverse(carry) * glm::vec4(camera.Eye(), 1));
    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "carry"), 1, GL_FALSE, glm::value_ptr(carry));
    // Runs of one-pixel and sized points: the objects', then each far level's.
    std::vector<int> first[1 + FarLevels][2], count[1 + FarLevels][2];
    const auto addRun = [&](int form, int sized, int at, int n) {
        std::vector<int>& firsts = first[form][sized];
        std::vector<int>& counts = count[form][sized];
        if (!firsts.empty() && firsts.back() + counts.back() == at)
            counts.back() += n; // tiles one after the other in the buffer
        else
        {
            firsts.push_back(at);
            counts.push_back(n);
        }
    };
    for (CarriedTile& carried : pass.tiles)
    {
        const Tile& tile = carried.tile;
        if (!frustum.Intersects(tile.bounds))
            continue;
        ++m_stats.tilesDrawn;
        const float pixels = m_fullDetail ? FLT_MAX
                             : camera.IsOrthographic()
                                 ? pixelScale * grow
                                 : pixelScale / std::max(DistanceTo(tile.bounds, eye), 0.1f / grow);
        if (cubes)
        {
            for (const Batch& batch : tile.batches)
                for (int i = batch.first; map.IsLayerShown(batch.layer) && i < batch.first + batch.count; ++i)
                    AddBoxLines(lines, map.Slot(tile.members[static_cast<std::size_t>(i)]).worldBox,
                                glm::vec4(1, 1, 1, 0.8f));
        }
        if (const int level = CellLevelFor(pixels); level >= CellLevels - FarLevels)
        {
            const int f = level - (CellLevels - FarLevels);
            addRun(1 + f, tile.farLargest[f] * pixels >= 1.5f ? 1 : 0, tile.farFirst[f],
                   static_cast<int>(tile.far[f].size()));
            continue;
        }
        for (const Batch& batch : tile.batches)
        {
            if (!map.IsLayerShown(batch.layer))
                continue;
            if (batch.largest * pixels >= PointPixels)
            {
                DrawBatch(batch);
                continue;
            }
            addRun(0, batch.largest * pixels >= 1.5f ? 1 : 0, carried.first + batch.first, batch.count);
        }
    }
    const glm::mat4 identity(1);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "carry"), 1, GL_FALSE, glm::value_ptr(identity));
    glUseProgram(m_pointProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_pointProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(carriedViewProjection));
    glUniform1f(glGetUniformLocation(m_pointProgram, "pixelScale"), pixelScale * grow);
    DrawPointRuns(pass.points, first[0], count[0]);
    for (int f = 0; f < FarLevels; ++f)
        DrawPointRuns(pass.far[f], first[1 + f], count[1 + f]);
    glUniformMatrix4fv(glGetUniformLocation(m_pointProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform1f(glGetUniformLocation(m_pointProgram, "pixelScale"), pixelScale);
    glUseProgram(m_meshProgram);
}

} // namespace vel::game
