#pragma once

// Waypoints show as markers of one size on screen with their numbers, over
// everything, and their parameter as a ring on the ground: a waypoint never
// hides the props around it. Drawing and picking share the marker's shape.
#include <vector>

#include "game/Camera.h"
#include "game/MapModel.h"

namespace vel::game::markers
{

// The smallest marker's radius, in view points; numbers of more digits
// widen it.
inline constexpr float Radius = 10;

// The waypoint whose marker covers a view point (the nearest to the eye
// where markers overlap), or 0.
int Pick(const MapModel& map, const Camera& camera, const glm::vec2& point);

struct Look
{
    bool traceEditing = false;
    int editWayPoint = 0; // drawn emphasised
};

// The markers as flat triangles in normalised device coordinates (the
// flat program's 7 floats a vertex, drawn with an identity matrix).
void AddMarkers(std::vector<float>& triangles, const MapModel& map, const Camera& camera, const Look& look);
// The parameters' rings on the ground, as world lines.
void AddRings(std::vector<float>& lines, const MapModel& map, const Look& look);

} // namespace vel::game::markers
