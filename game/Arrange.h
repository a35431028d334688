#pragma once

#include <vector>

#include "engine/Map.h"
#include "game/MapModel.h"

namespace vel::game
{

// IMap::TranslateObjects and ArrangeObjects on the model: each object that
// moves is one SetTransform. Returns how many moved.
std::size_t TranslateObjects(MapModel& map, const std::vector<ObjectId>& ids, const glm::vec3& offset);
std::size_t ArrangeObjects(MapModel& map, const std::vector<ObjectId>& ids, ObjectId primary,
                           edit::Arrangement how, int axis);

} // namespace vel::game
