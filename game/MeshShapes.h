#pragma once

#include "game/Geometry.h"

namespace vel::game
{

// Procedural meshes for the built-in library, standing on the ground
// (y = 0) and centred on the vertical axis. Flat-shaded: every triangle has
// its own vertices.
Mesh MakeBox(const glm::vec3& size);
Mesh MakeFrustum(float bottomRadius, float topRadius, float height, int sides);
Mesh MakeCylinder(float radius, float height, int sides);
Mesh MakeCone(float radius, float height, int sides);
Mesh MakeSphere(float radius, int rings, int segments);
Mesh MakeWedge(const glm::vec3& size); // a ramp rising along +x

// Appends `part`, moved by `offset`, to `mesh`.
void Append(Mesh& mesh, const Mesh& part, const glm::vec3& offset);

} // namespace vel::game
