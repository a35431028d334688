// A gesture over a set of objects: every object is found by picking at its
// new place as a scan of all objects finds it, and the history takes the
// gesture back and forth to exactly the values it had and gave, recording
// it as one change however many objects it carried.
#include <gtest/gtest.h>

#include <random>

#include <glm/gtc/quaternion.hpp>

#include "game/Controls.h"
#include "game/EditHistory.h"
#include "game/MapGenerator.h"

using namespace vel::game;

namespace
{

std::vector<Transform> TransformsOf(const MapModel& map)
{
    std::vector<Transform> all;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
        all.push_back(map.Slot(s).transform);
    return all;
}

// Rays straight down through each object's box and slanted ones through
// the map: the nearest hit the grid finds against a scan of every object.
void ExpectPicksAsAScanFinds(const MapModel& map, std::mt19937& random)
{
    std::vector<Ray> rays;
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
        if (random() % 8 == 0)
        {
            const glm::vec3 centre = map.Slot(s).worldBox.Center();
            rays.push_back({centre + glm::vec3(0, 500, 0), {0, -1, 0}});
            rays.push_back({centre + glm::vec3(-300, 300, -100), glm::normalize(glm::vec3(300, -300, 100))});
        }
    for (const Ray& ray : rays)
    {
        float nearest = -1;
        for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
            if (const float d = map.HitDistance(ray, s); d >= 0 && (nearest < 0 || d < nearest))
                nearest = d;
        float picked = -1;
        const ObjectId id = map.PickObject(ray, &picked);
        ASSERT_EQ(id != 0, nearest >= 0) << "ray from " << ray.origin.x << ", " << ray.origin.z;
        if (id)
        {
            EXPECT_EQ(picked, nearest);
        }
    }
}

// A generated map under a history, with every object in a set's control.
struct WholeMapSet
{
    explicit WholeMapSet(std::uint64_t objects, std::uint64_t seed) : map(std::make_shared<MapModel>(BuiltinLibrary()))
    {
        GenerateMap(*map, objects, 0, seed);
        history.Attach(map.get());
        for (std::uint32_t s = map->FirstSlot(); s != NoSlot; s = map->NextSlot(s))
            ids.push_back(map->Slot(s).id);
        before = TransformsOf(*map);
        group = MakeGroupControl(map, ids, ids.front(), {});
    }
    ~WholeMapSet() { history.Attach(nullptr); }

    std::shared_ptr<MapModel> map;
    EditHistory history;
    std::vector<ObjectId> ids;
    std::vector<Transform> before;
    ObjHandle<Control> group;
};

struct Gesture
{
    const char* name;
    glm::vec3 move;
    float turnDegrees; // about the vertical
    glm::vec3 scale;
};

} // namespace

TEST(SetGesture, EveryObjectIsPickedAtItsNewPlaceAndUndoRedoAreExact)
{
    const Gesture gestures[] = {
        {"a small step within the cells", {0.3f, 0, 0.2f}, 0, glm::vec3(1)},
        {"across many cells", {57, 0, -131}, 0, glm::vec3(1)},
        {"a quarter turn", {0, 0, 0}, 90, glm::vec3(1)},
        {"twice the size", {0, 0, 0}, 0, glm::vec3(2)},
        {"all at once", {12, 3, -7}, 33, glm::vec3(0.5f, 1.5f, 0.75f)},
    };
    // Which objects of the map the set holds, by their place in it.
    const std::pair<const char*, std::function<bool(std::size_t)>> sets[] = {
        {"every object", [](std::size_t) { return true; }},
        {"every third", [](std::size_t i) { return i % 3 == 0; }},
        {"one", [](std::size_t i) { return i == 7; }},
    };
    std::mt19937 random(5);
    for (const auto& [setName, holds] : sets)
        for (const Gesture& g : gestures)
        {
            SCOPED_TRACE(std::string(setName) + ", " + g.name);
            auto map = std::make_shared<MapModel>(BuiltinLibrary());
            GenerateMap(*map, 1500, 0, 3);
            EditHistory history;
            history.Attach(map.get());
            std::vector<ObjectId> ids;
            std::size_t i = 0;
            for (std::uint32_t s = map->FirstSlot(); s != NoSlot; s = map->NextSlot(s), ++i)
                if (holds(i))
                    ids.push_back(map->Slot(s).id);
            const std::vector<Transform> before = TransformsOf(*map);
            ObjHandle<Control> group = MakeGroupControl(map, ids, ids.front(), {});
            const Transform start = group->Get();

            // A drag of a few frames, as a gesture sets it.
            history.Open("");
            for (int frame = 1; frame <= 4; ++frame)
            {
                Transform t = start;
                t.position += g.move * (frame / 4.0f);
                t.rotation = glm::angleAxis(glm::radians(g.turnDegrees * frame / 4), glm::vec3(0, 1, 0));
                t.scale = glm::mix(glm::vec3(1), g.scale, frame / 4.0f);
                group->Set(t);
            }
            history.Close();
            const std::vector<Transform> after = TransformsOf(*map);
            EXPECT_NE(after, before);
            if (g.turnDegrees == 0 && g.scale == glm::vec3(1))
                for (std::size_t k = 0; k < after.size(); ++k)
                {
                    ASSERT_EQ(after[k].rotation, before[k].rotation) << "a move keeps every rotation exactly";
                    ASSERT_EQ(after[k].scale, before[k].scale);
                }
            ExpectPicksAsAScanFinds(*map, random);
            EXPECT_EQ(history.UndoCount(), 1u);
            EXPECT_EQ(history.UndoName(), g.move != glm::vec3(0) ? "Move" : g.turnDegrees != 0 ? "Rotate" : "Scale");
            EXPECT_LT(history.MemoryBytes(), 2000 + ids.size() * 64) << "one change for the set, not one per object";

            ASSERT_TRUE(history.Undo());
            EXPECT_EQ(TransformsOf(*map), before) << "exactly the values before";
            EXPECT_EQ(history.LastObjects(), ids) << "the undo tells what it changed";
            ExpectPicksAsAScanFinds(*map, random);
            ASSERT_TRUE(history.Redo());
            EXPECT_EQ(TransformsOf(*map), after) << "exactly the values the gesture gave";
            ExpectPicksAsAScanFinds(*map, random);
        }
}

// The same set dragged twice, with nothing in between: each drag is a step
// of its own, and taking back the second leaves exactly what the first made.
TEST(SetGesture, ASecondDragOfTheSameSetUndoesToTheFirstsResult)
{
    WholeMapSet set(200, 9);
    auto& [map, history, ids, before, group] = set;
    const auto drag = [&](const glm::vec3& by, float degrees) {
        history.Open("");
        Transform t = group->Get();
        t.position += by;
        t.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) * t.rotation;
        group->Set(t);
        history.Close();
    };
    drag({3.3f, 0, 1.1f}, 20);
    const std::vector<Transform> first = TransformsOf(*map);
    drag({-7, 0, 2}, 45);
    const std::vector<Transform> second = TransformsOf(*map);
    ASSERT_EQ(history.UndoCount(), 2u);

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(TransformsOf(*map), first);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(TransformsOf(*map), before);
    ASSERT_TRUE(history.Redo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(TransformsOf(*map), second);

    // The undo moved them: the next drag starts from where they are now.
    drag({1, 0, 0}, 0);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(TransformsOf(*map), second);
}

// Shift+drag of a set: the copies are made and carried in one step; taken
// back, they go; brought back, they stand where the drag left them.
TEST(SetGesture, ACopiedSetsStepBringsBackTheCopiesWhereTheDragLeftThem)
{
    WholeMapSet set(50, 4);
    auto& [map, history, ids, before, group] = set;
    history.Open("");
    ASSERT_TRUE(group->CloneTarget());
    Transform t = group->Get();
    t.position.x += 40;
    group->Set(t);
    history.Close();
    const std::vector<Transform> after = TransformsOf(*map);
    ASSERT_EQ(map->ObjectCount(), 100u);
    EXPECT_EQ(history.UndoName(), "Copy 50 objects");

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(map->ObjectCount(), 50u);
    EXPECT_EQ(TransformsOf(*map), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(TransformsOf(*map), after);

    // A copy drag cancelled leaves no step at all.
    history.Open("");
    ASSERT_TRUE(group->CloneTarget());
    t = group->Get();
    t.position.z += 5;
    group->Set(t);
    group->DiscardClone();
    history.Close();
    EXPECT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(TransformsOf(*map), after);
}

// The grid lists a carried set's objects where they stand only when it is
// next asked or changed: whatever comes after a carry (picking, another
// set carried, a delete, a kind changed, one object moved) finds the
// grid as a scan does.
TEST(SetGesture, TheGridCatchesUpWithACarriedSetBeforeAnythingElse)
{
    auto map = std::make_shared<MapModel>(BuiltinLibrary());
    GenerateMap(*map, 900, 0, 17);
    std::mt19937 random(3);
    const auto carriedSet = [&](int remainder) {
        auto set = std::make_shared<CarriedSet>();
        for (std::uint32_t s = map->FirstSlot(); s != NoSlot; s = map->NextSlot(s))
            if (map->Slot(s).id % 3 == static_cast<ObjectId>(remainder))
            {
                set->ids.push_back(map->Slot(s).id);
                set->before.push_back(map->Slot(s).transform);
            }
        set->from.position = {10, 0, 10};
        set->at = set->from;
        return set;
    };
    const auto carry = [&](const std::shared_ptr<CarriedSet>& set, const glm::vec3& by) {
        Transform pivot = set->at;
        pivot.position += by;
        pivot.rotation = glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 1, 0)) * pivot.rotation;
        map->CarrySet(set, pivot);
    };
    const auto a = carriedSet(0), b = carriedSet(1);
    const std::vector<std::pair<const char*, std::function<void()>>> afterwards = {
        {"picking", [] {}},
        {"another set carried", [&] { carry(b, {-40, 0, 13}); }},
        {"a member deleted", [&] { map->DeleteObject(a->ids[5]); }},
        {"a member's kind changed", [&] { map->SetKind(a->ids[9], "Buildings/Tower"); }},
        {"a member moved alone",
         [&] {
             Transform t = map->Find(a->ids[11])->transform;
             t.position.x += 90;
             map->SetTransform(a->ids[11], t);
         }},
    };
    for (const auto& [what, edit] : afterwards)
    {
        SCOPED_TRACE(what);
        carry(a, {31, 0, -17});
        carry(a, {2, 0, 1}); // a second frame of the same gesture
        edit();
        ExpectPicksAsAScanFinds(*map, random);
    }
}
