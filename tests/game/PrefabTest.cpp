// Prefabs: a group saved as a small map of its own, placed as linked copies
// of it; a map names the file and gets the objects back from it when read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/Assemblies.h"
#include "engine/History.h"
#include "game/MapDiff.h"
#include "game/MapFile.h"
#include "game/MapPrefabs.h"
#include "tests/game/AssemblyFixture.h"

using namespace vel;
using namespace vel::edit;
namespace fs = std::filesystem;

namespace
{

// Exercises groups saved as prefab files and placed as linked copies, working on real files in a
// temporary folder. Most tests start from one stall of two objects, add copies of it, and then
// compare object positions, the map's text and the prefab state a group reports. Reopening goes
// through the disk: the map is saved and loaded, and only then are the prefabs read from the
// folder, so loading a map must be followed by LoadPrefabs before positions are checked. Changes
// made through Groups() that belong together are wrapped in one history step.
class PrefabTest : public vel::test::AssemblyFixture
{
protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    PrefabTest() : folder(fs::temp_directory_path() / ("velmor-prefabs-" + std::to_string(::getpid())))
    {
        // A killed run never reaches the destructor, and process ids come round again, so
        // leftovers are cleared first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~PrefabTest() override { fs::remove_all(folder); }

    std::string Folder() const { return folder.string(); }
    // The id must belong to an object in the map: the result of Find is used unchecked.
    glm::vec3 At(unsigned id) { return Model().Find(id)->transform.position; }
    // A stall of a crate and a barrel, away from the origin, saved as a prefab.
    unsigned SaveStall()
    {
        // The crate goes in first and so becomes the prefab's origin. The barrel lies at (12, 0,
        // 6) - (10, 0, 5) = (2, 0, 1) from it, the offset the tests below count on.
        const unsigned crate = Place("Props/Crate", {10, 0, 5});
        Place("Props/Barrel", {12, 0, 6});
        const unsigned stall = Groups().GroupObjects({crate}, 0, "Group 1");
        // crate + 1 is the barrel's id, which holds only while nothing is placed between the two.
        Groups().PutInto({crate + 1}, stall);
        std::string why;
        History().OpenStep("");
        // EXPECT, not ASSERT: a function returning a value cannot use ASSERT, and the open step
        // still has to be closed after a failure.
        EXPECT_TRUE(Groups().SaveAsPrefab(stall, Folder(), "market/Stall.velMap", why)) << why;
        History().CloseStep();
        return stall;
    }
    unsigned PlaceAt(float x, float z)
    {
        const float at[3] = {x, 0, z};
        std::string why;
        History().OpenStep("");
        const unsigned copy = Groups().PlacePrefab(Folder(), "market/Stall.velMap", at, why);
        History().CloseStep();
        // A group id of 0 means nothing was placed; the reason is then in why.
        EXPECT_NE(copy, 0u) << why;
        return copy;
    }
    // Writes the map and opens it again, prefabs read from the folder.
    std::vector<std::string> Reopen()
    {
        const std::string path = (folder / "level.velMap").string();
        game::SaveMapFile(Model(), path);
        EXPECT_TRUE(world.LoadMap(path));
        // The returned list holds the problems met, so an empty one means the prefabs were read.
        return Groups().LoadPrefabs(Folder());
    }
    // Positions in the order the group lists its objects: for a stall, the crate and then the
    // barrel.
    std::vector<glm::vec3> Places(unsigned group)
    {
        std::vector<glm::vec3> places;
        for (unsigned id : Groups().GetAssemblyObjects(group))
            places.push_back(At(id));
        return places;
    }
    // Counts objects by their quoted "kind" key. Searching on from at + 1 keeps the same match
    // from being found again.
    static std::size_t ObjectLines(const std::string& text)
    {
        std::size_t lines = 0;
        for (std::size_t at = text.find("\"kind\""); at != std::string::npos; at = text.find("\"kind\"", at + 1))
            ++lines;
        return lines;
    }

    fs::path folder;
};

TEST_F(PrefabTest, aSavedGroupIsWrittenAroundItsFirstObjectAndNamedByTheMap)
{
    const unsigned stall = SaveStall();
    const auto prefab = game::LoadMapFile((folder / "market/Stall.velMap").string(), Model().LibraryPtr());
    ASSERT_EQ(prefab->ObjectCount(), 2u);
    const std::uint32_t first = prefab->FirstSlot();
    EXPECT_EQ(prefab->Slot(first).transform.position, glm::vec3(0));
    EXPECT_EQ(prefab->Slot(prefab->NextSlot(first)).transform.position, glm::vec3(2, 0, 1));

    EXPECT_EQ(Groups().GetAssembly(stall)->prefab, "market/Stall.velMap");
    // The group was called "Group 1"; saving renames it after the file, without folder and
    // extension.
    EXPECT_EQ(Groups().GetAssembly(stall)->name, "Stall");
    EXPECT_EQ(Groups().GetPrefabState(stall), PrefabState::Same);
    // The map names the file: no object lines, version 6.
    const std::string text = Text();
    EXPECT_NE(text.find("\"version\": 6"), std::string::npos);
    EXPECT_NE(text.find("\"prefab\": \"market/Stall.velMap\""), std::string::npos);
    EXPECT_EQ(ObjectLines(text), 0u) << text;

    // One undo: a plain group again, written with its objects.
    History().Undo();
    EXPECT_EQ(Groups().GetAssembly(stall)->prefab, "");
    EXPECT_EQ(ObjectLines(Text()), 2u);
}

TEST_F(PrefabTest, placedCopiesComeBackFromTheFileWhenTheMapIsOpened)
{
    SaveStall();
    const unsigned a = PlaceAt(100, 0), b = PlaceAt(-50, 20);
    EXPECT_EQ(Places(a), (std::vector<glm::vec3>{{100, 0, 0}, {102, 0, 1}}));
    // The saved group counts as a copy too: the original, a and b.
    EXPECT_EQ(Groups().GetAssembly(a)->copies, 3u);
    const std::string text = Text();
    EXPECT_EQ(ObjectLines(text), 0u);

    EXPECT_TRUE(Reopen().empty());
    // Three copies of two objects each.
    EXPECT_EQ(Map().GetTotalObjectCount(), 6u);
    // Group ids survive saving and loading, so b still names the same copy.
    EXPECT_EQ(Places(b), (std::vector<glm::vec3>{{-50, 0, 20}, {-48, 0, 21}}));
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(Groups().GetPrefabState(b), PrefabState::Same);
}

TEST_F(PrefabTest, aPrefabFileChangedOutsideTheEditorIsPickedUpOnOpen)
{
    SaveStall();
    const unsigned a = PlaceAt(100, 0);
    const std::string path = (folder / "level.velMap").string();
    // The map is saved before the prefab is edited, so the barrel's new place can only come from
    // the prefab file.
    game::SaveMapFile(Model(), path);
    // Someone else's edit of the prefab: the barrel moved, a lamp added.
    {
        const auto prefab = game::LoadMapFile((folder / "market/Stall.velMap").string(), Model().LibraryPtr());
        std::string edited = game::WriteMapText(*prefab);
        const std::string from = "\"position\": [2, 0, 1]";
        // Without a match, replace below would be given npos and throw.
        ASSERT_NE(edited.find(from), std::string::npos) << edited;
        edited.replace(edited.find(from), from.size(), "\"position\": [3, 0, 1]");
        std::ofstream((folder / "market/Stall.velMap").string()) << edited;
    }
    ASSERT_TRUE(world.LoadMap(path));
    EXPECT_TRUE(Groups().LoadPrefabs(Folder()).empty());
    // The copy stands at x = 100 and the barrel is now 3 from its origin, hence 103.
    EXPECT_EQ(Places(a), (std::vector<glm::vec3>{{100, 0, 0}, {103, 0, 1}}));
}

TEST_F(PrefabTest, aMissingPrefabFileIsAMarkedBoxAndLosesNothingOnSave)
{
    SaveStall();
    const unsigned a = PlaceAt(100, 0);
    const std::string text = Text();
    const std::string path = (folder / "level.velMap").string();
    game::SaveMapFile(Model(), path);
    fs::rename(folder / "market/Stall.velMap", folder / "elsewhere.velMap");

    ASSERT_TRUE(world.LoadMap(path));
    const std::vector<std::string> problems = Groups().LoadPrefabs(Folder());
    // Two groups name the missing file, yet it is reported once.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("market/Stall.velMap"), std::string::npos) << problems[0];
    // Each copy: one box of no kind the library has, where the copy stands.
    const std::vector<unsigned> box = Groups().GetAssemblyObjects(a);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(Model().KindKey(*Model().Find(box[0])), game::MissingPrefabKind("market/Stall.velMap"));
    EXPECT_EQ(At(box[0]), glm::vec3(100, 0, 0));
    EXPECT_EQ(Groups().GetPrefabState(a), PrefabState::Missing);
    EXPECT_EQ(Text(), text);

    // Back in place: the next open has the stall again.
    fs::rename(folder / "elsewhere.velMap", folder / "market/Stall.velMap");
    EXPECT_TRUE(Reopen().empty());
    EXPECT_EQ(Places(a), (std::vector<glm::vec3>{{100, 0, 0}, {102, 0, 1}}));
}

TEST_F(PrefabTest, anEditMadeInTheMapIsKeptByItUntilUpdatePrefabWritesIt)
{
    const unsigned stall = SaveStall();
    const unsigned a = PlaceAt(100, 0);
    // The barrel of the placed copy moves; the original follows.
    Groups().BeginLinkedEdit(a);
    History().OpenStep("");
    const unsigned barrel = Groups().GetAssemblyObjects(a)[1];
    Map().GetObjectById(barrel)->SetPosition({104, 0, 1});
    // Spread before the step closes, so the change to the original belongs to the same step.
    Groups().SpreadLinkedEdit();
    History().CloseStep();
    Groups().EndLinkedEdit();
    // The barrel now sits at 104 - 100 = 4 along X from its copy's origin; the original starts at
    // (10, 0, 5), which gives (14, 0, 6).
    EXPECT_EQ(Places(stall)[1], glm::vec3(14, 0, 6));
    EXPECT_EQ(Groups().GetPrefabState(a), PrefabState::Changed);
    // Four objects stand in the map but two are written: linked copies share one set of object
    // lines.
    EXPECT_EQ(ObjectLines(Text()), 2u);

    // Kept by the map over its file's older content.
    EXPECT_TRUE(Reopen().empty());
    // The file still has the barrel at offset 2, which would have given 102.
    EXPECT_EQ(Places(a)[1], glm::vec3(104, 0, 1));
    EXPECT_EQ(Groups().GetPrefabState(a), PrefabState::Changed);

    std::string why;
    ASSERT_TRUE(Groups().UpdatePrefab(a, Folder(), why)) << why;
    EXPECT_EQ(Groups().GetPrefabState(a), PrefabState::Same);
    EXPECT_EQ(ObjectLines(Text()), 0u);
    const auto prefab = game::LoadMapFile((folder / "market/Stall.velMap").string(), Model().LibraryPtr());
    EXPECT_EQ(prefab->Slot(prefab->NextSlot(prefab->FirstSlot())).transform.position, glm::vec3(4, 0, 1));
}

TEST_F(PrefabTest, prefabNamesOutsideTheFolderAreRefused)
{
    // Climbing out, absolute paths, another extension, an empty stem, backslashes, and empty or
    // "." parts.
    for (const std::string name : {"../Stall.velMap", "/tmp/Stall.velMap", "a/../../b.velMap", "Stall.txt", ".velMap",
                                   "a\\b.velMap", "a//b.velMap", "./a.velMap"})
    {
        EXPECT_FALSE(game::IsPrefabName(name)) << name;
        // The backslash is doubled for JSON: a single one followed by b would read as a backspace,
        // and another name would be tested.
        const std::string text = "{\"format\": \"velMap\", \"version\": 6,\n\"groups\": [\n"
                                 "{\"id\": 1, \"name\": \"S\", \"link\": 1, \"prefab\": \"" +
                                 (name == "a\\b.velMap" ? std::string("a\\\\b.velMap") : name) +
                                 "\", \"position\": [0, 0, 0]}\n],\n\"objects\": []}\n";
        EXPECT_THROW(game::ReadMapText(text, "m.velMap", Model().LibraryPtr()), game::MapFileError) << name;
    }
    for (const std::string name : {"Stall.velMap", "market/old stall.velMap", "Дом.velMap"})
        EXPECT_TRUE(game::IsPrefabName(name)) << name;
    std::string why;
    const float at[3] = {0, 0, 0};
    EXPECT_EQ(Groups().PlacePrefab(Folder(), "../x.velMap", at, why), 0u);
    EXPECT_NE(why.find("inside the prefab folder"), std::string::npos) << why;
    // A well-formed name whose file does not exist fails the same way, with 0.
    EXPECT_EQ(Groups().PlacePrefab(Folder(), "none.velMap", at, why), 0u);
    EXPECT_EQ(Map().GetTotalObjectCount(), 0u);
}

TEST_F(PrefabTest, brokenPrefabLinesAreRefusedWithWhere)
{
    // First a prefab on a group without a link, then two groups sharing link 1 but naming
    // different files.
    const struct
    {
        const char* groups;
        const char* message;
    } cases[] = {
        {"{\"id\": 1, \"name\": \"S\", \"prefab\": \"S.velMap\"}", "only a linked copy"},
        {"{\"id\": 1, \"name\": \"S\", \"link\": 1, \"prefab\": \"S.velMap\", \"position\": [0, 0, 0]},\n"
         "{\"id\": 2, \"name\": \"S\", \"link\": 1, \"prefab\": \"T.velMap\", \"position\": [0, 0, 0]}",
         "place different prefabs"},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("{\"format\": \"velMap\", \"version\": 6,\n\"groups\": [\n") + c.groups +
                                 "\n],\n\"objects\": []}\n";
        // Caught by hand rather than with EXPECT_THROW, since the message and the line are checked
        // too.
        try
        {
            game::ReadMapText(text, "m.velMap", Model().LibraryPtr());
            ADD_FAILURE() << c.message;
        }
        catch (const game::MapFileError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_GT(e.Line(), 2);
        }
    }
}

TEST_F(PrefabTest, diffNamesThePrefabAGroupPlaces)
{
    const std::string before = Text();
    SaveStall();
    game::DiffCounts counts;
    const auto lines = game::DiffMaps(*game::ReadMapText(before, "a.velMap", Model().LibraryPtr()),
                                      *game::ReadMapText(Text(), "b.velMap", Model().LibraryPtr()), counts);
    // Joined into one text, as it does not matter which line names the prefab.
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_NE(all.find("prefab \"market/Stall.velMap\""), std::string::npos) << all;
}

} // namespace
