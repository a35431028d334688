#pragma once

// The names the editor's settings and data folders are kept under; the
// command-line tools use them to find the same folders (extensions).
namespace plat
{
inline constexpr const char* OrganizationName = "Velmor Map Editor";
inline constexpr const char* ApplicationName = "MapEditor";
} // namespace plat
