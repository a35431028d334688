// Many objects as one: the group control's transforms about the set's
// centre, its copies, and objects carried between maps as text.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/Controls.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;
using vel::game::World;

namespace
{

// Drives several map objects as one unit, through a group control and as text that is copied and
// pasted. Each test gets a fresh world from the fixture, places its objects, and compares what
// comes back with positions worked out by hand. The control tests attach one control for the whole
// set and give it transforms or have it clone; the clipboard tests hand PasteObjects the text of
// CopyObjects, or a broken string. A paste that fails is judged by the object count too, because
// it has to leave the map as it was.
class GroupTest : public ::testing::Test
{
protected:
    GroupTest() : world({nullptr, 800, 600, false}) { world.Initialize(); }
    ~GroupTest() override { world.Shutdown(); }

    IMap& Map() { return *world.GetMap(); }
    ObjHandle<IMapObject> Place(const std::string& key, const plat::Vector3& at)
    {
        ObjHandle<IMapObject> o = Map().CreateObject(FindLibraryObject(*world.GetLibrary(), key));
        o->SetPosition(at);
        return o;
    }
    // The list must not be empty, as its first object is passed on as the lead one. The control
    // returned is the one attached to the world, so use the reference only while it stays
    // attached.
    game::Control& Group(const std::vector<ObjHandle<IMapObject>>& objects)
    {
        std::vector<unsigned> ids;
        for (const auto& o : objects)
            ids.push_back(o->GetId());
        world.Attach(Map().CreateGroupControl(ids, ids.front(), {}));
        return *world.GetManipulatorState().Attached();
    }
    // The tolerance is absolute: it suits coordinates of a few units, not the huge ones of the
    // far-out test below.
    static void ExpectNear(const plat::Vector3& got, const plat::Vector3& want, const char* what)
    {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    }

    World world;
};

// Two crates 4 apart on x: their boxes' centre is half-way, at the crates'
// mid height h. Moving, turning and scaling the pivot place each crate as
// computed by hand; the starting pivot puts back the very values.
TEST_F(GroupTest, ASetMovesTurnsAndScalesAboutItsCentre)
{
    const auto a = Place("Props/Crate", {0, 0, 0});
    const auto b = Place("Props/Crate", {4, 0, 0});
    // Stretched before the control is made, so the start transform already takes in the taller
    // box. The uneven scale also shows later that a group scale multiplies each object's own scale
    // instead of replacing it.
    b->SetScale({1, 2, 1});
    game::Control& group = Group({a, b});
    const game::Transform start = group.Get();
    EXPECT_NEAR(start.position.x, 2, 1e-5f);
    EXPECT_NEAR(start.position.z, 0, 1e-5f);
    const float h = start.position.y;

    game::Transform moved = start;
    moved.position += glm::vec3(1, 0, 3);
    group.Set(moved);
    ExpectNear(a->GetPosition(), {1, 0, 3}, "moved a");
    ExpectNear(b->GetPosition(), {5, 0, 3}, "moved b");

    // A quarter turn about y (counter-clockwise seen from above): x goes to -z.
    game::Transform turned = start;
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // Set works from where the objects stood when the group was formed, not from the last Set: the
    // move by (1, 0, 3) just before leaves no trace in the positions expected here.
    group.Set(turned);
    // The centre is at x = 2, so a lies at offset -2 on x, which the turn carries to +2 on z: (2,
    // 0, 2). For b, offset +2 becomes -2 on z. Heights stay, since the axis is vertical.
    ExpectNear(a->GetPosition(), {2, 0, 2}, "turned a");
    ExpectNear(b->GetPosition(), {2, 0, -2}, "turned b");
    const plat::Quaternion q = b->GetRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. A 90 degree
    // turn about y has a y part of sin 45, about 0.707.
    EXPECT_NEAR(std::abs(q.y), std::sin(glm::radians(45.0f)), 1e-4f) << "each object turns too";

    game::Transform scaled = start;
    scaled.scale = glm::vec3(2);
    group.Set(scaled);
    // Each offset from the centre doubles: a's x is 2 + (0 - 2) * 2 = -2 and b's is 2 + (4 - 2) *
    // 2 = 6. Both stand at y = 0, which is h below the centre, so they end at h - 2h = -h.
    ExpectNear(a->GetPosition(), {-2, -h, 0}, "scaled a: twice as far from the centre");
    ExpectNear(b->GetPosition(), {6, -h, 0}, "scaled b");
    ExpectNear(b->GetScale(), {2, 4, 2}, "each object's size scales");

    group.Set(start);
    // Compared exactly, unlike the steps above: going back to the start transform must not leave
    // rounding errors behind in the objects.
    EXPECT_EQ(a->GetPosition(), (plat::Vector3{0, 0, 0}));
    EXPECT_EQ(b->GetPosition(), (plat::Vector3{4, 0, 0}));
    EXPECT_EQ(b->GetScale(), (plat::Vector3{1, 2, 1}));
}

TEST_F(GroupTest, ACopiedSetIsTheNewTargetAndACancelledCopyLeavesNothing)
{
    const auto a = Place("Props/Crate", {0, 0, 0});
    const auto b = Place("Nature/Bush", {4, 0, 0});
    game::Control& group = Group({a, b});
    // Kept as a copy of the list, because the control's own targets change with the clone and
    // change back when it is discarded.
    const std::vector<game::ObjectId> originals = group.TargetGroup();
    ASSERT_TRUE(group.CloneTarget());
    EXPECT_EQ(world.Map()->ObjectCount(), 4u);
    const std::vector<game::ObjectId> copies = group.TargetGroup();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies, originals);
    game::Transform moved = group.Get();
    moved.position.x += 10;
    group.Set(moved);
    // The copies start where their originals stand, at x = 0 and 4, so after the move they are at
    // 10 and 14, together 24. Adding them up makes the check independent of the order of the
    // copies.
    EXPECT_NEAR(world.Map()->Find(copies[0])->transform.position.x + world.Map()->Find(copies[1])->transform.position.x,
                24, 1e-4f);
    EXPECT_EQ(a->GetPosition(), (plat::Vector3{0, 0, 0})) << "the originals stay";
    // Discarding removes both copies, already moved or not, and makes the originals the control's
    // targets again.
    group.DiscardClone();
    EXPECT_EQ(world.Map()->ObjectCount(), 2u);
    EXPECT_EQ(group.TargetGroup(), originals);
}

// Copies keep their properties; a reference among the copied objects names
// the copy, one to an object left behind is cleared.
TEST_F(GroupTest, CopiesKeepTheirPropertiesAndReferencesAmongThem)
{
    const auto door = Place("Props/Crate", {0, 0, 0}), trigger = Place("Props/Barrel", {2, 0, 0}),
               other = Place("Props/Barrel", {4, 0, 0});
    game::MapModel& map = *world.Map();
    // One reference to an object that is copied along, one to an object that is not, and a plain
    // string between them.
    ASSERT_TRUE(map.SetProperties(door->GetId(), {{"target", game::ObjectRef{trigger->GetId()}},
                                                  {"key", std::string("gold")},
                                                  {"alarm", game::ObjectRef{other->GetId()}}}));
    const std::vector<unsigned> copies =
        Map().PasteObjects(Map().CopyObjects({door->GetId(), trigger->GetId()}), nullptr);
    ASSERT_EQ(copies.size(), 2u);
    // The list comes back sorted by name, not in the order it was set. Ids are returned in the
    // order they were copied, so copies[1] is the new trigger; a reference of 0 is a cleared one.
    const game::PropertyList expected = {{"alarm", game::ObjectRef{0}},
                                         {"key", std::string("gold")},
                                         {"target", game::ObjectRef{copies[1]}}};
    EXPECT_EQ(map.Properties(copies[0]), expected);
    // Index 2 is "target", last of the three names in sorted order.
    EXPECT_EQ(map.Properties(door->GetId()).at(2).value, game::PropertyValue(game::ObjectRef{trigger->GetId()}))
        << "the original is untouched";
}

TEST_F(GroupTest, ObjectsTravelAsTextToAnotherMapUnknownKindsIncluded)
{
    const auto crate = Place("Props/Crate", {1, 0, 2});
    crate->SetName("Big crate");
    // A kind this library lacks, as a map file may hold it.
    auto read = game::ReadMapText(
        "{\"format\": \"velMap\", \"version\": 1, \"objects\": [{\"id\": 7, \"kind\": \"Gone/Thing\", "
        "\"name\": \"Ghost\", \"position\": [5, 0, 5], \"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1]}], "
        "\"waypoints\": [], \"paths\": []}",
        "ghost.velMap", world.Map()->LibraryPtr());
    // The map read replaces the one holding the first crate, so from here on the world has just
    // the ghost, and a crate is placed again below.
    world.ReplaceMap(std::shared_ptr<game::MapModel>(std::move(read)));
    // Group -1 is where objects of a kind the library lacks are listed.
    const auto ghost = Map().GetFirstObject(-1);
    ASSERT_TRUE(ghost);
    const auto crate2 = Place("Props/Crate", {1, 0, 2});
    crate2->SetName("Big crate");
    const std::string text = Map().CopyObjects({ghost->GetId(), crate2->GetId()});
    EXPECT_NE(text.find("Gone/Thing"), std::string::npos) << "the text reads as a map file";

    // Into a second map: copies with new ids, names kept where free.
    World other({nullptr, 800, 600, false});
    other.Initialize();
    IMap& target = *other.GetMap();
    ObjHandle<IMapObject> existing = target.CreateObject(FindLibraryObject(*other.GetLibrary(), "Props/Crate"));
    existing->SetName("Big crate");
    const plat::Vector3 at{100, 0, 100};
    // The ids follow the order of the copy: ghost first, then crate.
    const std::vector<unsigned> pasted = target.PasteObjects(text, &at);
    ASSERT_EQ(pasted.size(), 2u);
    const ObjHandle<IMapObject> ghostCopy = target.GetObjectById(pasted[0]);
    const ObjHandle<IMapObject> crateCopy = target.GetObjectById(pasted[1]);
    EXPECT_EQ(ghostCopy->GetKindKey(), "Gone/Thing");
    EXPECT_EQ(ghostCopy->GetName(), "Ghost");
    EXPECT_EQ(ghostCopy->GetMapGroup(), -1);
    EXPECT_NE(crateCopy->GetName(), "Big crate") << "the map has that name: a placement name instead";
    // The layout is kept: the copies are as far apart as the originals.
    const plat::Vector3 g = ghostCopy->GetPosition(), c = crateCopy->GetPosition();
    // The ghost stood at (5, 0, 5) and the crate at (1, 0, 2), so 4 apart on x and 3 on z.
    EXPECT_NEAR(g.x - c.x, 4, 1e-4f);
    EXPECT_NEAR(g.z - c.z, 3, 1e-4f);
    // Loose on purpose: a paste centres the objects' boxes on the point, and the middle of two
    // positions can differ a little from that.
    EXPECT_NEAR((g.x + c.x) / 2, 100, 1.0f) << "around the point given";
    // Saved and read back, the unknown kind is kept unchanged.
    EXPECT_NE(game::WriteMapText(*other.Map()).find("\"kind\": \"Gone/Thing\""), std::string::npos);
    other.Shutdown();
}

// Covers text that fails at different depths: nothing at all, no JSON, JSON that stops inside an
// object, a well-formed map with a word where a number belongs, and a very long input.
TEST_F(GroupTest, TextThatIsNoValidMapAddsNothingAndSaysWhy)
{
    Place("Props/Crate", {0, 0, 0});
    const std::string head = "{\"format\": \"velMap\", \"version\": 1, \"objects\": [";
    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "a crate, please"},
        {"a broken file", head + "{\"id\": 1, \"kind\": \"Props/Crate\""},
        {"a valid map with a bad value",
         head + "{\"id\": 1, \"kind\": \"Props/Crate\", \"name\": \"x\", \"position\": [0, \"up\", 0]}], "
                "\"waypoints\": [], \"paths\": []}"},
        {"10 MB of digits", std::string(10u << 20, '7')},
    };
    for (const Case& c : cases)
    {
        // Caught by hand because the message matters as well as the type: it has to speak of the
        // clipboard, which is what the user knows, and not of a file.
        try
        {
            Map().PasteObjects(c.text, nullptr);
            ADD_FAILURE() << c.what << ": pasted";
        }
        catch (const zep::Error& e)
        {
            EXPECT_NE(std::string(e.what()).find("The clipboard"), std::string::npos) << c.what << ": " << e.what();
        }
        // Still only the crate placed at the top, so no case leaves part of its objects behind for
        // the next one.
        EXPECT_EQ(world.Map()->ObjectCount(), 1u) << c.what;
    }
}

// Paste Here moves the layout across the ground: what stood on the ground
// stands on it again, what stood higher keeps its height.
TEST_F(GroupTest, PasteHereKeepsTheLayoutsHeightAboveTheGround)
{
    const auto crate = Place("Props/Crate", {0, 0, 0});
    const auto lamp = Place("Props/Barrel", {2, 1.5f, 0});
    const std::string text = Map().CopyObjects({crate->GetId(), lamp->GetId()});
    const plat::Vector3 at{20, 0, -10};
    const std::vector<unsigned> pasted = Map().PasteObjects(text, &at);
    ASSERT_EQ(pasted.size(), 2u);
    const plat::Vector3 a = Map().GetObjectById(pasted[0])->GetPosition();
    const plat::Vector3 b = Map().GetObjectById(pasted[1])->GetPosition();
    // Exact, so the heights have to come through a paste without rounding.
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(b.y, 1.5f);
    EXPECT_NEAR(b.x - a.x, 2, 1e-4f);
    plat::Vector3 min, max;
    ASSERT_TRUE(Map().GetObjectsBounds(pasted, min, max));
    // The point is the middle of the boxes' bounds on x and z. Height is left out, as the layout
    // is not centred on the point vertically.
    EXPECT_NEAR((min.x + max.x) / 2, at.x, 1e-3f);
    EXPECT_NEAR((min.z + max.z) / 2, at.z, 1e-3f);
}

// Far out the boxes' centre must not overflow; a layout moved beyond what a
// map holds is refused whole and names why. Either way the map saves and
// reads back.
TEST_F(GroupTest, PasteHereFarOutNeverWritesWhatCannotBeRead)
{
    // The largest float is about 3.4e38, so adding these two x values gives infinity; halving each
    // before adding gives the centre, about 3.15e38.
    const auto a = Place("Props/Crate", {3.0e38f, 0, 0});
    const auto b = Place("Props/Crate", {3.3e38f, 0, 0});
    const plat::Vector3 near{5, 0, 5};
    const std::vector<unsigned> pasted = Map().PasteObjects(Map().CopyObjects({a->GetId(), b->GetId()}), &near);
    ASSERT_EQ(pasted.size(), 2u);
    // Only finiteness is checked: at this size neighbouring floats are about 2e31 apart, so an
    // offset of 5 is lost in rounding.
    for (unsigned id : pasted)
        EXPECT_TRUE(std::isfinite(Map().GetObjectById(id)->GetPosition().x));

    // With the other crate at +3.3e38 the centre is near 0. Moving it to 3.3e38 would put that
    // crate at 6.6e38, more than a float holds.
    const auto wide = Place("Props/Crate", {-3.3e38f, 0, 0});
    const std::string text = Map().CopyObjects({wide->GetId(), b->GetId()});
    const std::size_t before = world.Map()->ObjectCount();
    const plat::Vector3 far{3.3e38f, 0, 0};
    try
    {
        Map().PasteObjects(text, &far);
        ADD_FAILURE() << "pasted beyond the map's range";
    }
    catch (const zep::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("beyond"), std::string::npos) << e.what();
    }
    // The crate that would still have fitted, near x = 0, must not be pasted alone.
    EXPECT_EQ(world.Map()->ObjectCount(), before);
    // JSON has no way to write infinity, so a single coordinate that overflowed would make the
    // saved map unreadable.
    EXPECT_NO_THROW(game::ReadMapText(game::WriteMapText(*world.Map()), "far.velMap", world.Map()->LibraryPtr()));
}

} // namespace
