// A set carried by a gesture, drawn through one matrix while only it
// moves: taking it out of the tiles, following the pivot, putting it back.
#include "game/Renderer.h"

#include <cfloat>
#include <algorithm>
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

void Renderer::TakeCarried(const MapModel& map, const MapModel::CarryRun& run)
{
    m_carried = std::make_unique<CarriedPass>();
    CarriedPass& pass = *m_carried;
    const std::shared_ptr<const CarriedSet>& set = run.set;
    pass.set = set;
    pass.taken = set->at;
    // Every object of the map (Select All): the map's tiles, as the last
    // frame left them (where the run began), become the pass's whole.
    const bool allMeasured = !m_farFieldChanged && std::all_of(m_tiles.begin(), m_tiles.end(), [](const auto& t) {
        return t.second.measured && !t.second.recolour;
    });
    if (set->ids.size() == map.ObjectCount() && m_journalEnd == run.start && ScalesEvenly(run.startPivot) &&
        allMeasured)
    {
        pass.taken = run.startPivot;
        pass.wholeMap = true;
        pass.tiles.reserve(m_tiles.size());
        for (auto& [key, tile] : m_tiles)
            pass.tiles.emplace_back(key, std::move(tile));
        m_tiles.clear();
        std::fill(m_slotTile.begin(), m_slotTile.end(), NoTile);
        for (int f = 0; f < FarLevels; ++f)
            pass.far[f] = std::exchange(m_farBuffers[f], 0u);
        return;
    }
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
            pass.tiles.emplace_back(key, Tile{});
        Tile& tile = pass.tiles[at->second].second;
        m_slotIndex[slot] = static_cast<std::uint32_t>(tile.members.size());
        tile.members.push_back(slot);
        pass.members.push_back(slot);
    }
    std::vector<std::pair<std::uint64_t, Tile*>> keyed;
    std::vector<Tile*> tiles;
    for (auto& [key, tile] : pass.tiles)
    {
        keyed.emplace_back(key, &tile);
        tiles.push_back(&tile);
    }
    MeasureChanged(map, keyed);
    // Far away the set is drawn by cells, as the tiles around it are: a
    // point per object costs the rasteriser more than the objects do.
    UploadFarLevels(tiles, pass.far);
}

void Renderer::ReleaseCarried()
{
    for (auto& [key, tile] : m_carried->tiles)
        ReleaseTile(tile);
    glDeleteBuffers(FarLevels, m_carried->far);
}

void Renderer::PutBackCarried(const MapModel& map, bool placeBack)
{
    ReleaseCarried();
    if (placeBack && m_carried->wholeMap)
        m_serial = 0; // every object is placed again, as for another map
    else if (placeBack)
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
    // From where the tiles hold the objects to where the pivot has them now.
    const glm::mat4 carry = PivotPlacement(set.at, set.from) * glm::inverse(PivotPlacement(pass.taken, set.from));
    const glm::mat4 uncarry = glm::inverse(carry);
    const float grow = std::abs(set.at.scale.x / pass.taken.scale.x);
    const glm::mat4 carriedViewProjection = viewProjection * carry;
    // Culling and detail in the space the tiles were measured in.
    const ViewFrustum frustum(carriedViewProjection);
    const glm::vec3 eye = glm::vec3(uncarry * glm::vec4(camera.Eye(), 1));
    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "carry"), 1, GL_FALSE, glm::value_ptr(carry));
    FrameRuns runs;
    runs.boxes = cubes ? &lines : nullptr;
    for (auto& [key, tile] : pass.tiles)
    {
        if (!frustum.Intersects(tile.bounds))
            continue;
        ++m_stats.tilesDrawn;
        const float pixels = m_fullDetail ? FLT_MAX
                             : camera.IsOrthographic()
                                 ? pixelScale * grow
                                 : pixelScale / std::max(DistanceTo(tile.bounds, eye), 0.1f / grow);
        DrawTile(map, tile, pixels, runs, &uncarry);
    }
    const glm::mat4 identity(1);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "carry"), 1, GL_FALSE, glm::value_ptr(identity));
    const auto pointsThrough = [&](const glm::mat4& matrix, float scale) {
        glUseProgram(m_pointProgram);
        glUniformMatrix4fv(glGetUniformLocation(m_pointProgram, "viewProjection"), 1, GL_FALSE,
                           glm::value_ptr(matrix));
        glUniform1f(glGetUniformLocation(m_pointProgram, "pixelScale"), scale);
    };
    pointsThrough(carriedViewProjection, pixelScale * grow);
    DrawPoints(runs.points);
    glUseProgram(m_pointProgram);
    for (int f = 0; f < FarLevels; ++f)
        DrawPointRuns(pass.far[f], runs.farFirst[f], runs.farCount[f]);
    pointsThrough(viewProjection, pixelScale);
    glUseProgram(m_meshProgram);
}

} // namespace vel::game
