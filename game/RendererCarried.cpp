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
glm::dmat4 PivotPlacement(const Transform& at, const Transform& from)
{
    return glm::translate(glm::dmat4(1), glm::dvec3(at.position)) * glm::dmat4(glm::mat4_cast(at.rotation)) *
           glm::scale(glm::dmat4(1), glm::dvec3(at.scale)) * glm::translate(glm::dmat4(1), -glm::dvec3(from.position));
}

// From where the set's objects stood with the pivot at `held` to where they
// stand with it at `at`.
glm::dmat4 Carry(const CarriedSet& set, const Transform& at, const Transform& held)
{
    return PivotPlacement(at, set.from) * glm::inverse(PivotPlacement(held, set.from));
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
        const std::uint64_t key = TileKey(TileBox(r));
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
    for (std::uint32_t slot : m_carried->members)
    {
        if (placeBack && slot < map.SlotCount())
            Place(map, slot);
    }
    m_carried.reset();
}

void Renderer::DrawCarried(const MapModel& map, const Camera& camera, const glm::mat4& viewProjection,
                           float pixelScale, bool cubes, std::vector<float>& lines)
{
    if (m_carried)
    {
        CarriedPass& pass = *m_carried;
        // From where the tiles hold the objects to where the pivot has them now.
        const glm::mat4 carry = glm::mat4(Carry(*pass.set, pass.set->at, pass.taken) * m_space.toWorld);
        const glm::mat4 uncarry = glm::inverse(carry);
        const float grow = glm::length(glm::vec3(carry[0]));
        // Culling and detail in the space the tiles were measured in.
        const ViewFrustum frustum(viewProjection * carry);
        const glm::vec3 eye = glm::vec3(uncarry * glm::vec4(camera.Eye(), 1));
        DrawThrough(viewProjection, carry, pixelScale);
        FrameRuns runs;
        runs.boxes = cubes ? &lines : nullptr;
        for (auto& [key, tile] : pass.tiles)
        {
            if (!frustum.Intersects(tile.bounds))
                continue;
            ++m_stats.tilesDrawn;
            DrawTile(map, tile, TilePixels(camera, tile, eye, pixelScale, grow), runs, &uncarry, true);
        }
        DrawPoints(runs.points);
        glUseProgram(m_pointProgram);
        for (int f = 0; f < FarLevels; ++f)
            DrawPointRuns(pass.far[f], runs.farFirst[f], runs.farCount[f]);
    }
    // The map's own points after this, then single objects in the world.
    DrawThrough(viewProjection, m_space.toWorldF, pixelScale);
    const glm::mat4 identity(1);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "carry"), 1, GL_FALSE, glm::value_ptr(identity));
}

void Renderer::DrawThrough(const glm::mat4& viewProjection, const glm::mat4& carry, float pixelScale)
{
    glUseProgram(m_pointProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_pointProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection * carry));
    glUniform1f(glGetUniformLocation(m_pointProgram, "pixelScale"), pixelScale * glm::length(glm::vec3(carry[0])));
    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "carry"), 1, GL_FALSE, glm::value_ptr(carry));
}

float Renderer::TilePixels(const Camera& camera, const Tile& tile, const glm::vec3& eye, float pixelScale,
                           float grow) const
{
    if (m_fullDetail)
        return FLT_MAX;
    // Perspective: pixels to a world unit at the world distance, times
    // world units to a tile unit, is pixels to a tile unit at its distance.
    return camera.IsOrthographic() ? pixelScale * grow
                                   : pixelScale / std::max(DistanceTo(tile.bounds, eye), 0.1f / grow);
}

void Renderer::SetSpace(const glm::dmat4& toWorld)
{
    // Gestures undone leave rounding in the last bits: that is the world.
    bool world = true;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            world = world && std::abs(toWorld[c][r] - (c == r ? 1.0 : 0.0)) < 1e-9 * std::max(1.0, std::abs(toWorld[c][r]));
    const bool wasSpaced = !m_space.identity;
    m_space = TileSpace{};
    if (world)
    {
        // Forms made through the space are made again from the objects.
        if (wasSpaced)
            for (auto& [key, tile] : m_tiles)
                tile.Recolour();
        return;
    }
    m_space.toWorld = toWorld;
    m_space.toWorldF = glm::mat4(toWorld);
    m_space.toTiles = glm::mat4(glm::inverse(toWorld));
    m_space.grow = static_cast<float>(glm::length(glm::dvec3(toWorld[0])));
    m_space.identity = false;
}

bool Renderer::FollowWholeMapCarry(const MapModel& map)
{
    const MapModel::CarryRun& run = map.LastCarry();
    if (m_carried || !run.set || run.set->ids.size() < CarriedAtLeast || run.set->ids.size() != map.ObjectCount() ||
        run.set->someLeft || !ScalesEvenly(run.set->at))
        return false;
    if (map.Serial() != m_serial || map.JournalEnd() != run.end || m_journalEnd >= run.end || m_journalEnd < run.start)
        return false;
    // Where the pivot stood when the tiles last caught up with the map.
    Transform held;
    if (m_journalEnd == run.start && ScalesEvenly(run.startPivot))
        held = run.startPivot;
    else if (m_spaceHeld.set.lock() == run.set && m_spaceHeld.journal == m_journalEnd)
        held = m_spaceHeld.pivot;
    else
        return false;
    SetSpace(Carry(*run.set, run.set->at, held) * m_space.toWorld);
    m_spaceHeld = {run.set, run.end, run.set->at};
    m_journalEnd = run.end;
    return true;
}

Aabb Renderer::TileBox(const MapObjectRecord& r) const
{
    if (m_space.identity)
        return r.worldBox;
    // The box's centre carried, its half sides through the matrix's
    // absolute values: the box around the carried box.
    const glm::vec3 centre = glm::vec3(m_space.toTiles * glm::vec4(r.worldBox.Center(), 1));
    const glm::vec3 half = (r.worldBox.max - r.worldBox.min) * 0.5f;
    const glm::mat3 turn(m_space.toTiles);
    glm::vec3 reach(0);
    for (int c = 0; c < 3; ++c)
        reach += glm::abs(turn[c]) * half[c];
    return Aabb{centre - reach, centre + reach};
}

} // namespace vel::game
