#pragma once

#include <map>
#include <memory>
#include <vector>

#include "game/Camera.h"
#include "game/MapModel.h"

namespace vel::game
{

// What a frame shows besides the map: the selection and how traces look.
struct FrameState
{
    ObjectId selected = 0;
    bool traceEditing = false;
};

// Draws a map with OpenGL 3.3 core into the current context's framebuffer.
// Meshes are uploaded once per library entry; the instances of each entry
// are uploaded again only when the map or the selection changed.
class Renderer
{
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(const MapModel& map, const Camera& camera, const FrameState& state, unsigned framebuffer,
              int pixelWidth, int pixelHeight);

private:
    struct GpuMesh;
    struct Batch;
    GpuMesh& MeshFor(const Mesh* mesh);
    void RebuildInstances(const MapModel& map, const FrameState& state);
    void DrawLines(const std::vector<float>& vertices, const glm::mat4& viewProjection);

    unsigned m_meshProgram = 0;
    unsigned m_lineProgram = 0;
    unsigned m_lineArray = 0;
    unsigned m_lineBuffer = 0;
    std::map<const Mesh*, std::unique_ptr<GpuMesh>> m_meshes;
    std::map<const Mesh*, std::unique_ptr<Batch>> m_batches;
    std::unique_ptr<Mesh> m_placeholder;
    std::unique_ptr<Mesh> m_sphere;
    std::uint64_t m_builtSerial = 0;
    std::uint64_t m_builtRevision = ~0ull;
    FrameState m_builtState;
};

} // namespace vel::game
