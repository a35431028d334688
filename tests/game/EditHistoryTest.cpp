// The edit history: each kind of change undone and redone back to the very
// same saved text, steps that nest or change nothing, the limit.
#include <gtest/gtest.h>

#include <functional>

#include "game/Controls.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;
using vel::game::World;

namespace
{

class EditHistoryTest : public ::testing::Test
{
protected:
    EditHistoryTest() : world({nullptr, 800, 600, false})
    {
        world.Initialize();
        // A few objects of two kinds, waypoints and a path to change.
        for (const char* key : {"Props/Crate", "Props/Barrel", "Props/Crate", "Nature/Bush"})
            objects.push_back(Create(key));
        objects[1]->SetPosition({3, 0, 1});
        for (int i = 0; i < 3; ++i)
            wayPoints.push_back(Trace().AddWayPoint());
        path = Trace().AddPath();
        world.Map()->InsertNode(world.Map()->Paths().front().id, 1, game::NoSlot);
        Trace().SetEditPath(path);
        props = world.Map()->AddLayer("Props", 0xaa5500);
        lights = world.Map()->AddLayer("Lights", 0xffee88);
        world.Map()->SetLayerState(objects[2]->GetId(), {props, 0});
        // The crate points at the barrel: deleting the barrel clears it.
        world.Map()->SetProperties(objects[0]->GetId(), {{"target", game::ObjectRef{objects[1]->GetId()}}});
        History().Clear();
    }
    ~EditHistoryTest() override { world.Shutdown(); }

    IMap& Map() { return *world.GetMap(); }
    ITrace& Trace() { return *Map().GetTrace(); }
    IHistory& History() { return *world.GetHistory(); }
    std::string Text() { return game::WriteMapText(*world.Map()); }
    ObjHandle<IMapObject> Create(const std::string& key)
    {
        return Map().CreateObject(FindLibraryObject(*world.GetLibrary(), key));
    }

    World world;
    std::vector<ObjHandle<IMapObject>> objects;
    std::vector<ObjHandle<IWayPoint>> wayPoints;
    ObjHandle<IPath> path;
    game::LayerId props = 0, lights = 0;
};

TEST_F(EditHistoryTest, EveryKindOfChangeUndoesAndRedoesToTheSameText)
{
    struct Case
    {
        const char* name; // the step's name, as the Edit menu shows it
        std::function<void()> change;
    };
    const Case cases[] = {
        {"Add Crate 3", [&] { Create("Props/Crate"); }},
        {"Move", [&] { objects[0]->SetPosition({5, 0, -2}); }},
        {"Rotate", [&] { objects[0]->SetRotation(plat::QuaternionRotationYawPitchRoll(0.5f, 0, 0)); }},
        {"Scale", [&] { objects[2]->SetScale({2, 2, 2}); }},
        {"Delete Barrel 1", [&] { Map().DeleteObject(objects[1]); }},
        {"Delete Crate 1", [&] { Map().DeleteObject(objects[0]); }},
        {"Add Waypoint 4", [&] { Trace().AddWayPoint(); }},
        {"Move Waypoint 2", [&] { wayPoints[1]->SetParameter(3); }},
        {"Delete Waypoint 3", [&] { Trace().DeleteWayPoint(wayPoints[2]); }},
        {"Add Path", [&] { Trace().AddPath(); }},
        {"Delete Path", [&] { Trace().DeletePath(path); }},
        {"Add Node", [&] { world.Map()->InsertNode(world.Map()->Paths().front().id, 2, game::NoSlot); }},
        {"Delete Node", [&] { path->RemoveNode(path->GetFirstNode()); }},
        // Ctrl + click with a path selected: a waypoint and its node, one step
        // (numbers are not reused: 4 went to the undone one above).
        {"Add Waypoint 5",
         [&] {
             Trace().SetTraceEditing(true);
             const POINT centre{400, 300};
             world.MouseButton(0, 0, &centre, false, true);
             world.MouseButton(0, 1, &centre, false, true);
             Trace().SetTraceEditing(false);
         }},
        {"Add Layer", [&] { world.Map()->AddLayer("Walls", 0x3366cc); }},
        {"Change Layer",
         [&] {
             game::LayerRecord layer = *world.Map()->FindLayer(props);
             layer.hidden = layer.locked = true;
             layer.name = "Finished props";
             world.Map()->SetLayer(layer);
         }},
        {"Change Layer", [&] { world.Map()->SetLayerState(objects[0]->GetId(), {lights, game::ObjectHidden}); }},
        {"Change Layer", [&] { world.Map()->SetLayerState(objects[3]->GetId(), {0, game::ObjectLocked}); }},
        {"Move Layer", [&] { world.Map()->MoveLayer(lights, 1); }},
        // Its placement name follows the new kind; undone, both come back.
        {"Replace Kind", [&] { world.Map()->ReplaceKind(objects[0]->GetId(), "Props/Barrel"); }},
        {"Change Properties",
         [&] {
             world.Map()->SetProperties(objects[3]->GetId(), {{"team", std::int64_t{2}}, {"tint", game::ColourValue{0x336699ff}}});
         }},
        // Its object goes to the default layer in the same step.
        {"Delete Layer", [&] { world.Map()->DeleteLayer(props); }},
        // Shift + drag: the copy and its moves, one step.
        {"Copy Crate 4",
         [&] {
             world.Attach(Map().CreateControl(objects[0], {}));
             game::Control* control = world.GetManipulatorState().Attached();
             control->CloneTarget();
             game::Transform t = control->Get();
             t.position.x += 4;
             control->Set(t);
             world.Attach({});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string before = Text();
        History().OpenStep("");
        c.change();
        History().CloseStep();
        const std::string after = Text();
        ASSERT_NE(after, before);
        ASSERT_EQ(History().GetUndoCount(), 1);
        EXPECT_EQ(History().GetUndoName(0), c.name);
        EXPECT_TRUE(History().Undo());
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(History().GetRedoName(0), c.name);
        EXPECT_TRUE(History().Redo());
        EXPECT_EQ(Text(), after);
        EXPECT_TRUE(History().Undo());
        History().Clear();
    }
}

// A whole session of changes undone back to the opened map saves the same
// bytes as that map; redone, the same bytes as before the undos.
TEST_F(EditHistoryTest, UndoingEverythingGivesTheOpenedFileBack)
{
    const std::string opened = Text();
    objects[0]->SetPosition({5, 0, 5});
    Map().DeleteObject(objects[1]);
    Create("Nature/Bush");
    Trace().DeleteWayPoint(wayPoints[2]);
    wayPoints[0]->SetParameter(2);
    path->RemoveNode(path->GetFirstNode());
    Trace().AddPath();
    objects[3]->SetScale({3, 1, 3});
    const std::string edited = Text();
    while (History().Undo())
        ;
    EXPECT_EQ(Text(), opened);
    while (History().Redo())
        ;
    EXPECT_EQ(Text(), edited);
}

TEST_F(EditHistoryTest, ADeletedObjectComesBackWithItsIdNameAndPlace)
{
    const std::string before = Text();
    Map().DeleteObject(objects[0]); // outside a step: a step of its own
    Map().DeleteObject(objects[2]);
    EXPECT_EQ(History().GetUndoCount(), 2);
    EXPECT_TRUE(History().Undo());
    EXPECT_TRUE(History().Undo());
    EXPECT_EQ(Text(), before); // the same order, ids, names and transforms
    // In its group's order too: Crate 1 before Crate 2 among the props.
    const int props = world.Map()->Find(1)->group;
    std::vector<std::string> names;
    for (auto s = world.Map()->FirstInGroup(props); s != game::NoSlot; s = world.Map()->NextInGroup(s))
        names.push_back(world.Map()->Slot(s).name);
    EXPECT_EQ(names, (std::vector<std::string>{"Crate 1", "Barrel 1", "Crate 2"}));
    EXPECT_EQ(world.Map()->GroupSize(props), names.size()); // the count kept through delete and restore
    EXPECT_EQ(History().GetLastObject()->GetName(), "Crate 1");
}

TEST_F(EditHistoryTest, StepsNestJoinAndVanishWhenEmpty)
{
    History().OpenStep("Outer");
    objects[0]->SetPosition({1, 0, 0});
    History().OpenStep("Inner");
    objects[1]->SetPosition({1, 0, 1});
    History().CloseStep();
    EXPECT_EQ(History().GetUndoCount(), 0) << "still open";
    History().CloseStep();
    EXPECT_EQ(History().GetUndoCount(), 1);
    EXPECT_EQ(History().GetUndoName(0), "Outer");
    // Nothing changed, or changed and back: no step.
    History().OpenStep("Nothing");
    History().CloseStep();
    History().OpenStep("");
    const plat::Vector3 p = objects[2]->GetPosition();
    objects[2]->SetPosition({9, 9, 9});
    objects[2]->SetPosition(p);
    History().CloseStep();
    EXPECT_EQ(History().GetUndoCount(), 1);
    // Many moves of one object in one step: one change, a few hundred bytes.
    const std::size_t empty = world.History().MemoryBytes();
    History().OpenStep("");
    for (int i = 0; i < 1000; ++i)
        objects[3]->SetPosition({static_cast<float>(i), 0, 0});
    History().CloseStep();
    EXPECT_LT(world.History().MemoryBytes() - empty, 400u);
}

TEST_F(EditHistoryTest, TheLimitDropsTheOldestSteps)
{
    History().SetLimit(3);
    for (int i = 1; i <= 5; ++i)
        objects[0]->SetPosition({static_cast<float>(i), 0, 0});
    EXPECT_EQ(History().GetUndoCount(), 3);
    while (History().Undo())
        ;
    EXPECT_EQ(objects[0]->GetPosition().x, 2) << "the two oldest moves stay done";
    // A new step drops what could be redone.
    objects[0]->SetPosition({7, 0, 0});
    EXPECT_EQ(History().GetRedoCount(), 0);
}

TEST_F(EditHistoryTest, ThePlacementPreviewIsNoPartOfTheMap)
{
    const std::string before = Text();
    const unsigned count = Map().GetTotalObjectCount();
    const std::vector<unsigned> ids = Map().GetAllObjectIds();
    const plat::Vector3 at{4, 0, 4};
    ObjHandle<IMapObject> preview =
        Map().StartPlacementPreview(FindLibraryObject(*world.GetLibrary(), "Props/Barrel"), &at);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetId(), 0u);
    preview->SetPosition({5, 0, 5});
    // Nothing that reads the map meets it.
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Map().GetTotalObjectCount(), count);
    EXPECT_EQ(Map().GetAllObjectIds(), ids);
    EXPECT_EQ(Map().GetObjectCount(preview->GetMapGroup()), 3u); // the fixture's props
    EXPECT_EQ(History().GetUndoCount(), 0);
    // Each placement is one step named with the next free number, however
    // long the preview lived.
    for (const char* expected : {"Add Barrel 2", "Add Barrel 3"})
    {
        History().OpenStep("");
        const ObjHandle<IMapObject> placed = Map().PlacePreview();
        History().CloseStep();
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->GetPosition(), (plat::Vector3{5, 0, 5}));
        EXPECT_EQ(History().GetUndoName(0), expected);
    }
    Map().EndPlacementPreview();
    EXPECT_FALSE(Map().CreateControl(preview, {})) << "an ended preview's handle is dead";
    EXPECT_FALSE(Map().PlacePreview());
    EXPECT_EQ(Map().GetTotalObjectCount(), count + 2);
    EXPECT_TRUE(History().Undo());
    EXPECT_TRUE(History().Undo());
    EXPECT_EQ(Text(), before);
    // Not yet under the mouse: nothing to place.
    Map().StartPlacementPreview(FindLibraryObject(*world.GetLibrary(), "Props/Barrel"), nullptr);
    EXPECT_FALSE(Map().PlacePreview());
    Map().EndPlacementPreview();
}

TEST_F(EditHistoryTest, CleanMeansTheHistoryStandsWhereTheFileWasWritten)
{
    History().MarkClean(History().GetState());
    EXPECT_TRUE(History().IsClean());
    objects[0]->SetPosition({1, 0, 0});
    EXPECT_FALSE(History().IsClean());
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(History().IsClean()) << "undone back to the saved map";
    ASSERT_TRUE(History().Redo());
    EXPECT_FALSE(History().IsClean());
    // A save taken while a step was half made marks where its snapshot was.
    ASSERT_TRUE(History().Undo());
    const unsigned long long saved = History().GetState();
    History().OpenStep("");
    objects[1]->SetPosition({9, 0, 0});
    EXPECT_FALSE(History().IsClean()) << "a step under way is a change";
    History().CloseStep();
    History().MarkClean(saved);
    EXPECT_FALSE(History().IsClean()) << "the edit made during the save still counts";
    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(History().IsClean());
    // A branch replaces the saved step: its state is never reached again.
    objects[2]->SetPosition({2, 0, 0});
    History().MarkClean(History().GetState());
    ASSERT_TRUE(History().Undo());
    objects[3]->SetPosition({3, 0, 0});
    EXPECT_FALSE(History().IsClean());
    // The saved step dropped beyond the limit cannot be undone back to.
    History().Clear();
    History().SetLimit(1);
    History().MarkClean(History().GetState());
    objects[0]->SetPosition({4, 0, 0});
    objects[0]->SetPosition({5, 0, 0});
    while (History().Undo())
        ;
    EXPECT_FALSE(History().IsClean());
}

TEST_F(EditHistoryTest, UndoAndRedoNameEveryObjectTheStepChanged)
{
    const std::vector<unsigned> ids = {objects[0]->GetId(), objects[2]->GetId(), objects[3]->GetId()};
    History().OpenStep("");
    for (std::size_t i = 0; i < ids.size(); ++i)
        Map().GetObjectById(ids[i])->SetPosition({static_cast<float>(i), 0, 7});
    History().CloseStep();
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(History().GetLastObjectIds(), ids);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(History().GetLastObjectIds(), ids);
}

TEST_F(EditHistoryTest, NewAndOpenStartAnEmptyHistory)
{
    objects[0]->SetPosition({1, 2, 3});
    EXPECT_EQ(History().GetUndoCount(), 1);
    Map().NewMap();
    EXPECT_EQ(History().GetUndoCount(), 0);
    EXPECT_FALSE(History().Undo());
}

} // namespace

// The list by place agrees with the group walk through appends, deletions
// at either end and in the middle, and undo putting objects back between.
TEST_F(EditHistoryTest, RowsByPlaceFollowEveryChangeOfAGroup)
{
    auto check = [&](const char* when) {
        for (int group : {0, 1, 2, 3, -1})
        {
            unsigned row = 0;
            for (ObjHandle<IMapObject> o = Map().GetFirstObject(group); o; Map().GetNextObject(group, o), ++row)
            {
                EXPECT_TRUE(IsSameObject(Map().GetObjectAt(group, row), o)) << when << ", group " << group;
                EXPECT_EQ(Map().GetObjectRow(o), static_cast<int>(row)) << when << ", " << o->GetName();
            }
            EXPECT_FALSE(Map().GetObjectAt(group, row)) << when << ": past the end";
        }
    };
    check("at start");
    objects.push_back(Create("Props/Crate"));
    check("after an append to a listed group");
    std::vector<ObjHandle<IMapObject>> props = {objects[0], objects[1], objects[2], objects[4]};
    const ObjHandle<IMapObject> removed[] = {props[3], props[1], props[0]}; // last, middle, first
    for (const auto& object : removed)
    {
        History().OpenStep("Delete");
        Map().DeleteObject(object);
        History().CloseStep();
        EXPECT_EQ(Map().GetObjectRow(object), -1);
        check("after a deletion");
    }
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(History().Undo());
        check("after an undo");
    }
    EXPECT_EQ(Map().GetObjectRow(props[1]), 1);
    EXPECT_FALSE(Map().GetObjectAt(7, 0)) << "no such group";
}
