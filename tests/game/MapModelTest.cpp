/*
 * Checks library lookup, map objects, waypoints, picking and the gizmo on a live edit world, then
 * grid snapping and the id index on their own. Each test on the world starts with a fresh one,
 * places kinds from the library in its map and acts on them by calls or by mouse and key events.
 * The points for those events come from projecting world positions through the world's own camera,
 * so they follow its view. A drag is a press on a handle followed by a move, and a release or
 * Escape ends it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "game/ObjectIndex.h"
#include "game/World.h"
#include "platform/VirtualKeys.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;

namespace
{

struct WorldFixture : ::testing::Test
{
    // A new fixture is built for every test, so names and waypoint numbers start from one each
    // time. The world is initialized here because the helpers below reach straight into its edit
    // part.
    WorldFixture() : world(vel::CreateWorld({nullptr, 800, 600, false}, false)) { world->Initialize(); }
    ~WorldFixture() override
    {
        // Shutdown pairs with Initialize and has to come first, as the pointer is of no use after
        // the release.
        world->Shutdown();
        vel::ReleaseWorld(world);
    }
    IMap& Map() { return *world->GetEdit()->GetMap(); }
    ITrace& Trace() { return *Map().GetTrace(); }

    // The key is the path through the library, with a subgroup where there is one: "Props/Crate"
    // or "Nature/Stones/Boulder".
    ObjHandle<ILibraryObject> Kind(const std::string& key)
    {
        return FindLibraryObject(*world->GetEdit()->GetLibrary(), key);
    }

    std::vector<std::string> Names(int group)
    {
        std::vector<std::string> names;
        // GetNextObject moves the handle it is given and leaves it empty after the last object,
        // which ends the loop.
        for (ObjHandle<IMapObject> o = Map().GetFirstObject(group); o; Map().GetNextObject(group, o))
            names.push_back(o->GetName());
        return names;
    }

    game::IWorld* world;
};

TEST_F(WorldFixture, LibraryHasGroupsSubgroupsAndEnoughObjects)
{
    ILibrary& lib = *world->GetEdit()->GetLibrary();
    ASSERT_GE(lib.GetGroupCount(), 4u);
    EXPECT_EQ(lib.GetGroup(0)->GetName(), "Buildings");
    EXPECT_FALSE(lib.GetGroup(static_cast<int>(lib.GetGroupCount()))) << "past the end is empty";
    int objects = 0, subgroups = 0;
    for (unsigned g = 0; g < lib.GetGroupCount(); ++g)
    {
        ObjHandle<ILibraryGroup> group = lib.GetGroup(static_cast<int>(g));
        for (ObjHandle<ILibraryObject> o = group->GetFirstObject(); o; group->GetNextObject(o))
            ++objects;
        // Objects directly in a group were counted above; this adds those of its subgroups, one
        // level deep. The subgroup counter goes up in the loop header, once for each subgroup
        // passed.
        for (ObjHandle<ILibraryGroup> s = group->GetFirstSubgroup(); s; group->GetNextSubgroup(s), ++subgroups)
            for (ObjHandle<ILibraryObject> o = s->GetFirstObject(); o; s->GetNextObject(o))
                ++objects;
    }
    EXPECT_GE(objects, 16);
    EXPECT_GE(subgroups, 3);
    EXPECT_EQ(Kind("Nature/Stones/Boulder")->GetMapGroup(), 1);
}

TEST_F(WorldFixture, ObjectsAreNamedPerKindListedInCreationOrderAndDeletedAtOnce)
{
    const auto crate = Kind("Props/Crate");
    const auto barrel = Kind("Props/Barrel");
    const unsigned long long before = Map().GetRevision();
    auto c1 = Map().CreateObject(crate);
    auto b1 = Map().CreateObject(barrel);
    auto c2 = Map().CreateObject(crate);
    EXPECT_GT(Map().GetRevision(), before);
    const int props = crate->GetMapGroup();
    // Numbers run separately for each kind, so the second crate is "Crate 2" although a barrel was
    // made between the two. The list itself keeps the order of creation.
    EXPECT_EQ(Names(props), (std::vector<std::string>{"Crate 1", "Barrel 1", "Crate 2"}));
    EXPECT_EQ(Map().GetGroupName(props), "Props");

    Map().DeleteObject(b1);
    // Deleting the barrel leaves the names of the others as they were.
    EXPECT_EQ(Names(props), (std::vector<std::string>{"Crate 1", "Crate 2"}));
    // A handle on a deleted object stays harmless.
    EXPECT_EQ(b1->GetName(), "");
    b1->SetPosition({1, 2, 3});
    Map().DeleteObject(b1);
    EXPECT_FALSE(Map().CreateControl(b1, {}));

    // Identity, not pointers.
    auto first = Map().GetFirstObject(props);
    // Two handles on one map object may hold different pointers, so whether they mean the same
    // object has to be asked of IsSameObject.
    EXPECT_NE(first.Get(), c1.Get());
    EXPECT_TRUE(vel::IsSameObject(first, c1));
    EXPECT_FALSE(vel::IsSameObject(first, c2));
    EXPECT_TRUE(vel::IsSameObject(c1->GetLibraryObject(), crate));

    // A cursor past the end, or on an object of another group, ends the walk.
    auto last = c2;
    Map().GetNextObject(props, last);
    EXPECT_FALSE(last);
    auto wrongGroup = c1;
    Map().GetNextObject(props + 1, wrongGroup);
    EXPECT_FALSE(wrongGroup);
    EXPECT_FALSE(Map().GetFirstObject(-1));
    EXPECT_FALSE(Map().GetFirstObject(Map().GetGroupCount()));
}

TEST_F(WorldFixture, WayPointsAreNumberedOnceAndPathsUseThem)
{
    auto w1 = Trace().AddWayPoint();
    auto w2 = Trace().AddWayPoint();
    EXPECT_EQ(w1->GetNumber(), 1);
    EXPECT_EQ(w2->GetNumber(), 2);
    Trace().DeleteWayPoint(w2);
    // Number 2 is free again by now but is not given out a second time, so the next waypoint is 3.
    // The walk at the end of the test expects 1 and 3.
    EXPECT_EQ(Trace().AddWayPoint()->GetNumber(), 3);

    auto path = Trace().AddPath();
    Trace().SetEditPath(path);
    // Choosing a path for editing adds no node to it, so the waypoint counts as used only after
    // the click below.
    EXPECT_FALSE(w1->IsUsedByPath());
    // Shift + click on the waypoint while trace editing appends a node.
    Trace().SetTraceEditing(true);
    w1->SetParameter(7);
    const auto& camera = static_cast<game::World*>(world)->GetCameraState();
    const glm::vec3 at = camera.Project({0, 0, 0});
    POINT p{static_cast<int>(at.x), static_cast<int>(at.y)};
    EXPECT_TRUE(world->GetView()->MouseButton(0, 0, &p, true, false));
    // The lines that follow go through this node, so the test stops here if the click added none.
    ASSERT_TRUE(path->GetFirstNode());
    EXPECT_EQ(path->GetFirstNode()->GetWayPoint()->GetNumber(), 1);
    EXPECT_TRUE(w1->IsUsedByPath());
    // The node just added also becomes the one being edited.
    EXPECT_TRUE(vel::IsSameObject(Trace().GetEditNode(), path->GetFirstNode()));

    // Reset lets go of the edited path and node but deletes no waypoints, as the walk below shows.
    Trace().Reset();
    EXPECT_FALSE(Trace().GetEditPath());
    EXPECT_FALSE(Trace().GetEditNode());

    std::vector<int> numbers;
    for (auto w = Trace().GetFirstWayPoint(); w; Trace().GetNextWayPoint(w))
        numbers.push_back(w->GetNumber());
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
}

TEST_F(WorldFixture, GizmoConsumesOnlyPressesOnItsHandlesAndEscapeRestores)
{
    auto crate = Map().CreateObject(Kind("Props/Crate"));
    crate->SetPosition({0, 0, 0});
    IManipulator& m = *world->GetEdit()->GetManipulator();
    m.Attach(Map().CreateControl(crate, {}));
    m.SetMode(2);
    auto& camera = static_cast<game::World*>(world)->GetCameraState();
    // The length of 90 screen points in world units, measured at the crate. Distances based on it
    // hit the same spot of the gizmo however near the camera is.
    const float size = camera.WorldPerPoint({0, 0, 0}) * 90;
    const glm::vec3 onX = camera.Project({size * 0.7f, 0, 0});
    // Three times that length along both X and Z is well clear of the handles, so the press there
    // must be left to others.
    const glm::vec3 farAway = camera.Project({size * 3, 0, size * 3});
    game::IView& view = *world->GetView();

    POINT miss{static_cast<int>(farAway.x), static_cast<int>(farAway.y)};
    EXPECT_FALSE(view.MouseButton(0, 0, &miss, false, false));

    // Rounding to the nearest point, where a plain cast would cut off the fraction, keeps the
    // press as close to the arrow as whole points allow.
    POINT press{static_cast<int>(std::lround(onX.x)), static_cast<int>(std::lround(onX.y))};
    ASSERT_TRUE(view.MouseButton(0, 0, &press, false, false));
    const glm::vec3 target = camera.Project({size * 0.7f + 2.4f, 0, 0});
    POINT to{static_cast<int>(std::lround(target.x)), static_cast<int>(std::lround(target.y))};
    EXPECT_TRUE(view.MouseMove(&to, false, false));
    // The pointer moves in whole points, so x is only near 2.4. Z must hardly change, since the
    // drag follows the X arrow.
    EXPECT_NEAR(crate->GetPosition().x, 2.4f, 0.2f);
    EXPECT_NEAR(crate->GetPosition().z, 0.0f, 1e-4f);
    // During a drag Escape is consumed and puts the crate back at 0. Once the drag is over, the
    // same key is no longer taken.
    EXPECT_TRUE(view.Key(VK_ESCAPE, 0, 0));
    EXPECT_EQ(crate->GetPosition().x, 0.0f);
    EXPECT_FALSE(view.Key(VK_ESCAPE, 0, 0));
    EXPECT_FALSE(view.Key(VK_DELETE, 0, 0));

    // With the magnet, the same drag lands on the grid.
    m.SetMagnetOption(true);
    // The first press point still fits because Escape has brought the crate, and the gizmo with
    // it, back to the start.
    ASSERT_TRUE(view.MouseButton(0, 0, &press, false, false));
    view.MouseMove(&to, false, false);
    EXPECT_EQ(crate->GetPosition().x, 2.0f);
    EXPECT_TRUE(view.MouseButton(0, 1, &to, false, false));
    // The release before this one ended the drag, so a second has nothing to end and is not
    // consumed.
    EXPECT_FALSE(view.MouseButton(0, 1, &to, false, false));
}

// With the magnet, a drag along one axis snaps that axis alone: the others
// keep their exact values.
TEST_F(WorldFixture, TheMagnetSnapsOnlyTheAxesAGestureMoves)
{
    auto crate = Map().CreateObject(Kind("Props/Crate"));
    // Y and Z start off the whole-number grid, and the scale below is no multiple of a tenth, so
    // snapping an axis by mistake would change its value.
    const glm::vec3 start(0, 0.3f, 0.5f);
    crate->SetPosition({start.x, start.y, start.z});
    crate->SetScale({1.23f, 1.23f, 1.23f});
    IManipulator& m = *world->GetEdit()->GetManipulator();
    m.Attach(Map().CreateControl(crate, {}));
    m.SetMagnetOption(true);
    auto& camera = static_cast<game::World*>(world)->GetCameraState();
    const float size = camera.WorldPerPoint(start) * 90;
    auto point = [&](const glm::vec3& p) {
        const glm::vec3 at = camera.Project(p);
        return POINT{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
    };
    game::IView& view = *world->GetView();

    // Moving along X by its arrow: with the step of 1, then of a quarter.
    m.SetMode(2);
    const struct
    {
        float step;
        glm::vec3 from;
        float by, x;
    } moves[] = {{1, start, 2.4f, 2.0f}, {0.25f, {2, 0.3f, 0.5f}, 0.55f, 2.5f}};
    POINT press, to;
    for (const auto& move : moves)
    {
        m.SetGridStep(move.step);
        press = point(move.from + glm::vec3(size * 0.7f, 0, 0));
        ASSERT_TRUE(view.MouseButton(0, 0, &press, false, false));
        to = point(move.from + glm::vec3(size * 0.7f + move.by, 0, 0));
        view.MouseMove(&to, false, false);
        ASSERT_TRUE(view.MouseButton(0, 1, &to, false, false));
        EXPECT_EQ(crate->GetPosition().x, move.x);
        EXPECT_EQ(crate->GetPosition().y, 0.3f);
        EXPECT_EQ(crate->GetPosition().z, 0.5f);
    }
    m.SetGridStep(1);

    // Scaling along X, from its knob.
    const plat::Vector3 p = crate->GetPosition();
    const glm::vec3 at(p.x, p.y, p.z);
    m.SetMode(4);
    // The scale knob is at the full length of the axis, while the arrow was pressed at 0.7 of it.
    press = point(at + glm::vec3(size, 0, 0));
    ASSERT_TRUE(view.MouseButton(0, 0, &press, false, false));
    to = point(at + glm::vec3(size * 1.5f, 0, 0));
    view.MouseMove(&to, false, false);
    ASSERT_TRUE(view.MouseButton(0, 1, &to, false, false));
    const plat::Vector3 scale = crate->GetScale();
    // Shows that the drag did scale the crate; without this check, a drag that missed the knob
    // would go unnoticed on the other two axes.
    EXPECT_NE(scale.x, 1.23f);
    EXPECT_NEAR(scale.x * 10, std::round(scale.x * 10), 1e-4f) << "snapped to a tenth";
    EXPECT_EQ(scale.y, 1.23f);
    EXPECT_EQ(scale.z, 1.23f);
}

TEST_F(WorldFixture, AKindIsOneObjectWhileAnyoneHoldsIt)
{
    ObjHandle<ILibraryObject> crate = Kind("Props/Crate");
    // Unlike handles on map objects, those on a kind can be compared by pointer, as long as some
    // handle, here crate, keeps the kind alive.
    EXPECT_EQ(Kind("Props/Crate").Get(), crate.Get());
    ObjHandle<IMapObject> placed = Map().CreateObject(crate);
    EXPECT_EQ(placed->GetLibraryObject().Get(), crate.Get());
    EXPECT_NE(Kind("Props/Barrel").Get(), crate.Get());
}

TEST_F(WorldFixture, PickReturnsTheNearestObjectUnderThePoint)
{
    // Seen from above: a crate standing on top of a tower hides the tower.
    world->GetCamera()->SetCameraMode(3);
    auto tower = Map().CreateObject(Kind("Buildings/Tower"));
    auto crate = Map().CreateObject(Kind("Props/Crate"));
    crate->SetPosition({0, 8, 0});
    auto& camera = static_cast<game::World*>(world)->GetCameraState();
    // The aim is half a unit above the crate's base at height 8, so the line of sight meets the
    // crate before the tower.
    const glm::vec3 at = camera.Project({0, 8.5f, 0});
    POINT p{static_cast<int>(at.x), static_cast<int>(at.y)};
    EXPECT_TRUE(vel::IsSameObject(Map().PickObject(&p), crate));
    Map().DeleteObject(crate);
    // With the crate gone the same point finds the tower, which proves that the tower was under
    // the point all along.
    EXPECT_TRUE(vel::IsSameObject(Map().PickObject(&p), tower));
    POINT outside{2, 2};
    EXPECT_FALSE(Map().PickObject(&outside));
}

TEST(Snapping, MagnetGrids)
{
    // The step asked for, the one taken, and a position snapped with it.
    struct Case
    {
        float asked, taken;
        glm::vec3 position, snapped;
    };
    // Each coordinate goes to its nearest multiple of the step taken: with 0.25, 2.55 is 10.2
    // steps and becomes 2.5; with 64, -100 is about -1.56 steps and becomes -128. A step of 3,
    // midway between 2 and 4, is taken as 4.
    const Case cases[] = {
        {1, 1, {1.4f, -0.6f, 2.5f}, {1, -1, 3}},
        {0.25f, 0.25f, {1.4f, -0.6f, 2.55f}, {1.5f, -0.5f, 2.5f}},
        {64, 64, {40, 10, -100}, {64, 0, -128}},
        {0.1f, 0.125f, {0.3f, 0, 0}, {0.25f, 0, 0}},     // the nearest power of two
        {3, 4, {5, 0, 0}, {4, 0, 0}},
        {1000, 64, {0, 0, 0}, {0, 0, 0}},               // into range
        {0.01f, 0.125f, {0, 0, 0}, {0, 0, 0}},
        {0, 0.125f, {0, 0, 0}, {0, 0, 0}},              // refused: the step before stays
        {-2, 0.125f, {0, 0, 0}, {0, 0, 0}},
        {std::nanf(""), 0.125f, {0, 0, 0}, {0, 0, 0}},
    };
    // One manipulator serves all the rows, so their order matters: the refused steps at the end
    // keep the 0.125 left by the row before them.
    game::Manipulator m;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        m.SetGridStep(c.asked);
        EXPECT_EQ(m.GridStep(), c.taken);
        EXPECT_EQ(m.SnapPosition(c.position), c.snapped);
    }
    // Angles snap to multiples of 15 degrees, so the border is at 22.5: 22 goes down to 15 and 23
    // up to 30.
    EXPECT_NEAR(game::Manipulator::SnapAngle(glm::radians(22.0f)), glm::radians(15.0f), 1e-6);
    EXPECT_NEAR(game::Manipulator::SnapAngle(glm::radians(23.0f)), glm::radians(30.0f), 1e-6);
    // Scales snap to tenths, but 0.01 becomes 0.1 and not 0, which would flatten the object.
    const glm::vec3 s = game::Manipulator::SnapScale({1.26f, 0.01f, 2.0f});
    EXPECT_NEAR(s.x, 1.3f, 1e-6);
    EXPECT_NEAR(s.y, 0.1f, 1e-6);
}

} // namespace

// The index from id to slot: ids near the count in its array, far ones in
// its hash map, and an id taken into the hash map still found once the
// array has grown past it.
TEST(ObjectIndexTest, FindsEveryIdWhereverItIsKept)
{
    using game::NoSlot;
    using game::ObjectId;
    using game::ObjectIndex;
    ObjectIndex index;
    // A plain std::map takes the same inserts and erasures and serves as the reference for size,
    // lookups and listing.
    std::map<ObjectId, std::uint32_t> expected;
    const auto insert = [&](ObjectId id, std::uint32_t slot) {
        ASSERT_FALSE(index.Contains(id));
        index.Insert(id, slot);
        expected[id] = slot;
    };
    insert(4000000000u, 0);
    insert(200000, 1); // beyond the array's bound for so few objects
    // The slot is the id plus 10, so an index that handed back the id itself would be caught.
    for (ObjectId id = 1; id <= 150000; ++id)
        insert(id, id + 10);
    insert(200001, 2); // the array reaches here by now
    index.Erase(77);
    expected.erase(77);
    index.Erase(200000);
    expected.erase(200000);
    index.Erase(5); // twice: nothing more happens
    index.Erase(5);
    expected.erase(5);
    // 150,003 ids went in and three were erased, which leaves 150,000. The second erasure of 5
    // must not be counted.
    EXPECT_EQ(index.Size(), expected.size());
    for (const auto& [id, slot] : expected)
        EXPECT_EQ(index.Find(id), slot) << id;
    // These are ids never inserted, among them 0, the largest 32-bit value and one just past the
    // dense run, and ids erased again, both dense and far ones.
    for (ObjectId missing : {ObjectId{0}, ObjectId{5}, ObjectId{77}, ObjectId{200000}, ObjectId{150001}, ObjectId{4294967295u}})
        EXPECT_EQ(index.Find(missing), NoSlot) << missing;
    std::vector<ObjectId> listed;
    index.ForEachId([&](ObjectId id) { listed.push_back(id); });
    // No order is promised for the listing, so it is sorted first. The wanted ids come from a
    // std::map and are in order already.
    std::sort(listed.begin(), listed.end());
    std::vector<ObjectId> want;
    for (const auto& [id, slot] : expected)
        want.push_back(id);
    EXPECT_EQ(listed, want);
}
