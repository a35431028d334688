/*
 * Tests the text form of a map in two directions: text is read into a MapModel, written out again
 * and compared byte for byte, and malformed text has to fail with an exact position and reason.
 * The in-memory tests go through ReadMapText and WriteMapText with the small map below as input
 * and expected output. The MapFileOnDisk tests add files in a temporary folder that is made anew
 * before each test, and look at what a save or load leaves there: content, permissions, links and
 * stray temporaries. The remaining tests cover id allocation near the integer limits, memory use,
 * snapshots and progress reports.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/MapFile.h"
#include "game/MapGenerator.h"
#include "game/Utf8.h"
#include "game/World.h"
#include "foundation/Log.h"
#include "tests/support/LibraryLookup.h"

namespace fs = std::filesystem;
using namespace vel::game;

namespace
{

// Serves as input and as expected output, so it must stay exactly in the writer's own format, down
// to spacing, number forms such as 1e+10 and the final newline. The ids run 1, 7, 3 to show that
// file order is kept and not sorted. The third kind is absent from the built-in library, and the
// second path is empty.
const char* const SmallMap = R"({
  "format": "velMap",
  "version": 1,
  "objects": [
    {"id": 1, "kind": "Props/Crate", "name": "Crate 1", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"id": 7, "kind": "Nature/Stones/Boulder", "name": "Boulder \"big\"", "position": [1.5, -0.25, 1e+10], "rotation": [0, 0.70710677, 0, 0.70710677], "scale": [0.1, 2, 3]},
    {"id": 3, "kind": "Mods/Unknown Thing", "name": "Ghost", "position": [4, 5, 6], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}
  ],
  "waypoints": [
    {"number": 1, "position": [5, 0, 2], "parameter": 7},
    {"number": 4, "position": [-3.125, 0, 8], "parameter": 2.5}
  ],
  "paths": [
    {"nodes": [1, 4, 1]},
    {"nodes": []}
  ]
}
)";

TEST(MapFile, WritesTheExactTextAndReadsItBackByteForByte)
{
    auto map = ReadMapText(SmallMap, "small.velMap", BuiltinLibrary());
    EXPECT_EQ(map->ObjectCount(), 3u);
    EXPECT_EQ(WriteMapText(*map), SmallMap);
    // A second pass over the written text shows that output is a fixed point: reading and writing
    // it again changes nothing.
    auto again = ReadMapText(WriteMapText(*map), "again.velMap", BuiltinLibrary());
    EXPECT_EQ(WriteMapText(*again), SmallMap);
}

// Layers, hidden and locked objects: written only when a map uses them,
// then as version 2, and read back to the same bytes.
TEST(MapFile, LayersHiddenAndLockedObjectsSurviveSaveAndOpen)
{
    auto map = ReadMapText(SmallMap, "small.velMap", BuiltinLibrary());
    EXPECT_FALSE(map->UsesLayers());
    // New layers get ids 1 and 2 in order of creation, since 0 is the default layer; the expected
    // text below relies on these numbers.
    const LayerId walls = map->AddLayer("Walls \"north\"", 0x3366cc);
    const LayerId lights = map->AddLayer("Lights", 0xffee88);
    // The record is copied, changed and handed back through SetLayer, so the model learns of the
    // change.
    LayerRecord hiddenLights = *map->FindLayer(lights);
    hiddenLights.hidden = true;
    map->SetLayer(hiddenLights);
    map->SetLayerState(7, {walls, ObjectLocked});
    map->SetLayerState(3, {lights, 0});
    map->SetLayerState(1, {DefaultLayer, ObjectHidden});
    // Position 1 is right after the default layer, so the layers are now listed with ids 0, 2, 1.
    // The ids stay as they were; only the order changes, and the file has to keep it.
    map->MoveLayer(lights, 1);
    const std::string text = WriteMapText(*map);
    EXPECT_NE(text.find("\"version\": 2,\n  \"layers\": [\n    {\"id\": 0, \"name\": \"Default\", \"colour\": \"#8c8c8c\", \"hidden\": false, \"locked\": false},\n    {\"id\": 2, \"name\": \"Lights\", \"colour\": \"#ffee88\", \"hidden\": true, \"locked\": false},\n    {\"id\": 1,"), std::string::npos) << text;
    // Layer and flags follow the scale and are written only where they differ from the default:
    // object 7 gets a layer and a lock but no hidden entry, and object 1, on the default layer,
    // gets no layer entry.
    EXPECT_NE(text.find("\"scale\": [0.1, 2, 3], \"layer\": 1, \"locked\": true}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"scale\": [1, 1, 1], \"hidden\": true}"), std::string::npos) << text;

    auto again = ReadMapText(text, "again.velMap", BuiltinLibrary());
    EXPECT_EQ(WriteMapText(*again), text);
    EXPECT_EQ(again->Layers(), map->Layers());
    EXPECT_EQ(again->LayerObjectCount(lights), 1u);
    EXPECT_EQ(again->HiddenObjectCount(), 2u) << "one by itself, one by its layer";
    EXPECT_FALSE(again->IsShown(*again->Find(3)));
    EXPECT_TRUE(again->IsLocked(*again->Find(7)));
    // Object 7 is shown but locked, which is enough to make it unselectable.
    EXPECT_TRUE(again->IsSelectable(*again->Find(7)) == false);

    // Back to nothing special: the plain text of before, byte for byte.
    again->DeleteLayer(walls);
    // Deleting a layer keeps its objects, but object 1 is hidden by its own flag on the default
    // layer, which no deletion here touches. That is why the states are also reset one by one
    // before the text can be plain again.
    again->DeleteLayer(lights);
    for (ObjectId id : {1u, 7u, 3u})
        again->SetLayerState(id, {});
    EXPECT_FALSE(again->UsesLayers());
    EXPECT_EQ(WriteMapText(*again), SmallMap);
}

// Custom properties of every type: version 3 only when a map has any, one
// line per object in name order, read back to the same values and bytes.
TEST(MapFile, PropertiesOfEveryTypeSurviveSaveAndOpen)
{
    auto map = ReadMapText(SmallMap, "small.velMap", BuiltinLibrary());
    // Listed out of name order on purpose, to show that the model sorts them. The lowest 64-bit
    // integer is spelled as a subtraction because 9223372036854775808 does not fit a signed
    // literal. Reference 0 names no object and is still valid, while 7 has to exist in the map.
    const PropertyList crate = {
        {"z last", std::string("text with \"quotes\" and \u00e9")},
        {"count", std::int64_t{-9223372036854775807LL - 1}},
        {"weight", 0.1},
        {"lit", true},
        {"tint", ColourValue{0x3366ccffu}},
        {"glass", ColourValue{0x11223344u}},
        {"target", ObjectRef{7}},
        {"none", ObjectRef{0}},
        {"empty", std::string()},
    };
    std::string why;
    ASSERT_TRUE(map->SetProperties(1, crate, &why)) << why;
    // 1e300 is far beyond the range of float, so a float property has to be held in double
    // precision to come back unchanged.
    ASSERT_TRUE(map->SetProperties(7, {{"big", 1e300}}));
    const std::string text = WriteMapText(*map);
    EXPECT_NE(text.find("\"version\": 3,"), std::string::npos) << text;
    // A colour with full alpha drops its last two digits, so 0x3366ccff becomes #3366cc, while
    // 0x11223344 keeps all eight. Object 1 refers to object 7, which comes later in the file, so a
    // reader can judge the reference only after it has read the objects.
    EXPECT_NE(text.find("\"scale\": [1, 1, 1], \"properties\": {\"count\": [\"int\", -9223372036854775808], \"empty\": [\"string\", \"\"], \"glass\": [\"colour\", \"#11223344\"], \"lit\": [\"bool\", true], \"none\": [\"object\", 0], \"target\": [\"object\", 7], \"tint\": [\"colour\", \"#3366cc\"], \"weight\": [\"float\", 0.1], \"z last\": [\"string\", \"text with \\\"quotes\\\" and \u00e9\"]}}"), std::string::npos) << text;

    auto again = ReadMapText(text, "again.velMap", BuiltinLibrary());
    EXPECT_EQ(WriteMapText(*again), text);
    // The model hands the properties back in name order, so the expected list needs the same
    // ordering before the two are compared.
    PropertyList sorted = crate;
    ASSERT_TRUE(NormaliseProperties(sorted));
    EXPECT_EQ(again->Properties(1), sorted);
    EXPECT_EQ(again->Properties(7), (PropertyList{{"big", 1e300}}));
    EXPECT_TRUE(again->Properties(3).empty());

    // Without properties the map is the plain text of before.
    again->SetProperties(1, {});
    again->SetProperties(7, {});
    EXPECT_FALSE(again->UsesProperties());
    EXPECT_EQ(WriteMapText(*again), SmallMap);
}

// Negative zero compares equal to zero but has its own sign bit, which ordinary number formatting
// prints as -0. Two equal maps could then give different text.
TEST(MapFile, NegativeZeroIsWrittenAsZeroSoTheTextIsStable)
{
    MapModel map(BuiltinLibrary());
    Transform t;
    t.position = {-0.0f, 1, -0.0f};
    map.CreateObject("Props/Crate", t);
    const std::string text = WriteMapText(map);
    EXPECT_NE(text.find("\"position\": [0, 1, 0]"), std::string::npos);
    EXPECT_EQ(WriteMapText(*ReadMapText(text, "x", BuiltinLibrary())), text);
}

TEST(MapFile, EmptyMapText)
{
    MapModel map(BuiltinLibrary());
    // The three lists are written even when empty, each as [] on one line, while layers are left
    // out and the version stays 1.
    EXPECT_EQ(WriteMapText(map),
              "{\n  \"format\": \"velMap\",\n  \"version\": 1,\n  \"objects\": [],\n  \"waypoints\": [],\n"
              "  \"paths\": []\n}\n");
}

TEST(MapFile, UnknownKindsArePlaceholdersKeptInTheirOwnGroup)
{
    auto map = ReadMapText(SmallMap, "small.velMap", BuiltinLibrary());
    const MapObjectRecord* ghost = map->Find(3);
    ASSERT_NE(ghost, nullptr);
    // A missing library entry is not an error. The record keeps the kind as text, which is what
    // lets a save write it back unchanged.
    EXPECT_EQ(map->Entry(*ghost), nullptr);
    EXPECT_EQ(map->GroupName(ghost->group), "Other");
    EXPECT_EQ(map->KindKey(*ghost), "Mods/Unknown Thing");
}

TEST(MapFile, NumbersDoNotFollowTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A copy is needed because the string setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = previous ? previous : "C";
    // With a decimal comma, locale-aware functions would print 1.5 as 1,5 and stop reading at the
    // dot. A failed setlocale changes nothing, so skipping here leaves nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    auto map = ReadMapText(SmallMap, "small.velMap", BuiltinLibrary());
    const std::string text = WriteMapText(*map);
    // The locale belongs to the whole process, so it is put back before the check and before other
    // tests run. Reading and writing have both happened under the comma locale by now.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, SmallMap);
}

// Pins the full message for malformed input. Lines and columns count from 1, and the column marks
// the part at fault: the key for a repeated or unknown member, the opening brace for an object
// that lacks its id, the value itself for a number no double can hold.
TEST(MapFile, ErrorsNameFileLineColumnAndReason)
{
    struct Case
    {
        std::string text;
        int line, column;
        std::string reason;
    };
    const std::string head = "{\"format\": \"velMap\", \"version\": 1,\n";
    // Two range checks show up as different columns. 1e999 overflows a double and is reported at
    // the number itself, column 65; 1e39 fits a double but not a float and is reported at the
    // start of its array, column 58. Likewise, an overflowing node is reported ahead of a waypoint
    // that does not exist, because waypoint names are checked after the paths are read.
    const Case cases[] = {
        {"", 1, 1, "not a .velMap map file"},
        {"Hello, this is a text file.\n", 1, 1, "not a .velMap map file"},
        {"\n  [1, 2]", 2, 3, "not a .velMap map file"},
        {"{\"format\": \"velMap\", \"version\": 7}", 1, 22, "version: this map was written by a newer editor (version 7; this editor reads up to 6)"},
        {"{\"format\": \"velMap\", \"version\": 188888888888888800265908}", 1, 22, "version: this map was written by a newer editor (version 1.888888888888888e+23; this editor reads up to 6)"},
        {"{\"format\": \"other\", \"version\": 1}", 1, 2, "format: format must be \"velMap\""},
        {"{\"version\": 1}", 1, 1, "format \"velMap\" is missing"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"Props/Crate\", \"position\": [1, 2]}]}", 2, 58, "position needs 3 numbers"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"Props/Crate\", \"position\": [1, 2, 1e999]}]}", 2, 65, "position[2]: number out of range"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"Props/Crate\", \"position\": [1, 2, 1e39]}]}", 2, 58, "position[2]: number out of range"},
        {head + "\"waypoints\": [{\"number\": 1, \"position\": [0,0,0], \"parameter\": -1e39}]}", 2, 50, "parameter: number out of range"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"rotation\": [0,0,0,0]}]}", 2, 69, "rotation must not be zero"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"kind\": \"B\", \"position\": [0,0,0]}]}", 2, 36, "kind is given twice"},
        {head + "\"version\": 1}", 2, 1, "version is given twice"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"name\": \"x\\udc00\", \"position\": [0,0,0]}]}", 2, 36, "name: text that is not valid UTF-8 (a lone surrogate?)"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"name\": \"unfinished", 2, 55, "the file ends in the middle of a string"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0]},\n{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0]}]}", 3, 1, "id 1 is used twice"},
        {head + "\"objects\": [{\"kind\": \"A\", \"position\": [0,0,0]}]}", 2, 13, "id is missing"},
        {head + "\"waypoints\": [{\"number\": 2, \"position\": [0,0,0]}, {\"number\": 2, \"position\": [0,0,0]}]}", 2, 51, "waypoint number 2 is used twice"},
        {head + "\"paths\": [{\"nodes\": [1]}]}", 2, 11, "path node names waypoint 1, which does not exist"},
        {head + "\"paths\": [{\"nodes\": [1, 2, 1e999]}]}", 2, 28, "nodes[2]: number out of range"},
        {head + "\"paths\": [{\"nodes\": [1]}, {\"nodes\": [4, 1e999]}]}", 2, 41, "nodes[1]: number out of range"},
        {head + "\"paths\": [{\"nodes\": [3, 0]}]}", 2, 21, "nodes must list waypoint numbers"},
        {head + "\"paths\": [{\"nodes\": [1.5]}]}", 2, 21, "nodes must list waypoint numbers"},
        {head + "\"paths\": [{\"nodes\": [-3]}]}", 2, 21, "nodes must list waypoint numbers"},
        {head + "\"paths\": [{\"nodes\": [2147483648]}]}", 2, 21, "nodes must list waypoint numbers"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"colour\": 3, \"position\": [0,0,0]}]}", 2, 36, "colour: unexpected number"},
        {head + "\"objects\": []", 2, 14, "the file ends before the map is complete"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"layer\": 4}]}", 2, 13, "layer 4 does not exist (layers are listed before the objects)"},
        {head + "\"layers\": [{\"id\": 2, \"name\": \"A\"}, {\"id\": 2, \"name\": \"B\"}]}", 2, 36, "layer id 2 is used twice"},
        {head + "\"layers\": [{\"id\": 0}, {\"id\": 0}]}", 2, 23, "layer id 0 is used twice"},
        {head + "\"layers\": [{\"id\": 70000}]}", 2, 13, "id: must be a whole number from 0 to 65535"},
        {head + "\"layers\": [{\"id\": 1, \"colour\": \"red\"}]}", 2, 22, "colour: must be a colour \"#rrggbb\""},
        {head + "\"layers\": [{\"name\": \"A\"}]}", 2, 12, "id is missing"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"hidden\": 1}]}", 2, 57, "hidden: unexpected number"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"locked\": true, \"locked\": false}]}", 2, 73, "locked is given twice"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"team\": [\"int\", 1.5]}}]}", 2, 72, "property \"team\": must be a whole number"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"team\": [\"int\", \"2\"]}}]}", 2, 72, "property \"team\": a int value is expected"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"team\": [\"vector\", 2]}}]}", 2, 72, "property \"team\": unknown type \"vector\" (string, int, float, bool, colour or object)"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"team\": 2}}]}", 2, 72, "property \"team\": must be [\"type\", value], not number"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"team\": [\"int\"]}}]}", 2, 72, "property \"team\" needs a type and a value"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"team\": [\"\\udc00\", 1]}}]}", 2, 89, "text that is not valid UTF-8 (a lone surrogate?)"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"a\": [\"int\", 1], \"a\": [\"int\", 2]}}]}", 2, 89, "property \"a\" is given twice"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"c\": [\"colour\", \"#12345\"]}}]}", 2, 72, "property \"c\": must be a colour \"#rrggbb\" or \"#rrggbbaa\""},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"to\": [\"object\", 9]}}]}", 2, 13, "property \"to\" refers to object 9, which the map does not hold"},
        {head + "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0,0,0], \"properties\": {\"\": [\"int\", 1]}}]}", 2, 72, "a property name must not be empty"},
        // A UTF-8 lead byte as the very last byte: nothing may be read past the end.
        {"{\"format\": \"velMPo: 1\xe3", 1, 23, "the file ends in the middle of a string"},
        {"{\"format\": \"velMap\", \"version\": 1, \"objects\": [{\"id\": 1, \"kind\": \"A\xff\"", 1, 68, "Invalid encoding in string"},
    };
    for (const Case& c : cases)
    {
        // Prints the offending text with a failure, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.text);
        try
        {
            ReadMapText(c.text, "bad.velMap", BuiltinLibrary());
            // Reached only when the bad text was read without an exception, which would otherwise
            // let the case pass unnoticed.
            ADD_FAILURE() << "accepted";
        }
        catch (const MapFileError& e)
        {
            EXPECT_EQ(e.File(), "bad.velMap");
            EXPECT_EQ(e.Reason(), c.reason);
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Column(), c.column);
            EXPECT_EQ(std::string(e.what()), "bad.velMap: line " + std::to_string(c.line) + ", column " +
                                                 std::to_string(c.column) + ": " + c.reason);
        }
    }
}

// What the reader accepts, the writer writes and the reader reads back
// to the same values: floats at the edges of their range, and names.
TEST(MapFile, EveryAcceptedValueSurvivesSaveAndOpen)
{
    // The extremes must neither overflow nor flush to zero on the way back. 16777217 is one more
    // than 2 to the 24th, the first whole number a float cannot hold, so the stored value is
    // already 16777216 and that is what must return.
    const float floats[] = {FLT_MAX, -FLT_MAX, std::numeric_limits<float>::denorm_min(), -0.0f, 0.1f,
                            16777217.0f, 1e-38f, 123456.789f};
    // Covers the empty name, characters that JSON must escape, control characters, and UTF-8
    // sequences of two and four bytes.
    const std::string names[] = {"", "plain", "quote \" and \\ back", "tab\tnew\nline", "\x01\x1f",
                                 "\xd0\x9a\xd1\x80\xd0\xb5\xd0\xb9\xd1\x82", "\xf0\x9f\x8f\xb0 castle"};
    MapModel map(BuiltinLibrary());
    for (float f : floats)
    {
        Transform t;
        // Using f and -f together tests both signs of each value, and gives a negative zero on one
        // axis or another when f is zero.
        t.position = {f, -f, f};
        t.scale = {f, 1, f};
        map.CreateObject("Props/Crate", t);
        map.AddWayPoint({f, 0, -f}, f);
    }
    std::vector<ObjectId> named;
    for (const std::string& name : names)
    {
        // Ids from 1000 up stay clear of those CreateObject hands out, which start at 1 in an
        // empty map.
        const auto id = static_cast<ObjectId>(1000 + named.size());
        ASSERT_TRUE(map.InsertObject(id, "Props/Crate", name, Transform{}));
        named.push_back(id);
    }
    const std::string text = WriteMapText(map);
    auto again = ReadMapText(text, "round.velMap", BuiltinLibrary());
    // Equal text also covers the waypoints, which are not compared one by one below.
    EXPECT_EQ(WriteMapText(*again), text);
    // The eight float objects were created first, so they hold ids 1 to 8 in the order of the
    // table.
    ObjectId id = 1;
    for (float f : floats)
    {
        SCOPED_TRACE(f);
        const MapObjectRecord* r = again->Find(id++);
        ASSERT_TRUE(r);
        // Bit for bit, but -0 is written as 0 so that the text is stable.
        const float expect = f + 0.0f;
        // The comparison is on bytes because == treats the two zeros as equal. Adding 0.0f to the
        // expected value turns -0 into +0 and leaves the other values as they are.
        EXPECT_EQ(std::memcmp(&r->transform.position.x, &expect, sizeof expect), 0);
        EXPECT_EQ(r->transform.position.y, -f);
        EXPECT_EQ(r->transform.scale.x, f);
    }
    for (std::size_t i = 0; i < named.size(); ++i)
        EXPECT_EQ(again->Find(named[i])->name, names[i]);
}

TEST(MapFile, ReadingFixesWhatEditorsAndHandsLeave)
{
    // A byte-order mark first is skipped; a rotation not of unit length is
    // made unit; numbers as long as anyone writes them read exactly.
    const std::string text = std::string("\xEF\xBB\xBF") +
        "{\"format\": \"velMap\", \"version\": 1, \"objects\": [\n"
        "{\"id\": 1, \"kind\": \"Props/Crate\", \"position\": [0." + std::string(400, '0') + "1, 1" +
        std::string(30, '0') + "e-30, -2.50000000000000000000000000001], \"rotation\": [0, 0, 0, 2]}]}\n";
    // The first coordinate has 400 zeros before its 1, too small even for a double, and reads as
    // 0. The second is 1 followed by 30 zeros with exponent -30, which is exactly 1, so the digits
    // must not overflow before the exponent is applied. The third rounds to -2.5.
    auto map = ReadMapText(text, "bom.velMap", BuiltinLibrary());
    const MapObjectRecord* r = map->Find(1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->transform.position, glm::vec3(0, 1, -2.5f));
    // The file lists a rotation as x, y, z, w while the glm constructor takes w first, so [0, 0,
    // 0, 2] scaled to unit length is the identity given here.
    EXPECT_EQ(r->transform.rotation, glm::quat(1, 0, 0, 0));
    // A path's nodes in any whole form name the same waypoints.
    const auto path = ReadMapText("{\"format\": \"velMap\", \"version\": 1, \"waypoints\": ["
                                  "{\"number\": 1, \"position\": [0,0,0]}, {\"number\": 10, \"position\": [0,0,0]},"
                                  "{\"number\": 123456789, \"position\": [0,0,0]}],\n"
                                  "\"paths\": [{\"nodes\": [1.0, 1e1, 123456789, 1.23456789e8, 10, 0.1e1]}]}",
                                  "nodes.velMap", BuiltinLibrary());
    std::vector<int> read;
    for (const PathNodeRecord& n : path->Paths().front().nodes)
        read.push_back(n.wayPoint);
    // 1e1 is 10 and 0.1e1 is 1. 123456789 needs more precision than a float has, which would turn
    // it into 123456792 and name another waypoint.
    EXPECT_EQ(read, (std::vector<int>{1, 10, 123456789, 123456789, 10, 1}));
    // Bounds are finite however far and big the objects are.
    MapModel huge(BuiltinLibrary());
    Transform far;
    // The crate's extent times FLT_MAX, added to a position that is already FLT_MAX, would
    // overflow to infinity in plain float arithmetic.
    far.position = {FLT_MAX, 0, -FLT_MAX};
    far.scale = glm::vec3(FLT_MAX);
    huge.CreateObject("Props/Crate", far);
    const Aabb box = huge.Bounds();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(box.min[i]) && std::isfinite(box.max[i])) << i;
}

// Ids and waypoint numbers never collide, even past the highest one.
TEST(MapModel, IdsAndNumbersNeverCollide)
{
    // One more than 4294967295 wraps to 0 in 32 bits, and counting on from there meets id 1, which
    // is taken as well. Starting one below the top allows a single ordinary step before the same
    // problem.
    for (const ObjectId highest : {4294967294u, 4294967295u})
    {
        SCOPED_TRACE(highest);
        MapModel map(BuiltinLibrary());
        ASSERT_TRUE(map.InsertObject(highest, "Props/Crate", "Top", Transform{}));
        ASSERT_TRUE(map.InsertObject(1, "Props/Crate", "One", Transform{}));
        std::set<ObjectId> ids{highest, 1};
        for (int i = 0; i < 4; ++i)
        {
            const ObjectId id = map.CreateObject("Props/Crate", Transform{});
            // The set already holds the two inserted ids, so a failed insert means that the new id
            // repeats one in use.
            EXPECT_TRUE(ids.insert(id).second) << id;
            EXPECT_TRUE(map.Find(id));
        }
        // Two inserted and four created: a lower count would mean that a new object had replaced
        // an old one.
        EXPECT_EQ(map.ObjectCount(), 6u);
        // What the map holds is what it saves.
        EXPECT_EQ(ReadMapText(WriteMapText(map), "x", BuiltinLibrary())->ObjectCount(), 6u);
    }
    // The same at the top of a signed int, where adding 1 to 2147483647 is undefined behaviour and
    // not a mere wrap to a negative number.
    for (const int highest : {2147483646, 2147483647})
    {
        SCOPED_TRACE(highest);
        MapModel map(BuiltinLibrary());
        ASSERT_TRUE(map.InsertWayPoint(WayPointRecord{highest, {}, 7}));
        ASSERT_TRUE(map.InsertWayPoint(WayPointRecord{1, {}, 7}));
        std::set<int> numbers{highest, 1};
        for (int i = 0; i < 4; ++i)
        {
            const int n = map.AddWayPoint({}, 7);
            EXPECT_TRUE(numbers.insert(n).second) << n;
            // Numbers start at 1; the reader refuses 0 and negative numbers in a path's node list.
            EXPECT_GT(n, 0);
        }
        EXPECT_EQ(map.WayPoints().size(), 6u);
    }
}

// Memory follows content, not whitespace: a map followed by a great deal of
// whitespace reserves room for its own objects only.
TEST(MapFile, TrailingWhitespaceCostsNothing)
{
    // 50u << 20 is 52,428,800 newlines. Room estimated from the length of the text would be many
    // times the 1 MiB allowed below.
    const std::string text = std::string(SmallMap) + std::string(50u << 20, '\n');
    auto map = ReadMapText(text, "spaced.velMap", BuiltinLibrary());
    EXPECT_EQ(map->ObjectCount(), 3u);
    EXPECT_LT(map->MemoryBytes(), 1u << 20);
}

// Gives each test an empty folder of its own. The process id in the name keeps test programs that
// run at the same time apart.
class MapFileOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("velmap-test-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; a folder that does
        // not exist is no error here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Without owner permissions on the folder its entries could not be removed.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    // Reads in binary so that the comparison is on exact bytes. A file that cannot be opened gives
    // an empty string, which then fails against the expected text.
    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(MapFileOnDisk, SaveReplacesAtomicallyAndKeepsPermissions)
{
    const fs::path file = dir / "level.velMap";
    std::ofstream(file) << "old";
    // An unusual mode, 0640, tells permissions carried over from the old file from those a new
    // file would get by default.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto map = ReadMapText(SmallMap, "small", BuiltinLibrary());
    SaveMapFile(*map, file.string());
    EXPECT_EQ(Read(file), SmallMap);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A single entry in the folder shows that the temporary file of the save is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_EQ(WriteMapText(*LoadMapFile(file.string(), BuiltinLibrary())), SmallMap);
}

TEST_F(MapFileOnDisk, BigMapsAreWrittenInPiecesThatAddUpToTheText)
{
    MapModel map(BuiltinLibrary());
    GenerateMap(map, 8000, 20, 3); // over one write chunk
    const fs::path file = dir / "big.velMap";
    SaveMapFile(map, file.string());
    const std::string text = WriteMapText(map);
    // Guards the test itself: if generated maps became shorter than 1 MiB, about 131 bytes for
    // each of the 8000 objects, the save might fit one piece and prove nothing.
    EXPECT_GT(text.size(), 1u << 20);
    EXPECT_EQ(Read(file), text);
    EXPECT_EQ(WriteMapText(*LoadMapFile(file.string(), BuiltinLibrary())), text);
}

TEST_F(MapFileOnDisk, AFullFileSystemLeavesTheOldFile)
{
    // A 64 KiB file system of its own; only root may make one.
    const fs::path small = dir / "small";
    fs::create_directories(small);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + small.string() + "' 2>/dev/null";
    // Mounting fails for an ordinary user, and the test is then skipped, not failed.
    if (std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Unmounted however the test ends, before the folder is removed.
    struct Unmount
    {
        fs::path at;
        // The result is named and marked unused because system may be declared so that ignoring
        // its result gives a warning, and a destructor has nobody to report to.
        ~Unmount() { [[maybe_unused]] const int ignored = std::system(("umount '" + at.string() + "'").c_str()); }
    } unmount{small};
    const fs::path file = small / "level.velMap";
    auto old = ReadMapText(SmallMap, "small", BuiltinLibrary());
    // The small map fits easily and becomes the old content that the failed save must leave in
    // place.
    SaveMapFile(*old, file.string());
    MapModel big(BuiltinLibrary());
    GenerateMap(big, 2000, 0, 1); // far more than 64 KiB of text
    EXPECT_THROW(SaveMapFile(big, file.string()), zep::Error);
    EXPECT_EQ(Read(file), SmallMap);
    EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(MapFileOnDisk, FailedSaveLeavesTheOldFile)
{
    // A folder standing where the file should go: the rename fails for
    // anyone, root included, after the temporary file was written.
    const fs::path blocked = dir / "blocked.velMap";
    // The inner folder makes the blocked one non-empty and shows afterwards that the failed save
    // did not clear it away.
    fs::create_directories(blocked / "inside");
    auto map = ReadMapText(SmallMap, "small", BuiltinLibrary());
    EXPECT_THROW(SaveMapFile(*map, blocked.string()), zep::Error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // Only the blocked folder itself remains, so the temporary was removed after the failed
    // rename.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that does not exist.
    try
    {
        SaveMapFile(*map, (dir / "missing" / "x.velMap").string());
        ADD_FAILURE();
    }
    catch (const zep::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("Cannot save"), std::string::npos);
    }
}

} // namespace

namespace
{

// Folders, FIFOs and devices named like maps are refused without reading;
// a big file of trailing whitespace is not kept in memory.
TEST_F(MapFileOnDisk, OnlyRegularFilesAreRead)
{
    struct Case
    {
        fs::path path;
        std::string reason;
    };
    fs::create_directories(dir / "folder.velMap");
    // Opening a FIFO for reading normally waits until somebody opens it for writing. No one does
    // here, so a loader that simply opened the path would hang and not fail.
    ASSERT_EQ(::mkfifo((dir / "pipe.velMap").c_str(), 0600), 0);
    // /dev/zero never reaches an end, so it has to be refused by its file type before reading
    // starts.
    const Case cases[] = {{dir / "folder.velMap", "is a folder, not a map file"},
                          {dir / "pipe.velMap", "is not a regular file, not a map file"},
                          {"/dev/zero", "is not a regular file, not a map file"},
                          {dir / "missing.velMap", "No such file or directory"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        try
        {
            LoadMapFile(c.path.string(), BuiltinLibrary());
            ADD_FAILURE() << "accepted";
        }
        catch (const zep::Error& e)
        {
            EXPECT_EQ(std::string(e.what()), "Cannot open " + c.path.string() + ": " + c.reason);
        }
    }
    const fs::path spaced = dir / "spaced.velMap";
    {
        // The inner block closes the stream, which flushes the text to disk before the load reads
        // it.
        std::ofstream out(spaced, std::ios::binary);
        out << SmallMap;
        const std::string block(1 << 20, '\n');
        for (int i = 0; i < 20; ++i)
            out << block;
        // Ends the 20 MiB of newlines with a line of mixed blanks, so that whitespace other than
        // newlines is covered too.
        out << "  \t\n";
    }
    EXPECT_EQ(WriteMapText(*LoadMapFile(spaced.string(), BuiltinLibrary())), SmallMap);
    // An error after the whitespace still names its real line.
    {
        // Append mode keeps the whitespace already there, so the stray x comes after all of it.
        std::ofstream out(spaced, std::ios::binary | std::ios::app);
        out << "  x";
    }
    try
    {
        LoadMapFile(spaced.string(), BuiltinLibrary());
        ADD_FAILURE() << "accepted";
    }
    catch (const MapFileError& e)
    {
        const auto mapLines = std::count(SmallMap, SmallMap + std::strlen(SmallMap), '\n');
        EXPECT_EQ(e.Line(), mapLines + 20 * (1 << 20) + 2);
        EXPECT_EQ(e.Column(), 3);
    }
}

} // namespace

namespace
{

// Saving through links and over files other programs would refuse.
TEST_F(MapFileOnDisk, LinksAndReadOnlyFiles)
{
    auto map = ReadMapText(SmallMap, "small", BuiltinLibrary());
    // A dangling link: the file it names is made, the link stays.
    const fs::path link = dir / "link.velMap";
    // A relative target is resolved from the folder of the link, not from the working directory,
    // so the save has to create real.velMap beside the link.
    fs::create_symlink("real.velMap", link);
    EXPECT_TRUE(SaveMapFile(*map, link.string()).warning.empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(dir / "real.velMap"), SmallMap);

    // A file with a second name: replaced, and the user is told the other
    // name keeps the old text.
    const fs::path linked = dir / "linked.velMap", other = dir / "other-name.velMap";
    std::ofstream(linked) << "old";
    // Both names share one file. A save that renames a new file over one name leaves the other
    // pointing at the old content.
    fs::create_hard_link(linked, other);
    // The save succeeds; the second name is reported in the returned warning, not as an exception.
    const SaveReport report = SaveMapFile(*map, linked.string());
    EXPECT_NE(report.warning.find("keep the old content"), std::string::npos) << report.warning;
    EXPECT_EQ(Read(linked), SmallMap);
    EXPECT_EQ(Read(other), "old");

    // No write permission: refused unless the user said so.
    const fs::path locked = dir / "locked.velMap";
    std::ofstream(locked) << "old";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    // A rename needs write permission on the folder, not on the file it replaces, so the system
    // would allow this. The refusal has to come from a check the save makes itself, with an error
    // type of its own that a caller can tell from other failures.
    try
    {
        SaveMapFile(*map, locked.string());
        ADD_FAILURE() << "replaced a read-only file";
    }
    catch (const zep::ReadOnlyFileError& e)
    {
        EXPECT_EQ(std::string(e.what()), "Cannot save " + locked.string() + ": is read-only");
    }
    EXPECT_EQ(Read(locked), "old");
    SaveOptions force;
    force.replaceReadOnly = true;
    SaveMapFile(*map, locked.string(), force);
    EXPECT_EQ(Read(locked), SmallMap);
    // Forcing the save replaces the content but keeps the file read-only, so the next save is
    // refused again unless it is forced too.
    EXPECT_EQ(fs::status(locked).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

// What killed saves left beside a map goes at its next save or open; a
// temporary a running save holds, and every other file, stay.
TEST_F(MapFileOnDisk, LeftoverTemporariesOfAMapAreRemoved)
{
    auto map = ReadMapText(SmallMap, "small", BuiltinLibrary());
    const fs::path file = dir / "level.velMap";
    // Creates a file of that name with some content and returns its path.
    auto leftover = [&](const std::string& name) {
        std::ofstream(dir / name) << std::string(1000, 'x');
        return dir / name;
    };
    // A temporary is named with a dot, the map's file name, ".saving-" and six letters or digits.
    const fs::path dead1 = leftover(".level.velMap.saving-a1B2c3");
    const fs::path dead2 = leftover(".level.velMap.saving-ZZZZZZ");
    const fs::path running = leftover(".level.velMap.saving-RuNnIn");
    // Near misses that must stay: the temporary of another map, a backup without the pattern, and
    // a suffix of eight characters where six are expected.
    const fs::path others[] = {leftover(".other.velMap.saving-a1B2c3"), leftover("level.velMap.bak"),
                               leftover(".level.velMap.saving-toolong1")};
    // A save in progress holds its temporary locked.
    const int held = ::open(running.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The lock belongs to this open file, not to the process, so an attempt by the save through
    // its own descriptor is refused even though both run in the same program.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    SaveMapFile(*map, file.string());
    EXPECT_FALSE(fs::exists(dead1));
    EXPECT_FALSE(fs::exists(dead2));
    EXPECT_TRUE(fs::exists(running));
    for (const fs::path& p : others)
        EXPECT_TRUE(fs::exists(p)) << p;
    ::close(held);
    // Opening the map in the editor removes the rest.
    const fs::path dead3 = leftover(".level.velMap.saving-q9Q9q9");
    World world({nullptr, 100, 100, false});
    world.LoadMap(file.string());
    EXPECT_FALSE(fs::exists(dead3));
    EXPECT_FALSE(fs::exists(running));
    for (const fs::path& p : others)
        EXPECT_TRUE(fs::exists(p)) << p;
}

} // namespace

namespace
{

// A model file whose name is not UTF-8 (legal on Linux) makes a kind that
// is valid map text and binds to the same model when the map is read again.
TEST_F(MapFileOnDisk, KindsFromFileNamesThatAreNotUtf8SaveAndReopen)
{
    fs::create_directories(dir / "Rocks");
    // The byte 0xff cannot occur in UTF-8, and 0xc3 must be followed by a continuation byte, which
    // the bracket is not.
    const std::string badName = "St\xff" "one \xc3(";
    // A small tetrahedron, enough geometry for the library to accept the file as a model.
    std::ofstream(dir / "Rocks" / (badName + ".obj")) << "v 0 0 0\nv 1 0 0\nv 0 2 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n";
    auto library = std::make_shared<LibraryData>();
    ASSERT_EQ(AddFolderLibrary(*library, dir.string()), 1);
    // Each invalid byte becomes a percent sign and two hex digits, so 0xff gives %FF and 0xc3
    // gives %C3. The folder leads the key and the .obj ending is dropped.
    const std::string key = "Rocks/St%FFone %C3(";
    ASSERT_TRUE(library->Find(key)) << "kinds are named in valid UTF-8";
    // A percent sign already in a valid name is neither escaped nor decoded, so %41 does not turn
    // into A.
    EXPECT_EQ(FileNameText("plain \xd0\x9a%41"), "plain \xd0\x9a%41") << "valid names stay as they are";
    MapModel map(library);
    const ObjectId id = map.CreateObject(key, Transform{});
    const fs::path file = dir / "rocks.velMap";
    SaveMapFile(map, file.string());
    auto again = LoadMapFile(file.string(), library);
    ASSERT_TRUE(again->Find(id));
    EXPECT_TRUE(again->Entry(*again->Find(id))) << "bound to the model again";
    // The default name comes from the last part of the kind with a number added, so it is valid
    // text as well.
    EXPECT_EQ(again->Find(id)->name, "St%FFone %C3( 1");
}

} // namespace

namespace
{

// A snapshot writes the map as it was when taken, whatever changes after.
TEST_F(MapFileOnDisk, ASnapshotWritesTheMapAsItWasWhenTaken)
{
    auto map = ReadMapText(SmallMap, "small", BuiltinLibrary());
    const MapSnapshot snapshot = TakeSnapshot(*map);
    // Removes an object and adds a waypoint, so a snapshot that still looked at the live map would
    // write different text.
    map->DeleteObject(1);
    map->AddWayPoint({1, 2, 3}, 4);
    const fs::path file = dir / "backup.velMap";
    SaveSnapshotFile(snapshot, file.string());
    EXPECT_EQ(Read(file), SmallMap);
}

} // namespace

// A load tells how far it has come, from the bytes read to the last object,
// and stops with MapReadCancelled (nothing returned) when told to.
TEST(MapFile, ALoadReportsItsProgressAndStopsWhenCancelled)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "velmor-progress-test.velMap";
    {
        // The map needs thousands of objects so that loading makes several progress calls; a small
        // one could finish with too few to check.
        MapModel map(BuiltinLibrary());
        GenerateMap(map, 20000, 100, 3);
        SaveMapFile(map, path.string());
    }
    std::vector<double> seen;
    const auto loaded = LoadMapFile(path.string(), BuiltinLibrary(), [&](double done) {
        seen.push_back(done);
        // Returning true lets the load go on; false stops it.
        return true;
    });
    ASSERT_EQ(loaded->ObjectCount(), 20000u);
    ASSERT_GE(seen.size(), 5u) << "the bytes read, then every few thousand objects";
    // Equal neighbours pass this check, so progress may stand still but must not go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);

    int calls = 0;
    // The callback returns true twice and false on its third call. The load above made at least
    // five calls, so the third does come before the end.
    EXPECT_THROW(LoadMapFile(path.string(), BuiltinLibrary(), [&](double) { return ++calls < 3; }),
                 MapReadCancelled);
    // Exactly three calls show that the callback is not asked again once it has said stop.
    EXPECT_EQ(calls, 3);

    // A save tells the share of the objects written.
    std::vector<double> written;
    SaveOptions options;
    // Unlike the callback of a load, this one returns nothing, so it can watch a save but not
    // cancel it.
    options.progress = [&](double done) { written.push_back(done); };
    SaveMapFile(*loaded, path.string(), options);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_GT(written.front(), 0.0);
    EXPECT_LE(written.back(), 1.0);
    std::filesystem::remove(path);
}
