// Linked copies: an edit inside one copy is made in every copy, each where
// it stands; one undo takes it back; a file holds the objects once.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/Assemblies.h"
#include "engine/History.h"
#include "game/Controls.h"
#include "game/MapDiff.h"
#include "game/MapFile.h"
#include "game/MapMerge.h"
#include "game/World.h"
#include "tests/game/AssemblyFixture.h"

using namespace vel;
using namespace vel::edit;
using vel::game::World;

namespace
{

class LinkedCopyTest : public vel::test::AssemblyFixture
{
protected:
    glm::vec3 At(unsigned id) { return Model().Find(id)->transform.position; }
    // Every object as it stands, the copies' too (a file leaves those out).
    std::string Everything()
    {
        std::string all;
        for (unsigned id : Map().GetAllObjectIds())
        {
            const game::MapObjectRecord& r = *Model().Find(id);
            const glm::vec3 p = r.transform.position;
            all += std::to_string(id) + " " + Model().KindKey(r) + " " + r.name + " " + std::to_string(p.x) + " " +
                   std::to_string(p.y) + " " + std::to_string(p.z) + " " + std::to_string(r.assembly) + "\n";
        }
        return all;
    }
    // A stall of a crate and a barrel, and a linked copy of it.
    void MakeStall()
    {
        crate = Place("Props/Crate", {0, 0, 0});
        barrel = Place("Props/Barrel", {2, 0, 1});
        stall = Groups().GroupObjects({crate, barrel}, 0, "Stall");
        History().OpenStep("");
        copy = Groups().DuplicateLinked(stall);
        History().CloseStep();
        ASSERT_NE(copy, 0u);
    }
    // Moves every object of the group by `offset` and turns it a quarter
    // about y around its first object, as a gesture on the closed copy.
    void MoveWhole(unsigned group, const glm::vec3& offset)
    {
        const std::vector<unsigned> ids = Groups().GetAssemblyObjects(group);
        world.Attach(Map().CreateGroupControl(ids, ids.front(), {}));
        game::Control& control = *world.GetManipulatorState().Attached();
        game::Transform moved = control.Get();
        moved.position += offset;
        moved.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
        control.Set(moved);
        world.Attach({});
    }
    static void ExpectNear(const glm::vec3& got, const glm::vec3& want, const char* what)
    {
        EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
    }

    unsigned crate = 0, barrel = 0, stall = 0, copy = 0;
};

TEST_F(LinkedCopyTest, AnEditInsideOneCopyIsMadeInEveryCopyWhereItStandsAndUndoneAsOne)
{
    MakeStall();
    EXPECT_EQ(Groups().GetAssembly(copy)->copies, 2u);
    EXPECT_EQ(Groups().GetAssembly(stall)->link, Groups().GetAssembly(copy)->link);
    const std::vector<unsigned> copied = Groups().GetAssemblyObjects(copy);
    ASSERT_EQ(copied.size(), 2u);
    ExpectNear(At(copied[1]), {2, 0, 1}, "the copy stands where the original does");

    // The copy moved away and turned, as a whole: nothing spreads.
    MoveWhole(copy, {10, 0, 0});
    const glm::vec3 copyCrate = At(copied[0]), copyBarrel = At(copied[1]);
    ExpectNear(At(barrel), {2, 0, 1}, "the original stays");

    // Inside the original: the barrel moves, the crate becomes a barrel,
    // a new object joins. The copy follows in its own frame.
    const std::string before = Everything();
    History().OpenStep("");
    Groups().BeginLinkedEdit(stall);
    Map().GetObjectById(barrel)->SetPosition({3, 0, 1});
    Map().ReplaceKind({crate}, "Props/Barrel");
    const unsigned lamp = Place("Props/Crate", {0, 0, 3});
    Groups().PutInto({lamp}, stall);
    Groups().SpreadLinkedEdit();
    History().CloseStep();
    const std::vector<unsigned> now = Groups().GetAssemblyObjects(copy);
    ASSERT_EQ(now.size(), 3u);
    // A quarter turn about y takes local +x to world -z.
    ExpectNear(At(now[1]), copyCrate + glm::vec3(1, 0, -3), "the barrel's move, turned with the copy");
    ExpectNear(At(now[2]), copyCrate + glm::vec3(3, 0, 0), "the new object, turned with the copy");
    EXPECT_EQ(Model().KindKey(*Model().Find(now[0])), "Props/Barrel");
    EXPECT_NE(At(now[1]), copyBarrel);

    History().Undo();
    EXPECT_EQ(Everything(), before) << "one undo takes the edit back in both copies";
    History().Redo();
    EXPECT_EQ(Groups().GetAssemblyObjects(copy).size(), 3u);

    // Removing an object inside the copy removes it from the original.
    History().OpenStep("");
    Groups().BeginLinkedEdit(copy);
    Map().DeleteObject(Map().GetObjectById(Groups().GetAssemblyObjects(copy).back()));
    Groups().SpreadLinkedEdit();
    History().CloseStep();
    EXPECT_EQ(Groups().GetAssemblyObjects(stall).size(), 2u);

    // Made unique, the copy keeps what it holds and shares nothing more.
    Groups().MakeUnique(copy);
    EXPECT_EQ(Groups().GetAssembly(stall)->copies, 1u);
    Groups().BeginLinkedEdit(stall);
    Map().GetObjectById(barrel)->SetPosition({5, 0, 5});
    Groups().SpreadLinkedEdit();
    ExpectNear(At(Groups().GetAssemblyObjects(copy)[1]), copyCrate + glm::vec3(1, 0, -3), "unique: unchanged");
}

TEST_F(LinkedCopyTest, AFileHoldsTheObjectsOnceAndEachCopyAsAReference)
{
    MakeStall();
    MoveWhole(copy, {10, 0, 0});
    History().OpenStep("");
    const unsigned third = Groups().DuplicateLinked(copy);
    History().CloseStep();
    MoveWhole(third, {0, 0, 20});
    const std::string text = Text();
    // Two object lines: the copies are their group lines.
    std::size_t objectLines = 0;
    for (std::size_t at = text.find("\"kind\""); at != std::string::npos; at = text.find("\"kind\"", at + 1))
        ++objectLines;
    EXPECT_EQ(objectLines, 2u) << text;
    EXPECT_NE(text.find("{\"id\": 2, \"name\": \"Stall\", \"link\": 1, \"position\": ["), std::string::npos) << text;

    for (const auto& read : {game::ReadMapText(text, "m.velMap", Model().LibraryPtr()),
                             game::ReadMapTextExactly(text, "m.velMap", Model().LibraryPtr())})
    {
        EXPECT_EQ(game::WriteMapText(*read), text);
        ASSERT_EQ(read->ObjectCount(), 6u) << "every copy has its objects again";
        EXPECT_EQ(read->LinkedCopies(1).size(), 3u);
        // The third copy's barrel stands where it stood.
        std::vector<game::ObjectId> ids = read->AssemblyObjects(third);
        ASSERT_EQ(ids.size(), 2u);
        ExpectNear(read->Find(ids[1])->transform.position, At(Groups().GetAssemblyObjects(third)[1]), "read back");
    }

    // Turned and grown by odd amounts, the copies still read back and write
    // the same text, again and again.
    {
        const std::vector<unsigned> ids = Groups().GetAssemblyObjects(third);
        world.Attach(Map().CreateGroupControl(ids, ids.front(), {}));
        game::Control& control = *world.GetManipulatorState().Attached();
        game::Transform odd = control.Get();
        odd.rotation = glm::normalize(glm::quat(0.8f, 0.1f, 0.5f, 0.3f));
        odd.scale = glm::vec3(1.3f);
        control.Set(odd);
        world.Attach({});
        const std::string turned = Text();
        auto once = game::ReadMapText(turned, "m.velMap", Model().LibraryPtr());
        EXPECT_EQ(game::WriteMapText(*once), turned);
        auto twice = game::ReadMapText(game::WriteMapText(*once), "m.velMap", Model().LibraryPtr());
        EXPECT_EQ(game::WriteMapText(*twice), turned);
        History().Undo(); // the turn was a step of its own
    }

    // Objects listed under a copy named by reference are refused: the file
    // would lose them on the next save.
    {
        std::string listed = text;
        const std::size_t line = listed.find("\"group\": 1}");
        ASSERT_NE(line, std::string::npos);
        listed.replace(line, 11, "\"group\": 2}");
        try
        {
            game::ReadMapText(listed, "m.velMap", Model().LibraryPtr());
            ADD_FAILURE() << "read";
        }
        catch (const game::MapFileError& e)
        {
            EXPECT_EQ(e.Reason(), "group 2 is a linked copy, whose objects are those of its link's first group");
        }
    }

    // A copy moved in one file is a moved group line to diff, not objects.
    auto after = game::ReadMapText(text, "m.velMap", Model().LibraryPtr());
    {
        std::vector<game::ObjectId> ids = after->AssemblyObjects(third);
        for (game::ObjectId id : ids)
        {
            game::Transform t = after->Find(id)->transform;
            t.position.x += 5;
            after->SetTransform(id, t);
        }
    }
    game::DiffCounts counts;
    const std::vector<std::string> lines =
        game::DiffMaps(*game::ReadMapText(text, "m.velMap", Model().LibraryPtr()),
                       *game::ReadMapText(game::WriteMapText(*after), "m.velMap", Model().LibraryPtr()), counts);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("~ group 3 \"Stall\": copy moved from ", 0), 0u) << lines[0];
    EXPECT_EQ(counts.changed, 0u);

    // Merged with a side that added an object (every copy's ids move up):
    // no conflict, and each copy is whole.
    auto ours = game::ReadMapText(text, "m.velMap", Model().LibraryPtr());
    ours->CreateObject("Props/Crate", {});
    auto oursRead = game::ReadMapText(game::WriteMapText(*ours), "m.velMap", Model().LibraryPtr());
    auto theirsRead = game::ReadMapText(game::WriteMapText(*after), "m.velMap", Model().LibraryPtr());
    game::MergeResult merged =
        game::MergeMaps(*game::ReadMapText(text, "m.velMap", Model().LibraryPtr()), *oursRead, *theirsRead,
                        Model().LibraryPtr());
    EXPECT_TRUE(merged.conflicts.empty());
    EXPECT_EQ(merged.map->ObjectCount(), 7u);
    EXPECT_NE(game::WriteMapText(*merged.map).find("{\"id\": 3, \"name\": \"Stall\", \"link\": 1"), std::string::npos);
}

} // namespace

namespace
{

// The duplicate menu's "linked" switch: a Shift+drag copy of a whole group
// is linked while it is on, plain while it is off; a cancelled drag leaves
// the original as it was; a group holding groups is never linked.
class LinkedSwitchTest : public vel::test::AssemblyFixture
{
protected:
    unsigned ShiftDragCopy(const std::vector<unsigned>& ids, bool keep)
    {
        world.Attach(Map().CreateGroupControl(ids, ids.front(), {}));
        game::Control& control = *world.GetManipulatorState().Attached();
        EXPECT_TRUE(control.CloneTarget());
        const unsigned copy = Groups().GetObjectAssembly(control.TargetObject());
        if (!keep)
            control.DiscardClone();
        world.Attach({});
        return copy;
    }
};

TEST_F(LinkedSwitchTest, aShiftDragCopyIsLinkedWhileTheSwitchIsOn)
{
    const unsigned crate = Place("Props/Crate", {0, 0, 0}), barrel = Place("Props/Barrel", {2, 0, 1});
    const unsigned stall = Groups().GroupObjects({crate, barrel}, 0, "Stall");
    EXPECT_EQ(Groups().GetAssembly(ShiftDragCopy({crate, barrel}, true))->link, 0u) << "off: a plain copy";

    Groups().SetCopiesLinked(true);
    ShiftDragCopy({crate, barrel}, false);
    EXPECT_EQ(Groups().GetAssembly(stall)->link, 0u) << "a cancelled drag leaves no link behind";

    const unsigned copy = ShiftDragCopy({crate, barrel}, true);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(Groups().GetAssembly(stall)->link, 0u);
    EXPECT_EQ(Groups().GetAssembly(copy)->link, Groups().GetAssembly(stall)->link);
    EXPECT_EQ(Groups().GetAssembly(copy)->copies, 2u);

    // A group holding a group is copied plainly, switch or not.
    const unsigned outer = Groups().GroupObjects({crate, barrel}, 0, "Market");
    ShiftDragCopy(Groups().GetAssemblyObjects(outer), true);
    unsigned outerCopy = 0;
    for (const AssemblyInfo& g : Groups().GetAssemblies())
        if (g.name == "Market" && g.id != outer)
            outerCopy = g.id;
    ASSERT_NE(outerCopy, 0u);
    EXPECT_EQ(Groups().GetAssembly(outerCopy)->link, 0u);
}

} // namespace
