/*
 * Checks the contract of the engine's interfaces, partly at compile time and partly at run time.
 * The static assertions pin which types stay abstract and which derive from a common base, so a
 * changed hierarchy stops the build. The tests then run minimal implementations through handles:
 * sameness is decided by the identities the objects hand out, and a handle converts to the more
 * general interfaces while still keeping its object alive.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/Engine.h"

namespace
{

using namespace vel::edit;

static_assert(std::is_abstract_v<vel::game::IWorld>);
static_assert(std::is_abstract_v<IMap>);
static_assert(std::is_base_of_v<zep::Object, IMap::ControlEvent>);
static_assert(std::is_base_of_v<ITraceItem, IWayPoint>);
static_assert(std::is_base_of_v<ITraceItem, IPath>);
static_assert(std::is_base_of_v<ITraceItem, IPathNode>);

// An identity that compares an id, as the engine's do.
struct Identity : vel::IIdentity
{
    explicit Identity(int id) : id(id) {}
    ObjHandle<vel::IIdentity> GetIdentity() override { return {this, this}; }
    std::uint64_t GetHashKey() override { return 0; }
    bool IsSame(const ObjHandle<vel::IIdentity>& other) override
    {
        // An empty handle gives a null pointer and a foreign identity type fails the cast, so both
        // end up as "not the same".
        auto* o = dynamic_cast<Identity*>(other.Get());
        return o && o->id == id;
    }
    int id;
};

// A waypoint stand-in: two such objects with one id are the same waypoint.
struct WayPoint : IWayPoint
{
    explicit WayPoint(int id) : id(id) {}
    ObjHandle<vel::IIdentity> GetIdentity() override
    {
        auto* identity = new Identity(id);
        return {identity, identity};
    }
    bool IsUsedByPath() override { return false; }
    int GetNumber() override { return id; }
    float GetParameter() override { return 7; }
    void SetParameter(float) override {}
    plat::Vector3 GetPosition() override { return {}; }
    void SetPosition(const plat::Vector3&) override {}
    int id;
};

TEST(Contract, IdentityDecidesSamenessNotPointers)
{
    auto* a = new WayPoint(1);
    auto* alias = new WayPoint(1);
    auto* b = new WayPoint(2);
    ObjHandle<IWayPoint> ha(a, a), halias(alias, alias), hb(b, b), empty;

    EXPECT_TRUE(vel::IsSameObject(ha, ha));
    EXPECT_TRUE(vel::IsSameObject(ha, halias));
    EXPECT_FALSE(vel::IsSameObject(ha, hb));
    EXPECT_FALSE(vel::IsSameObject(ha, empty));
    // Two empty handles count as the same object even though their interface types differ.
    EXPECT_TRUE(vel::IsSameObject(empty, ObjHandle<IPath>()));
}

TEST(Contract, HandlesConvertAlongTheInterfaces)
{
    auto* w = new WayPoint(3);
    ObjHandle<IWayPoint> typed(w, w);
    ObjHandle<ITraceItem> item = typed;
    ObjHandle<vel::IEngineObject> engineObject;
    engineObject = item;
    auto* data = new ObjHandlePair(item, ObjHandle<IPathNode>());
    EXPECT_EQ(dynamic_cast<IWayPoint*>(data->first.Get()), w);
    delete data;
    // After both releases `engineObject` is the last handle, so the call below works only if the
    // converted handle holds its own count.
    typed.Release();
    item.Release();
    EXPECT_EQ(engineObject->GetIdentity()->IsSame(ObjHandle<vel::IIdentity>()), false);
}

} // namespace
