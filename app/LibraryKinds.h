#pragma once

// Kinds carried by key where a handle cannot go (a drag and drop).
inline constexpr const char* KindMimeType = "application/x-velmor-kind";
