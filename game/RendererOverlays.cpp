// What the renderer draws over the map: flat lines and triangles
// (boxes, the gizmo, the selection band) and the ground grid.
#include "game/Renderer.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "game/MapPrefabs.h"
#include "game/MeshShapes.h"
#include "game/RenderHelpers.h"

namespace vel::game
{

using namespace render;

// Each vertex is seven floats, position then RGBA, so 42 floats are six vertices. The caller sets
// depth test and blending beforehand.
void Renderer::DrawFlat(const std::vector<float>& vertices, unsigned primitive, const glm::mat4& viewProjection)
{
    if (vertices.empty())
        return;
    glUseProgram(m_lineProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_lineProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(m_flatArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_flatBuffer);
    // The whole buffer is replaced at each call, which lets DrawGrid share it and the vertex
    // array.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(primitive, 0, static_cast<GLsizei>(vertices.size() / 7));
    glBindVertexArray(0);
}

// Lays a dark veil over the finished frame, then draws the focused objects again on top. It needs
// the depth buffer the map was drawn with, and the same camera matrices still set in the mesh
// program.
void Renderer::DimAllBut(const MapModel& map, const std::vector<ObjectId>& focus)
{
    std::vector<float> veil;
    const glm::vec4 shade(0.08f, 0.10f, 0.14f, 0.55f);
    // Two triangles across clip space; with the identity matrix they fill the view whatever the
    // camera.
    for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
        veil.insert(veil.end(), {x, y, 0, shade.r, shade.g, shade.b, shade.a});
    // With the test off GL writes no depth either, so the map's depths survive for the second
    // drawing to match.
    glDisable(GL_DEPTH_TEST);
    DrawFlat(veil, GL_TRIANGLES, glm::mat4(1));
    glEnable(GL_DEPTH_TEST);
    // The same matrices give the same depths: what showed before shows again.
    glDepthFunc(GL_LEQUAL);
    glUseProgram(m_meshProgram);
    std::size_t drawn = 0;
    for (const ObjectId id : focus)
    {
        const std::uint32_t slot = map.SlotOf(id);
        if (slot == NoSlot || !map.IsShown(map.Slot(slot)))
            continue;
        // Counted after the checks above, so missing and hidden objects use up none of the
        // allowance; beyond it, the order of focus decides who is drawn.
        if (++drawn > FocusDrawnAtMost)
            break;
        const MapObjectRecord& r = map.Slot(slot);
        DrawSingle(MeshOf(map, r), r.transform, ObjectColour(map.Entry(r), IsSelected(id)));
    }
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

void Renderer::AddMissingPrefabMarks(const MapModel& map, std::vector<float>& lines)
{
    // Only maps holding such a box walk their unknown kinds' list.
    const std::vector<std::string>& kinds = map.KindKeys();
    if (std::none_of(kinds.begin(), kinds.end(), [](const std::string& k) { return IsMissingPrefabKind(k); }))
        return;
    const glm::vec4 mark(1.0f, 0.15f, 0.1f, 1.0f);
    // The group may hold other unknown kinds too, so each object's own kind is tested again.
    for (std::uint32_t s = map.FirstInGroup(map.UnknownKindsGroup()); s != NoSlot; s = map.NextInGroup(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        if (!map.IsShown(r) || !IsMissingPrefabKind(map.KindKey(r)))
            continue;
        Aabb box = r.worldBox;
        const glm::vec3 margin = box.Size() * 0.03f;
        box.min -= margin;
        box.max += margin;
        AddBoxLines(lines, box, mark);
    }
}

void Renderer::DrawGrid(const Camera& camera, const glm::mat4& viewProjection, float spacing)
{
    // Perspective: fading with distance from the eye, out to a few times
    // the camera's distance; flat cameras: around the target, a little
    // beyond what the view shows.
    const glm::vec3 from = camera.IsOrthographic() ? camera.Target() : camera.Eye();
    // Perspective at distance 5 gives 40 rather than 20; at distance 25 it gives 100.
    const float radius = camera.IsOrthographic() ? camera.Distance() * 2 : std::max(camera.Distance() * 4, 40.0f);
    // The second component is the world's z: the quad lies flat at height 0.
    const glm::vec2 c(from.x, from.z);
    const glm::vec2 corners[4] = {c + glm::vec2(-radius, -radius), c + glm::vec2(radius, -radius),
                                  c + glm::vec2(radius, radius), c + glm::vec2(-radius, radius)};
    std::vector<float> quad;
    // The four zeros fill the colour's place, keeping the seven-float vertices the shared array is
    // laid out for.
    for (int i : {0, 1, 2, 0, 2, 3})
        quad.insert(quad.end(), {corners[i].x, 0, corners[i].y, 0, 0, 0, 0});
    glUseProgram(m_gridProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_gridProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3f(glGetUniformLocation(m_gridProgram, "fadeFrom"), from.x, from.y, from.z);
    glUniform1f(glGetUniformLocation(m_gridProgram, "fadeRadius"), radius);
    glUniform1f(glGetUniformLocation(m_gridProgram, "spacing"), spacing);
    // The grid is hidden by what stands before it but leaves no depth of its own, so its faded
    // parts can't hide later drawing. The mask must come back on: clearing the depth buffer obeys
    // it too.
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_flatArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_flatBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.size() * sizeof(float)), quad.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

} // namespace vel::game
