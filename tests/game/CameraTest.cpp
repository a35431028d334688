// Framing and flying, on a world without a surface and a clock driven by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/World.h"
#include "platform/VirtualKeys.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;

namespace
{

constexpr int Width = 800, Height = 600;

struct Placed
{
    plat::Vector3 position;
    plat::Vector3 scale;
};

class CameraTest : public ::testing::Test
{
protected:
    CameraTest() : world({nullptr, Width, Height, false})
    {
        world.SetClock([this] { return now; });
        world.Initialize();
    }
    ~CameraTest() override { world.Shutdown(); }

    IMap& Map() { return *world.GetMap(); }
    game::Camera& Camera() { return world.GetCameraState(); }
    std::vector<unsigned> Place(const std::vector<Placed>& objects)
    {
        std::vector<unsigned> ids;
        for (const Placed& p : objects)
        {
            ObjHandle<IMapObject> o = Map().CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Crate"));
            o->SetPosition(p.position);
            o->SetScale(p.scale);
            ids.push_back(o->GetId());
        }
        return ids;
    }
    // Lets the clock run `seconds` in frames of 1/60 s.
    void Run(double seconds)
    {
        const double end = now + seconds;
        while (now < end - 1e-9)
        {
            now = std::min(now + 1.0 / 60, end);
            world.AdvanceCamera();
        }
    }
    void Press(UINT key, bool up = false) { world.Key(key, up ? 1 : 0, 0); }
    void RightButton(bool up)
    {
        const POINT p{400, 300};
        world.MouseButton(1, up ? 1 : 0, &p, false, false);
    }

    double now = 100;
    game::World world;
};

// The eight corners of a box as the camera shows them: all inside the view
// and between the near and far planes, and the share of the smaller side
// the box spans.
float ShowsWhole(const game::Camera& camera, const plat::Vector3& min, const plat::Vector3& max)
{
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int i = 0; i < 8; ++i)
    {
        const glm::vec3 corner(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
        const glm::vec3 at = camera.Project(corner);
        EXPECT_GE(at.x, -0.5f);
        EXPECT_LE(at.x, Width - 0.5f);
        EXPECT_GE(at.y, -0.5f);
        EXPECT_LE(at.y, Height - 0.5f);
        EXPECT_GT(at.z, 0.0f);
        EXPECT_LT(at.z, 1.0f);
        left = std::min(left, at.x);
        right = std::max(right, at.x);
        top = std::min(top, at.y);
        bottom = std::max(bottom, at.y);
    }
    return std::max(right - left, bottom - top) / std::min(Width, Height);
}

} // namespace

// Framing puts the box inside the view, filling a good part of it, in every
// camera, after a quarter second and not before.
TEST_F(CameraTest, FramingShowsTheBoxWhole)
{
    struct Case
    {
        std::string name;
        std::vector<Placed> objects;
    };
    const std::vector<Case> cases = {
        {"one small object", {{{30, 0, -20}, {0.5f, 0.5f, 0.5f}}}},
        {"a huge object", {{{0, 0, 0}, {3000, 200, 3000}}}},
        {"a set across the map", {{{-4000, 0, -4000}, {1, 1, 1}}, {{4000, 0, 3000}, {1, 1, 1}}, {{0, 50, 0}, {1, 1, 1}}}},
    };
    for (const int mode : {0, 3, 4})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + ", camera " + std::to_string(mode));
            Map().NewMap();
            world.SetCameraMode(mode);
            const std::vector<unsigned> ids = Place(c.objects);
            plat::Vector3 min, max;
            ASSERT_TRUE(Map().GetObjectsBounds(ids, min, max));
            const glm::vec3 startEye = Camera().Eye();
            world.FrameBox(min, max, 0.5f);
            EXPECT_TRUE(world.IsMoving()) << "frames go on from the start";
            Run(0.1);
            EXPECT_NE(Camera().Eye(), startEye) << "on its way";
            Run(0.2);
            EXPECT_FALSE(world.IsMoving());
            const float share = ShowsWhole(Camera(), min, max);
            EXPECT_GT(share, 0.25f) << "about half the view";
            EXPECT_LT(share, 0.95f);
        }
    }
}

// Frame All shows every object; on an empty map it heads for the view a
// new map starts with.
TEST_F(CameraTest, FrameAllShowsTheMapOrTheStartView)
{
    plat::Vector3 min, max;
    EXPECT_FALSE(Map().GetMapBounds(min, max));
    const glm::vec3 startEye = Camera().Eye();
    Camera().SetTarget({500, 0, 500});
    world.FrameBox({1, 1, 1}, {0, 0, 0}, 1);
    Run(0.3);
    EXPECT_EQ(Camera().Eye(), startEye);

    Place({{{-100, 0, 20}, {1, 1, 1}}, {{250, 0, -60}, {4, 4, 4}}});
    ASSERT_TRUE(Map().GetMapBounds(min, max));
    world.FrameBox(min, max, 1);
    Run(0.3);
    EXPECT_GT(ShowsWhole(Camera(), min, max), 0.5f);
}

// A camera moved by the user during a flight stays where the user put it.
TEST_F(CameraTest, TheUserTakesOverFromAFlight)
{
    world.FrameBox({100, 0, 100}, {101, 1, 101}, 0.5f);
    Run(0.1);
    const POINT p{10, 10};
    world.MouseWheel(&p, 120);
    const float distance = Camera().Distance();
    const glm::vec3 target = Camera().Target();
    Run(0.3);
    EXPECT_EQ(Camera().Distance(), distance);
    EXPECT_EQ(Camera().Target(), target);
}

// Each fly key moves the eye at the fly speed for as long as it is held;
// Shift moves four times as fast and the wheel changes the speed.
TEST_F(CameraTest, FlyKeysMoveAtTheFlySpeed)
{
    struct Case
    {
        UINT key;
        bool shift;
        int notches;
        glm::vec3 (*way)(const game::Camera&);
        float perSecond;
    };
    const auto forward = [](const game::Camera& c) { return c.Forward(); };
    const auto back = [](const game::Camera& c) { return -c.Forward(); };
    const auto right = [](const game::Camera& c) { return c.Right(); };
    const auto left = [](const game::Camera& c) { return -c.Right(); };
    const auto up = [](const game::Camera&) { return glm::vec3(0, 1, 0); };
    const auto down = [](const game::Camera&) { return glm::vec3(0, -1, 0); };
    const Case cases[] = {
        {'W', false, 0, forward, 10}, {'S', false, 0, back, 10}, {'D', false, 0, right, 10},
        {'A', false, 0, left, 10},    {'E', false, 0, up, 10},   {'Q', false, 0, down, 10},
        {'W', true, 0, forward, 40},  {'W', false, 1, forward, 12.5f}, {'W', false, -2, forward, 6.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + (c.shift ? " with Shift" : "") + ", wheel " +
                     std::to_string(c.notches));
        game::World fresh({nullptr, Width, Height, false});
        double clock = 0;
        fresh.SetClock([&] { return clock; });
        fresh.AdvanceCamera();
        const POINT p{400, 300};
        fresh.MouseButton(1, 0, &p, false, false);
        if (c.notches)
            fresh.MouseWheel(&p, 120 * c.notches);
        EXPECT_NEAR(fresh.GetFlySpeed(), 10 * std::pow(1.25f, c.notches), 1e-3);
        if (c.shift)
            fresh.Key(VK_SHIFT, 0, 0);
        const glm::vec3 eye = fresh.GetCameraState().Eye();
        const glm::vec3 way = c.way(fresh.GetCameraState());
        clock = 5; // a long pause before the key: not counted
        fresh.AdvanceCamera();
        EXPECT_TRUE(fresh.Key(c.key, 0, 0));
        for (int frame = 1; frame < 60; ++frame)
        {
            clock = 5 + frame / 60.0;
            fresh.AdvanceCamera();
        }
        clock = 6.005; // released a second after the press, between frames
        EXPECT_TRUE(fresh.Key(c.key, 1, 0));
        clock = 7;
        fresh.AdvanceCamera();
        const glm::vec3 moved = fresh.GetCameraState().Eye() - eye;
        EXPECT_NEAR(glm::length(moved), c.perSecond * 1.005f, 1e-3f * c.perSecond);
        EXPECT_GT(glm::dot(glm::normalize(moved), way), 0.999f);
        fresh.MouseButton(1, 1, &p, false, false);
    }
}

// A right drag without keys orbits the target; with a fly key held the
// mouse looks around from where the eye is. The flat cameras pan and take
// no fly keys.
TEST_F(CameraTest, RightDragOrbitsOrLooksAround)
{
    RightButton(false);
    const glm::vec3 target = Camera().Target(), eye = Camera().Eye();
    POINT p{450, 300};
    world.MouseMove(&p, false, false);
    EXPECT_EQ(Camera().Target(), target);
    EXPECT_NE(Camera().Eye(), eye);

    Press('D');
    const glm::vec3 eyeBefore = Camera().Eye();
    p = {500, 340};
    world.MouseMove(&p, false, false);
    EXPECT_LT(glm::length(Camera().Eye() - eyeBefore), 1e-3f);
    EXPECT_NE(Camera().Target(), target);
    Press('D', true);
    RightButton(true);

    world.SetCameraMode(3);
    RightButton(false);
    EXPECT_FALSE(world.IsFlying());
    EXPECT_FALSE(world.Key('W', 0, 0));
    const glm::vec3 topEye = Camera().Eye();
    Run(1);
    EXPECT_EQ(Camera().Eye(), topEye);
    RightButton(true);
}
