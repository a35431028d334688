/*
 * Holds the GLSL sources of the renderer and builds them into programs. Each Make function pairs a
 * vertex with a fragment source through Link, which compiles both and throws zep::Error when a
 * stage fails; the two programs of the mesh stage go through LinkMesh, which also gives them a
 * starting "carry". A context must be current on the calling thread. The caller owns the returned
 * program and sets its other uniforms before drawing.
 */
#include "game/GlPrograms.h"

#include <epoxy/gl.h>
#include <string>

#include "foundation/Error.h"

namespace vel::game
{

namespace
{

// A mat4 attribute fills four locations, so the model matrix takes 2 to 5 and the colour comes at
// 6. The vertex buffers' layout has to match these numbers.
const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in mat4 model;
layout(location = 6) in vec4 colour;
uniform mat4 viewProjection;
// Objects carried by a gesture keep the matrices they had when it took
// them; this carries them on (the identity for all others).
uniform mat4 carry;
out vec3 worldNormal;
out vec4 baseColour;
void main()
{
    mat4 placed = carry * model;
    worldNormal = mat3(placed) * normal;
    baseColour = colour;
    gl_Position = viewProjection * placed * vec4(position, 1.0);
})";

// Faces turned from the sun keep 0.35 of their colour and those facing it reach 1.0. A normal
// straight up meets the sun at about 0.894, giving 0.35 + 0.65 * 0.894, about 0.93. The normal is
// normalised here because interpolation and scale change its length.
const char* const MeshFragment = R"(#version 330 core
in vec3 worldNormal;
in vec4 baseColour;
out vec4 fragment;
void main()
{
    // A sun from above and to the side, and light from the sky.
    vec3 sun = normalize(vec3(0.4, 1.0, 0.3));
    float diffuse = max(dot(normalize(worldNormal), sun), 0.0);
    fragment = vec4(baseColour.rgb * (0.35 + 0.65 * diffuse), baseColour.a);
})";

// The selection's mask: each selected object's silhouette in one value
// (the instance colour's red), unlit.
const char* const MaskFragment = R"(#version 330 core
in vec3 worldNormal;
in vec4 baseColour;
out vec4 fragment;
void main() { fragment = vec4(baseColour.r, 0.0, 0.0, 1.0); })";

// A full-screen triangle from the vertex number alone.
const char* const ScreenVertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

// Outside the mask's silhouettes, a bright band with a dark rim, so the
// outline reads on light and dark alike: 3 pixels around the primary
// object (mask 1), 2 around the rest of a set (mask 0.5).
const char* const OutlineFragment = R"(#version 330 core
uniform sampler2D mask;
out vec4 fragment;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(mask, 0) - 1;
    if (texelFetch(mask, p, 0).r > 0.1)
        discard;
    float primaryNear = 99.0, otherNear = 99.0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
        {
            float m = texelFetch(mask, clamp(p + ivec2(dx, dy), ivec2(0), last), 0).r;
            float d = length(vec2(dx, dy));
            if (m > 0.75)
                primaryNear = min(primaryNear, d);
            else if (m > 0.25)
                otherNear = min(otherNear, d);
        }
    if (primaryNear <= 3.2)
        fragment = vec4(1.0, 0.8, 0.15, 1.0);
    else if (otherNear <= 2.2)
        fragment = vec4(1.0, 0.55, 0.1, 0.95);
    else if (primaryNear <= 4.5 || otherNear <= 3.3)
        fragment = vec4(0.0, 0.0, 0.0, 0.7);
    else
        discard;
})";

// Positions are taken as world coordinates: there is no model matrix, so callers place the
// vertices themselves.
const char* const LineVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform mat4 viewProjection;
out vec4 flatColour;
void main()
{
    flatColour = colour;
    gl_Position = viewProjection * vec4(position, 1.0);
})";

// Shared by lines and points, so both vertex stages must write an output named flatColour.
const char* const FlatFragment = R"(#version 330 core
in vec4 flatColour;
out vec4 fragment;
void main() { fragment = flatColour; })";

// A size of 2 with pixelScale 900 at depth 600 gives 3 pixels; the clamp keeps far points visible
// and near ones small. gl_PointSize takes effect only while GL_PROGRAM_POINT_SIZE is enabled.
const char* const PointVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in float size;
layout(location = 2) in vec4 colour;
uniform mat4 viewProjection;
uniform float pixelScale;
out vec4 flatColour;
void main()
{
    gl_Position = viewProjection * vec4(position, 1.0);
    gl_PointSize = clamp(size * pixelScale / gl_Position.w, 1.0, 8.0);
    // Lit about as the meshes are from above.
    flatColour = vec4(colour.rgb * 0.85, colour.a);
})";

// The ground grid over one quad on y = 0: lines "spacing" apart (the
// magnet's step) and every tenth stronger, about a pixel wide whatever the distance; lines fade out
// where they would crowd closer than a few pixels, and everything with
// distance from "fadeFrom".
const char* const GridVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 viewProjection;
out vec3 world;
void main()
{
    world = position;
    gl_Position = viewProjection * vec4(position, 1.0);
})";

// Lines measures how far a pixel is from the nearest line: at 2.9 cells that is 0.1 cell, or 2
// pixels when a pixel spans 0.05 cell, so nothing is drawn. Lines start to fade at 0.12 cell per
// pixel, about 8 pixels apart, and are gone at 0.3, about 3. The coarse lines use ten times the
// spacing and so outlast the fine ones.
const char* const GridFragment = R"(#version 330 core
in vec3 world;
uniform vec3 fadeFrom;
uniform float fadeRadius;
uniform float spacing;
out vec4 fragment;
float Lines(float spacing)
{
    vec2 cells = world.xz / spacing;
    vec2 perPixel = max(fwidth(cells), vec2(1e-6));
    vec2 pixelsAway = abs(fract(cells - 0.5) - 0.5) / perPixel;
    float line = 1.0 - min(min(pixelsAway.x, pixelsAway.y), 1.0);
    return line * (1.0 - smoothstep(0.12, 0.3, max(perPixel.x, perPixel.y)));
}
void main()
{
    float strength = max(Lines(spacing) * 0.22, Lines(spacing * 10.0) * 0.7);
    strength *= 1.0 - smoothstep(fadeRadius * 0.35, fadeRadius, length(world - fadeFrom));
    if (strength < 0.004)
        discard;
    fragment = vec4(0.22, 0.25, 0.29, strength);
})";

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
        // The log has to be read before this, since deleting the shader discards it.
        glDeleteShader(shader);
        throw zep::Error(std::string("A shader did not compile: ") + log);
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment)
{
    const unsigned v = Compile(GL_VERTEX_SHADER, vertex), f = Compile(GL_FRAGMENT_SHADER, fragment);
    const unsigned program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Still attached, the shaders are only marked here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        glDeleteProgram(program);
        throw zep::Error("A shader program did not link");
    }
    return program;
}

// A program of the mesh vertex stage, nothing carried yet.
unsigned LinkMesh(const char* fragment)
{
    const unsigned program = Link(MeshVertex, fragment);
    // glUniform calls write to the program in use, so it is bound first. Afterwards none is bound,
    // whatever the caller had in use before.
    glUseProgram(program);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Uniforms start at zero after linking, and a zero "carry" would collapse every vertex into
    // one point.
    glUniformMatrix4fv(glGetUniformLocation(program, "carry"), 1, GL_FALSE, identity);
    glUseProgram(0);
    return program;
}

} // namespace

unsigned MakeMeshProgram()
{
    return LinkMesh(MeshFragment);
}

unsigned MakeLineProgram()
{
    return Link(LineVertex, FlatFragment);
}

// The uniform "spacing" must also be set before drawing: it starts at 0 and the shader divides by
// it.
unsigned MakeGridProgram()
{
    return Link(GridVertex, GridFragment);
}

// Sharing the mesh vertex stage puts silhouettes where the meshes are drawn. Uniforms belong to
// one program, so "viewProjection" and "carry" have to be set here as well as in the mesh program.
unsigned MakeMaskProgram()
{
    return LinkMesh(MaskFragment);
}

// Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), which covers the screen. A core
// context still needs a vertex array bound for the draw.
unsigned MakeOutlineProgram()
{
    return Link(ScreenVertex, OutlineFragment);
}

unsigned MakePointProgram()
{
    return Link(PointVertex, FlatFragment);
}

} // namespace vel::game
