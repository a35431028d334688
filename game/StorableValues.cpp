/*
 * Checks numbers before they are stored: StorableTransform refuses at the first bad value, and
 * otherwise returns a copy in which only the rotation may differ.
 */
#include "game/StorableValues.h"

#include <cmath>

namespace vel::game
{

bool IsFinite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::optional<glm::quat> StorableRotation(const glm::quat& q)
{
    // Squares are summed in double, where even the largest float squared does not overflow.
    const double lengthSquared = static_cast<double>(q.w) * q.w + static_cast<double>(q.x) * q.x +
                                 static_cast<double>(q.y) * q.y + static_cast<double>(q.z) * q.z;
    // Written as a negated comparison so that NaN is refused too.
    if (!(lengthSquared > 1e-30) || !std::isfinite(lengthSquared))
        return std::nullopt;
    // Returning the value untouched keeps a stored rotation from drifting each time it passes
    // through here.
    if (std::abs(lengthSquared - 1) <= 1e-5)
        return q;
    const double length = std::sqrt(lengthSquared);
    return glm::quat(static_cast<float>(q.w / length), static_cast<float>(q.x / length),
                     static_cast<float>(q.y / length), static_cast<float>(q.z / length));
}

std::optional<Transform> StorableTransform(const Transform& t, std::string* why)
{
    auto refuse = [&](const char* reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!IsFinite(t.position))
        return refuse("position must be finite");
    if (!IsFinite(t.scale))
        return refuse("scale must be finite");
    const std::optional<glm::quat> rotation = StorableRotation(t.rotation);
    if (!rotation)
        return refuse("rotation must not be zero");
    Transform stored = t;
    stored.rotation = *rotation;
    return stored;
}

} // namespace vel::game
