// The engine never holds what its own reader refuses: values no map file
// can hold are refused where they come in, and whatever edits the contract
// allows, a saved map reads back and saves to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "game/MapFile.h"
#include "game/MapMerge.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;
using vel::game::World;

namespace
{

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Each test is given its own initialized World, so ids, revision and undo history start anew.
// Edits go in through the IMap and IMapObject interfaces, as an editor makes them, while the text
// checks read the concrete model from world.Map().
class StorableTest : public ::testing::Test
{
protected:
    StorableTest() : world({nullptr, 800, 600, false}) { world.Initialize(); }
    ~StorableTest() override { world.Shutdown(); }

    IMap& Map() { return *world.GetMap(); }
    ObjHandle<IMapObject> Create(const std::string& key)
    {
        return Map().CreateObject(FindLibraryObject(*world.GetLibrary(), key));
    }
    // Saved, read back and saved again: the same text.
    void ExpectStableText(const char* when)
    {
        const std::string first = game::WriteMapText(*world.Map());
        std::unique_ptr<game::MapModel> read;
        try
        {
            read = game::ReadMapText(first, "stable.velMap", world.Map()->LibraryPtr());
        }
        catch (const zep::Error& e)
        {
            // FAIL returns from this function alone, so the comparison below is skipped but the
            // calling test runs on. Catching the error here lets the message name the batch that
            // led to it.
            FAIL() << when << ": the saved map does not read: " << e.what();
        }
        EXPECT_EQ(game::WriteMapText(*read), first) << when;
    }

    World world;
};

TEST_F(StorableTest, SettersKeepTheOldValueForWhatNoFileCanHold)
{
    const ObjHandle<IMapObject> crate = Create("Props/Crate");
    crate->SetPosition({1, 2, 3});
    // Already of unit length (0.36 + 0.64 = 1), so making it unit does not change it and the
    // checks below can compare exactly. The rotation is set last on purpose: its step must be the
    // newest in the history when the undo name is read.
    const plat::Quaternion turned{0, 0.6f, 0, 0.8f};
    crate->SetRotation(turned);
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"zero rotation", [&] { crate->SetRotation({0, 0, 0, 0}); }},
        {"rotation NaN", [&] { crate->SetRotation({NaN, 0, 0, 1}); }},
        {"rotation infinite", [&] { crate->SetRotation({0, Inf, 0, 1}); }},
        {"position infinite", [&] { crate->SetPosition({Inf, 0, 0}); }},
        {"position NaN", [&] { crate->SetPosition({0, NaN, 0}); }},
        {"scale infinite", [&] { crate->SetScale({1, -Inf, 1}); }},
    };
    // Taken after the set-up edits, so that any difference later comes from the refused values
    // alone.
    const unsigned long long revision = Map().GetRevision();
    for (const Case& c : cases)
    {
        c.change();
        // All three properties are compared after each case, not just the one that was set. A
        // stored NaN could not slip through, since NaN equals nothing, itself included.
        EXPECT_EQ(crate->GetPosition(), (plat::Vector3{1, 2, 3})) << c.what;
        EXPECT_EQ(crate->GetRotation(), turned) << c.what;
        EXPECT_EQ(crate->GetScale(), (plat::Vector3{1, 1, 1})) << c.what;
    }
    EXPECT_EQ(Map().GetRevision(), revision) << "nothing changed";
    EXPECT_EQ(world.GetHistory()->GetUndoName(0), "Rotate") << "and nothing was recorded";

    // A rotation of another length is made unit, as the reader makes it.
    crate->SetRotation({0, 0, 0, 2});
    // The length is 2, and dividing each part by it gives {0, 0, 0, 1}.
    EXPECT_EQ(crate->GetRotation(), (plat::Quaternion{0, 0, 0, 1}));

    const ObjHandle<IWayPoint> w = Map().GetTrace()->AddWayPoint();
    // A known good position first, so that there is an old value for the refused NaN to leave in
    // place.
    w->SetPosition({1, 1, 1});
    w->SetPosition({NaN, 0, 0});
    w->SetParameter(Inf);
    EXPECT_EQ(w->GetPosition(), (plat::Vector3{1, 1, 1}));
    EXPECT_TRUE(std::isfinite(w->GetParameter()));
    ExpectStableText("after refused values");
}

// Random edits through every way in: setters, controls, pastes (here and
// in place), undo, redo and merges; after each batch the map saves, reads
// back and saves to the same bytes.
TEST_F(StorableTest, RandomEditsAlwaysSaveAndReadBackToTheSameBytes)
{
    // A fixed seed repeats the same edits on every run of a build, so a failure can be reproduced.
    std::mt19937 random(20261216);
    const char* kinds[] = {"Props/Crate", "Props/Barrel", "Nature/Bush", "Buildings/Tower", "Unknown/Kind"};
    // Values near and beyond every edge: tiny, huge, signed zero, non-finite.
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, 1e-45f, 3.4e38f, -3.4e38f, 1e20f,
                            Inf,  -Inf,  NaN,  123.456f, 2.0f};
    // Three of the fifteen values are not finite, so a position of three draws is wholly finite
    // about half the time (0.8 cubed is 0.51). Both accepted and refused edits therefore turn up
    // often.
    auto any = [&] { return values[random() % std::size(values)]; };
    std::vector<unsigned> ids;
    for (int round = 0; round < 40; ++round)
    {
        for (int edit = 0; edit < 25; ++edit)
        {
            // Ids stay in the list even when an undo takes their objects away, so the lookup can
            // come back empty. The cases that edit an object test the handle first.
            ObjHandle<IMapObject> object = ids.empty() ? ObjHandle<IMapObject>() : Map().GetObjectById(ids[random() % ids.size()]);
            switch (random() % 9)
            {
            case 0:
                if (const ObjHandle<ILibraryObject> kind = FindLibraryObject(*world.GetLibrary(), kinds[random() % 4]))
                    ids.push_back(Map().CreateObject(kind)->GetId());
                break;
            case 1:
                if (object)
                    object->SetPosition({any(), any(), any()});
                break;
            case 2:
                if (object)
                    object->SetRotation({any(), any(), any(), any()});
                break;
            case 3:
                if (object)
                    object->SetScale({any(), any(), any()});
                break;
            case 4:
                // The length is 0, 1 or 2, so empty names occur too; a length of 2 with the letter
                // d gives "dd".
                if (object)
                    object->SetName(std::string(random() % 3, static_cast<char>('a' + random() % 26)));
                break;
            case 5:
                if (!ids.empty())
                {
                    const plat::Vector3 at{any(), 0, any()};
                    // The two picks are independent: they can be the same id twice, or an id whose
                    // object is gone.
                    const std::vector<unsigned> some = {ids[random() % ids.size()], ids[random() % ids.size()]};
                    try
                    {
                        // The paste runs in full before the first id is added, so if it throws,
                        // the list is as it was. Pasted ids join the list and get edited in later
                        // turns.
                        for (unsigned id : Map().PasteObjects(Map().CopyObjects(some), random() % 2 ? &at : nullptr))
                            ids.push_back(id);
                    }
                    catch (const zep::Error&)
                    {
                        // Refused whole: nothing was added.
                    }
                }
                break;
            case 6:
                // This can come up before anything was recorded, so undo and redo must also cope
                // with having nothing to do.
                world.GetHistory()->Undo();
                break;
            case 7:
                world.GetHistory()->Redo();
                break;
            case 8:
            {
                const ObjHandle<IWayPoint> w = Map().GetTrace()->AddWayPoint();
                w->SetPosition({any(), any(), any()});
                w->SetParameter(any());
                break;
            }
            }
        }
        ExpectStableText("after random edits");
        // Later rounds edit the same map and would mostly report the same fault again, so the
        // first failure ends the test.
        if (HasFailure())
            return;
    }
    // A merge of two edited copies holds only what files can hold.
    const std::string text = game::WriteMapText(*world.Map());
    auto read = [&] { return game::ReadMapText(text, "m.velMap", world.Map()->LibraryPtr()); };
    // Three separate reads of one text give a common ancestor and two copies that can be edited
    // apart.
    const auto base = read(), ours = read(), theirs = read();
    for (std::uint32_t s = ours->FirstSlot(), n = 0; s != game::NoSlot; s = ours->NextSlot(s), ++n)
    {
        // A copy of the slot's transform is changed and handed back through SetTransform, so the
        // edit passes the model's own entry point.
        game::Transform t = ours->Slot(s).transform;
        // Our side changes the position of each object and their side its scale, so the merge has
        // edits from both to combine. Each number is finite alone, but 1e38 times 3e38 is far
        // beyond what a float holds.
        t.position.x = n % 2 ? 1e38f : -1e38f;
        ours->SetTransform(ours->Slot(s).id, t);
    }
    for (std::uint32_t s = theirs->FirstSlot(); s != game::NoSlot; s = theirs->NextSlot(s))
    {
        game::Transform t = theirs->Slot(s).transform;
        t.scale = glm::vec3(3e38f);
        theirs->SetTransform(theirs->Slot(s).id, t);
    }
    const game::MergeResult merged = game::MergeMaps(*base, *ours, *theirs, world.Map()->LibraryPtr());
    const std::string first = game::WriteMapText(*merged.map);
    EXPECT_EQ(game::WriteMapText(*game::ReadMapText(first, "merged.velMap", world.Map()->LibraryPtr())), first);
}

} // namespace
