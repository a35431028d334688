// The renderer on real pixels (Mesa's software renderer, off-screen).
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <tuple>

#include <functional>
#include <thread>

#include "engine/Assemblies.h"
#include "engine/Conflicts.h"
#include "game/Controls.h"
#include "game/MapFile.h"
#include "game/MapPrefabs.h"
#include "game/OffscreenSurface.h"
#include "game/World.h"
#include "tests/game/RenderFixture.h"
#include "platform/VirtualKeys.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;
using vel::game::Manipulator;
using namespace vel::test;

namespace
{

TEST_F(RenderTest, AnObjectShowsWhereItIsPickedAndTheSkyElsewhere)
{
    ObjHandle<IMapObject> house = Create("Buildings/House");
    const POINT centre{Width / 2, Height / 2};
    const Pixel drawn = Frame(centre.x, centre.y);
    EXPECT_FALSE(drawn == sky);
    EXPECT_TRUE(IsSameObject(Map().PickObject(&centre), house));
    // The house is wooden: more red than blue.
    EXPECT_GT(drawn.r, drawn.b);
    EXPECT_EQ(At(2, 2), sky);
    const POINT corner{2, 2};
    EXPECT_FALSE(Map().PickObject(&corner));
}

TEST_F(RenderTest, FramesAreDrawnOnlyWhenSomethingChanged)
{
    const int before = counting.frames;
    world.RunFrame();
    world.RunFrame();
    EXPECT_EQ(counting.frames, before);
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    world.RunFrame();
    EXPECT_EQ(counting.frames, before + 1);
    world.GetCameraState().Zoom(1);
    world.RunFrame();
    EXPECT_EQ(counting.frames, before + 2);
    Select(crate);
    world.RunFrame();
    EXPECT_EQ(counting.frames, before + 3);
}

TEST_F(RenderTest, SelectionAndCubesChangeTheLook)
{
    ObjHandle<IMapObject> house = Create("Buildings/House");
    const Pixel plain = Frame(Width / 2, Height / 2);
    const int skyBefore = Count([&](const Pixel& p) { return p == sky; });
    Select(house);
    world.SetMode(0); // no gizmo in front of it
    EXPECT_FALSE(Frame(Width / 2, Height / 2) == plain);

    auto whitish = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    world.Attach({});
    Frame(0, 0);
    const int whiteBefore = Count(whitish);
    Map().SetCubeOption(true);
    Frame(0, 0);
    EXPECT_GT(Count(whitish), whiteBefore + 20) << "the box's edges";
    EXPECT_LT(Count([&](const Pixel& p) { return p == sky; }), skyBefore);
}

// The outline is drawn on what was sky around the selected silhouettes: a
// bright band and a dark rim, so it reads on light and dark alike; the
// primary object's band is wider than the rest of a set's.
TEST_F(RenderTest, SelectedObjectsAreOutlinedThePrimaryMoreStrongly)
{
    ObjHandle<IMapObject> left = Create("Props/Crate"), right = Create("Props/Crate");
    left->SetPosition({-1.5f, 0, 0});
    right->SetPosition({1.5f, 0, 0});
    world.SetMode(0);
    Frame(0, 0);
    const std::vector<std::uint8_t> before = pixels;
    const auto wasSky = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
        return Pixel{before[i], before[i + 1], before[i + 2]} == sky;
    };
    const auto bandAndRim = [&](int fromX, int toX) {
        int band = 0, rim = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = fromX; x < toX; ++x)
            {
                const Pixel p = At(x, y);
                if (!wasSky(x, y))
                    continue;
                band += p.r > 200 && p.g > 90 && p.b < 90 ? 1 : 0;
                rim += p.r < 70 && p.g < 70 && p.b < 70 ? 1 : 0;
            }
        return std::pair(band, rim);
    };
    EXPECT_EQ(bandAndRim(0, Width), std::pair(0, 0)) << "nothing selected, no outline";

    world.Attach(Map().CreateGroupControl({left->GetId(), right->GetId()}, left->GetId(), {}));
    Frame(0, 0);
    const auto [leftBand, leftRim] = bandAndRim(0, Width / 2);
    const auto [rightBand, rightRim] = bandAndRim(Width / 2, Width);
    EXPECT_GT(leftRim, 20);
    EXPECT_GT(rightRim, 20);
    EXPECT_GT(rightBand, 20);
    EXPECT_GT(leftBand, rightBand * 5 / 4) << "the primary's band is the wider";

    world.Attach({});
    Frame(0, 0);
    EXPECT_EQ(bandAndRim(0, Width), std::pair(0, 0)) << "the outline leaves with the selection";
}

// A set bigger than the renderer looks up one by one (here 100 of 101
// crates) tints every member and nothing else, and goes without a trace.
TEST_F(RenderTest, ALargeSetTintsItsMembersAloneAndLeavesNoTrace)
{
    std::vector<unsigned> set;
    for (int i = 0; i < 100; ++i)
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        crate->SetPosition({static_cast<float>(i % 10) * 1.2f - 6, 0, static_cast<float>(i / 10) * 1.2f - 6});
        set.push_back(crate->GetId());
    }
    ObjHandle<IMapObject> apart = Create("Props/Crate");
    apart->SetPosition({12, 0, 0});
    world.SetMode(0);
    world.GetCameraState().Frame(game::Aabb{{-7, 0, -7}, {13, 1, 7}});
    Frame(0, 0);
    const std::vector<std::uint8_t> before = pixels;
    const auto changedNear = [&](const glm::vec3& at) {
        const POINT p = Screen(at + glm::vec3(0, 0.5f, 0));
        const std::size_t i = (static_cast<std::size_t>(p.y) * Width + static_cast<std::size_t>(p.x)) * 4;
        return pixels[i] != before[i] || pixels[i + 1] != before[i + 1] || pixels[i + 2] != before[i + 2];
    };
    world.Attach(Map().CreateGroupControl(set, set.front(), {}));
    Frame(0, 0);
    for (unsigned id : set)
    {
        const plat::Vector3 p = Map().GetObjectById(id)->GetPosition();
        EXPECT_TRUE(changedNear({p.x, p.y, p.z})) << id;
    }
    EXPECT_FALSE(changedNear({12, 0, 0})) << "the crate apart stays as it was";
    world.Attach({});
    Frame(0, 0);
    EXPECT_EQ(pixels, before);
}

// A waypoint is a marker of one size on screen, picked on the marker only,
// and its parameter a ring on the ground: it hides nothing around it.
TEST_F(RenderTest, AWayPointIsAMarkerOfOneSizeAndARingOfItsParameter)
{
    ITrace& trace = *Map().GetTrace();
    trace.SetTraceEditing(true);
    ObjHandle<IWayPoint> w = trace.AddWayPoint();
    w->SetPosition({0, 0, 0});
    const auto yellow = [](const Pixel& p) { return p.r > 200 && p.g > 170 && p.b < 120; };
    const auto shown = [&] {
        Frame(0, 0);
        return Count(yellow);
    };
    w->SetParameter(1);
    const int small = shown();
    const POINT centre = Screen({0, 0, 0});
    EXPECT_TRUE(IsSameObject(trace.PickTraceItem(&centre), w));
    w->SetParameter(6);
    const int large = shown();
    EXPECT_GT(small, 100) << "the marker shows";
    EXPECT_GT(large, small + 50) << "a wider ring";
    EXPECT_LT(large, small * 3) << "no solid sphere: only the ring grows";

    // Inside the ring but off the marker: nothing is picked there.
    const POINT inRing = Screen({4, 0, 0});
    EXPECT_FALSE(trace.PickTraceItem(&inRing));

    // Zooming out leaves the marker its size (the ring shrinks).
    w->SetParameter(0.1f);
    const int near = shown();
    world.GetCameraState().Zoom(-3);
    const int far = shown();
    EXPECT_GT(far, near * 2 / 3);
    EXPECT_LT(far, near * 3 / 2);
    const POINT stillThere = Screen({0, 0, 0});
    EXPECT_TRUE(IsSameObject(trace.PickTraceItem(&stillThere), w));
}

TEST_F(RenderTest, TheMoveGizmoShowsItsHandlesAndDragsByTheCursor)
{
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    Select(crate);
    world.SetMode(2);
    Manipulator::Shape shape;
    ASSERT_TRUE(world.GetManipulatorState().GetShape(world.GetCameraState(), shape));
    // The middle of the X arrow is drawn red, and turns yellow under the cursor.
    const Manipulator::Shape::Line& xArrow = shape.lines[0];
    ASSERT_EQ(xArrow.handle, Manipulator::Handle::AxisX);
    const glm::vec3 middle = (xArrow.a + xArrow.b) * 0.5f;
    const POINT grab = Screen(middle);
    const Pixel red = Frame(grab.x, grab.y);
    EXPECT_GT(red.r, 180);
    EXPECT_LT(red.g, 120);
    EXPECT_FALSE(world.MouseMove(&grab, false, false));
    const Pixel hover = Frame(grab.x, grab.y);
    EXPECT_GT(hover.g, 180);

    struct Case
    {
        float along;
        bool magnet;
        float expected;
    };
    for (const Case& c : {Case{2.3f, false, 2.3f}, Case{2.3f, true, 2.0f}, Case{-1.6f, true, -2.0f}})
    {
        SCOPED_TRACE(c.along);
        world.SetMagnetOption(c.magnet);
        crate->SetPosition({0, 0, 0});
        ASSERT_TRUE(world.MouseButton(0, 0, &grab, false, false));
        const POINT to = Screen(middle + glm::vec3(c.along, 0, 0));
        EXPECT_TRUE(world.MouseMove(&to, false, false));
        const plat::Vector3 moved = crate->GetPosition();
        // Whole pixels: the cursor lands within a fraction of a unit.
        EXPECT_NEAR(moved.x, c.expected, c.magnet ? 0.0f : 0.15f);
        EXPECT_EQ(moved.y, 0);
        EXPECT_EQ(moved.z, 0);
        EXPECT_TRUE(world.Key(VK_ESCAPE, 0, 0));
        EXPECT_EQ(crate->GetPosition().x, 0) << "Escape puts it back";
        world.MouseButton(0, 1, &to, false, false);
    }
}

// Escape ends a drag with the picture it started from: nothing of the
// dragged object, nor of a Shift+drag copy, stays where the drag went.
TEST_F(RenderTest, EscapeLeavesTheViewExactlyAsBeforeTheDrag)
{
    for (const bool copy : {false, true})
    {
        SCOPED_TRACE(copy ? "copy" : "move");
        world.Attach({});
        Map().NewMap();
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        Select(crate);
        world.SetMode(2);
        const glm::vec3 middle = XArrowMiddle();
        const POINT grab = Screen(middle);
        world.MouseMove(&grab, false, false);
        Frame(0, 0);
        const std::vector<std::uint8_t> before = pixels;
        ASSERT_TRUE(world.MouseButton(0, 0, &grab, copy, false));
        // Through a few frames, far enough to leave the object's tile.
        for (const float along : {1.5f, 4.0f, 40.0f})
        {
            const POINT to = Screen(middle + glm::vec3(along, 0, 0));
            world.MouseMove(&to, false, false);
            Frame(0, 0);
        }
        EXPECT_TRUE(world.Key(VK_ESCAPE, 0, 0));
        world.MouseButton(0, 1, &grab, false, false);
        world.MouseMove(&grab, false, false);
        Frame(0, 0);
        EXPECT_TRUE(pixels == before);
        EXPECT_EQ(world.Map()->ObjectCount(), 1u) << "a cancelled copy leaves no object";
        // And after the camera moves: no stale instance anywhere.
        world.GetCameraState().Zoom(-1);
        Frame(0, 0);
        world.GetCameraState().Zoom(1);
        Frame(0, 0);
        EXPECT_TRUE(pixels == before);
    }
}

TEST_F(RenderTest, OnlyTheTileOfAMovedObjectIsUploadedAndHiddenTilesAreNotDrawn)
{
    std::vector<ObjHandle<IMapObject>> objects;
    for (int i = 0; i < 20; ++i)
    {
        objects.push_back(Create("Props/Crate"));
        objects.back()->SetPosition({static_cast<float>(i % 5) * 100, 0, static_cast<float>(i / 5) * 100});
    }
    world.GetCameraState().Frame(world.Map()->Bounds());
    Frame(0, 0);
    const game::Renderer::Stats all = *world.LastFrameStats();
    EXPECT_EQ(all.tilesDrawn, 20u);
    EXPECT_EQ(all.instancesDrawn + all.pointsDrawn, 20u);

    objects[7]->SetPosition({201, 0, 101}); // within its tile
    Frame(0, 0);
    EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 1u);
    EXPECT_LE(world.LastFrameStats()->tilesUploaded, 1u);
    objects[7]->SetPosition({0, 0, 50}); // into the first crate's tile; its own goes
    Frame(0, 0);
    EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 1u);
    EXPECT_LE(world.LastFrameStats()->tilesUploaded, 1u);
    EXPECT_EQ(world.LastFrameStats()->tilesDrawn, 19u);
    EXPECT_EQ(world.LastFrameStats()->instancesDrawn + world.LastFrameStats()->pointsDrawn, 20u);

    // Close in on one corner: the far tiles are culled; only tiles drawn
    // in full for the first time are uploaded.
    world.GetCameraState().SetTarget({0, 0, 0});
    for (int i = 0; i < 12; ++i)
        world.GetCameraState().Zoom(1);
    Frame(0, 0);
    EXPECT_LT(world.LastFrameStats()->tilesDrawn, 10u);
    EXPECT_LE(world.LastFrameStats()->tilesUploaded, world.LastFrameStats()->tilesDrawn);
    Frame(0, 0);
    world.GetCameraState().Orbit(1, 0);
    Frame(0, 0);
    EXPECT_EQ(world.LastFrameStats()->tilesUploaded, 0u);
}

// A map seen whole from far away is drawn as a point per occupied cell of
// each tile, not per object, and still shows where its objects stand.
TEST_F(RenderTest, AWholeBigMapIsDrawnAsCellsOfPoints)
{
    for (int i = 0; i < 2000; ++i)
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        crate->SetPosition({static_cast<float>((i * 7919) % 2000), 0, static_cast<float>((i * 104729) % 2000)});
    }
    world.GetCameraState().Frame(world.Map()->Bounds());
    Frame(0, 0);
    const game::Renderer::Stats stats = *world.LastFrameStats();
    EXPECT_EQ(stats.instancesDrawn, 0u);
    EXPECT_GT(stats.pointsDrawn, 0u);
    EXPECT_LT(stats.pointsDrawn, 2000u);
    EXPECT_GT(Count([&](const Pixel& p) { return p.r > p.b; }), 50) << "the map shows";
}

// Far away, where tiles are drawn as the far field's points, Select All
// tints them from their plain sums without walking the objects: every point
// takes the highlighted colour of its (here, all alike) objects, in the
// proportion the highlight bears to the plain colour. Select None brings
// back the very pixels of before.
TEST_F(RenderTest, SelectAllTintsTheFarFieldAsEachObjectWould)
{
    std::vector<unsigned> all;
    for (int i = 0; i < 2000; ++i)
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        crate->SetPosition({static_cast<float>((i * 7919) % 2000), 0, static_cast<float>((i * 104729) % 2000)});
        all.push_back(crate->GetId());
    }
    world.GetCameraState().Frame(world.Map()->Bounds());
    world.GetCameraState().Zoom(-6);
    world.SetMode(0);
    // The colour most pixels other than the sky have.
    const auto common = [&] {
        std::map<std::tuple<int, int, int>, int> seen;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (const Pixel p = At(x, y); !(p == sky))
                    ++seen[{p.r, p.g, p.b}];
        auto most = seen.begin();
        for (auto it = seen.begin(); it != seen.end(); ++it)
            most = it->second > most->second ? it : most;
        return most == seen.end() ? glm::vec3(-1) : glm::vec3(std::get<0>(most->first), std::get<1>(most->first),
                                                             std::get<2>(most->first));
    };
    Frame(0, 0);
    ASSERT_EQ(world.LastFrameStats()->instancesDrawn, 0u);
    const std::vector<std::uint8_t> plain = pixels;
    const glm::vec3 before = common();
    ASSERT_GT(before.r, 0);
    const glm::vec3 crate(0.74f, 0.53f, 0.28f); // the built-in crate's colour
    const glm::vec3 expected = before * (glm::mix(crate, glm::vec3(1.0f, 0.62f, 0.1f), 0.4f) / crate);
    world.Attach(Map().CreateGroupControl(all, all.front(), {}));
    Frame(0, 0);
    const glm::vec3 selected = common();
    EXPECT_NEAR(selected.r, expected.r, 3);
    EXPECT_NEAR(selected.g, expected.g, 3);
    EXPECT_NEAR(selected.b, expected.b, 3);
    world.Attach({});
    Frame(0, 0);
    EXPECT_EQ(pixels, plain);
}

// Hiding a layer drops its objects from every form a tile draws (in full,
// as points, as cells, in the far field) without measuring any tile again;
// showing it brings back exactly what was drawn before.
TEST_F(RenderTest, AHiddenLayerIsDrawnInNoFormAndTogglingItMeasuresNoTile)
{
    struct Case
    {
        int count;
        float spacing;
    };
    for (const Case& c : {Case{20, 100}, Case{2000, 1}})
    {
        SCOPED_TRACE(c.count);
        world.ReplaceMap(std::make_shared<game::MapModel>(world.Map()->LibraryPtr()));
        game::MapModel& map = *world.Map();
        const game::LayerId left = map.AddLayer("Left", 0x3366cc);
        std::size_t onLeft = 0;
        for (int i = 0; i < c.count; ++i)
        {
            ObjHandle<IMapObject> crate = Create("Props/Crate");
            const float x = static_cast<float>((i * 7919) % c.count) * c.spacing;
            crate->SetPosition({x, 0, static_cast<float>((i * 104729) % c.count) * c.spacing});
            if (x < static_cast<float>(c.count) * c.spacing / 2)
            {
                map.SetLayerState(crate->GetId(), {left, 0});
                ++onLeft;
            }
        }
        world.GetCameraState().Frame(map.Bounds());
        Frame(0, 0);
        const game::Renderer::Stats all = *world.LastFrameStats();
        const std::size_t drawn = all.instancesDrawn + all.pointsDrawn;

        game::LayerRecord layer = *map.FindLayer(left);
        layer.hidden = true;
        map.SetLayer(layer);
        Frame(0, 0);
        const game::Renderer::Stats hidden = *world.LastFrameStats();
        EXPECT_EQ(hidden.tilesMeasured, 0u);
        if (c.count == 20)
            EXPECT_EQ(hidden.instancesDrawn + hidden.pointsDrawn, drawn - onLeft);
        else
            EXPECT_LT(hidden.pointsDrawn, all.pointsDrawn * 3 / 4) << "the left half's cells are gone";

        layer.hidden = false;
        map.SetLayer(layer);
        Frame(0, 0);
        EXPECT_EQ(world.LastFrameStats()->tilesMeasured, 0u);
        EXPECT_EQ(world.LastFrameStats()->instancesDrawn + world.LastFrameStats()->pointsDrawn, drawn);
    }
}

// Orbiting turns at most 0.3 degrees per point dragged; a new map starts
// from the camera a new editor starts with.
TEST_F(RenderTest, OrbitingIsFineAndANewMapResetsTheCamera)
{
    game::Camera& camera = world.GetCameraState();
    const game::Camera first = camera;
    const glm::vec3 before = glm::normalize(camera.Eye() - camera.Target());
    camera.Orbit(100, 0);
    const glm::vec3 after = glm::normalize(camera.Eye() - camera.Target());
    const float degrees = glm::degrees(std::acos(std::clamp(glm::dot(before, after), -1.0f, 1.0f)));
    EXPECT_GT(degrees, 5.0f);
    EXPECT_LE(degrees, 30.0f) << "100 points of drag";
    camera.Zoom(3);
    camera.SetTarget({50, 0, 50});
    Map().NewMap();
    EXPECT_EQ(camera.Eye(), first.Eye());
    EXPECT_EQ(camera.Target(), first.Target());
    EXPECT_EQ(camera.Width(), first.Width());
}

// Every tile lets its objects go again, also the one just below the origin
// on both axes (its key once equalled the renderer's "no tile").
TEST_F(RenderTest, AnObjectLeavingAnyTileLeavesNoCopyBehind)
{
    for (const glm::vec3 from : {glm::vec3(-10, 0, -10), glm::vec3(10, 0, -10), glm::vec3(-10, 0, 10)})
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        crate->SetPosition({from.x, from.y, from.z});
        Frame(0, 0);
        crate->SetPosition({100, 0, 100});
        Frame(0, 0);
        crate->SetPosition({from.x, from.y, from.z});
        Frame(0, 0);
        const game::Renderer::Stats stats = *world.LastFrameStats();
        EXPECT_EQ(stats.instancesDrawn + stats.pointsDrawn, 1u) << from.x << ", " << from.z;
        Map().DeleteObject(crate);
        Frame(0, 0);
        EXPECT_EQ(world.LastFrameStats()->instancesDrawn + world.LastFrameStats()->pointsDrawn, 0u);
    }
}

// Moving away, an object turns into a point of about the size it had on
// screen (no popping); selected, it is drawn whole however far it is.
TEST_F(RenderTest, FarObjectsBecomePointsOfTheirSizeAndTheSelectionStaysWhole)
{
    ObjHandle<IMapObject> house = Create("Buildings/House");
    auto houseColoured = [](const Pixel& p) { return p.r > p.b + 10; };
    int lastMeshPixels = -1;
    bool switched = false;
    for (int step = 0; step < 60 && !switched; ++step)
    {
        world.GetCameraState().Zoom(-1);
        Frame(0, 0);
        const game::Renderer::Stats stats = *world.LastFrameStats();
        ASSERT_EQ(stats.instancesDrawn + stats.pointsDrawn, 1u);
        const int pixelsNow = Count(houseColoured);
        ASSERT_GT(pixelsNow, 0) << "step " << step << ": the house vanished";
        if (stats.pointsDrawn == 1)
        {
            switched = true;
            ASSERT_GT(lastMeshPixels, 0) << "a point from the start: the camera began too far";
            EXPECT_LE(pixelsNow, lastMeshPixels * 3) << "the point is much bigger than the house was";
            EXPECT_GE(pixelsNow * 3, lastMeshPixels) << "the point is much smaller than the house was";
        }
        else
            lastMeshPixels = pixelsNow;
    }
    ASSERT_TRUE(switched);
    Select(house);
    Frame(0, 0);
    EXPECT_EQ(world.LastFrameStats()->instancesDrawn, 1u);
}

} // namespace

// A preview is the kind's model alone on a transparent ground, drawn on
// another thread with a context of its own; unknown kinds draw nothing.
TEST_F(RenderTest, APreviewShowsTheModelAloneOnAnyThread)
{
    std::unique_ptr<IPreviewMaker> maker = world.CreatePreviewMaker();
    std::vector<unsigned char> rgba;
    bool drawn = false, unknown = true;
    std::thread worker([&] {
        drawn = maker->Render("Props/Crate", 64, rgba);
        std::vector<unsigned char> none;
        unknown = maker->Render("Props/No Such Kind", 64, none);
        maker.reset(); // its context goes on the thread that made it
    });
    worker.join();
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(unknown);
    ASSERT_EQ(rgba.size(), 64u * 64u * 4u);
    const auto alpha = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 63), 0);
    EXPECT_EQ(alpha(32, 32), 255);
    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            covered += alpha(x, y) ? 1 : 0;
    EXPECT_GT(covered, 64 * 64 / 5) << "the model fills the picture";
}

// A merge conflict's other side of an object is drawn as a ghost in its own
// colour beside the map's, and clearing it leaves the frame as it was.
TEST_F(RenderTest, TheirsVersionOfAConflictedObjectIsDrawnAsAGhost)
{
    const std::string crate = "{\"id\": 1, \"kind\": \"Props/Crate\", \"name\": \"C\", \"position\": [%, 0, 0]}";
    const auto at = [&](const char* x) {
        std::string line = crate;
        return line.replace(line.find('%'), 1, x);
    };
    const std::string text = "{\"format\": \"velMap\", \"version\": 4, \"objects\": [" + at("0") +
                             "], \"waypoints\": [], \"paths\": [],\n\"conflicts\": [{\"on\": \"object\", \"id\": 1, "
                             "\"field\": \"position\", \"base\": " + at("-2") + ", \"ours\": " + at("0") +
                             ", \"theirs\": " + at("2") + "}]}";
    world.ReplaceMap(game::ReadMapText(text, "merged.velMap", world.Library()));
    Frame(0, 0);
    const std::vector<std::uint8_t> before = pixels;
    // The box's edges in the ghost's own orange.
    const auto orange = [](const Pixel& p) { return p.r > 230 && p.g > 110 && p.g < 170 && p.b < 60; };
    EXPECT_EQ(Count(orange), 0);
    IConflicts* conflicts = Map().GetConflicts();
    ASSERT_EQ(conflicts->GetConflicts().size(), 1u);
    conflicts->ShowTheirs(0);
    Frame(0, 0);
    EXPECT_GT(Count(orange), 8) << "the ghost's box";
    int changed = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        changed += pixels[i] != before[i] || pixels[i + 1] != before[i + 1] || pixels[i + 2] != before[i + 2];
    EXPECT_GT(changed, 30) << "the ghost itself (a crate, small in this frame)";
    conflicts->ShowTheirs(-1);
    Frame(0, 0);
    EXPECT_EQ(pixels, before);
}

TEST_F(RenderTest, AnOpenGroupDimsTheRestOfTheMapAndClosingItLeavesNoTrace)
{
    ObjHandle<IMapObject> left = Create("Props/Crate"), right = Create("Props/Crate");
    left->SetPosition({-2, 0, 0});
    right->SetPosition({2, 0, 0});
    IAssemblies& groups = *Map().GetAssemblies();
    const unsigned group = groups.GroupObjects({left->GetId()}, 0, "Left");
    const POINT l = Screen({-2, 0.5f, 0}), r = Screen({2, 0.5f, 0});
    const Pixel leftBefore = Frame(l.x, l.y), rightBefore = At(r.x, r.y), skyBefore = At(2, 2);
    const std::vector<std::uint8_t> before = pixels;
    ASSERT_FALSE(leftBefore == sky);

    groups.SetOpenAssembly(group);
    const Pixel leftOpen = Frame(l.x, l.y), rightOpen = At(r.x, r.y);
    const auto darker = [](const Pixel& a, const Pixel& b) { return a.r + a.g + a.b < (b.r + b.g + b.b) * 3 / 4; };
    // Drawn in full over the veil (as the selected object always is).
    EXPECT_FALSE(darker(leftOpen, leftBefore)) << "the open group's own objects are not dimmed";
    EXPECT_TRUE(darker(rightOpen, rightBefore)) << "another object is dimmed";
    EXPECT_TRUE(darker(At(2, 2), skyBefore)) << "and so is the sky";

    groups.SetOpenAssembly(0);
    Frame(0, 0);
    EXPECT_EQ(pixels, before);
}

// After a gesture over the whole map, far from where it started, its
// objects are drawn through the gesture's matrix while an open group's are
// drawn again over the veil from their own: they still show whole.
TEST_F(RenderTest, AnOpenGroupShowsWholeAfterTheWholeMapWasDragged)
{
    ObjHandle<IMapObject> crate = Create("Props/Crate");
    crate->SetPosition({0, 0, 0});
    crate->SetScale({10, 10, 10});
    for (int i = 0; i < 1200; ++i)
        Create("Props/Barrel")->SetPosition({static_cast<float>(i % 40) * 2 - 40, 0, -60 - static_cast<float>(i / 40) * 2});
    world.Attach(Map().CreateGroupControl(Map().GetAllObjectIds(), crate->GetId(), {}));
    Frame(0, 0);
    game::Control& all = *world.GetManipulatorState().Attached();
    game::Transform pivot = all.Get();
    pivot.position += glm::vec3(3137.37f, 0, -2411.21f);
    pivot.rotation = glm::angleAxis(glm::radians(37.0f), glm::vec3(0, 1, 0)) * pivot.rotation;
    all.Set(pivot);
    world.Attach({});
    const plat::Vector3 at = crate->GetPosition();
    world.GetCameraState().Frame(game::Aabb{{at.x - 12, 0, at.z - 12}, {at.x + 12, 10, at.z + 12}});
    Frame(0, 0);
    const std::vector<std::uint8_t> closed = pixels;
    const POINT centre = Screen({at.x, at.y + 5, at.z});

    IAssemblies& groups = *Map().GetAssemblies();
    groups.SetOpenAssembly(groups.GroupObjects({crate->GetId()}, 0, "Crate"));
    Frame(0, 0);
    int dimmed = 0, seen = 0;
    for (int y = centre.y - 3; y <= centre.y + 3; ++y)
        for (int x = centre.x - 3; x <= centre.x + 3; ++x)
        {
            const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
            ++seen;
            dimmed += pixels[i] + pixels[i + 1] + pixels[i + 2] < (closed[i] + closed[i + 1] + closed[i + 2]) * 3 / 4;
        }
    EXPECT_EQ(dimmed, 0) << "of " << seen << " pixels of the open group's crate";
}

TEST_F(RenderTest, TheBoxOfAMissingPrefabIsOutlinedInAColourOfItsOwn)
{
    const auto red = [](const Pixel& p) { return p.r > 200 && p.g < 80 && p.b < 80; };
    game::MapModel& model = *world.Map();
    model.CreateObject("Mods/Unknown Thing", {{-2, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}});
    Frame(0, 0);
    EXPECT_EQ(Count(red), 0) << "an unknown kind alone is not marked";
    model.CreateObject(game::MissingPrefabKind("market/Stall.velMap"), {{2, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}});
    Frame(0, 0);
    EXPECT_GT(Count(red), 20) << "the stand-in's outline";
}
