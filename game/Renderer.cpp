#include "game/Renderer.h"

#include <epoxy/gl.h>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/Error.h"
#include "game/MeshShapes.h"

namespace vel::game
{

namespace
{

const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in mat4 model;
layout(location = 6) in vec4 colour;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec4 baseColour;
void main()
{
    worldNormal = mat3(model) * normal;
    baseColour = colour;
    gl_Position = viewProjection * model * vec4(position, 1.0);
})";

const char* const MeshFragment = R"(#version 330 core
in vec3 worldNormal;
in vec4 baseColour;
out vec4 fragment;
void main()
{
    // A sun from above and behind the default camera, and sky light.
    vec3 sun = normalize(vec3(0.4, 1.0, 0.3));
    float diffuse = max(dot(normalize(worldNormal), sun), 0.0);
    fragment = vec4(baseColour.rgb * (0.35 + 0.65 * diffuse), baseColour.a);
})";

const char* const LineVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform mat4 viewProjection;
out vec4 lineColour;
void main()
{
    lineColour = colour;
    gl_Position = viewProjection * vec4(position, 1.0);
})";

const char* const LineFragment = R"(#version 330 core
in vec4 lineColour;
out vec4 fragment;
void main() { fragment = lineColour; })";

unsigned Compile(unsigned type, const char* source)
{
    const unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw zep::Error(std::string("A shader did not compile: ") + log);
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment)
{
    const unsigned program = glCreateProgram();
    const unsigned v = Compile(GL_VERTEX_SHADER, vertex), f = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        throw zep::Error("A shader program did not link");
    return program;
}

struct Instance
{
    glm::mat4 model;
    glm::vec4 colour;
};

glm::mat4 ModelMatrix(const Transform& t)
{
    return glm::translate(glm::mat4(1), t.position) * glm::mat4_cast(t.rotation) * glm::scale(glm::mat4(1), t.scale);
}

// Lighter and warmer, so the selection reads on every colour.
glm::vec4 Highlight(const glm::vec3& colour)
{
    return glm::vec4(glm::mix(colour, glm::vec3(1.0f, 0.62f, 0.1f), 0.6f), 1);
}

void AddLine(std::vector<float>& out, const glm::vec3& a, const glm::vec3& b, const glm::vec4& colour)
{
    for (const glm::vec3& p : {a, b})
        out.insert(out.end(), {p.x, p.y, p.z, colour.r, colour.g, colour.b, colour.a});
}

} // namespace

struct Renderer::GpuMesh
{
    unsigned array = 0, vertices = 0, indices = 0;
    int count = 0;
};

struct Renderer::Batch
{
    unsigned buffer = 0;
    std::vector<Instance> instances;
};

Renderer::Renderer()
{
    m_meshProgram = Link(MeshVertex, MeshFragment);
    m_lineProgram = Link(LineVertex, LineFragment);
    glGenVertexArrays(1, &m_lineArray);
    glGenBuffers(1, &m_lineBuffer);
    glBindVertexArray(m_lineArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineBuffer);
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
    for (auto& [mesh, gpu] : m_meshes)
    {
        glDeleteVertexArrays(1, &gpu->array);
        glDeleteBuffers(1, &gpu->vertices);
        glDeleteBuffers(1, &gpu->indices);
    }
    for (auto& [mesh, batch] : m_batches)
        glDeleteBuffers(1, &batch->buffer);
    glDeleteVertexArrays(1, &m_lineArray);
    glDeleteBuffers(1, &m_lineBuffer);
    glDeleteProgram(m_meshProgram);
    glDeleteProgram(m_lineProgram);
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
        interleaved.insert(interleaved.end(), {mesh->positions[i].x, mesh->positions[i].y, mesh->positions[i].z,
                                               n.x, n.y, n.z});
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
    glBindVertexArray(0);
    return *slot;
}

void Renderer::RebuildInstances(const MapModel& map, const FrameState& state)
{
    for (auto& [mesh, batch] : m_batches)
        batch->instances.clear();
    auto add = [&](const Mesh* mesh, const Instance& instance) {
        auto& batch = m_batches[mesh];
        if (!batch)
        {
            batch = std::make_unique<Batch>();
            glGenBuffers(1, &batch->buffer);
        }
        batch->instances.push_back(instance);
    };
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        const LibraryEntry* entry = map.Entry(r);
        const bool selected = r.id == state.selected;
        if (entry && entry->mesh)
            add(entry->mesh.get(), {ModelMatrix(r.transform),
                                    selected ? Highlight(entry->colour) : glm::vec4(entry->colour, 1)});
        else // a kind this library does not have: a magenta box
            add(m_placeholder.get(), {ModelMatrix(r.transform), selected ? Highlight({1, 0, 1}) : glm::vec4(1, 0, 1, 1)});
    }
    const glm::vec4 wayPointColour = state.traceEditing ? glm::vec4(1, 0.85f, 0.2f, 1) : glm::vec4(0.55f, 0.5f, 0.35f, 1);
    for (const WayPointRecord& w : map.WayPoints())
        add(m_sphere.get(), {glm::translate(glm::mat4(1), w.position) * glm::scale(glm::mat4(1), glm::vec3(w.parameter / 7)),
                             wayPointColour});
    for (auto& [mesh, batch] : m_batches)
    {
        glBindBuffer(GL_ARRAY_BUFFER, batch->buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch->instances.size() * sizeof(Instance)),
                     batch->instances.data(), GL_DYNAMIC_DRAW);
    }
}

void Renderer::DrawLines(const std::vector<float>& vertices, const glm::mat4& viewProjection)
{
    if (vertices.empty())
        return;
    glUseProgram(m_lineProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_lineProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glBindVertexArray(m_lineArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 7));
    glBindVertexArray(0);
}

void Renderer::Draw(const MapModel& map, const Camera& camera, const FrameState& state, unsigned framebuffer,
                    int pixelWidth, int pixelHeight)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(0.55f, 0.66f, 0.78f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const glm::mat4 viewProjection = camera.Projection() * camera.View();

    if (map.Serial() != m_builtSerial || map.Revision() != m_builtRevision ||
        state.selected != m_builtState.selected || state.traceEditing != m_builtState.traceEditing)
    {
        RebuildInstances(map, state);
        m_builtSerial = map.Serial();
        m_builtRevision = map.Revision();
        m_builtState = state;
    }

    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_meshProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    for (auto& [mesh, batch] : m_batches)
    {
        if (batch->instances.empty())
            continue;
        GpuMesh& gpu = MeshFor(mesh);
        glBindVertexArray(gpu.array);
        glBindBuffer(GL_ARRAY_BUFFER, batch->buffer);
        for (int column = 0; column < 4; ++column)
        {
            glEnableVertexAttribArray(2 + column);
            glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(sizeof(glm::vec4) * column));
            glVertexAttribDivisor(2 + column, 1);
        }
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, colour)));
        glVertexAttribDivisor(6, 1);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch->instances.size()));
    }
    glBindVertexArray(0);

    // The ground grid around the camera's target, and the paths.
    std::vector<float> lines;
    const glm::vec3 centre = glm::round(camera.Target() / 4.0f) * 4.0f;
    const glm::vec4 gridColour(0.3f, 0.34f, 0.38f, 0.6f);
    for (int i = -25; i <= 25; ++i)
    {
        const float d = static_cast<float>(i) * 4;
        AddLine(lines, centre + glm::vec3(d, 0, -100), centre + glm::vec3(d, 0, 100), gridColour);
        AddLine(lines, centre + glm::vec3(-100, 0, d), centre + glm::vec3(100, 0, d), gridColour);
    }
    const glm::vec4 pathColour = state.traceEditing ? glm::vec4(1, 0.4f, 0.1f, 1) : glm::vec4(0.6f, 0.45f, 0.35f, 0.5f);
    for (const PathRecord& p : map.Paths())
    {
        for (std::size_t i = 1; i < p.nodes.size(); ++i)
        {
            const WayPointRecord* a = map.FindWayPoint(p.nodes[i - 1].wayPoint);
            const WayPointRecord* b = map.FindWayPoint(p.nodes[i].wayPoint);
            if (a && b)
                AddLine(lines, a->position + glm::vec3(0, 0.2f, 0), b->position + glm::vec3(0, 0.2f, 0), pathColour);
        }
    }
    DrawLines(lines, viewProjection);
}

} // namespace vel::game
