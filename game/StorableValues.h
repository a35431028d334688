#pragma once

#include <optional>
#include <string>

#include "game/MapChanges.h"

namespace vel::game
{

// What a map holds is exactly what its file can hold: finite numbers and
// rotations of non-zero length. The reader, the model's setters, paste and
// merge all ask here, so the engine never holds a value its own reader
// would refuse.

// The rotation as stored: unit length as the reader makes it (a length
// within rounding of 1 keeps its exact digits); none for a rotation of zero
// or non-finite length.
std::optional<glm::quat> StorableRotation(const glm::quat& q);

// The transform as stored, or none with `why` naming the first value that
// cannot be stored ("position must be finite").
std::optional<Transform> StorableTransform(const Transform& t, std::string* why = nullptr);

bool IsFinite(const glm::vec3& v);

} // namespace vel::game
