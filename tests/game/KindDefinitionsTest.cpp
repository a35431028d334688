// Kinds' declared properties: read from a library folder's definition
// file, shown as defaults until an object has its own value, refused in
// another type, and followed when the definition changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Properties.h"
#include "foundation/Error.h"
#include "game/KindDefinitions.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

namespace fs = std::filesystem;
using namespace vel;
using namespace vel::game;
using vel::edit::PropertyInfo;
using EType = vel::edit::PropertyType;

namespace
{

// The entries are pasted in as they are, with no escaping, so a caller can hand over a malformed
// one and still get an otherwise valid document for the single kind Props/Crate.
std::string Definitions(const std::string& crate)
{
    return "{\"format\": \"velProperties\", \"kinds\": {\"Props/Crate\": {" + crate + "}}}";
}

} // namespace

// One text gives a default to each of five types; then each further text carries a single flaw.
// The object type appears only among the refusals, as it can have no default.
TEST(KindDefinitions, ReadsEveryTypeAndRefusesWhatIsWrongByName)
{
    const KindDefinitions read = ReadKindDefinitions(
        Definitions("\"health\": [\"int\", 100], \"mass\": [\"float\", 2.5], \"loot\": [\"string\", \"gold\"], "
                    "\"lit\": [\"bool\", true], \"tint\": [\"colour\", \"#ff0000\"]"),
        "props.json");
    // Entries stand in name order, not the text's: mass is written second but comes fourth here. A
    // six-digit colour gains a final ff byte, so "#ff0000" becomes 0xff0000ff.
    const PropertyList expected = {{"health", std::int64_t{100}}, {"lit", true}, {"loot", std::string("gold")},
                                   {"mass", 2.5}, {"tint", ColourValue{0xff0000ffu}}};
    EXPECT_EQ(read.at("Props/Crate"), expected);

    struct Case
    {
        std::string text, reason;
    };
    // Whole messages are compared, so file, kind and property must all be named. 1.5 and "1" fail
    // an int differently: one is a number but not whole, the other no number at all. The last text
    // is 38 bytes long, so its error lies at the very end.
    const Case cases[] = {
        {"{\"kinds\": {}}", "props.json: format \"velProperties\" is missing"},
        {Definitions("\"health\": [\"int\", 1.5]"), "props.json: kind \"Props/Crate\", property \"health\": must be a whole number"},
        {Definitions("\"health\": [\"int\", \"1\"]"), "props.json: kind \"Props/Crate\", property \"health\": a int value is expected"},
        {Definitions("\"health\": [\"vector\", 1]"), "props.json: kind \"Props/Crate\", property \"health\": unknown type \"vector\""},
        {Definitions("\"target\": [\"object\", 0]"), "props.json: kind \"Props/Crate\", property \"target\": an object reference has no default"},
        {Definitions("\"health\": 100"), "props.json: kind \"Props/Crate\", property \"health\": must be [\"type\", default]"},
        {"{\"format\": \"velProperties\", \"kinds\": {", "props.json: Missing a name for object member. (at byte 38)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            ReadKindDefinitions(c.text, "props.json");
            // Reached only when nothing was thrown. It records a failure without leaving the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        }
        catch (const zep::Error& e)
        {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
}

// The steps build on each other: crate gets its own health, other stays on the defaults for
// comparison, and barrel is of a kind the file does not mention.
TEST(KindDefinitions, ObjectsShowDefaultsUntilGivenTheirOwnAndFollowAChangedDefinition)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("velmor-kind-properties-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the folder is read. Opening it truncates the file, so a second call replaces the definition.
    const auto define = [&](const std::string& crate) { std::ofstream(folder / KindDefinitionsFileName) << Definitions(crate); };
    define("\"health\": [\"int\", 100], \"loot\": [\"string\", \"gold\"]");
    World world({nullptr, 800, 600, false});
    world.Initialize();
    world.GetEdit()->SetLibraryFolders({folder.string()});
    edit::IMap& map = *world.GetMap();
    edit::IProperties& properties = *map.GetProperties();
    const auto crate = map.CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Crate"));
    const auto other = map.CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Crate"));
    const auto barrel = map.CreateObject(FindLibraryObject(*world.GetLibrary(), "Props/Barrel"));
    // The last field is true while the value shown is the kind's default.
    EXPECT_EQ(properties.GetProperties(crate->GetId()),
              (std::vector<PropertyInfo>{{"health", EType::Int, "100", true}, {"loot", EType::String, "gold", true}}));
    EXPECT_TRUE(properties.GetProperties(barrel->GetId()).empty());
    EXPECT_EQ(game::WriteMapText(*world.Map()).find("properties"), std::string::npos) << "defaults are not saved";

    // Its own value: saved, shown as its own; another type is refused.
    std::string why;
    ASSERT_TRUE(properties.SetProperty({crate->GetId()}, "health", EType::Int, "40", why)) << why;
    EXPECT_FALSE(properties.SetProperty({crate->GetId()}, "health", EType::String, "full", why));
    EXPECT_EQ(why, "\"health\" is declared int for Props/Crate");
    // The refused string left the earlier 40 in place.
    EXPECT_EQ(properties.GetProperties(crate->GetId()).at(0), (PropertyInfo{"health", EType::Int, "40", false}));
    EXPECT_NE(game::WriteMapText(*world.Map()).find("\"properties\": {\"health\": [\"int\", 40]}"), std::string::npos);

    // Select Same finds own values and defaults alike.
    EXPECT_EQ(properties.GetObjectsWithProperty({"health", EType::Int, "100"}), std::vector<unsigned>{other->GetId()});
    // Crate still counts here although its health is its own: defaults give way property by
    // property, not for the whole object.
    EXPECT_EQ(properties.GetObjectsWithProperty({"loot", EType::String, "gold"}),
              (std::vector<unsigned>{crate->GetId(), other->GetId()}));

    // A changed definition reaches every object without its own value.
    define("\"health\": [\"int\", 250], \"loot\": [\"string\", \"gold\"]");
    // Naming the same folder again reads its definition file anew.
    world.GetEdit()->SetLibraryFolders({folder.string()});
    EXPECT_EQ(properties.GetProperties(other->GetId()).at(0), (PropertyInfo{"health", EType::Int, "250", true}));
    EXPECT_EQ(properties.GetProperties(crate->GetId()).at(0), (PropertyInfo{"health", EType::Int, "40", false}));
    // Removing its own value brings the default back.
    properties.RemoveProperty({crate->GetId()}, "health");
    // The default that returns is today's 250, not the 100 that held when crate was given its 40.
    EXPECT_EQ(properties.GetProperties(crate->GetId()).at(0), (PropertyInfo{"health", EType::Int, "250", true}));
    world.Shutdown();
    fs::remove_all(folder);
}
