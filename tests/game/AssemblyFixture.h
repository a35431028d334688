/*
 * Builds a world of its own for each test, initialised before the test body runs and shut down
 * after it. The accessors ask that world for its map, groups and history on each call and keep no
 * pointers, so the world is the only state here.
 */
#pragma once

// A world with its map, groups and history at hand, for the group tests.
#include <gtest/gtest.h>

#include "engine/Assemblies.h"
#include "engine/History.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

namespace vel::test
{

class AssemblyFixture : public ::testing::Test
{
protected:
    AssemblyFixture() : world({nullptr, 800, 600, false}) { world.Initialize(); }
    ~AssemblyFixture() override { world.Shutdown(); }

    edit::IMap& Map() { return *world.GetMap(); }
    edit::IAssemblies& Groups() { return *Map().GetAssemblies(); }
    edit::IHistory& History() { return *world.GetHistory(); }
    game::MapModel& Model() { return *world.Map(); }
    unsigned Place(const std::string& key, const plat::Vector3& at)
    {
        ObjHandle<edit::IMapObject> o = Map().CreateObject(FindLibraryObject(*world.GetLibrary(), key));
        o->SetPosition(at);
        return o->GetId();
    }
    // The whole map as file text, so a test can compare two states as plain strings.
    std::string Text() { return game::WriteMapText(Model()); }

    game::World world;
};

} // namespace vel::test
