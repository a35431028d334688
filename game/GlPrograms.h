#pragma once

namespace vel::game
{

// The engine's two shader programs, compiled and linked in the current
// context. Both take the uniform "viewProjection".
// Meshes: attributes 0 position, 1 normal, 2-5 the instance's model matrix,
// 6 the instance's colour; lit by a sun and the sky.
unsigned MakeMeshProgram();
// Lines and flat triangles: attributes 0 position, 1 colour.
unsigned MakeLineProgram();
// Objects far away as points: attributes 0 position, 1 the object's size,
// 2 colour; uniform "pixelScale" (pixels per world unit at depth 1) sizes
// each point like the object it stands for.
unsigned MakePointProgram();
// The ground grid: attribute 0 position on the ground; uniforms "fadeFrom"
// (a world point) and "fadeRadius" (world units) fade it with distance.
unsigned MakeGridProgram();

// The mesh program's vertex stage writing the instance colour's red
// unlit: the selection's mask.
unsigned MakeMaskProgram();
// A full-screen triangle (three vertices, no attributes) drawing the
// selection's outline from the mask in texture unit 0 ("mask").
unsigned MakeOutlineProgram();

} // namespace vel::game
