// Placing and moving precisely: onto surfaces, onto corners, along an
// object's own axes, lined up, and nudged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/History.h"
#include "engine/Layers.h"
#include "game/World.h"
#include "platform/VirtualKeys.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;

namespace
{

glm::vec3 ToGlm(const plat::Vector3& v)
{
    return {v.x, v.y, v.z};
}

glm::quat ToGlm(const plat::Quaternion& q)
{
    return {q.w, q.x, q.y, q.z};
}

struct PlacementFixture : ::testing::Test
{
    PlacementFixture() : world(vel::CreateWorld({nullptr, 800, 600, false}, false)) { world->Initialize(); }
    ~PlacementFixture() override
    {
        world->Shutdown();
        vel::ReleaseWorld(world);
    }
    IMap& Map() { return *world->GetEdit()->GetMap(); }
    IManipulator& Gizmo() { return *world->GetEdit()->GetManipulator(); }
    game::IView& View() { return *world->GetView(); }
    game::Camera& Camera() { return static_cast<game::World*>(world)->GetCameraState(); }
    ObjHandle<ILibraryObject> Kind(const std::string& key)
    {
        return FindLibraryObject(*world->GetEdit()->GetLibrary(), key);
    }
    ObjHandle<IMapObject> Crate(const glm::vec3& at, const glm::vec3& scale = glm::vec3(1),
                                const glm::quat& turn = glm::quat(1, 0, 0, 0))
    {
        ObjHandle<IMapObject> o = Map().CreateObject(Kind("Props/Crate"));
        o->SetPosition({at.x, at.y, at.z});
        o->SetScale({scale.x, scale.y, scale.z});
        o->SetRotation({turn.x, turn.y, turn.z, turn.w});
        return o;
    }
    POINT PointAt(const glm::vec3& world)
    {
        const glm::vec3 p = Camera().Project(world);
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }
    // Where the ray through a point meets a plane.
    glm::vec3 OnPlane(const POINT& p, const glm::vec3& planePoint, const glm::vec3& normal)
    {
        const game::Ray ray = Camera().RayThrough(static_cast<float>(p.x), static_cast<float>(p.y));
        const float t = glm::dot(planePoint - ray.origin, normal) / glm::dot(ray.direction, normal);
        return ray.origin + ray.direction * t;
    }

    game::IWorld* world;
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The placement's object rests where the cursor meets a box's top: level
// and slanted, turned to the face or not; off the box it is on the ground,
// and with surfaces held off (Alt) it is on the ground under the box too.
TEST_F(PlacementFixture, PlacementRestsOnTheFaceUnderTheCursor)
{
    struct Case
    {
        float slant; // degrees about Z
        bool turn;   // to the surface's normal
    };
    const Case cases[] = {{0, false}, {0, true}, {30, false}, {30, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.slant << " degrees, turned " << c.turn);
        Map().NewMap();
        const glm::quat slant = glm::angleAxis(glm::radians(c.slant), glm::vec3(0, 0, 1));
        const glm::vec3 scale(6, 1, 6);
        Crate({0, 0, 0}, scale, slant);
        const ObjHandle<IMapObject> preview = Map().StartPlacementPreview(Kind("Props/Barrel"), nullptr);
        Gizmo().Attach(Map().CreateControl(preview, {}));
        Gizmo().SetMode(1);
        Gizmo().SetAlignToNormalOption(c.turn);

        const glm::vec3 normal = slant * glm::vec3(0, 1, 0);
        const glm::vec3 top = slant * glm::vec3(0, 1, 0); // the top face passes here
        POINT p = PointAt(slant * (glm::vec3(0.1f, 1, 0.15f) * scale));
        View().MouseMove(&p, false, false);
        ExpectNear(ToGlm(preview->GetPosition()), OnPlane(p, top, normal), 1e-3f);
        const glm::vec3 up = ToGlm(preview->GetRotation()) * glm::vec3(0, 1, 0);
        ExpectNear(up, c.turn ? normal : glm::vec3(0, 1, 0), 1e-4f);

        // Off the box: the ground, upright.
        p = PointAt({12, 0, 12});
        View().MouseMove(&p, false, false);
        ExpectNear(ToGlm(preview->GetPosition()), OnPlane(p, {0, 0, 0}, {0, 1, 0}), 1e-3f);
        ExpectNear(ToGlm(preview->GetRotation()) * glm::vec3(0, 1, 0), {0, 1, 0}, 1e-5f);

        // Held off: the ground under the box.
        Gizmo().SetSurfacesHeldOff(true);
        p = PointAt(slant * (glm::vec3(0.1f, 1, 0.15f) * scale));
        View().MouseMove(&p, false, false);
        EXPECT_EQ(preview->GetPosition().y, 0.0f);
        Gizmo().SetSurfacesHeldOff(false);
        Map().EndPlacementPreview();
    }
}

// With the magnet a level top snaps to the grid within its plane: the
// height stays the face's.
TEST_F(PlacementFixture, TheMagnetSnapsWithinTheSurfacesPlane)
{
    Crate({0, 0, 0}, {8, 1.5f, 8});
    const ObjHandle<IMapObject> preview = Map().StartPlacementPreview(Kind("Props/Barrel"), nullptr);
    Gizmo().Attach(Map().CreateControl(preview, {}));
    Gizmo().SetMode(1);
    Gizmo().SetMagnetOption(true);
    Gizmo().SetGridStep(0.5f);
    POINT p = PointAt({1.3f, 1.5f, -0.8f});
    View().MouseMove(&p, false, false);
    const glm::vec3 at = ToGlm(preview->GetPosition());
    EXPECT_EQ(at.y, 1.5f);
    EXPECT_EQ(at.x, std::round(at.x * 2) / 2);
    EXPECT_EQ(at.z, std::round(at.z * 2) / 2);
    plat::Vector3 rest{};
    ASSERT_TRUE(Gizmo().GetRestPoint(p, rest));
    EXPECT_EQ(ToGlm(rest), at);
}

// The move gizmo's centre carries a set over another object's top; the
// set's lowest point lands on it and the set keeps its layout.
TEST_F(PlacementFixture, TheCentreHandleRestsASetOnTheObjectUnderIt)
{
    Crate({0, 0, 0}, {10, 2, 10});
    const ObjHandle<IMapObject> a = Crate({20, 0.5f, 20}), b = Crate({22, 1.5f, 20});
    Gizmo().Attach(Map().CreateGroupControl({a->GetId(), b->GetId()}, a->GetId(), {}));
    Gizmo().SetMode(2);
    // The pivot is the centre of the two boxes: (21, 1.5, 20).
    POINT press = PointAt({21, 1.5f, 20});
    ASSERT_TRUE(View().MouseButton(0, 0, &press, false, false));
    POINT over = PointAt({1, 2, 1});
    View().MouseMove(&over, false, false);
    plat::Vector3 moved{};
    ASSERT_TRUE(Gizmo().GetDragOffset(moved));
    ASSERT_TRUE(View().MouseButton(0, 1, &over, false, false));
    EXPECT_FALSE(Gizmo().GetDragOffset(moved));
    EXPECT_NEAR(a->GetPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(b->GetPosition().y, 3.0f, 1e-4f);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 2.0f, 1e-4f);
    const glm::vec3 hit = OnPlane(over, {0, 2, 0}, {0, 1, 0});
    EXPECT_NEAR(a->GetPosition().x + 1, hit.x, 1e-3f);
    EXPECT_NEAR(a->GetPosition().z, hit.z, 1e-3f);
}

// Holding V, a moved crate's corner lands exactly on a corner of the crate
// under the cursor: the one nearest where the cursor meets it.
TEST_F(PlacementFixture, VertexSnapPutsACornerOnTheOtherObjectsCorner)
{
    const ObjHandle<IMapObject> still = Crate({6, 0, 0}, {2, 2, 2});
    const ObjHandle<IMapObject> moving = Crate({0, 0, 0});
    Gizmo().Attach(Map().CreateControl(moving, {}));
    Gizmo().SetMode(2);
    View().Key('V', 0, 0);
    POINT press = PointAt({0, 0, 0});
    ASSERT_TRUE(View().MouseButton(0, 0, &press, false, false));
    // Near the still crate's top corner (7, 2, 1).
    POINT over = PointAt({6.8f, 2, 0.8f});
    View().MouseMove(&over, false, false);
    View().MouseButton(0, 1, &over, false, false);
    View().Key('V', 1, 0);
    const glm::vec3 at = ToGlm(moving->GetPosition());
    ASSERT_NE(at, glm::vec3(0));
    bool cornerOnCorner = false;
    for (float x : {-0.5f, 0.5f})
        for (float y : {0.0f, 1.0f})
            for (float z : {-0.5f, 0.5f})
                cornerOnCorner |= glm::length(at + glm::vec3(x, y, z) - glm::vec3(7, 2, 1)) < 1e-5f;
    EXPECT_TRUE(cornerOnCorner) << at.x << " " << at.y << " " << at.z;

    // Released, a drag along X moves freely again.
    const float size = Camera().WorldPerPoint(at) * 90;
    press = PointAt(at + glm::vec3(size * 0.7f, 0, 0));
    ASSERT_TRUE(View().MouseButton(0, 0, &press, false, false));
    POINT beside = PointAt(at + glm::vec3(size * 0.7f + 0.3f, 0, 0));
    View().MouseMove(&beside, false, false);
    View().MouseButton(0, 1, &beside, false, false);
    EXPECT_NEAR(moving->GetPosition().x, at.x + 0.3f, 0.05f);
    EXPECT_EQ(moving->GetPosition().y, at.y);
    EXPECT_EQ(moving->GetPosition().z, at.z);
}

// With local axes a turned crate's X arrow runs along its own X; with the
// magnet the distance moved is whole steps, and the move stays on that axis.
TEST_F(PlacementFixture, LocalAxesMoveATurnedObjectAlongItsOwnAxis)
{
    const glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    const ObjHandle<IMapObject> crate = Crate({0, 0, 0}, glm::vec3(1), turn);
    Gizmo().Attach(Map().CreateControl(crate, {}));
    Gizmo().SetMode(2);
    Gizmo().SetLocalAxesOption(true);
    Gizmo().SetMagnetOption(true);
    const glm::vec3 ownX = turn * glm::vec3(1, 0, 0);
    const float size = Camera().WorldPerPoint({0, 0, 0}) * 90;
    POINT press = PointAt(ownX * (size * 0.7f));
    ASSERT_TRUE(View().MouseButton(0, 0, &press, false, false));
    POINT to = PointAt(ownX * (size * 0.7f + 2.3f));
    View().MouseMove(&to, false, false);
    View().MouseButton(0, 1, &to, false, false);
    const glm::vec3 moved = ToGlm(crate->GetPosition());
    EXPECT_NEAR(glm::length(moved), 2.0f, 1e-4f);
    ExpectNear(glm::normalize(moved), ownX, 1e-4f);

    // Turning about its own Y with local axes keeps it upright.
    Gizmo().SetMode(3);
    Gizmo().SetMagnetOption(false);
    Gizmo().Attach(Map().CreateControl(crate, {}));
    const glm::vec3 centre = moved;
    POINT ring = PointAt(centre + ownX * size);
    ASSERT_TRUE(View().MouseButton(0, 0, &ring, false, false));
    POINT along = PointAt(centre + glm::angleAxis(0.5f, glm::vec3(0, 1, 0)) * ownX * size);
    View().MouseMove(&along, false, false);
    View().MouseButton(0, 1, &along, false, false);
    ExpectNear(ToGlm(crate->GetRotation()) * glm::vec3(0, 1, 0), {0, 1, 0}, 1e-4f);
    EXPECT_GT(std::abs(glm::angle(ToGlm(crate->GetRotation())) - glm::radians(30.0f)), 0.1f);
}

// Align, Distribute and Drop to Surface against positions worked out by
// hand. A: unit crate at the origin (primary); B: scale 2 at (3, 2, 1), box
// x 2..4, y 2..4, z 0..2; C: unit at (3, 9, 1) above B, box x 2.5..3.5,
// y 9..10, z 0.5..1.5.
TEST_F(PlacementFixture, ArrangementsMatchHandWorkedPositions)
{
    struct Case
    {
        Arrangement how;
        int axis;
        unsigned moved;
        glm::vec3 b, c; // A never moves
    };
    const Case cases[] = {
        {Arrangement::AlignMin, 0, 2, {0.5f, 2, 1}, {0, 9, 1}},
        {Arrangement::AlignCentre, 1, 2, {3, -0.5f, 1}, {3, 0, 1}},
        {Arrangement::AlignMax, 2, 2, {3, 2, -0.5f}, {3, 9, 0}},
        {Arrangement::Distribute, 1, 1, {3, 4, 1}, {3, 9, 1}},      // centres 0.5, 5, 9.5
        {Arrangement::DropToSurface, 0, 2, {3, 0, 1}, {3, 2, 1}},   // C lands on B once B has landed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.how));
        Map().NewMap();
        const ObjHandle<IMapObject> a = Crate({0, 0, 0}), b = Crate({3, 2, 1}, glm::vec3(2)), cc = Crate({3, 9, 1});
        const std::vector<unsigned> ids = {a->GetId(), b->GetId(), cc->GetId()};
        EXPECT_EQ(Map().ArrangeObjects(ids, a->GetId(), c.how, c.axis), c.moved);
        EXPECT_EQ(ToGlm(a->GetPosition()), glm::vec3(0));
        ExpectNear(ToGlm(b->GetPosition()), c.b, 1e-5f);
        ExpectNear(ToGlm(cc->GetPosition()), c.c, 1e-5f);
    }

    // Locked objects stay; two objects are not distributed; a dropped
    // object resting already does not move.
    Map().NewMap();
    const ObjHandle<IMapObject> a = Crate({0, 0, 0}), b = Crate({3, 2, 1}, glm::vec3(2));
    Map().GetLayers()->SetObjectsLocked({b->GetId()}, true);
    EXPECT_EQ(Map().ArrangeObjects({a->GetId(), b->GetId()}, a->GetId(), Arrangement::AlignMin, 0), 0u);
    EXPECT_EQ(Map().ArrangeObjects({a->GetId(), b->GetId()}, a->GetId(), Arrangement::DropToSurface, 0), 0u);
    Map().GetLayers()->SetObjectsLocked({b->GetId()}, false);
    EXPECT_EQ(Map().ArrangeObjects({a->GetId(), b->GetId()}, a->GetId(), Arrangement::Distribute, 0), 0u);

    // Turned to a slope and resting on it, a crate stays; one above it
    // falls onto it and then stays too.
    Map().NewMap();
    const glm::quat slant = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    Crate({0, 0, 0}, {6, 1, 6}, slant);
    const glm::vec3 onTop = slant * glm::vec3(0, 1, 0);
    const ObjHandle<IMapObject> resting = Crate(onTop, glm::vec3(1), slant);
    const ObjHandle<IMapObject> above = Crate(onTop + glm::vec3(0, 3, 0), glm::vec3(1), slant);
    EXPECT_EQ(Map().ArrangeObjects({resting->GetId()}, 0, Arrangement::DropToSurface, 0), 0u);
    EXPECT_EQ(ToGlm(resting->GetPosition()), onTop);
    EXPECT_EQ(Map().ArrangeObjects({above->GetId()}, 0, Arrangement::DropToSurface, 0), 1u);
    EXPECT_LT(above->GetPosition().y, onTop.y + 3);
    EXPECT_GT(above->GetPosition().y, onTop.y + 0.5f) << "it lands on the resting crate";
    EXPECT_EQ(Map().ArrangeObjects({above->GetId()}, 0, Arrangement::DropToSurface, 0), 0u);
}

// A held key's repeats continue one step: one undo takes every nudge back;
// another name, an undo between or a step in between start a new one.
TEST_F(PlacementFixture, ContinuedStepsMergeUntilSomethingElseComesBetween)
{
    IHistory& history = *world->GetEdit()->GetHistory();
    const ObjHandle<IMapObject> crate = Crate({0, 0, 0});
    history.Clear();
    const auto nudge = [&](float x) {
        history.ContinueStep("Nudge");
        Map().TranslateObjects({crate->GetId()}, {x, 0, 0});
        history.CloseStep();
    };
    nudge(1);
    nudge(1);
    nudge(1);
    EXPECT_EQ(history.GetUndoCount(), 1);
    EXPECT_EQ(crate->GetPosition().x, 3.0f);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(crate->GetPosition().x, 0.0f);
    nudge(1); // after an undo: a new step, the redo goes
    EXPECT_EQ(history.GetUndoCount(), 1);
    EXPECT_EQ(history.GetRedoCount(), 0);
    crate->SetName("Box"); // a step of its own
    nudge(1);
    EXPECT_EQ(history.GetUndoCount(), 3);
    nudge(-1); // back where it began: the step changes nothing and goes
    EXPECT_EQ(history.GetUndoCount(), 2);
    EXPECT_EQ(crate->GetPosition().x, 1.0f);
    // A state saved inside the run is left by the next repeat.
    nudge(1);
    history.MarkClean(history.GetState());
    nudge(1);
    EXPECT_FALSE(history.IsClean());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(crate->GetPosition().x, 1.0f);
}

} // namespace
