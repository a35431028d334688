/*
 * Turns the two placement switches into a random uniform scale and rotation; a switch that is off
 * leaves that part of the object alone and draws no random number.
 */
#include "frame/PlacementFlags.h"

#include "platform/Rand.h"

namespace
{

// One draw of the 15-bit generator scaled to [-1, 1], both ends included.
float RandomUnit()
{
    const int r = plat::Rand();
    return static_cast<float>(2.0 * r / 32767.0 - 1.0);
}

} // namespace

void ApplyRandomPlacement(vel::edit::IMapObject& object, const PlacementFlags& flags)
{
    if (flags.m_bRandomSize)
    {
        const float k = RandomUnit() * 0.3f + 1;
        object.SetScale({k, k, k});
    }
    if (flags.m_bRandomAngle)
    {
        // Separate statements fix the draw order; function arguments would be evaluated in an
        // unspecified order.
        const float roll = RandomUnit() * 0.2617994f;
        const float pitch = RandomUnit() * 0.2617994f;
        const float yaw = RandomUnit() * 0.2617994f;
        object.SetRotation(plat::QuaternionRotationYawPitchRoll(yaw, pitch, roll));
    }
}
