// The selection's outline: the selected objects' silhouettes drawn into a
// mask of their own, then a band around them drawn over the frame.
#include "game/Renderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "game/GlPrograms.h"
#include "game/RenderHelpers.h"

namespace vel::game
{

using namespace render;

namespace
{

// The pixels a world box covers, widened by the outline's width; the whole
// view when part of the box lies behind the eye.
glm::ivec4 ScreenRect(const Aabb& box, const glm::mat4& viewProjection, int width, int height)
{
    // The range starts inside out, so the first corner sets both ends.
    glm::vec2 low(FLT_MAX), high(-FLT_MAX);
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of the number pick a side per axis: corner 5 (binary 101) takes the
        // largest x, the smallest y and the largest z.
        const glm::vec3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                          (corner & 4) ? box.max.z : box.min.z);
        const glm::vec4 clip = viewProjection * glm::vec4(p, 1);
        // Dividing by a w that is zero or negative would blow up or mirror the corner, so one such
        // corner is enough to give up on a tight rectangle.
        if (clip.w <= 1e-4f)
            return {0, 0, width, height};
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec2 pixel = (ndc * 0.5f + 0.5f) * glm::vec2(width, height);
        low = glm::min(low, pixel);
        high = glm::max(high, pixel);
    }
    const float margin = 6;
    // Both ends are clamped to the view, so a box wholly to the left of it gives a.x = b.x = 0 and
    // a width of 0, which DrawOutline takes as nothing to draw.
    const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(low - margin)), glm::ivec2(0), glm::ivec2(width, height));
    const glm::ivec2 b = glm::clamp(glm::ivec2(glm::ceil(high + margin)), glm::ivec2(0), glm::ivec2(width, height));
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

} // namespace

// Rebuilds the instance buffers, one batch per mesh, and notes the revision, group key and primary
// they were built for. DrawOutline compares those three and calls this again when one differs.
void Renderer::UploadOutline(const MapModel& map)
{
    Outline& o = m_outline;
    o.revision = map.Revision();
    o.groupKey = m_groupKey;
    o.selected = m_selected;
    o.bounds = Aabb{};
    std::map<const Mesh*, std::vector<Instance>> byMesh;
    std::vector<Instance> primary;
    const Mesh* primaryMesh = nullptr;
    // An id the map no longer holds is passed over. The primary object is kept apart from the
    // others, even when they share its mesh, so that it can form the last batch.
    const auto add = [&](ObjectId id, float value) {
        const std::uint32_t slot = map.SlotOf(id);
        if (slot == NoSlot)
            return;
        const MapObjectRecord& r = map.Slot(slot);
        const Instance instance{ModelMatrix(r.transform), glm::vec4(value)};
        o.bounds.Add(r.worldBox.min);
        o.bounds.Add(r.worldBox.max);
        if (id == m_selected)
        {
            primary.push_back(instance);
            primaryMesh = MeshOf(map, r);
        }
        else
            byMesh[MeshOf(map, r)].push_back(instance);
    };
    // A group above the limit is left out whole, not cut short; the primary object is still
    // outlined.
    if (m_group.size() <= OutlinedAtMost)
    {
        for (ObjectId id : m_group)
        {
            // The primary may be in the group as well; without this test it would be added twice.
            if (id != m_selected)
                add(id, 0.5f);
        }
    }
    if (m_selected)
        add(m_selected, 1.0f);
    // These point into byMesh and primary, which must not change until the uploads below are done.
    std::vector<std::pair<const Mesh*, std::vector<Instance>*>> order;
    for (auto& [mesh, instances] : byMesh)
        order.emplace_back(mesh, &instances);
    // Last, because the mask is drawn without depth test or blending: where silhouettes overlap,
    // the later one replaces the earlier.
    if (primaryMesh)
        order.emplace_back(primaryMesh, &primary);
    // Surplus buffers go before the resize drops their names: from five batches to three, numbers
    // 3 and 4 are deleted.
    for (std::size_t i = order.size(); i < o.batches.size(); ++i)
        glDeleteBuffers(1, &o.batches[i].buffer);
    o.batches.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        Batch& batch = o.batches[i];
        if (!batch.buffer)
            glGenBuffers(1, &batch.buffer);
        batch.mesh = order[i].first;
        batch.count = static_cast<int>(order[i].second->size());
        glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(order[i].second->size() * sizeof(Instance)),
                     order[i].second->data(), GL_DYNAMIC_DRAW);
    }
}

// Refreshes the batches if they are stale, draws them into the mask, then draws the band into the
// given framebuffer. It leaves that framebuffer bound, blending and depth test on, scissor off and
// the mesh program in use.
void Renderer::DrawOutline(const MapModel& map, const glm::mat4& viewProjection, unsigned framebuffer, int pixelWidth,
                           int pixelHeight)
{
    Outline& o = m_outline;
    if (!m_selected && m_group.empty())
        return;
    if (o.revision != map.Revision() || o.groupKey != m_groupKey || o.selected != m_selected)
        UploadOutline(map);
    // Without batches the bounds are empty too, so this must come before they are projected.
    if (o.batches.empty() || pixelWidth <= 0 || pixelHeight <= 0)
        return;
    const glm::ivec4 rect = ScreenRect(o.bounds, viewProjection, pixelWidth, pixelHeight);
    if (rect.z <= 0 || rect.w <= 0)
        return;
    // The program stands for all five objects: they are made together, when the first outline is
    // drawn.
    if (!o.program)
    {
        o.maskProgram = MakeMaskProgram();
        o.program = MakeOutlineProgram();
        glGenVertexArrays(1, &o.array);
        glGenFramebuffers(1, &o.framebuffer);
        glGenTextures(1, &o.texture);
    }
    glBindTexture(GL_TEXTURE_2D, o.texture);
    if (o.width != pixelWidth || o.height != pixelHeight)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, pixelWidth, pixelHeight, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level; the default minifying filter expects mipmaps and would
        // leave it incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.texture, 0);
        o.width = pixelWidth;
        o.height = pixelHeight;
    }
    // The silhouettes, whatever stands in front of them: an outline shows
    // where the selection is even behind a wall.
    // The mask is cleared a little beyond the rectangle: the outline reads
    // a few pixels around each of its own, never an older frame's mask.
    glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    glEnable(GL_SCISSOR_TEST);
    // The corner may be negative, which GL allows: a rectangle starting at 0 and 100 wide is
    // cleared from -8 to 108, cut to the mask's own size.
    glScissor(rect.x - 8, rect.y - 8, rect.z + 16, rect.w + 16);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(rect.x, rect.y, rect.z, rect.w);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(o.maskProgram);
    glUniformMatrix4fv(glGetUniformLocation(o.maskProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    const std::size_t drawn = m_stats.instancesDrawn; // the map's figure, not the outline's
    for (const Batch& batch : o.batches)
        DrawBatch(batch);
    m_stats.instancesDrawn = drawn;
    glBindVertexArray(0);

    // The scissor rectangle stays on for this pass, so the band is worked out only near the
    // selection; the margin from ScreenRect leaves it room.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glEnable(GL_BLEND);
    glUseProgram(o.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, o.texture);
    glUniform1i(glGetUniformLocation(o.program, "mask"), 0);
    glBindVertexArray(o.array);
    // The array has no attributes set, but a core profile needs one bound to draw at all.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(m_meshProgram);
}

// GL ignores the name 0 in these calls, so this also works when no outline was drawn. The context
// must still be current.
void Renderer::ReleaseOutline()
{
    Outline& o = m_outline;
    DeleteBatches(o.batches);
    glDeleteProgram(o.maskProgram);
    glDeleteProgram(o.program);
    glDeleteVertexArrays(1, &o.array);
    glDeleteFramebuffers(1, &o.framebuffer);
    glDeleteTextures(1, &o.texture);
}

} // namespace vel::game
