// Groups of objects: made and undone as steps, nested, kept whole by the
// file, copies and deletions.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/Assemblies.h"
#include "engine/History.h"
#include "game/Controls.h"
#include "game/EditHistory.h"
#include "game/MapClipboard.h"
#include "game/MapConflicts.h"
#include "game/MapDiff.h"
#include "game/MapMerge.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/game/AssemblyFixture.h"

using namespace vel;
using namespace vel::edit;
using vel::game::World;

namespace
{

// Adds grouping as a history step, so that a test can undo and redo each group it makes.
class AssemblyTest : public vel::test::AssemblyFixture
{
protected:
    // Groups the objects between opening and closing a step, under the next free name, and returns
    // the new group's id. A nonzero within is the open group to nest in; 0 groups at the top of
    // the map.
    unsigned GroupAsStep(const std::vector<unsigned>& ids, unsigned within = 0)
    {
        History().OpenStep("");
        const unsigned made = Groups().GroupObjects(ids, within, Groups().NextAssemblyName());
        History().CloseStep();
        return made;
    }
};

// Grouping must change membership only. The map's text is taken before the group is made, and both
// ways back, undo and Ungroup, have to give that same text.
TEST_F(AssemblyTest, GroupingAndUngroupingAreStepsThatMoveNothing)
{
    const unsigned a = Place("Props/Crate", {1, 0, 2});
    const unsigned b = Place("Props/Barrel", {-3, 0.5f, 7});
    const unsigned loose = Place("Props/Crate", {9, 0, 9});
    // A turn about no single axis, normalised, gives four uneven floats. If grouping or ungrouping
    // recomputed transforms, rounding in these would show up in the text.
    const glm::quat turn = glm::normalize(glm::quat(0.9f, 0.1f, 0.3f, 0.2f));
    Map().GetObjectById(b)->SetRotation({turn.x, turn.y, turn.z, turn.w});
    const std::string plain = Text();

    const unsigned g = GroupAsStep({a, b});
    ASSERT_NE(g, 0u);
    EXPECT_EQ(History().GetUndoName(0), "Group");
    EXPECT_EQ(Groups().GetAssembly(g)->name, "Group 1");
    EXPECT_EQ(Groups().GetAssembly(g)->members, 2u);
    EXPECT_EQ(Groups().GetAssemblyObjects(g), (std::vector<unsigned>{a, b}));
    EXPECT_EQ(Groups().GetObjectAssembly(loose), 0u);
    // "Group 1" is now in use, so the next name offered moves on to 2.
    EXPECT_EQ(Groups().NextAssemblyName(), "Group 2");

    History().Undo();
    EXPECT_EQ(Text(), plain) << "undo leaves the map as it was, written as version 1";
    History().Redo();
    // Redo brings the group back under its old id, so the g held from before the undo is still
    // good here and for the Ungroup below.
    EXPECT_EQ(Groups().GetObjectAssembly(a), g);

    History().OpenStep("");
    Groups().Ungroup(g);
    History().CloseStep();
    EXPECT_EQ(History().GetUndoName(0), "Ungroup");
    EXPECT_TRUE(Groups().GetAssemblies().empty());
    EXPECT_EQ(Text(), plain) << "ungrouping keeps every transform bit for bit";
    History().Undo();
    // Undoing the ungroup restores the same id with the same members.
    EXPECT_EQ(Groups().GetAssemblyObjects(g), (std::vector<unsigned>{a, b}));
}

// Groups in groups: a click picks the outermost group inside the open one,
// and moving the outer group carries everything inside it.
TEST_F(AssemblyTest, NestedGroupsPickFromTheOpenGroupAndMoveTogether)
{
    const unsigned a = Place("Props/Crate", {0, 0, 0});
    const unsigned b = Place("Props/Crate", {2, 0, 0});
    const unsigned c = Place("Props/Barrel", {0, 0, 4});
    const unsigned inner = GroupAsStep({a, b});
    const unsigned outer = GroupAsStep({a, c}); // a brings its whole group
    ASSERT_NE(outer, 0u);
    EXPECT_EQ(Groups().GetAssembly(inner)->parent, outer);
    // Only c is directly in outer; a and b are reached through inner. GetAssemblyObjects therefore
    // lists members at every depth.
    EXPECT_EQ(Groups().GetAssemblyObjects(outer), (std::vector<unsigned>{a, b, c}));

    // Each row is an object, the open group and the group a click should pick, with 0 for no
    // group. For a, nothing open gives outer, outer open gives inner, and inner open gives 0,
    // because a sits directly in inner. For c, which sits directly in outer, opening outer already
    // gives 0.
    const struct
    {
        unsigned object, open, picked;
    } picks[] = {
        {a, 0, outer}, {c, 0, outer}, {a, outer, inner}, {c, outer, 0}, {a, inner, 0}, {b, inner, 0},
    };
    for (const auto& p : picks)
        EXPECT_EQ(Groups().GetPickedAssembly(p.object, p.open), p.picked) << p.object << " in " << p.open;
    EXPECT_TRUE(Groups().IsWithin(inner, outer));
    EXPECT_FALSE(Groups().IsWithin(outer, inner));

    // Grouping inside the open outer group nests there; objects outside it stay.
    const unsigned d = Place("Props/Crate", {8, 0, 8});
    // Both objects are passed, but d is not in outer, so only c goes into the new group.
    const unsigned nested = GroupAsStep({c, d}, outer);
    EXPECT_EQ(Groups().GetAssembly(nested)->parent, outer);
    EXPECT_EQ(Groups().GetObjectAssembly(d), 0u);
    // Many groups' objects at once (a rubber band over many groups).
    EXPECT_EQ(Groups().GetAssembliesObjects({inner, nested}), (std::vector<unsigned>{a, b, c}));
    // By now outer holds no object directly: a and b are in inner and c is in nested. The same
    // three objects must still come back.
    EXPECT_EQ(Groups().GetAssembliesObjects({outer}), (std::vector<unsigned>{a, b, c}));
    EXPECT_TRUE(Groups().GetAssembliesObjects({}).empty());

    // The outer group turned a quarter about its centre: every member turns
    // with it, however deep.
    const std::vector<unsigned> all = Groups().GetAssemblyObjects(outer);
    world.Attach(Map().CreateGroupControl(all, a, {}));
    game::Control& control = *world.GetManipulatorState().Attached();
    game::Transform turned = control.Get();
    // The centre is read from the control before it is turned, so the expected position below does
    // not depend on how the control chose it.
    const glm::vec3 centre = turned.position;
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    control.Set(turned);
    const plat::Vector3 movedB = Map().GetObjectById(b)->GetPosition();
    // b began at (2, 0, 0). A quarter turn about the y axis takes an offset (x, 0, z) from the
    // centre to (z, 0, -x). b is checked because it lies two levels down, in inner within outer.
    const glm::vec3 expected = centre + turned.rotation * (glm::vec3(2, 0, 0) - centre);
    EXPECT_NEAR(movedB.x, expected.x, 1e-4f);
    EXPECT_NEAR(movedB.z, expected.z, 1e-4f);

    // Ungrouping the outer group hands its members to the map.
    Groups().Ungroup(outer);
    // Ungrouping removes one level only: inner and nested remain as groups, now with parent 0, the
    // top of the map.
    EXPECT_EQ(Groups().GetAssembly(inner)->parent, 0u);
    EXPECT_EQ(Groups().GetAssembly(nested)->parent, 0u);
}

// Each deletion is a step of its own, so the two undos at the end take back one object each, along
// with the group that went with it.
TEST_F(AssemblyTest, DeletingTheLastMemberTakesTheGroupAndUndoBringsItBack)
{
    const unsigned a = Place("Props/Crate", {0, 0, 0});
    const unsigned b = Place("Props/Crate", {2, 0, 0});
    const unsigned inner = GroupAsStep({a});
    // Since a is all of inner, grouping a with b puts inner itself into outer, whose two members
    // are then inner and b.
    const unsigned outer = GroupAsStep({a, b});
    const std::string grouped = Text();
    History().OpenStep("");
    Map().DeleteObject(Map().GetObjectById(a));
    History().CloseStep();
    EXPECT_FALSE(Groups().GetAssembly(inner)) << "an empty group is not kept";
    // Emptying inner also takes it out of outer, whose count drops from 2 to 1, with b left.
    // Deleting b then empties outer too.
    EXPECT_EQ(Groups().GetAssembly(outer)->members, 1u);
    History().OpenStep("");
    Map().DeleteObject(Map().GetObjectById(b));
    History().CloseStep();
    EXPECT_TRUE(Groups().GetAssemblies().empty());
    History().Undo();
    History().Undo();
    // The text carries ids, names and nesting, so equality shows that both groups came back as
    // they were and not as new ones.
    EXPECT_EQ(Text(), grouped);
}

TEST_F(AssemblyTest, TheFileKeepsGroupsAndRefusesBrokenOnes)
{
    const unsigned a = Place("Props/Crate", {0, 0, 0});
    const unsigned b = Place("Props/Crate", {2, 0, 0});
    // a alone becomes group 1. Grouping a and b next makes group 2 with group 1 inside it, the
    // numbers the expected text below relies on.
    const unsigned inner = GroupAsStep({a});
    GroupAsStep({a, b});
    // The quotes in the name make the writer escape it and the readers undo the escape.
    Groups().RenameAssembly(inner, "Lamp \"north\"");
    const std::string text = Text();
    EXPECT_NE(text.find("\"version\": 5"), std::string::npos);
    // The outer group was made later but is listed first.
    EXPECT_NE(text.find("  \"groups\": [\n    {\"id\": 2, \"name\": \"Group 2\"},\n"
                        "    {\"id\": 1, \"name\": \"Lamp \\\"north\\\"\", \"group\": 2}\n  ],\n"),
              std::string::npos)
        << text;
    // An object's line names only the group it is directly in. For a that is 1; that group 1 is
    // inside 2 stands on the group's own line.
    EXPECT_NE(text.find("\"scale\": [1, 1, 1], \"group\": 1}"), std::string::npos) << text;
    // Both the usual reader and the exact one have to give back a map that writes the same text.
    for (const auto& read : {game::ReadMapText(text, "m.velMap", Model().LibraryPtr()),
                             game::ReadMapTextExactly(text, "m.velMap", Model().LibraryPtr())})
        EXPECT_EQ(game::WriteMapText(*read), text);

    // The start of a valid file, up to the layers. Each case below adds its own groups and the end
    // of its object, so one broken rule is the only difference from a good file.
    const std::string head = "{\n  \"format\": \"velMap\",\n  \"version\": 5,\n  \"layers\": [\n"
                             "    {\"id\": 0, \"name\": \"Default\", \"colour\": \"#8c8c8c\", \"hidden\": false, "
                             "\"locked\": false}\n  ],\n";
    // Left without its closing brace on purpose: the case's objectTail closes it, either plainly
    // or after adding a "group".
    const std::string crate =
        "{\"id\": 1, \"kind\": \"Props/Crate\", \"name\": \"C\", \"position\": [0, 0, 0], \"rotation\": [0, 0, 0, 1], "
        "\"scale\": [1, 1, 1]";
    // Each row holds the groups list, the end of the object and the reason expected. In the second
    // row group 1 names group 2 before 2 has been listed, which is refused; this is why the writer
    // has to put an outer group ahead of the groups inside it.
    const struct
    {
        std::string groups, objectTail, message;
    } broken[] = {
        {"[]", ", \"group\": 3}", "group 3 does not exist (groups are listed before the objects)"},
        {"[{\"id\": 1, \"name\": \"A\", \"group\": 2}, {\"id\": 2, \"name\": \"B\"}]", "}",
         "group 2 does not exist (a group's group is listed before it)"},
        {"[{\"id\": 1, \"name\": \"A\"}, {\"id\": 1, \"name\": \"B\"}]", "}", "group id 1 is used twice"},
        {"[{\"id\": 1, \"name\": \"A\", \"group\": 1}]", "}", "group 1 cannot be inside itself"},
        {"[{\"id\": 0, \"name\": \"A\"}]", "}", "id: must be a whole number from 1"},
        {"[{\"name\": \"A\"}]", "}", "id is missing"},
    };
    for (const auto& c : broken)
    {
        const std::string bad = head + "  \"groups\": " + c.groups + ",\n  \"objects\": [\n    " + crate +
                                c.objectTail + "\n  ],\n  \"waypoints\": [],\n  \"paths\": []\n}\n";
        try
        {
            game::ReadMapText(bad, "bad.velMap", Model().LibraryPtr());
            // Reached only if the broken text was accepted. ADD_FAILURE does not stop the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "read: " << bad;
        }
        catch (const game::MapFileError& e)
        {
            // The reason must match word for word. An exception of another type is not caught here
            // and would fail the test.
            EXPECT_EQ(e.Reason(), c.message) << bad;
        }
    }
}

// A copy of a whole group is a new group of the same name (nested groups
// too); a copy of some members of a group is not grouped.
TEST_F(AssemblyTest, CopiesOfWholeGroupsAreGroupedAgain)
{
    const unsigned a = Place("Props/Crate", {0, 0, 0});
    const unsigned b = Place("Props/Crate", {2, 0, 0});
    const unsigned c = Place("Props/Barrel", {0, 0, 4});
    const unsigned inner = GroupAsStep({a, b});
    const unsigned outer = GroupAsStep({a, c});
    Groups().RenameAssembly(outer, "Stall");

    // The copies come back in the order a, b, c, so pasted[2] is the copy of c, directly in the
    // outer copy, and pasted[0] and pasted[1] belong to the inner one.
    const std::vector<unsigned> pasted = Map().PasteObjects(Map().CopyObjects({a, b, c}), nullptr);
    ASSERT_EQ(pasted.size(), 3u);
    const unsigned copyOuter = Groups().GetObjectAssembly(pasted[2]);
    const unsigned copyInner = Groups().GetObjectAssembly(pasted[0]);
    EXPECT_NE(copyOuter, outer);
    EXPECT_EQ(Groups().GetAssembly(copyOuter)->name, "Stall");
    // The copied inner group must hang under the copied outer one and not under the original.
    EXPECT_EQ(Groups().GetAssembly(copyInner)->parent, copyOuter);
    EXPECT_EQ(Groups().GetObjectAssembly(pasted[1]), copyInner);
    EXPECT_EQ(Groups().GetAssemblyObjects(outer), (std::vector<unsigned>{a, b, c})) << "the originals stay";

    const std::vector<unsigned> part = Map().PasteObjects(Map().CopyObjects({a}), nullptr);
    EXPECT_EQ(Groups().GetObjectAssembly(part[0]), 0u);

    // Shift+drag of the outer group: the copies form groups of their own;
    // a cancelled drag leaves none behind.
    const std::size_t groups = Groups().GetAssemblies().size();
    world.Attach(Map().CreateGroupControl({a, b, c}, a, {}));
    game::Control& control = *world.GetManipulatorState().Attached();
    ASSERT_TRUE(control.CloneTarget());
    // Two more groups, because the drag copies both outer and the inner group nested in it.
    EXPECT_EQ(Groups().GetAssemblies().size(), groups + 2);
    control.DiscardClone();
    EXPECT_EQ(Groups().GetAssemblies().size(), groups);
    // Discarding the copies must leave the original nesting alone.
    EXPECT_EQ(Groups().GetAssembly(inner)->parent, outer);

    // Inside an open group, a copy of one member joins that group.
    world.Attach(Map().CreateControl(Map().GetObjectById(c), {}));
    ASSERT_TRUE(world.GetManipulatorState().Attached()->CloneTarget());
    const unsigned cloned = world.GetManipulatorState().Attached()->TargetObject();
    EXPECT_EQ(Groups().GetObjectAssembly(cloned), outer);
}

// Three maps from one: objects 1 to 4, none grouped.
std::unique_ptr<game::MapModel> FourCrates()
{
    auto map = std::make_unique<game::MapModel>(game::BuiltinLibrary());
    // Ids are given in order of creation, so the crate at x 0 is object 1 and the one at x 6 is
    // object 4 in every map built here. The tests name objects by these ids across base, ours and
    // theirs. The rotation is the identity with w first, while the file writes w last.
    for (float x : {0.0f, 2.0f, 4.0f, 6.0f})
        map->CreateObject("Props/Crate", {{x, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}});
    return map;
}

// Puts one object into a group. It starts from the object's present state and changes the group
// alone, so whatever else the state holds is written back as it was. The id must exist, since the
// result of Find is dereferenced unchecked.
void Join(game::MapModel& map, game::ObjectId id, game::AssemblyId group)
{
    game::ObjectLayerState state = game::MapModel::LayerStateOf(*map.Find(id));
    state.assembly = group;
    map.SetLayerState(id, state);
}

// Two sides that each add a first group both call it 1, though the groups have nothing to do with
// each other. The merge has to keep both, with no conflict, and move theirs to another id together
// with its members.
TEST(AssemblyMerge, GroupsBothSidesMadeStayApartAndADifferentRegroupingIsAConflict)
{
    const auto base = FourCrates(), ours = FourCrates(), theirs = FourCrates();
    Join(*ours, 1, ours->AddAssembly("Ours", 0));
    // The literal 1 is the id AddAssembly has just returned, the first one in this map.
    Join(*ours, 2, 1);
    Join(*theirs, 3, theirs->AddAssembly("Theirs", 0)); // the same id, 1
    Join(*theirs, 4, 1);

    game::MergeResult merged = game::MergeMaps(*base, *ours, *theirs, game::BuiltinLibrary());
    EXPECT_TRUE(merged.conflicts.empty());
    const game::MapModel& out = *merged.map;
    ASSERT_EQ(out.Assemblies().size(), 2u);
    EXPECT_EQ(out.FindAssembly(1)->name, "Ours");
    EXPECT_EQ(out.AssemblyObjects(1), (std::vector<game::ObjectId>{1, 2}));
    // Looked up through object 3, because the test fixes only that the new id is not 1, not which
    // id it is.
    const game::AssemblyId renumbered = out.AssemblyOf(3);
    ASSERT_NE(renumbered, 1u);
    EXPECT_EQ(out.FindAssembly(renumbered)->name, "Theirs");
    EXPECT_EQ(out.AssemblyObjects(renumbered), (std::vector<game::ObjectId>{3, 4}));

    game::DiffCounts counts;
    const std::vector<std::string> lines = game::DiffMaps(*base, out, counts);
    // Against a base without groups, both groups count as changed, and all four objects went from
    // no group into one.
    EXPECT_EQ(counts.groupsChanged, 2u);
    EXPECT_EQ(counts.regrouped, 4u);
    EXPECT_EQ(lines.front(), "+ group 1 \"Ours\"");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "~ object 1 \"Crate 1\": from no group to group 1 \"Ours\""),
              lines.end());

    // Object 1 put in another group by each side: a conflict on "group",
    // ours kept, and taking theirs moves it.
    const auto base2 = FourCrates(), ours2 = FourCrates(), theirs2 = FourCrates();
    // All three maps get the same groups: A is 1 and holds object 2, B is 2 and holds object 3.
    // Object 1 is left loose, so where it goes is the only thing the sides differ on.
    for (game::MapModel* map : {base2.get(), ours2.get(), theirs2.get()})
    {
        Join(*map, 2, map->AddAssembly("A", 0));
        Join(*map, 3, map->AddAssembly("B", 0));
    }
    // From no group in the base, ours moves object 1 to A and theirs moves it to B.
    Join(*ours2, 1, 1);
    Join(*theirs2, 1, 2);
    merged = game::MergeMaps(*base2, *ours2, *theirs2, game::BuiltinLibrary());
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].field, "group");
    // With the conflict still open, the merged map holds ours, group A.
    EXPECT_EQ(merged.map->AssemblyOf(1), 1u);
}

// A group renamed apart by the two sides, and put into different groups:
// conflicts on its "name" and "group", kept in the file, ours held until
// one side is taken, one undo step for either.
TEST(AssemblyMerge, AGroupChangedApartByBothSidesIsAConflictSettledEitherWay)
{
    const auto base = FourCrates(), ours = FourCrates(), theirs = FourCrates();
    // The same three groups in each map: Stall is 1, Market 2 and Harbour 3, each with one object.
    // The literal 2 and 3 passed to Join depend on ids being handed out in this order.
    for (game::MapModel* map : {base.get(), ours.get(), theirs.get()})
    {
        Join(*map, 1, map->AddAssembly("Stall", 0));
        map->AddAssembly("Market", 0);
        map->AddAssembly("Harbour", 0);
        Join(*map, 2, 2);
        Join(*map, 3, 3);
    }
    // Edits a copy of group 1's record and puts it back whole. A failed ASSERT_TRUE in here leaves
    // only the lambda, so the test body would carry on.
    const auto change = [](game::MapModel& map, const char* name, game::AssemblyId parent) {
        game::AssemblyRecord g = *map.FindAssembly(1);
        g.name = name;
        g.parent = parent;
        ASSERT_TRUE(map.SetAssembly(g));
    };
    change(*ours, "Ours", 2);
    change(*theirs, "Theirs", 3);
    game::MergeResult merged = game::MergeMaps(*base, *ours, *theirs, game::BuiltinLibrary());
    // One group, two conflicts: its name and its parent are settled as separate fields.
    ASSERT_EQ(merged.conflicts.size(), 2u);
    // The merge returns the conflicts beside the map. They have to be loaded into it before
    // writing, or the text would not contain them.
    merged.map->LoadConflicts(std::move(merged.conflicts));
    const std::string text = game::WriteMapText(*merged.map);
    // From here on the test works on the map that was read back, so the settling relies on what
    // the file kept.
    const auto map = game::ReadMapText(text, "merged.velMap", game::BuiltinLibrary());
    EXPECT_EQ(game::WriteMapText(*map), text) << "the conflicts survive the file";
    std::vector<std::string> lines;
    for (const auto& c : map->Conflicts())
        lines.push_back(game::ConflictLine(*c, *map));
    // Each line calls the group by the name it has now, "Ours", because ours is held while the
    // conflict is open; the base name appears only among the three values.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "group 1 \"Ours\" name: base \"Stall\", ours \"Ours\", theirs \"Theirs\"",
                         "group 1 \"Ours\" group: base no group, ours group 2, theirs group 3"}));
    EXPECT_EQ(map->FindAssembly(1)->name, "Ours");

    // This map belongs to no world, so it gets a history of its own, attached and with a step open
    // before the settling so that the changes are recorded. Being declared after the map, the
    // history is destroyed before it.
    game::EditHistory history;
    history.Attach(map.get());
    history.Open("Take Theirs");
    EXPECT_TRUE(game::SettleAllConflicts(*map, game::ConflictTake::Theirs).empty());
    history.Close();
    EXPECT_EQ(map->FindAssembly(1)->name, "Theirs");
    // Both fields have to follow theirs: the new name, and the move from Market, 2, to Harbour, 3.
    EXPECT_EQ(map->FindAssembly(1)->parent, 3u);
    EXPECT_TRUE(map->Conflicts().empty());
    ASSERT_TRUE(history.Undo());
    // The text includes the conflicts, so equality means the undo reopened both of them as well as
    // restoring our name and parent.
    EXPECT_EQ(game::WriteMapText(*map), text) << "one undo brings both back";
}

} // namespace
