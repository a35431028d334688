#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/Rand.h"
#include "platform/Types.h"
#include "platform/VectorMath.h"
#include "platform/VirtualKeys.h"

namespace
{

TEST(Rand15, ReproducesTheClassicRuntimeSequence)
{
    plat::Rand15 generator;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected)
        EXPECT_EQ(generator.Next(), value);
    for (int i = 0; i < 10000; ++i)
    {
        const int v = generator.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, plat::Rand15::Max);
    }
}

int Constant()
{
    return 1234;
}

TEST(Rand15, TheProcessSourceCanBeReplacedAndRestored)
{
    const plat::RandSource previous = plat::SetRandSource(&Constant);
    EXPECT_EQ(plat::Rand(), 1234);
    EXPECT_EQ(plat::SetRandSource(previous), &Constant);
    const int v = plat::Rand();
    EXPECT_GE(v, 0);
    EXPECT_LE(v, plat::Rand15::Max);
}

void ExpectQuaternion(const plat::Quaternion& q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
    EXPECT_NEAR(q.w, w, 1e-6f);
}

TEST(Quaternion, YawPitchRollAgainstHandComputedValues)
{
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    const float h = std::sqrt(0.5f);

    // Pure rotations: about Y, X and Z by the half angle.
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(0, 0, 0), 0, 0, 0, 1);
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(quarter, 0, 0), 0, h, 0, h);
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(0, quarter, 0), h, 0, 0, h);
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(0, 0, quarter), 0, 0, h, h);
    const float a = 0.3f;
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(a, 0, 0), 0, std::sin(a / 2), 0, std::cos(a / 2));

    // Mixed: yaw and pitch of 90 degrees each.
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(quarter, quarter, 0), 0.5f, 0.5f, -0.5f, 0.5f);

    // Roll, then pitch, then yaw, all 90 degrees: X stays X and Y goes to
    // Z, so the whole is 90 degrees about X.
    ExpectQuaternion(plat::QuaternionRotationYawPitchRoll(quarter, quarter, quarter), h, 0, 0, h);
}

// Angles to a quaternion and back give the same rotation, the gimbal edge
// (pitch +-90 degrees) included, and the same angles where they are unique.
TEST(Quaternion, YawPitchRollRoundTrip)
{
    const float deg = 3.14159265f / 180;
    struct Case
    {
        float yaw, pitch, roll;
        bool unique; // away from the gimbal edge the angles come back as they were
    };
    const Case cases[] = {{0, 0, 0, true},     {30, 0, 0, true},    {0, 45, 0, true},   {0, 0, -60, true},
                          {10, 20, 30, true},  {-170, 80, 170, true}, {120, -45, 15, true},
                          {0, 90, 0, false},   {40, 90, 25, false},  {-30, -90, 60, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        const plat::Quaternion q = plat::QuaternionRotationYawPitchRoll(c.yaw * deg, c.pitch * deg, c.roll * deg);
        const plat::YawPitchRoll a = plat::YawPitchRollOf(q);
        if (c.unique)
        {
            EXPECT_NEAR(a.yaw / deg, c.yaw, 1e-3);
            EXPECT_NEAR(a.pitch / deg, c.pitch, 1e-3);
            EXPECT_NEAR(a.roll / deg, c.roll, 1e-3);
        }
        const plat::Quaternion back = plat::QuaternionRotationYawPitchRoll(a.yaw, a.pitch, a.roll);
        // The same rotation: q or -q.
        const float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
        EXPECT_NEAR(std::abs(dot), 1.0f, 1e-5f);
    }
}

TEST(Platform, KeyCodesAndPoints)
{
    EXPECT_EQ(VK_DELETE, 46u);
    EXPECT_EQ(VK_ESCAPE, 27u);
    EXPECT_EQ(MK_SHIFT, 4u);
    EXPECT_EQ(MK_CONTROL, 8u);
    const CPoint p(3, -4);
    const POINT& base = p;
    EXPECT_EQ(base.x, 3);
    EXPECT_EQ(base.y, -4);
    EXPECT_EQ(CPoint(base), p);
}

} // namespace
