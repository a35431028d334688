#include "platform/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace plat
{

Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    // The product q(yaw about Y) * q(pitch about X) * q(roll about Z), written out.
    const float sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    return Quaternion{
        cy * sp * cr + sy * cp * sr,
        sy * cp * cr - cy * sp * sr,
        cy * cp * sr - sy * sp * cr,
        cy * cp * cr + sy * sp * sr,
    };
}

YawPitchRoll YawPitchRollOf(const Quaternion& q)
{
    // The rotation matrix is Ry(yaw) Rx(pitch) Rz(roll); its elements give
    // the angles back. Doubles keep the gimbal test and atan2 stable.
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = x * x + y * y + z * z + w * w;
    const double s = n > 0 ? 2 / n : 0;
    const double m12 = s * (y * z - w * x);  // -sin(pitch)
    const double m02 = s * (x * z + w * y);  // sin(yaw) cos(pitch)
    const double m22 = 1 - s * (x * x + y * y); // cos(yaw) cos(pitch)
    const double m10 = s * (x * y + w * z);  // cos(pitch) sin(roll)
    const double m11 = 1 - s * (x * x + z * z); // cos(pitch) cos(roll)
    YawPitchRoll angles;
    const double sinPitch = std::clamp(-m12, -1.0, 1.0);
    angles.pitch = static_cast<float>(std::asin(sinPitch));
    if (std::abs(sinPitch) < 0.9999999)
    {
        angles.yaw = static_cast<float>(std::atan2(m02, m22));
        angles.roll = static_cast<float>(std::atan2(m10, m11));
    }
    else
    {
        const double m00 = 1 - s * (y * y + z * z);
        const double m20 = s * (x * z - w * y);
        angles.yaw = static_cast<float>(std::atan2(-m20, m00));
        angles.roll = 0;
    }
    return angles;
}

} // namespace plat
