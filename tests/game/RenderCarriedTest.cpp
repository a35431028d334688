// A big set carried by a gesture is drawn through one matrix while only it
// moves: every frame shows what a renderer drawing the same map afresh
// shows, and no tile is measured again until something else changes.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/History.h"
#include "game/Controls.h"
#include "game/MapFile.h"
#include "tests/game/RenderFixture.h"

using namespace vel;
using namespace vel::test;

namespace
{

class CarriedRenderTest : public RenderTest
{
protected:
    CarriedRenderTest() : freshSurface(Width, Height), freshCounting(freshSurface), fresh({&freshCounting, Width, Height, false})
    {
        fresh.Initialize();
    }
    ~CarriedRenderTest() override { fresh.Shutdown(); }

    // The map as it stands, read into another world with the same camera
    // and selection, and drawn there by a renderer that has seen no gesture.
    std::vector<std::uint8_t> DrawnAfresh(const std::vector<unsigned>& selected)
    {
        fresh.ReplaceMap(game::ReadMapText(game::WriteMapText(*world.Map()), "copy", world.Library()));
        fresh.GetCameraState() = world.GetCameraState();
        if (selected.empty())
            fresh.Attach({});
        else
            fresh.Attach(fresh.GetMap()->CreateGroupControl(selected, selected.front(), {}));
        fresh.RunFrame();
        return freshSurface.ReadPixels();
    }
    // `count` crates in layers of `side` by `side`, `spacing` apart, each
    // turned about the vertical by `turnStep` degrees times its place mod 7.
    std::vector<unsigned> CrateBlock(int side, int count, float spacing, float turnStep)
    {
        std::vector<unsigned> ids;
        const float half = static_cast<float>(side) * spacing / 2;
        for (int i = 0; i < count; ++i)
        {
            ObjHandle<IMapObject> crate = Create("Props/Crate");
            crate->SetPosition({static_cast<float>(i % side) * spacing - half,
                                static_cast<float>(i / (side * side)) * spacing,
                                static_cast<float>(i / side % side) * spacing - half});
            const glm::quat turn =
                glm::angleAxis(glm::radians(static_cast<float>(i % 7) * turnStep), glm::vec3(0, 1, 0));
            crate->SetRotation({turn.x, turn.y, turn.z, turn.w});
            ids.push_back(crate->GetId());
        }
        return ids;
    }
    // Pixels that differ by more than a shade: the two draw the same
    // objects through matrices that may differ in the last bits.
    int Differing(const std::vector<std::uint8_t>& other) const
    {
        int n = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(pixels[i + c]) - int(other[i + c])) > 8)
                {
                    ++n;
                    break;
                }
        return n;
    }

    // Where a frame shows anything but sky: the middle of those pixels
    // (x, y) and how many (z). Points from afar are sized from boxes, which
    // a turn changes; where they stand does not change.
    glm::vec3 Shown(const std::vector<std::uint8_t>& frame) const
    {
        glm::vec3 sum(0);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
                if (std::abs(frame[i] - sky.r) + std::abs(frame[i + 1] - sky.g) + std::abs(frame[i + 2] - sky.b) > 30)
                    sum += glm::vec3(x, y, 1);
            }
        return sum.z > 0 ? glm::vec3(sum.x / sum.z, sum.y / sum.z, sum.z) : sum;
    }

    // Drags a block of crates, alone in the map or not, through a few frames.
    void Gesture(bool wholeMap);

    game::OffscreenSurface freshSurface;
    Counting freshCounting;
    game::World fresh;
};

// In full, the set is drawn exactly where its objects stand. As points
// (this camera's detail), a point's size comes from its object's box as it
// was when the point was made, which a turn changes a little. A set of a
// part of the map and one of all of it are taken each their own way.
TEST_F(CarriedRenderTest, EveryFrameOfTheGestureLooksAsTheMapDrawnAfresh)
{
    for (const bool wholeMap : {false, true})
    {
        SCOPED_TRACE(wholeMap ? "the whole map" : "a part of the map");
        world.Attach({});
        Map().NewMap();
        Gesture(wholeMap);
    }
}

void CarriedRenderTest::Gesture(bool wholeMap)
{
    // A block of crates, 12 by 12 and 8 high, all selected, and a few apart.
    const std::vector<unsigned> set = CrateBlock(12, 1152, 1.1f, 0);
    for (int i = 0; !wholeMap && i < 4; ++i)
        Create("Props/Barrel")->SetPosition({9, 0, static_cast<float>(i) * 3 - 4});
    world.SetMode(0);
    world.GetCameraState().Frame(game::Aabb{{-14, 0, -14}, {14, 9, 14}});

    struct Step
    {
        const char* what;
        glm::vec3 by;
        float turnDegrees;
        float scale;
    };
    const Step steps[] = {
        {"the first frame takes the set", {0.5f, 0, 0}, 0, 1},
        {"a step within the view", {2, 0, -1}, 0, 1},
        {"a turn", {0, 0, 0}, 30, 1},
        {"grown", {0, 1, 0}, 0, 1.4f},
        {"far to the side", {-9, 0, 4}, 10, 0.8f},
    };
    for (const bool full : {true, false})
    {
        SCOPED_TRACE(full ? "in full" : "as points");
        world.SetFullDetail(full);
        fresh.SetFullDetail(full);
        const int most = full ? Width * Height / 500 : Width * Height / 50;
        world.Attach(Map().CreateGroupControl(set, set.front(), {}));
        Frame(0, 0);
        const std::vector<std::uint8_t> before = pixels;
        game::Control& group = *world.GetManipulatorState().Attached();
        const game::Transform start = group.Get();
        game::Transform pivot = start;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            pivot.position += step.by;
            pivot.rotation = glm::angleAxis(glm::radians(step.turnDegrees), glm::vec3(0, 1, 0)) * pivot.rotation;
            pivot.scale *= step.scale;
            group.Set(pivot);
            Frame(0, 0);
            if (&step != &steps[0])
            {
                EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 0u) << "the tiles stay as they were";
            }
            EXPECT_LE(Differing(DrawnAfresh(set)), most);
            EXPECT_GT(Count([&](const Pixel& p) { return !(p == sky); }), Width * Height / 20) << "the set shows";
        }

        // Back where it started (as Escape and undo put it) and put back into
        // the tiles by the next selection: exactly the frame before.
        group.Set(start);
        Frame(0, 0);
        world.Attach(Map().CreateGroupControl(set, set.front(), {}));
        Frame(0, 0);
        EXPECT_TRUE(pixels == before);

        // Selecting something else puts the set back into the tiles, where
        // the map drawn afresh has it too.
        const std::vector<unsigned> others{set[3], set[700]};
        world.Attach(Map().CreateGroupControl(others, others.front(), {}));
        Frame(0, 0);
        EXPECT_LE(Differing(DrawnAfresh(others)), full ? 0 : most);
    }
}

// Every object of the map carried: the tiles stay as they are, drawn
// through the gestures' matrix during the gesture and after it. Selecting
// nothing then measures no tile again; objects changed later join the
// tiles where they stand; undoing the gestures gives back the first frame
// exactly. A set with an object gone is carried as a part of the map.
TEST_F(CarriedRenderTest, AWholeMapCarriedStaysInItsTilesAndLooksAsTheMapDrawnAfresh)
{
    const std::vector<unsigned> set = CrateBlock(12, 1152, 1.1f, 20);
    world.SetMode(0);
    world.GetCameraState().Frame(game::Aabb{{-18, 0, -18}, {18, 12, 18}});
    edit::IHistory& history = *world.GetHistory();
    history.Clear(); // the crates stay
    const auto gesture = [&](int n) {
        world.Attach(Map().CreateGroupControl(Map().GetAllObjectIds(), set.front(), {}));
        Frame(0, 0);
        game::Control& group = *world.GetManipulatorState().Attached();
        game::Transform pivot = group.Get();
        history.OpenStep("Move");
        for (int step = 1; step <= 3; ++step)
        {
            pivot.position += glm::vec3(1.5f, 0.2f, -1) * static_cast<float>(n);
            pivot.rotation = glm::angleAxis(glm::radians(9.0f * static_cast<float>(n)), glm::vec3(0, 1, 0)) * pivot.rotation;
            pivot.scale *= n == 1 ? 1.07f : 0.96f;
            group.Set(pivot);
            Frame(0, 0);
            EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 0u) << "the tiles stand; a matrix carries them";
        }
        history.CloseStep();
        world.Attach({});
        Frame(0, 0);
    };
    for (const bool full : {true, false})
    {
        SCOPED_TRACE(full ? "in full" : "as points");
        world.SetFullDetail(full);
        fresh.SetFullDetail(full);
        const int most = full ? Width * Height / 500 : Width * Height / 50;
        world.Attach({});
        Frame(0, 0);
        const std::vector<std::uint8_t> before = pixels;
        const auto undoAll = [&] {
            while (history.Undo())
                Frame(0, 0);
        };

        for (const int n : {1, 2})
        {
            SCOPED_TRACE(n);
            gesture(n);
            EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 0u) << "nothing selected: no tile measured again";
            EXPECT_LE(Differing(DrawnAfresh({})), most);
        }
        if (!full)
        {
            // From afar the tiles are cells and the far field's points,
            // carried as their objects are.
            const game::Camera near = world.GetCameraState();
            world.GetCameraState().Frame(game::Aabb{{-400, 0, -400}, {400, 12, 400}});
            Frame(0, 0);
            const std::vector<std::uint8_t> afresh = DrawnAfresh({});
            const glm::vec3 drawn = Shown(pixels), expected = Shown(afresh);
            EXPECT_GT(drawn.z, 0);
            EXPECT_NEAR(drawn.x, expected.x, 1);
            EXPECT_NEAR(drawn.y, expected.y, 1);
            world.GetCameraState() = near;
        }
        undoAll();
        world.Attach({});
        Frame(0, 0);
        EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 0u);
        EXPECT_TRUE(pixels == before) << "undone: exactly the frame before the gestures";

        // Carried again, then one object moved, one gone, one new: each
        // drawn where it stands, the rest still through the matrix.
        gesture(1);
        history.OpenStep("Edits");
        Map().GetObjectById(set[5])->SetPosition({-6, 9, 3});
        Map().DeleteObject(Map().GetObjectById(set[600]));
        Create("Props/Barrel")->SetPosition({4, 10, -2});
        history.CloseStep();
        Frame(0, 0);
        EXPECT_LE(Differing(DrawnAfresh({})), most);
        gesture(2);
        EXPECT_LE(Differing(DrawnAfresh({})), most);

        // The first gesture's set lacks an object now: undone all the way.
        undoAll();
        world.Attach({});
        Frame(0, 0);
        EXPECT_LE(Differing(DrawnAfresh({})), full ? 0 : most);
        while (history.Redo())
            Frame(0, 0);
        EXPECT_LE(Differing(DrawnAfresh({})), most);
        undoAll();
        history.DropRedo();
    }
}

// A stretch along one axis is not one matrix for turned objects: such a
// gesture moves the objects between the tiles as any edit does.
TEST_F(CarriedRenderTest, AnUnevenStretchOfTurnedObjectsLooksAsTheMapDrawnAfresh)
{
    const std::vector<unsigned> set = CrateBlock(11, 1100, 1.3f, 13);
    world.GetCameraState().Frame(game::Aabb{{-14, 0, -14}, {14, 12, 14}});
    world.SetFullDetail(true);
    fresh.SetFullDetail(true);
    world.Attach(Map().CreateGroupControl(set, set.front(), {}));
    Frame(0, 0);
    game::Control& group = *world.GetManipulatorState().Attached();
    game::Transform pivot = group.Get();
    for (const float x : {1.2f, 1.5f})
    {
        pivot.scale = {x, 1, 1};
        group.Set(pivot);
        Frame(0, 0);
        EXPECT_LE(Differing(DrawnAfresh(set)), 0);
    }
}

} // namespace
