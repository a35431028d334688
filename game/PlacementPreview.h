#pragma once

#include <string>

#include "game/MapChanges.h"

namespace vel::game
{

// The placement's object that follows the mouse: a kind and a transform the
// world draws, never a record of the map, so nothing that reads the map
// (files, counts, lists, picks, the clipboard) can meet it. Handles to it
// go dead once it ends.
struct PlacementPreview
{
    std::string kindKey;
    Transform transform;
    Aabb bounds; // the kind's, in its own space
    bool shown = false; // put under the cursor, or at a given point, yet
    bool alive = true;
};

} // namespace vel::game
