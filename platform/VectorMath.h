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

} // namespace plat
