// The map reader's fast path for the writer's own form: it takes every map
// the writer writes, and for anything else either gives the same map as the
// exact reader or leaves the text to it, whose message then stands.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>

#include "game/MapConflicts.h"
#include "game/MapFastReader.h"
#include "game/MapFile.h"
#include "game/MapGenerator.h"
#include "game/MapMerge.h"

using namespace vel::game;

namespace
{

std::unique_ptr<MapModel> ReadSkeleton(const std::string& skeleton)
{
    try
    {
        return ReadMapTextExactly(skeleton, "m.velMap", BuiltinLibrary());
    }
    catch (const MapFileError&)
    {
        return nullptr;
    }
}

std::unique_ptr<MapModel> Fast(const std::string& text)
{
    return ReadMapTextFast(text, ReadSkeleton, {}, 0);
}

std::string WriteTemporary(const std::string& text)
{
    const std::string path = ::testing::TempDir() + "fast-reader.velMap";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The same text read from a file a few bytes at a time (every border
// between chunks falls somewhere else) and in the default chunks, each on
// one thread and with the lines parsed on a second one; and the text in
// memory on two threads.
std::vector<std::unique_ptr<MapModel>> FastFromFile(const std::string& text)
{
    const std::string path = WriteTemporary(text);
    std::vector<std::unique_ptr<MapModel>> maps;
    for (std::size_t parallelFrom : {ParallelReadFrom, std::size_t{0}})
        for (std::size_t chunk : {std::size_t{16}, std::size_t{17}, std::size_t{61}, std::size_t{4} << 20})
            maps.push_back(ReadMapFileFast(path, ReadSkeleton, {}, chunk, parallelFrom));
    std::remove(path.c_str());
    maps.push_back(ReadMapTextFast(text, ReadSkeleton, {}, 0, 0));
    return maps;
}

// The text or the message, as each reader ends.
std::string Outcome(const std::function<std::unique_ptr<MapModel>()>& read)
{
    try
    {
        return WriteMapText(*read());
    }
    catch (const zep::Error& e)
    {
        return std::string("!") + e.what();
    }
}

// Maps the writer writes, each using another part of the format.
std::vector<std::string> WrittenMaps()
{
    std::vector<std::string> texts;
    MapModel plain(BuiltinLibrary());
    GenerateMap(plain, 300, 20, 3);
    texts.push_back(WriteMapText(plain));

    MapModel odd(BuiltinLibrary());
    const float floats[] = {FLT_MAX, -FLT_MAX, 1e-45f, 0.1f, 16777217.0f, 1e-38f, 123456.789f, 3e+38f};
    for (float f : floats)
    {
        Transform t;
        t.position = {f, -f, f};
        t.scale = {f, 1, 0.5f};
        t.rotation = glm::normalize(glm::quat(0.3f, f > 0 ? 0.1f : -0.1f, 0.5f, 0.7f));
        odd.CreateObject("Props/Crate", t);
    }
    odd.InsertObject(4000000000u, "Mods/Unknown Thing", "\xd0\x9a\xd1\x80\xd0\xb5\xd0\xb9\xd1\x82 \xf0\x9f\x8f\xb0", {});
    texts.push_back(WriteMapText(odd));

    MapModel layered(BuiltinLibrary());
    const LayerId walls = layered.AddLayer("Walls", 0x3366cc);
    const ObjectId a = layered.CreateObject("Props/Crate", {});
    const ObjectId b = layered.CreateObject("Props/Barrel", {});
    layered.SetLayerState(a, {walls, ObjectHidden | ObjectLocked});
    layered.SetLayerState(b, {DefaultLayer, ObjectLocked});
    texts.push_back(WriteMapText(layered));

    layered.LoadProperties(a, {{"key", std::string("gold")}, {"lit", true}, {"speed", 2.5},
                               {"target", ObjectRef{b}}, {"team", std::int64_t{-3}}, {"tint", ColourValue{0x11223344}}});
    layered.LoadProperties(b, {{"target", ObjectRef{a}}});
    texts.push_back(WriteMapText(layered));

    // Groups nested both ways: the outer group made after the inner one is
    // listed before it.
    MapModel grouped(BuiltinLibrary());
    GenerateMap(grouped, 12, 0, 3);
    const AssemblyId inner = grouped.AddAssembly("Stall", NoAssembly);
    const AssemblyId outer = grouped.AddAssembly("Market \"east\"", NoAssembly);
    grouped.SetAssembly({inner, "Stall", outer});
    grouped.SetLayerState(2, {DefaultLayer, 0, inner});
    grouped.SetLayerState(3, {DefaultLayer, ObjectLocked, outer});
    texts.push_back(WriteMapText(grouped));

    // With a merge's conflicts after the paths.
    MapModel ours(BuiltinLibrary()), theirs(BuiltinLibrary());
    GenerateMap(ours, 5, 3, 3);
    GenerateMap(theirs, 5, 3, 3);
    ours.SetName(1, "Ours");
    theirs.SetName(1, "Theirs");
    MapModel base(BuiltinLibrary());
    GenerateMap(base, 5, 3, 3);
    MergeResult merged = MergeMaps(base, ours, theirs, BuiltinLibrary());
    merged.map->LoadConflicts(std::move(merged.conflicts));
    texts.push_back(WriteMapText(*merged.map));
    return texts;
}

} // namespace

TEST(MapFastReader, TakesEveryMapTheWriterWritesAsTheExactReaderDoes)
{
    for (const std::string& text : WrittenMaps())
    {
        SCOPED_TRACE(text.substr(0, 300));
        const auto fast = Fast(text);
        ASSERT_TRUE(fast) << "the writer's own form is the fast path's";
        EXPECT_EQ(WriteMapText(*fast), text);
        EXPECT_EQ(WriteMapText(*fast), WriteMapText(*ReadMapTextExactly(text, "m.velMap", BuiltinLibrary())));
        EXPECT_EQ(fast->Conflicts().size(), ReadMapText(text, "m.velMap", BuiltinLibrary())->Conflicts().size());
        for (const auto& fromFile : FastFromFile(text))
        {
            ASSERT_TRUE(fromFile) << "the file's chunks are read as the text is";
            EXPECT_EQ(WriteMapText(*fromFile), text);
        }
    }
}

// A linked copy's frame that does not match the first object of its link's
// stored copy (a hand-edited turn): both readers build the copies alike.
TEST(MapFastReader, BuildsLinkedCopiesAsTheExactReaderDoes)
{
    std::string text = R"({
  "format": "velMap",
  "version": 5,
  "layers": [
    {"id": 0, "name": "Default", "colour": "#8c8c8c", "hidden": false, "locked": false}
  ],
  "groups": [
    {"id": 2, "name": "Market"},
    {"id": 1, "name": "Stall", "group": 2, "link": 1, "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"id": 3, "name": "Stall", "link": 1, "position": [10, 0, 0], "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2]}
  ],
  "objects": [
    {"id": 1, "kind": "Props/Crate", "name": "Crate 1", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1], "group": 1},
    {"id": 2, "kind": "Props/Barrel", "name": "Barrel 1", "position": [2, 0, 1], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1], "group": 1},
    {"id": 3, "kind": "Props/Crate", "name": "Crate 2", "position": [5, 0, 5], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1], "group": 2}
  ],
  "waypoints": [],
  "paths": []
}
)";
    const std::string turn = "\"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1]}";
    const std::size_t frame = text.find(turn);
    ASSERT_NE(frame, std::string::npos);
    text.replace(frame, turn.size(), "\"rotation\": [5, 0, 0, 1], \"scale\": [1, 1, 1]}");
    const std::string exact = WriteMapText(*ReadMapTextExactly(text, "m.velMap", BuiltinLibrary()));
    const auto fast = Fast(text);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->ObjectCount(), 5u);
    EXPECT_EQ(WriteMapText(*fast), exact);
    for (const auto& fromFile : FastFromFile(text))
        EXPECT_EQ(WriteMapText(*fromFile), exact);
}

TEST(MapFastReader, LeavesWhatItDoesNotTakeToTheExactReader)
{
    const std::string head = "{\n  \"format\": \"velMap\",\n  \"version\": 2,\n  \"objects\": [\n";
    const std::string crate = R"(    {"id": 1, "kind": "Props/Crate", "name": "C", "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1])";
    const std::string tail = "\n  ],\n  \"waypoints\": [],\n  \"paths\": []\n}\n";
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string line = crate;
        line.replace(line.find(from), from.size(), to);
        return head + line + "}" + tail;
    };
    struct Case
    {
        std::string text;
        bool taken; // by the fast path; either way both readers end alike
    };
    const Case cases[] = {
        {head + crate + "}" + tail, true},
        {with("\"C\"", "\"C \\\"quoted\\\"\""), false},       // an escape
        {with("\"C\"", "\"\\udc00\""), false},                // a lone surrogate
        {with("[0, 0, 0], \"rot", "[1E5, -0, 0.5e-3], \"rot"), true},
        {with("[0, 0, 0], \"rot", "[1e400, 0, 0], \"rot"), false}, // out of range
        {with("[0, 0, 0], \"rot", "[0e400, 0, 0], \"rot"), false}, // refused as too big
        {with("[0, 0, 0], \"rot", "[01, 0, 0], \"rot"), false},
        {with("[0, 0, 0], \"rot", "[0, 0], \"rot"), false},
        {with("[0, 0, 0, 1]", "[0, 0, 0, 0]"), false},
        {with("[0, 0, 0, 1]", "[0, 0, 0, 2]"), true},         // made unit length
        {with("\"id\": 1", "\"id\": 0"), false},
        {with("\"id\": 1", "\"id\": 1.5"), false},
        {with("\"kind\": \"Props/Crate\"", "\"kind\": \"\""), false},
        {with("[1, 1, 1]", "[1, 1, 1], \"layer\": 3"), false}, // no such layer
        {with("[1, 1, 1]", "[1, 1, 1], \"hidden\": false"), false},
        {with("[1, 1, 1]", "[1, 1, 1], \"properties\": {\"a\": [\"int\", 1], \"a\": [\"int\", 2]}"), false},
        {with("[1, 1, 1]", "[1, 1, 1], \"properties\": {\"t\": [\"object\", 9]}"), false},
        {with("[1, 1, 1]", "[1, 1, 1], \"properties\": {\"t\": [\"object\", 1], \"n\": [\"float\", 1e+30]}"), true},
        {with("[1, 1, 1]", "[1, 1, 1], \"properties\": {\"n\": [\"float\", 1e+300]}"), false}, // left to the exact reader
        {with("[1, 1, 1]", "[1, 1, 1], \"properties\": {\"t\": [\"int\", \"1\"]}"), false},
        {head + crate + "},\n" + crate + "}" + tail, false}, // id used twice
        {head + crate + "}" + "\n  ],\n  \"layers\": [],\n  \"waypoints\": [],\n  \"paths\": []\n}\n", false},
        {head + crate + "}" + "\n  ],\n  \"waypoints\": [],\n  \"paths\": [],\n  \"objects\": []\n}\n", false},
        {head + crate + "}" + "\n  ],\n  \"waypoints\": [],\n  \"paths\": [{\"nodes\": [4]}]\n}\n", false},
        {"{\n  \"format\": \"velMap\",\n  \"version\": 9,\n  \"objects\": [\n" + crate + "}" + tail, false},
        {head + crate + "}" + tail.substr(0, tail.size() - 3), false}, // cut short
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Fast(c.text) != nullptr, c.taken);
        for (const auto& fromFile : FastFromFile(c.text))
        {
            EXPECT_EQ(fromFile != nullptr, c.taken);
            if (fromFile)
            {
                EXPECT_EQ(WriteMapText(*fromFile), WriteMapText(*Fast(c.text)));
            }
        }
        EXPECT_EQ(Outcome([&] { return ReadMapText(c.text, "m.velMap", BuiltinLibrary()); }),
                  Outcome([&] { return ReadMapTextExactly(c.text, "m.velMap", BuiltinLibrary()); }));
    }
}

// Read on two threads, a refusal on either side (a line the parser does not
// take, an id the map already holds) or a cancel ends the read at once,
// wherever it comes in the file.
TEST(MapFastReader, EndsAReadOnTwoThreadsAtARefusalOrACancel)
{
    MapModel generated(BuiltinLibrary());
    GenerateMap(generated, 10000, 0, 5);
    const std::string text = WriteMapText(generated);
    const std::size_t last = text.rfind("{\"id\": ");
    const std::size_t middle = text.find("{\"id\": 5000,");
    const auto replaced = [&](std::size_t at, const std::string& from, const std::string& to) {
        std::string changed = text;
        EXPECT_EQ(changed.compare(at, from.size(), from), 0);
        changed.replace(at, from.size(), to);
        return changed;
    };
    const std::string cases[] = {
        replaced(last, "{\"id\": ", "{\"id\":  "),                // the parser's refusal
        replaced(middle, "{\"id\": 5000,", "{\"id\": 9000,"),     // the inserter's: an id used twice
    };
    for (const std::string& changed : cases)
    {
        const std::string path = WriteTemporary(changed);
        for (std::size_t chunk : {std::size_t{509}, std::size_t{4096}})
            EXPECT_EQ(ReadMapFileFast(path, ReadSkeleton, {}, chunk, 0), nullptr);
        EXPECT_EQ(ReadMapTextFast(changed, ReadSkeleton, {}, 0, 0), nullptr);
        EXPECT_EQ(Outcome([&] { return ReadMapText(changed, "m.velMap", BuiltinLibrary()); }),
                  Outcome([&] { return ReadMapTextExactly(changed, "m.velMap", BuiltinLibrary()); }));
        std::remove(path.c_str());
    }

    const std::string path = WriteTemporary(text);
    int told = 0;
    const ReadProgress cancelAtTheSecond = [&](double) { return ++told < 2; };
    EXPECT_THROW(ReadMapFileFast(path, ReadSkeleton, cancelAtTheSecond, 4096, 0), MapReadCancelled);
    EXPECT_EQ(told, 2);
    const auto whole = ReadMapFileFast(path, ReadSkeleton, {}, 4096, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(WriteMapText(*whole), text);
    std::remove(path.c_str());
}
