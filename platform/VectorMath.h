#pragma once

namespace plat
{

struct Vector3
{
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const Vector3&) const = default;
};

// Rotation quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quaternion
{
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    bool operator==(const Quaternion&) const = default;
};

// The rotation that first rolls about Z, then pitches about X, then yaws
// about Y; angles in radians. Y is up.
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);

struct YawPitchRoll
{
    float yaw = 0, pitch = 0, roll = 0; // radians
};

// The angles that QuaternionRotationYawPitchRoll turns back into the same
// rotation: pitch in [-pi/2, pi/2], yaw and roll in [-pi, pi]; at a pitch
// of +-90 degrees, where yaw and roll turn about one axis, roll is 0.
YawPitchRoll YawPitchRollOf(const Quaternion& rotation);

} // namespace plat
