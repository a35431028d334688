#pragma once

// Kinds carried by key where a handle cannot go (a drag and drop).
inline constexpr const char* KindMimeType = "application/x-velmor-kind";
// A prefab carried by its name inside the prefab folder.
inline constexpr const char* PrefabMimeType = "application/x-velmor-prefab";
