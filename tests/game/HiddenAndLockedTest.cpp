// What hidden and locked objects may and may not take part in, by every way
// the view selects and changes objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/Layers.h"
#include "game/Controls.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;

namespace
{

// Tests which actions reach an object that is hidden or locked, by its own flag or through its
// layer. The fixture sets up three crates under a camera looking down, and their ids stay in the
// order plain, hidden, locked that the tests index by. One test runs a table of ways to select or
// change objects against all three; the other follows a layer from its creation to its deletion
// and asks for the resulting state of the objects on it.
class HiddenAndLockedTest : public ::testing::Test
{
protected:
    HiddenAndLockedTest() : world({nullptr, 800, 600, false})
    {
        world.Initialize();
        // Three crates in a row, seen from above: plain, hidden, locked.
        world.GetCameraState().Place(3, {0, 0, 0}, 40, 0, 1.5f);
        for (float x : {-6.0f, 0.0f, 6.0f})
        {
            ObjHandle<IMapObject> crate =
                Map().CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Crate"));
            crate->SetPosition({x, 0, 0});
            ids.push_back(crate->GetId());
        }
        // The flags are set on the objects themselves while all three lie on the default layer, so
        // a layer's effect can be told apart from them later.
        Layers().SetObjectsHidden({ids[1]}, true);
        Layers().SetObjectsLocked({ids[2]}, true);
    }
    ~HiddenAndLockedTest() override { world.Shutdown(); }

    IMap& Map() { return *world.GetMap(); }
    ILayers& Layers() { return *Map().GetLayers(); }
    // Aims at the middle of the object's box, not at its position, which for a crate is at its
    // base. Rounded to the nearest pixel, as a mouse position is whole.
    POINT Screen(unsigned id)
    {
        const glm::vec3 s = world.GetCameraState().Project(world.Map()->Find(id)->worldBox.Center());
        return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
    }
    bool Has(const std::vector<unsigned>& list, unsigned id)
    {
        return std::find(list.begin(), list.end(), id) != list.end();
    }

    game::World world;
    std::vector<unsigned> ids; // plain, hidden, locked
};

TEST_F(HiddenAndLockedTest, HiddenAndLockedObjectsStayOutOfWhatTheViewSelectsAndChanges)
{
    struct Way
    {
        const char* name;
        // Tells whether this way reaches the given object; the three flags after it are the
        // answers expected for the plain, hidden and locked crate.
        std::function<bool(unsigned id)> takes;
        bool plain, hidden, locked;
    };
    const Way ways[] = {
        {"click", [&](unsigned id) {
             const POINT at = Screen(id);
             const ObjHandle<IMapObject> picked = Map().PickObject(&at);
             // An empty handle means nothing was hit, and hitting some other object does not count
             // either.
             return picked && picked->GetId() == id;
         }, true, false, false},
        {"rubber band", [&](unsigned id) {
             // The rectangle covers the whole 800 by 600 view, so a crate missing from the result
             // is left out for its state and not for its place.
             return Has(Map().GetObjectIdsInRect({0, 0}, {800, 600}), id);
         }, true, false, false},
        {"Select All", [&](unsigned id) { return Has(Map().GetSelectableObjectIds(), id); }, true, false, false},
        {"the gizmo of the one object", [&](unsigned id) {
             // A hidden object can still be moved once it is selected by other means, such as the
             // map's list; a locked one gets no control.
             return bool(Map().CreateControl(Map().GetObjectById(id), {}));
         }, true, true, false},
        {"the gizmo of a set", [&](unsigned id) {
             // All three crates are offered each time, with the one asked about as the lead. The
             // control may come back empty, or leave the locked crate out of its targets; both
             // count as not moving it.
             world.Attach(Map().CreateGroupControl(ids, id, {}));
             game::Control* control = world.GetManipulatorState().Attached();
             const bool moves = control && Has(std::vector<unsigned>(control->TargetGroup().begin(),
                                                                     control->TargetGroup().end()), id);
             // Detached again so that no control is left over for the next question.
             world.Attach({});
             return moves;
         }, true, true, false},
        // Every object is still in the map's own list (the File View's).
        {"the map's list", [&](unsigned id) { return Has(Map().GetAllObjectIds(), id); }, true, true, true},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        EXPECT_EQ(way.takes(ids[0]), way.plain) << "plain";
        EXPECT_EQ(way.takes(ids[1]), way.hidden) << "hidden";
        EXPECT_EQ(way.takes(ids[2]), way.locked) << "locked";
    }
}

TEST_F(HiddenAndLockedTest, ALayerHidesAndLocksItsObjectsAndNewObjectsGoToTheActiveOne)
{
    const unsigned walls = Layers().AddLayer("Walls", 0x3366cc);
    Layers().SetObjectsLayer({ids[0]}, walls);
    EXPECT_TRUE(Has(Map().GetSelectableObjectIds(), ids[0]));
    std::vector<LayerInfo> layers = Layers().GetLayers();
    // The default layer comes first, then "Walls".
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].objects, 1u);
    layers[1].hidden = true;
    // GetLayers gave a copy, so the change takes effect only once it is handed back here.
    Layers().SetLayer(layers[1]);
    EXPECT_FALSE(Has(Map().GetSelectableObjectIds(), ids[0]));
    EXPECT_EQ(Layers().GetHiddenCount(), 2u) << "one by its layer, one by itself";
    std::optional<ObjectState> state = Layers().GetObjectState(ids[0]);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->layer, walls);
    // The state combines both sources: this crate has no hidden flag of its own and is still not
    // shown.
    EXPECT_FALSE(state->shown);
    EXPECT_FALSE(state->locked);

    // Placed, pasted: on the active layer. A Shift+drag copy: its original's.
    Layers().SetActiveLayer(walls);
    const unsigned placed = Map().CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Barrel"))->GetId();
    // The original is locked and on the default layer, so its copy landing unlocked on "Walls"
    // shows that neither is carried over by a paste.
    const std::vector<unsigned> pasted = Map().PasteObjects(Map().CopyObjects({ids[2]}), nullptr);
    ASSERT_EQ(pasted.size(), 1u);
    for (unsigned id : {placed, pasted[0]})
    {
        state = Layers().GetObjectState(id);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->layer, walls);
        EXPECT_FALSE(state->locked) << "a copy of a locked object is not locked";
    }
    // Possible although the crate's layer is hidden, since only locking refuses a control.
    world.Attach(Map().CreateControl(Map().GetObjectById(ids[0]), {}));
    ASSERT_TRUE(world.GetManipulatorState().Attached()->CloneTarget());
    // After the clone the control's target is the copy. Its id has to be read before the control
    // is detached.
    const unsigned copy = world.GetManipulatorState().Attached()->TargetObject();
    world.Attach({});
    Layers().SetActiveLayer(0);
    // Switching the active layer decides only where new objects go; the copy stays on "Walls".
    state = Layers().GetObjectState(copy);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->layer, walls);

    // Deleting the layer moves its objects to the default one.
    Layers().DeleteLayer(walls);
    EXPECT_EQ(Layers().GetLayers().size(), 1u);
    state = Layers().GetObjectState(ids[0]);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->layer, 0u);
    // It was hidden by its layer alone, so it shows again once that layer is gone.
    EXPECT_TRUE(state->shown);
    EXPECT_EQ(Layers().GetActiveLayer(), 0u);
}

} // namespace
