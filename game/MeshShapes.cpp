/*
 * Builds simple solids from flat-shaded triangles. The shapes work out corner points and pass them
 * on as triangles or quads, each triangle adding three vertices with a common normal. Corners must
 * run counter-clockwise as seen from outside, because the normal is derived from their order. Each
 * shape computes the mesh's bounds once its triangles are in.
 */
#include "game/MeshShapes.h"

#include <cmath>
#include <numbers>

namespace vel::game
{

namespace
{

// The corners must span an area: with two of them equal the cross product is zero and normalising
// it gives no usable normal. The shapes below leave out such triangles at tips and poles.
void AddTriangle(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const glm::vec3& p : {a, b, c})
    {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Splits along the diagonal from a to c. The four corners should lie in one plane, or the halves
// get different normals.
void AddQuad(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d)
{
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}

// Angle 0 points along +x and a quarter turn along -z, so growing angles run counter-clockwise
// seen from above.
glm::vec3 Ring(float radius, float angle, float y)
{
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

} // namespace

Mesh MakeBox(const glm::vec3& size)
{
    Mesh m;
    const float x = size.x / 2, z = size.z / 2, h = size.y;
    const glm::vec3 p[8] = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z},
                            {-x, h, -z}, {x, h, -z}, {x, h, z}, {-x, h, z}};
    AddQuad(m, p[0], p[1], p[2], p[3]); // bottom
    AddQuad(m, p[4], p[7], p[6], p[5]); // top
    AddQuad(m, p[3], p[2], p[6], p[7]); // front (+z)
    AddQuad(m, p[1], p[0], p[4], p[5]); // back
    AddQuad(m, p[2], p[1], p[5], p[6]); // right
    AddQuad(m, p[0], p[3], p[7], p[4]); // left
    m.ComputeBounds();
    return m;
}

// A cylinder or cone standing on the ground; a zero top radius gives a cone.
Mesh MakeFrustum(float bottomRadius, float topRadius, float height, int sides)
{
    Mesh m;
    // At least three sides are needed to enclose a volume. Eight give steps of 45 degrees and,
    // with four triangles a side, a cylinder of 32 triangles.
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(sides);
    for (int i = 0; i < sides; ++i)
    {
        const float a0 = step * static_cast<float>(i), a1 = a0 + step;
        const glm::vec3 b0 = Ring(bottomRadius, a0, 0), b1 = Ring(bottomRadius, a1, 0);
        // A cone's upper points would all coincide, so each side is one triangle to the tip and
        // there is no top face.
        if (topRadius > 0)
        {
            const glm::vec3 t0 = Ring(topRadius, a0, height), t1 = Ring(topRadius, a1, height);
            AddQuad(m, b0, b1, t1, t0);
            AddTriangle(m, {0, height, 0}, t0, t1);
        }
        else
            AddTriangle(m, b0, b1, {0, height, 0});
        // b1 comes before b0, the reverse of the top face, to turn the normal downwards.
        AddTriangle(m, {0, 0, 0}, b1, b0);
    }
    m.ComputeBounds();
    return m;
}

Mesh MakeCylinder(float radius, float height, int sides)
{
    return MakeFrustum(radius, radius, height, sides);
}

Mesh MakeCone(float radius, float height, int sides)
{
    return MakeFrustum(radius, 0, height, sides);
}

Mesh MakeSphere(float radius, int rings, int segments)
{
    Mesh m;
    const float pi = std::numbers::pi_v<float>;
    // Ring 0 is the top pole at y = 2 * radius and the last ring the bottom pole at y = 0, as the
    // centre is raised by the radius.
    auto point = [&](int ring, int seg) {
        const float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * pi * static_cast<float>(seg) / static_cast<float>(segments);
        return glm::vec3(radius * std::sin(theta) * std::cos(phi), radius + radius * std::cos(theta),
                         -radius * std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            const glm::vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
            // In the first ring a and d are both the top pole, so only the other half of the quad
            // has an area.
            if (r != 0)
                AddTriangle(m, a, b, d);
            // In the last ring b and c meet at the bottom pole. With 8 rings and 12 segments this
            // leaves 12 * (2 * 8 - 2) = 168 triangles; a single ring would leave none.
            if (r != rings - 1)
                AddTriangle(m, b, c, d);
        }
    }
    m.ComputeBounds();
    return m;
}

Mesh MakeWedge(const glm::vec3& size)
{
    Mesh m;
    const float x = size.x / 2, z = size.z / 2, h = size.y;
    const glm::vec3 b0{-x, 0, -z}, b1{x, 0, -z}, b2{x, 0, z}, b3{-x, 0, z};
    const glm::vec3 t1{x, h, -z}, t2{x, h, z};
    AddQuad(m, b0, b1, b2, b3); // bottom
    AddQuad(m, b3, t2, t1, b0); // slope
    AddQuad(m, b2, b1, t1, t2); // high end
    // The two upright sides are triangles, since the ramp has no height at -x; for the same reason
    // there is no face at that end.
    AddTriangle(m, b3, b2, t2);
    AddTriangle(m, b1, b0, t1);
    m.ComputeBounds();
    return m;
}

// `part` must not be `mesh` itself, because its arrays are read while those of `mesh` grow.
void Append(Mesh& mesh, const Mesh& part, const glm::vec3& offset)
{
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const glm::vec3& p : part.positions)
        mesh.positions.push_back(p + offset);
    // Moving a part does not turn it, so its normals are copied unchanged.
    mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
    // Indices count from the part's own first vertex: appended to a box of 36 vertices, the part's
    // index 0 becomes 36.
    for (std::uint32_t i : part.indices)
        mesh.indices.push_back(base + i);
    mesh.ComputeBounds();
}

} // namespace vel::game
