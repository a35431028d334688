/*
 * Tests the reference-counted handles and the tree of copies they form. A handle names an object
 * and an owner and raises the count of both; the last release is reported to the owner, which
 * deletes the object or, in the recording owner used here, only notes the call. With an owner
 * present, a copied handle is linked below its source, and the tests check how these links are
 * rearranged when handles are released or reassigned. Self-owned objects, handles without an
 * owner, conversions and pairs are covered as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ObjHandle.h"

namespace
{

using zep::HandleLink;
using zep::Object;

struct Counted : Object
{
    explicit Counted(int* deletions = nullptr) : deletions(deletions) {}
    ~Counted() override
    {
        if (deletions)
            ++*deletions;
    }
    int* deletions;
};

struct Derived : Counted
{
    using Counted::Counted;
};

// An owner that records what it is asked to release instead of deleting it.
struct RecordingOwner : Object
{
    struct Call
    {
        Object* object;
        int ownerCount;
    };
    // Saves the owner's own count at the moment of the call, which lets a test check the order of
    // the release steps.
    void ReleaseObject(Object* object) override { calls.push_back({object, refCount}); }
    std::vector<Call> calls;
};

int Count(const zep::ObjReference& o)
{
    return o.refCount;
}

std::vector<const HandleLink*> CopiesOf(const HandleLink& h)
{
    // Follows the first copy and then its siblings, so the result holds the direct copies in order
    // but not copies of copies.
    std::vector<const HandleLink*> result;
    for (const HandleLink* c = h.GetFirstCopy(); c; c = c->GetNextSibling())
        result.push_back(c);
    return result;
}

TEST(ObjHandle, EmptyHandleCopiesToEmptyAndLinksNothing)
{
    ObjHandle<Counted> empty;
    ObjHandle<Counted> copy(empty);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(copy.GetSource(), nullptr);
    EXPECT_TRUE(CopiesOf(empty).empty());
}

TEST(ObjHandle, HandleWithoutOwnerCountsButNeverLinksOrReports)
{
    int deletions = 0;
    Counted object(&deletions);
    {
        ObjHandle<Counted> a(&object, nullptr);
        ObjHandle<Counted> b(a);
        ObjHandle<Counted> c;
        c = b;
        // One count for each of the three handles. Without an owner nothing is added on that side
        // and no links are made.
        EXPECT_EQ(Count(object), 3);
        EXPECT_EQ(b.GetSource(), nullptr);
        EXPECT_TRUE(CopiesOf(a).empty());
    }
    EXPECT_EQ(Count(object), 0);
    EXPECT_EQ(deletions, 0);
}

TEST(ObjHandle, SelfOwnedObjectDiesExactlyWithItsLastHandle)
{
    int deletions = 0;
    auto* self = new Counted(&deletions);
    {
        ObjHandle<Counted> a(self, self);
        // One handle counts twice here, once for the object and once for the owner, since both are
        // the same.
        EXPECT_EQ(Count(*self), 2);
        {
            ObjHandle<Counted> b(a);
            ObjHandle<Counted> c;
            c = b;
            c = a;
            // Three handles at two counts each make 6. Reassigning `c` from `b` to `a` must drop
            // its old two before or after adding the new ones, leaving the total unchanged.
            EXPECT_EQ(Count(*self), 6);
        }
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(Count(*self), 2);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ObjHandle, SelfAssignmentChangesNoCountAndNoLink)
{
    RecordingOwner owner;
    Counted object;
    ObjHandle<Counted> root(&object, &owner);
    ObjHandle<Counted> copy(root);
    copy = *&copy;
    EXPECT_EQ(Count(object), 2);
    EXPECT_EQ(Count(owner), 2);
    EXPECT_EQ(copy.GetSource(), &root);
    EXPECT_EQ(CopiesOf(root), std::vector<const HandleLink*>{&copy});
}

TEST(ObjHandle, ReleasingARootPromotesItsFirstCopy)
{
    RecordingOwner owner;
    Counted object;
    auto* r = new ObjHandle<Counted>(&object, &owner);
    ObjHandle<Counted> a(*r), b(*r), c(*r);
    // The tree is now r with the copies a, b and c, and d below b. Deleting r should make a the
    // root and put b and c under it, while d stays where it is.
    ObjHandle<Counted> d(b);
    delete r;

    EXPECT_EQ(a.GetSource(), nullptr);
    EXPECT_EQ(CopiesOf(a), (std::vector<const HandleLink*>{&b, &c}));
    EXPECT_EQ(b.GetSource(), &a);
    EXPECT_EQ(c.GetSource(), &a);
    EXPECT_EQ(d.GetSource(), &b);
    EXPECT_EQ(CopiesOf(b), std::vector<const HandleLink*>{&d});
}

TEST(ObjHandle, ReleasingAnInnerHandleMovesItsCopiesBehindItsSourcesCopies)
{
    RecordingOwner owner;
    Counted object;
    ObjHandle<Counted> s(&object, &owner);
    auto* h = new ObjHandle<Counted>(s);
    ObjHandle<Counted> z(s);
    ObjHandle<Counted> x(*h), y(*h);
    delete h;

    // Before the release s had h and z, and h had x and y. The orphans join at the end, after z,
    // keeping their own order.
    EXPECT_EQ(CopiesOf(s), (std::vector<const HandleLink*>{&z, &x, &y}));
    EXPECT_EQ(x.GetSource(), &s);
    EXPECT_EQ(y.GetSource(), &s);
}

TEST(ObjHandle, AssignmentLeavesTheOldTreeAndJoinsTheNew)
{
    RecordingOwner owner;
    Counted first, second;
    ObjHandle<Counted> a(&first, &owner);
    ObjHandle<Counted> b(&second, &owner);
    ObjHandle<Counted> h(a);
    ObjHandle<Counted> under(h);
    // h changes trees alone: its copy `under` still refers to `first` and is handed up to a. That
    // leaves two handles on each object, a and `under`, b and h.
    h = b;
    EXPECT_EQ(h.Get(), &second);
    EXPECT_EQ(h.GetSource(), &b);
    EXPECT_EQ(CopiesOf(a), std::vector<const HandleLink*>{&under});
    EXPECT_EQ(Count(first), 2);
    EXPECT_EQ(Count(second), 2);
}

TEST(ObjHandle, LastReleaseReportsToOwnerAfterOwnerCountDropAndTreeExit)
{
    RecordingOwner owner;
    Counted object;
    ObjHandle<Counted> keep(&object, &owner); // a second handle keeps the owner counted
    auto* h = new ObjHandle<Counted>(keep);
    // Releasing the root promotes h. The object still has a handle, so nothing may be reported to
    // the owner yet.
    keep.Release();
    EXPECT_EQ(h->GetSource(), nullptr);
    EXPECT_TRUE(owner.calls.empty());

    delete h;
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].object, static_cast<Object*>(&object));
    // A recorded 0 proves that the owner's count was lowered before ReleaseObject ran.
    EXPECT_EQ(owner.calls[0].ownerCount, 0);
    EXPECT_EQ(Count(object), 0);
}

TEST(ObjHandle, ConvertingAssignmentBecomesACopyInTheSameTree)
{
    RecordingOwner owner;
    Derived object;
    ObjHandle<Derived> typed(&object, &owner);
    ObjHandle<Object> general;
    general = typed;
    ObjHandle<Counted> middle(typed);
    EXPECT_EQ(general.Get(), static_cast<Object*>(&object));
    EXPECT_EQ(CopiesOf(typed), (std::vector<const HandleLink*>{&general, &middle}));
    EXPECT_EQ(Count(object), 3);
}

// Two interfaces over one virtual count.
struct IFirst : virtual Object
{
};
struct ISecond : virtual Object
{
};
struct Both : IFirst, ISecond
{
    explicit Both(int* d) : deletions(d) {}
    ~Both() override { ++*deletions; }
    int* deletions;
};

TEST(ObjHandle, InterfacesShareOneCount)
{
    int deletions = 0;
    auto* both = new Both(&deletions);
    {
        ObjHandle<Object> owner(both, both);
        ObjHandle<IFirst> first(both, both);
        ObjHandle<ISecond> second(both, both);
        // Three handles with two counts each reach 6 only if both interfaces lead to the same
        // virtual base.
        EXPECT_EQ(Count(*both), 6);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(ObjHandlePair, HoldsBothAndReleasesSecondBeforeFirst)
{
    struct OrderOwner : Object
    {
        void ReleaseObject(Object* o) override { order.push_back(o); }
        std::vector<Object*> order;
    } owner;
    Counted a, b;
    auto* pair = new ObjHandlePair(ObjHandle<Counted>(&a, &owner), ObjHandle<Derived>());
    EXPECT_EQ(pair->first.Get(), static_cast<Object*>(&a));
    EXPECT_EQ(pair->second.Get(), nullptr);
    delete pair;

    pair = new ObjHandlePair(ObjHandle<Counted>(&a, &owner), ObjHandle<Counted>(&b, &owner));
    // Deleting the first pair has already recorded a, so the list is emptied to see the order of
    // the second pair alone.
    owner.order.clear();
    delete pair;
    EXPECT_EQ(owner.order, (std::vector<Object*>{&b, &a}));
}

} // namespace
