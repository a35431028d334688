#pragma once

// The settings that keep the 3D view's grid and the gizmo's switches from
// one start to the next.
namespace view_settings
{
inline constexpr const char* Grid = "View/grid";
inline constexpr const char* GridStep = "View/gridStep";
inline constexpr const char* Surfaces = "View/surfaces";
inline constexpr const char* AlignToNormal = "View/alignToNormal";
inline constexpr const char* LocalAxes = "View/localAxes";
} // namespace view_settings
