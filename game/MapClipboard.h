#pragma once

#include <string>
#include <vector>

#include "game/MapModel.h"

namespace vel::game
{

// Objects carried between maps as text: the map file format holding just
// those objects, so a paste works in another editor and the text reads.
std::string WriteObjectsText(const MapModel& map, const std::vector<ObjectId>& ids);

// Adds copies of the objects of `text` to `map` and returns their ids, in
// the text's order: new ids, the same kinds and transforms, names kept
// unless `map` has them (then the placement name). With `centreAt` (a
// ground point), the copies are moved as one across the ground so that the
// centre of their boxes stands over it, keeping their height above the
// ground. Throws zep::Error for text that is not a valid map, or copies
// that would leave the range a map holds; nothing is added then.
std::vector<ObjectId> PasteObjectsText(MapModel& map, const std::string& text, const glm::vec3* centreAt);

} // namespace vel::game
