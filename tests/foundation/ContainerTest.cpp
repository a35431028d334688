/*
 * Exercises a container that can be changed while it is being walked. A recording subclass shows
 * which insertions and removals reach the hooks, and a table of walks runs a change from inside
 * the visit, then compares both the visited values and the ones left over. A position obtained
 * from the container has to stay usable when its own element, a neighbour or the whole content
 * disappears. The last tests cover nested walks and positions shared by several handles.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/Container.h"

namespace
{

// Records the hook calls.
struct RecordingContainer : zep::Container<int>
{
    using Container::Container;
    void OnInsert(int& e) override { inserted.push_back(e); }
    void OnErase(int& e) override { erased.push_back(e); }
    std::vector<int> inserted, erased;
};

std::vector<int> Items(const zep::Container<int>& c)
{
    return {c.GetItems().begin(), c.GetItems().end()};
}

// Walks the container as the document walks its observers, calling
// `visit` for every element and returning what was visited.
std::vector<int> Walk(zep::Container<int>& c, const std::function<void(int)>& visit)
{
    std::vector<int> visited;
    for (ObjHandle<zep::Container<int>::Position> p = c.GetSafePosition(); !p->IsEnd(); p->Next())
    {
        // The value is noted before the callback runs, because `visit` may remove the very element
        // the position stands on.
        visited.push_back(**p);
        visit(**p);
    }
    return visited;
}

// The document's container: unique values, filled in order.
struct Filled : zep::Container<int>
{
    Filled(std::initializer_list<int> values) : Container(zep::InsertUnique)
    {
        for (int v : values)
            Add(v);
    }
};

TEST(Container, InsertPolicies)
{
    struct Case
    {
        std::int32_t policy;
        std::vector<int> expected;
        bool secondAdded;
    };
    // Each row adds 7 twice. Policies 0 and 1 refuse the duplicate, 2 keeps both, and a value
    // outside these, such as 3 or -1, inserts nothing at all.
    const Case cases[] = {
        {0, {7}, false},
        {1, {7}, false},
        {2, {7, 7}, true},
        {3, {}, false},
        {-1, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.policy);
        RecordingContainer box(c.policy);
        box.Add(7);
        EXPECT_EQ(box.Add(7), c.secondAdded);
        EXPECT_EQ(Items(box), c.expected);
        // The hook must run once per real insertion, so a refused value leaves no trace here
        // either.
        EXPECT_EQ(box.inserted, c.expected);
    }
}

TEST(Container, HooksFollowRemovalAndClear)
{
    RecordingContainer box(zep::InsertUnique);
    for (int v : {1, 2, 3})
        box.Add(v);
    box.Remove(2);
    box.Remove(42); // absent: ignored
    EXPECT_EQ(box.erased, std::vector<int>{2});
    box.Clear();
    // The 2 is from the single removal. Clear then reports what was left, 1 and 3, in list order.
    EXPECT_EQ(box.erased, (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(Items(box).empty());
}

TEST(Container, NoSafeContainerUntilAPositionIsAsked)
{
    Filled c({1, 2});
    c.Remove(1);
    // Removing without any position must not create the bookkeeping; asking for a position does.
    EXPECT_FALSE(c.HasSafeContainer());
    {
        auto p = c.GetSafePosition();
        EXPECT_TRUE(c.HasSafeContainer());
    }
    c.Remove(2);
    EXPECT_TRUE(Items(c).empty());
}

TEST(Container, WalksThatChangeTheList)
{
    struct Case
    {
        const char* name;
        // What the callee does when it visits `at`.
        std::function<void(zep::Container<int>&, int at)> change;
        std::vector<int> visited;
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {"current removes itself",
         [](auto& c, int at) {
             if (at == 2)
                 c.Remove(2);
         },
         {1, 2, 3, 4},
         {1, 3, 4}},
        {"every element removes itself",
         [](auto& c, int at) { c.Remove(at); },
         {1, 2, 3, 4},
         {}},
        {"a later element is removed",
         [](auto& c, int at) {
             // Removing 3 while standing on 2 makes the next step land on 4, so 3 is not visited.
             if (at == 2)
                 c.Remove(3);
         },
         {1, 2, 4},
         {1, 2, 4}},
        {"the next element is removed",
         [](auto& c, int at) {
             if (at == 1)
                 c.Remove(2);
         },
         {1, 3, 4},
         {1, 3, 4}},
        {"an earlier element is removed",
         [](auto& c, int at) {
             if (at == 3)
                 c.Remove(1);
         },
         {1, 2, 3, 4},
         {2, 3, 4}},
        {"the current and the next are removed",
         [](auto& c, int at) {
             if (at == 2)
             {
                 // The walk stands on a removed element whose successor goes too. Stepping on from
                 // 2 must skip the removed 3 and reach 4.
                 c.Remove(2);
                 c.Remove(3);
             }
         },
         {1, 2, 4},
         {1, 4}},
        {"values added during the walk are visited",
         [](auto& c, int at) {
             // Visiting 1 adds 11 and visiting 2 adds 12. The bound keeps the added values from
             // adding more, which would make the walk endless.
             if (at < 3)
                 c.Add(at + 10);
         },
         {1, 2, 3, 4, 11, 12},
         {1, 2, 3, 4, 11, 12}},
        {"clear ends the walk after the current call",
         [](auto& c, int at) {
             if (at == 2)
                 c.Clear();
         },
         {1, 2},
         {}},
        {"the last element removes itself",
         [](auto& c, int at) {
             if (at == 4)
                 c.Remove(4);
         },
         {1, 2, 3, 4},
         {1, 2, 3}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Filled c({1, 2, 3, 4});
        EXPECT_EQ(Walk(c, [&](int at) { test.change(c, at); }), test.visited);
        EXPECT_EQ(Items(c), test.remaining);
    }
}

TEST(Container, NestedWalksBothSurviveARemoval)
{
    Filled c({1, 2, 3, 4});
    std::vector<int> inner;
    // While the outer walk stands on 2, the inner one starts over at 1, removes 2 and goes on to 3
    // and 4. The outer walk then has to continue from the vanished 2 to 3.
    const std::vector<int> outer = Walk(c, [&](int at) {
        if (at != 2)
            return;
        // The inner walk removes the element both walks stand on.
        inner = Walk(c, [&](int innerAt) {
            if (innerAt == 2)
                c.Remove(2);
        });
    });
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Items(c), (std::vector<int>{1, 3, 4}));
}

TEST(Container, PositionsDieWithTheirLastHandle)
{
    Filled c({1, 2});
    auto p = c.GetSafePosition();
    {
        ObjHandle<zep::Container<int>::Position> copy(p);
        // The copy refers to the same position, so stepping through it also moves `p`, from 1 to
        // 2.
        copy->Next();
    }
    EXPECT_EQ(**p, 2);
    p.Release();
    // With no position left, removal does no position work and the walk
    // machinery is still usable.
    c.Remove(1);
    EXPECT_EQ(Walk(c, [](int) {}), std::vector<int>{2});
}

} // namespace
