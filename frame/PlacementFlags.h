#pragma once

#include "engine/Map.h"

// The object library's two placement switches, which the edit toolbar's
// RA and SA buttons toggle.
struct PlacementFlags
{
    bool m_bRandomAngle = false;
    bool m_bRandomSize = false;
};

// Gives a newly placed object the random size (0.7 to 1.3) and turn (up to
// 15 degrees about each axis) the switches ask for.
void ApplyRandomPlacement(vel::edit::IMapObject& object, const PlacementFlags& flags);
