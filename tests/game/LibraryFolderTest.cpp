// Library folders as the engine reads them: progress, and models that
// replace built-in kinds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

namespace fs = std::filesystem;
using namespace vel::game;
using vel::game::World;

namespace
{

// Reading library folders tells how far it has come, once per model file
// tried (also one that cannot be read).
TEST(MapFile, ReadingLibraryFoldersReportsProgress)
{
    const fs::path folder = fs::temp_directory_path() / "velmor-progress-library";
    fs::remove_all(folder);
    fs::create_directories(folder / "Rocks");
    for (const char* name : {"a.obj", "b.obj", "c.obj"})
        std::ofstream(folder / "Rocks" / name) << "v 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n";
    std::ofstream(folder / "Rocks" / "broken.obj") << "f 9 9 9\n";
    World world({nullptr, 800, 600, false});
    world.Initialize();
    std::vector<double> seen;
    world.SetFileProgress([&](double done) { seen.push_back(done); });
    EXPECT_EQ(world.GetEdit()->SetLibraryFolders({folder.string()}), 3);
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    world.Shutdown();
    fs::remove_all(folder);
}

// A folder's model whose key a built-in kind has takes that kind's place:
// maps using the key show the designer's model; the replacement is logged
// once as a warning and counted apart from what was added.
TEST(MapFile, AFoldersModelReplacesTheBuiltinKindOfItsKey)
{
    const fs::path folder = fs::temp_directory_path() / "velmor-replacing-library";
    fs::remove_all(folder);
    fs::create_directories(folder / "Props");
    fs::create_directories(folder / "Rocks");
    for (const fs::path& file : {folder / "Props" / "Barrel.obj", folder / "Rocks" / "Menhir.obj"})
        std::ofstream(file) << "v 0 0 0\nv 1 0 0\nv 0 2 0\nf 1 2 3\n";
    World world({nullptr, 800, 600, false});
    world.Initialize();
    ObjHandle<vel::edit::IMapObject> barrel =
        world.GetMap()->CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Barrel"));
    std::vector<std::string> lines;
    zep::appLog.SetListener([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(world.GetEdit()->SetLibraryFolders({folder.string()}), 1) << "Menhir is new";
    zep::appLog.SetListener({});
    EXPECT_EQ(world.GetEdit()->GetReplacedKindCount(), 1);
    const auto& entry = *world.Map()->Library().Find("Props/Barrel");
    EXPECT_EQ(entry.sourceFile, (folder / "Props" / "Barrel.obj").string());
    EXPECT_EQ(entry.name, "Barrel");
    EXPECT_EQ(barrel->GetLibraryObject()->GetSourceFile(), entry.sourceFile) << "the map shows the new model";
    int warnings = 0;
    for (const std::string& line : lines)
        warnings += line.rfind("Warning: ", 0) == 0 && line.find("Props/Barrel") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // The built-in kind sits where it was: no second Props group, no
    // second Barrel.
    int barrels = 0, props = 0;
    for (const auto& group : world.Map()->Library().Groups())
    {
        props += group->name == "Props";
        for (int index : group->objects)
            barrels += world.Map()->Library().Entries()[static_cast<std::size_t>(index)].key == "Props/Barrel";
    }
    EXPECT_EQ(props, 1);
    EXPECT_EQ(barrels, 1);
    world.Shutdown();
    fs::remove_all(folder);
}

} // namespace
