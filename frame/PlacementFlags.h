#pragma once

// The object library's two placement switches, which the edit toolbar's
// RA and SA buttons toggle.
struct PlacementFlags
{
    bool m_bRandomAngle = false;
    bool m_bRandomSize = false;
};
