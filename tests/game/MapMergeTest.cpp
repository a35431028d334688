// Three-way merge and semantic diff of maps, on small fixtures.
#include <gtest/gtest.h>

#include "game/EditHistory.h"
#include "game/MapConflicts.h"
#include "game/MapDiff.h"
#include "game/MapFile.h"
#include "game/MapMerge.h"

using namespace vel::game;

namespace
{

// A map from a compact description: objects as "id kind name x [layer
// flags]", waypoints as "number x", paths as node lists, layers as "id name
// flags" (1 hidden, 2 locked), properties as "object name type value".
struct Fixture
{
    std::vector<std::string> objects;
    std::vector<std::string> wayPoints;
    std::vector<std::vector<int>> paths;
    // Layers and properties default to empty, so a fixture may stop after its paths and still be a
    // full description.
    std::vector<std::string> layers{};
    std::vector<std::string> properties{};
};

// The order of the steps matters: layers go in before the objects that name them, and properties
// last, since each one is put on an object looked up by id. The map comes back owned by the
// caller, so two calls on one fixture give two separate maps.
std::unique_ptr<MapModel> Make(const Fixture& f)
{
    auto map = std::make_unique<MapModel>(BuiltinLibrary());
    for (const std::string& l : f.layers)
    {
        char name[64];
        // Both numbers start at zero because sscanf leaves an argument alone once a conversion
        // fails. The name has no such default, so a layer line must hold at least an id and a
        // name.
        unsigned id = 0, flags = 0;
        std::sscanf(l.c_str(), "%u %63s %u", &id, name, &flags);
        // The bits are independent: "1 Walls 3" gives a layer that is both hidden and locked, "1
        // Walls 2" one that is locked only.
        LayerRecord layer{static_cast<LayerId>(id), name, 0x8c8c8c, (flags & 1) != 0, (flags & 2) != 0};
        map->InsertLayer(layer);
    }
    for (const std::string& o : f.objects)
    {
        char kind[64], name[64];
        // The trailing layer and flags may be left out and then stay zero. "1 Props/Crate A 5" is
        // a crate at x 5 on layer 0 with no flags, while "1 Props/Crate A 5 0 1" hides it. To give
        // flags, a line must give the layer too.
        unsigned id = 0, layer = 0, flags = 0;
        float x = 0;
        // Words are split at white space, so kinds and names in fixtures cannot contain spaces.
        // The width 63 leaves room for the closing zero in each 64-byte buffer.
        std::sscanf(o.c_str(), "%u %63s %63s %f %u %u", &id, kind, name, &x, &layer, &flags);
        Transform t;
        t.position.x = x;
        map->InsertObject(id, kind, name, t, {static_cast<LayerId>(layer), static_cast<std::uint8_t>(flags)});
    }
    for (const std::string& w : f.wayPoints)
    {
        int number = 0;
        float x = 0;
        std::sscanf(w.c_str(), "%d %f", &number, &x);
        // The last field is the same for every waypoint, so two fixtures can differ only in a
        // waypoint's number and x.
        map->InsertWayPoint(WayPointRecord{number, {x, 0, 0}, 7});
    }
    for (const auto& nodes : f.paths)
    {
        // Nodes go on the path just added, in list order, and one number may come more than once,
        // as in {1, 2, 1}.
        const auto p = map->AddPath();
        for (int n : nodes)
            map->AppendNodeUnchecked(p, n);
    }
    for (const std::string& line : f.properties)
    {
        char name[64], type[16], value[64];
        unsigned id = 0;
        std::sscanf(line.c_str(), "%u %63s %15s %63s", &id, name, type, value);
        // Starting from the list the object already has lets several lines build up one object: "1
        // team int 1" followed by "1 key string gold" leaves both properties on object 1.
        PropertyList list = map->Properties(id);
        // Both parse results are dereferenced at once, so a fixture line must give a known type
        // name and a value that parses as that type.
        PutProperty(list, {name, *ParseValue(*ParseTypeName(type), value)});
        map->LoadProperties(id, list);
    }
    return map;
}

// Expected maps are compared in their written form. That checks all that the writer puts out, the
// order of objects included, and a failure prints readable text.
std::string Text(const Fixture& f)
{
    return WriteMapText(*Make(f));
}

// The common ancestor of most cases: three objects at x 0, waypoint 1 at 0, waypoint 2 at 10, and
// one path through both. A side that equals it counts as unchanged.
const Fixture Base{{"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, {"1 0", "2 10"}, {{1, 2}}};

// For each case the test merges ours and theirs against their base, compares the result with the
// expected map and the number of conflicts, then checks that the result can be read back, repeated
// and, where it applies, swapped.
TEST(MapMerge, CasesTable)
{
    struct Case
    {
        const char* name;
        Fixture ours, theirs, expected;
        std::size_t conflicts;
        // The base comes last and has a default, so only the cases that need another ancestor name
        // one.
        Fixture base = Base;
    };
    // Here the crate is on layer 1 and the bush on layer 2. In the case that uses it, ours hides
    // Walls (1) and theirs locks it (2), which merges to 3. Ours also drops Lights, so the bush
    // ends on layer 0.
    const Fixture layered{{"1 Props/Crate A 0 1 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0 2 0"}, Base.wayPoints, Base.paths,
                          {"0 Default 0", "1 Walls 0", "2 Lights 0"}};
    // Fields merge one by one, so hiding (1) and locking (2) the same object gives flags 3. In the
    // waypoint conflict, ours shortens path 1 to {1} and drops waypoint 2, while theirs adds the
    // path {2}. The merge keeps both paths, so waypoint 2 has to come back at x 10, and that
    // return is the one conflict.
    const Case cases[] = {
        {"different objects change",
         {{"1 Props/Crate A 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 7", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 5", "2 Props/Barrel B 7", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         0},
        {"one moves, the other renames the same object",
         {{"1 Props/Crate A 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate Renamed 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate Renamed 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         0},
        {"both move one object apart: a conflict, ours kept",
         {{"1 Props/Crate A 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 6", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         1},
        {"deleted on one side, unchanged on the other",
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         Base,
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         0},
        {"deleted by ours, changed by theirs: a conflict",
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 9", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         1},
        {"both add id 4: theirs gets a new id",
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Crate Ours 1"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Crate Theirs 2"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Crate Ours 1", "5 Props/Crate Theirs 2"},
          Base.wayPoints, Base.paths},
         0},
        {"waypoints merge by number",
         {Base.objects, {"1 3", "2 10"}, Base.paths},
         {Base.objects, {"1 0", "2 10", "3 20"}, Base.paths},
         {Base.objects, {"1 3", "2 10", "3 20"}, Base.paths},
         0},
        {"a path changed on one side",
         {Base.objects, Base.wayPoints, {{1, 2, 1}}},
         Base,
         {Base.objects, Base.wayPoints, {{1, 2, 1}}},
         0},
        {"a path changed on both sides differently",
         {Base.objects, Base.wayPoints, {{1, 2, 1}}},
         {Base.objects, Base.wayPoints, {{2, 1}}},
         {Base.objects, Base.wayPoints, {{1, 2, 1}}},
         1},
        {"a waypoint deleted while the other side's new path uses it: kept, a conflict",
         {Base.objects, {"1 0"}, {{1}}},
         {Base.objects, Base.wayPoints, {{1, 2}, {2}}},
         {Base.objects, {"1 0", "2 10"}, {{1}, {2}}},
         1},
        {"one side hides an object, the other moves it",
         {{"1 Props/Crate A 0 0 1", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 5 0 1", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         0},
        {"one side hides an object, the other locks it",
         {{"1 Props/Crate A 0 0 1", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0 0 2", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0 0 3", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         0},
        {"a layer added with an object on it, on one side",
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0 1 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths, {"1 Walls 0"}},
         Base,
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0 1 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths, {"1 Walls 0"}},
         0},
        {"both add layer 1 differently: a conflict, ours kept",
         {Base.objects, Base.wayPoints, Base.paths, {"1 Walls 0"}},
         {Base.objects, Base.wayPoints, Base.paths, {"1 Roofs 0"}},
         {Base.objects, Base.wayPoints, Base.paths, {"1 Walls 0"}},
         1},
        {"one side hides a layer, the other locks it; a layer deleted (its object to the default) on one side",
         {{"1 Props/Crate A 0 1 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths, {"0 Default 0", "1 Walls 1"}},
         {{"1 Props/Crate A 0 1 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0 2 0"}, Base.wayPoints, Base.paths,
          {"0 Default 0", "1 Walls 2", "2 Lights 0"}},
         {{"1 Props/Crate A 0 1 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths,
          {"0 Default 0", "1 Walls 3"}},
         0, layered},
    };
    // Object 1 starts with two properties, so a case can change or remove one and show that the
    // other is left as it was.
    const Fixture teamed{Base.objects, Base.wayPoints, Base.paths, {}, {"1 team int 1", "1 key string gold"}};
    // Waypoints and paths stay those of the base, so these cases vary only in objects and
    // properties.
    const auto withProperties = [&](std::vector<std::string> objects, std::vector<std::string> properties) {
        return Fixture{std::move(objects), Base.wayPoints, Base.paths, {}, std::move(properties)};
    };
    // Ours adds crate D as object 4. Theirs adds a barrel under the same id, which forces the
    // renumbering that the reference case needs.
    const std::vector<std::string> four = {"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Crate D 0"};
    // When the barrel of theirs moves from id 4 to 5, the references to it must move too: both "2
    // target object 4" and the barrel's own "4 self object 4" become 5. Left at 4 they would point
    // at crate D of ours. A reference to a deleted object has nothing to follow, so it becomes 0
    // and counts as a conflict.
    const Case propertyCases[] = {
        {"each side changes another property of one object",
         withProperties(Base.objects, {"1 team int 2", "1 key string gold"}),
         withProperties(Base.objects, {"1 team int 1", "1 key string silver", "1 lit bool true"}),
         withProperties(Base.objects, {"1 team int 2", "1 key string silver", "1 lit bool true"}),
         0, teamed},
        {"both change one property apart: a conflict, ours kept",
         withProperties(Base.objects, {"1 team int 2", "1 key string gold"}),
         withProperties(Base.objects, {"1 team float 3", "1 key string gold"}),
         withProperties(Base.objects, {"1 team int 2", "1 key string gold"}),
         1, teamed},
        {"one side removes a property, the other changes another",
         withProperties(Base.objects, {"1 team int 1"}),
         withProperties(Base.objects, {"1 team int 5", "1 key string gold"}),
         withProperties(Base.objects, {"1 team int 5"}),
         0, teamed},
        {"theirs points at an object it added under an id ours took: the reference follows",
         withProperties(four, {}),
         withProperties({"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Barrel T 0"},
                        {"2 target object 4", "4 self object 4"}),
         withProperties({"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Crate D 0", "5 Props/Barrel T 0"},
                        {"2 target object 5", "5 self object 5"}),
         0},
        {"a reference to an object the other side deleted is cleared: a conflict",
         withProperties({"1 Props/Crate A 0", "2 Props/Barrel B 0"}, {}),
         withProperties(Base.objects, {"1 target object 3"}),
         withProperties({"1 Props/Crate A 0", "2 Props/Barrel B 0"}, {"1 target object 0"}),
         1},
    };
    // Pointers to the entries of both tables let one loop check them all without copying the
    // fixtures.
    std::vector<const Case*> all;
    for (const Case& c : cases)
        all.push_back(&c);
    for (const Case& c : propertyCases)
        all.push_back(&c);
    for (const Case* each : all)
    {
        const Case& c = *each;
        // All cases share the assertions below, so the name is what tells which case failed.
        SCOPED_TRACE(c.name);
        const auto base = Make(c.base), ours = Make(c.ours), theirs = Make(c.theirs);
        const MergeResult result = MergeMaps(*base, *ours, *theirs, BuiltinLibrary());
        // The conflicts are still apart from the map here, in the result. That is why even a case
        // with conflicts can be compared with a fixture that has none.
        EXPECT_EQ(WriteMapText(*result.map), Text(c.expected));
        EXPECT_EQ(result.conflicts.size(), c.conflicts);
        // Each conflict must be describable against the merged map, also when the item it concerns
        // is no longer in it, as after a deletion by ours.
        for (const MapConflict& conflict : result.conflicts)
            EXPECT_FALSE(ConflictLine(conflict, *result.map).empty());
        // The result always reads back; merging again gives the same bytes.
        const std::string text = WriteMapText(*result.map);
        EXPECT_EQ(WriteMapText(*ReadMapText(text, "merged", BuiltinLibrary())), text);
        EXPECT_EQ(WriteMapText(*MergeMaps(*base, *ours, *theirs, BuiltinLibrary()).map), text);
        // Without conflicts the merge is symmetric up to the order of ours.
        if (c.conflicts == 0 && std::string(c.name).find("both add") == std::string::npos &&
            std::string(c.name).find("ours took") == std::string::npos)
        {
            // Cases where both sides take one id are left out above because ours keeps it:
            // swapped, the crate named Theirs would hold id 4 and Ours would move to 5. The rest
            // are compared by a diff instead of by text, since the order of objects may depend on
            // which side came first.
            const MergeResult swapped = MergeMaps(*base, *theirs, *ours, BuiltinLibrary());
            DiffCounts counts;
            DiffMaps(*result.map, *swapped.map, counts);
            EXPECT_EQ(counts.Total(), 0u);
        }
    }
}

// The merged map with its conflicts, as velmap merge writes it.
std::string ConflictedText(const MapModel& base, const MapModel& ours, const MapModel& theirs)
{
    MergeResult result = MergeMaps(base, ours, theirs, BuiltinLibrary());
    // The merge returns its conflicts beside the map. They have to be loaded into it before
    // writing, or the text would hold only the merged values.
    result.map->LoadConflicts(std::move(result.conflicts));
    return WriteMapText(*result.map);
}

// Each case goes through the life of a conflict: merged, written, read back, settled for ours,
// undone, then settled for theirs. The steps share one map, so the undo in the middle is what
// gives the second settling its full list of conflicts.
TEST(MapConflicts, RecordedInTheMapAndSettledEitherWay)
{
    struct Case
    {
        const char* name;
        Fixture ours, theirs;
        // The exact line expected for each conflict, with the values of base, ours and theirs.
        std::vector<std::string> lines;
        // The map after theirs has been taken wherever that is possible. A refused conflict leaves
        // the merged value, such as a reference of 0.
        Fixture takenTheirs;
        // How many conflicts cannot be settled for theirs and so stay in the map. It is zero
        // unless a case says otherwise.
        std::size_t theirsRefused = 0;
        Fixture base = Base;
    };
    const Fixture teamed{Base.objects, Base.wayPoints, Base.paths, {}, {"1 team int 1"}};
    // Only what both sides changed is in conflict. When ours renames object 1 and theirs renames
    // it and makes it a barrel, the kind merges without a conflict and just the name is listed.
    // Taking a deleted object back from theirs puts it after the others, so the expected order
    // there is 1, 3, 2. A reference to object 3 cannot be taken from theirs while ours has deleted
    // that object.
    const Case cases[] = {
        {"both move one object apart",
         {{"1 Props/Crate A 5", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 6", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {"object 1 \"A\" position: base (0, 0, 0), ours (5, 0, 0), theirs (6, 0, 0)"},
         {{"1 Props/Crate A 6", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths}},
        {"deleted by ours, changed by theirs",
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 9", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {"object 2 \"B\": base \"B\" Props/Barrel at (0, 0, 0), ours deleted, theirs \"B\" Props/Barrel at (9, 0, 0)"},
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0", "2 Props/Barrel B 9"}, Base.wayPoints, Base.paths}},
        {"changed by ours, deleted by theirs",
         {{"1 Props/Crate A 0", "2 Props/Barrel B 9", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {"object 2 \"B\": base \"B\" Props/Barrel at (0, 0, 0), ours \"B\" Props/Barrel at (9, 0, 0), theirs deleted"},
         {{"1 Props/Crate A 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths}},
        {"both rename and one kind changed",
         {{"1 Props/Crate Ours 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Barrel Theirs 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths},
         {"object 1 \"Ours\" name: base \"A\", ours \"Ours\", theirs \"Theirs\""},
         {{"1 Props/Barrel Theirs 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0"}, Base.wayPoints, Base.paths}},
        {"both add layer 1 differently",
         {Base.objects, Base.wayPoints, Base.paths, {"1 Walls 0"}},
         {Base.objects, Base.wayPoints, Base.paths, {"1 Roofs 0"}},
         {"layer 1 \"Walls\": base (none), ours \"Walls\" #8c8c8c, theirs \"Roofs\" #8c8c8c"},
         {Base.objects, Base.wayPoints, Base.paths, {"1 Roofs 0"}}},
        {"a waypoint moved apart",
         {Base.objects, {"1 3", "2 10"}, Base.paths},
         {Base.objects, {"1 4", "2 10"}, Base.paths},
         {"waypoint 1 position: base (0, 0, 0), ours (3, 0, 0), theirs (4, 0, 0)"},
         {Base.objects, {"1 4", "2 10"}, Base.paths}},
        {"a path changed on both sides",
         {Base.objects, Base.wayPoints, {{1, 2, 1}}},
         {Base.objects, Base.wayPoints, {{2, 1}}},
         {"path 1 nodes: base [1 2], ours [1 2 1], theirs [2 1]"},
         {Base.objects, Base.wayPoints, {{2, 1}}}},
        {"a path deleted by theirs, changed by ours",
         {Base.objects, Base.wayPoints, {{1, 2, 1}}},
         {Base.objects, Base.wayPoints, {}},
         {"path 1: base [1 2], ours [1 2 1], theirs deleted"},
         {Base.objects, Base.wayPoints, {}}},
        {"one property set apart",
         {Base.objects, Base.wayPoints, Base.paths, {}, {"1 team int 2"}},
         {Base.objects, Base.wayPoints, Base.paths, {}, {"1 team float 3"}},
         {"object 1 \"A\" property \"team\": base int 1, ours int 2, theirs float 3"},
         {Base.objects, Base.wayPoints, Base.paths, {}, {"1 team float 3"}},
         0, teamed},
        {"a reference to an object ours deleted: theirs cannot be taken",
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0"}, Base.wayPoints, Base.paths},
         {Base.objects, Base.wayPoints, Base.paths, {}, {"1 target object 3"}},
         {"object 1 \"A\" property \"target\": base (none), ours (none), theirs object 3"},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0"}, Base.wayPoints, Base.paths, {}, {"1 target object 0"}},
         1},
        {"an object theirs added refers to one ours deleted",
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0"}, Base.wayPoints, Base.paths},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0", "3 Nature/Bush C 0", "4 Props/Crate D 0"}, Base.wayPoints,
          Base.paths, {}, {"4 target object 3"}},
         {"object 4 \"D\" property \"target\": base (none), ours (none), theirs object 3"},
         {{"1 Props/Crate A 0", "2 Props/Barrel B 0", "4 Props/Crate D 0"}, Base.wayPoints, Base.paths, {},
          {"4 target object 0"}},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto base = Make(c.base), ours = Make(c.ours), theirs = Make(c.theirs);
        const std::string text = ConflictedText(*base, *ours, *theirs);
        // Stops the case early, as the later steps all work on this text and would only repeat the
        // failure.
        ASSERT_NE(text.find("\"version\": 4,"), std::string::npos);
        ASSERT_NE(text.find("\n  \"conflicts\": [\n    {\"on\": "), std::string::npos) << text;
        // The conflicts survive the file, byte for byte.
        const auto map = ReadMapText(text, "merged", BuiltinLibrary());
        EXPECT_EQ(WriteMapText(*map), text);
        std::vector<std::string> lines;
        // These lines come from the map that was read back, so they also show that the three sides
        // of each conflict came through the file whole.
        for (const auto& conflict : map->Conflicts())
            lines.push_back(ConflictLine(*conflict, *map));
        EXPECT_EQ(lines, c.lines);

        // Ours is what the map holds (or all that can be had).
        EditHistory history;
        history.Attach(map.get());
        history.Open("Take Ours");
        const auto oursRefused = SettleAllConflicts(*map, ConflictTake::Ours);
        history.Close();
        // A refused conflict stays in the list, so an empty list, and a text without a conflicts
        // section, can be asked for only when nothing was refused.
        if (oursRefused.empty())
        {
            EXPECT_TRUE(map->Conflicts().empty());
            EXPECT_EQ(WriteMapText(*map).find("conflicts"), std::string::npos);
        }
        // Settling for theirs needs the conflicts back, so a failed undo ends the case here. The
        // text is then compared whole, which covers both the restored values and the restored
        // list.
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(WriteMapText(*map), text) << "one undo brings every conflict back";

        history.Open("Take Theirs");
        const auto refused = SettleAllConflicts(*map, ConflictTake::Theirs);
        history.Close();
        EXPECT_EQ(refused.size(), c.theirsRefused);
        // What was refused must also still be in the map, so that it can be settled later in some
        // other way.
        EXPECT_EQ(map->Conflicts().size(), c.theirsRefused);
        // Any refused conflicts are dropped before the comparison, because the text of a fixture
        // has no conflicts section.
        map->LoadConflicts({});
        EXPECT_EQ(WriteMapText(*map), Text(c.takenTheirs));
        map->LoadConflicts({});
    }
}

// Each entry is wrong in one way, and reading it must throw with the exact reason and the line
// where the entry stands.
TEST(MapConflicts, ABrokenConflictListIsRefusedWithItsPlace)
{
    const std::string head = "{\"format\": \"velMap\", \"version\": 4,\n"
                             "\"objects\": [{\"id\": 1, \"kind\": \"A\", \"position\": [0, 0, 0]}],\n"
                             "\"conflicts\": [\n";
    const std::string object = "{\"id\": 1, \"kind\": \"A\", \"position\": [0, 0, 0]}";
    const auto entry = [&](const std::string& members) { return head + "{" + members + "}]}"; };
    // All three sides are the one object that the map holds. An entry that uses them is therefore
    // faulty only in its other members, or, with id 2, in not matching them.
    const std::string sides = ", \"base\": " + object + ", \"ours\": " + object + ", \"theirs\": " + object;
    struct Case
    {
        std::string text;
        std::string reason;
    };
    // An unknown member and a repeated one are reported even though those entries have no sides at
    // all. The path entry names path 3 in a map without paths, and that is reported before its
    // three null sides are.
    const Case cases[] = {
        {entry("\"on\": \"tree\", \"id\": 1, \"field\": \"\"" + sides), "conflict: on must be \"object\", \"waypoint\", \"path\", \"layer\" or \"group\""},
        {entry("\"on\": \"object\", \"id\": 1, \"field\": \"colour\"" + sides), "conflict: a object has no field \"colour\""},
        {entry("\"on\": \"object\", \"id\": 2, \"field\": \"name\"" + sides), "conflict: base is object 1, not 2"},
        {entry("\"on\": \"object\", \"id\": 1, \"field\": \"name\", \"base\": null, \"ours\": " + object + ", \"theirs\": " + object),
         "conflict: a conflict over one field needs all three sides"},
        {entry("\"on\": \"object\", \"id\": 1, \"field\": \"\", \"base\": null, \"ours\": null"), "conflict: theirs is missing"},
        {entry("\"on\": \"object\", \"id\": 1, \"field\": \"\", \"base\": null, \"ours\": null, \"theirs\": {\"id\": 1}"),
         "conflict: theirs: kind is missing"},
        {entry("\"on\": \"object\", \"id\": 1, \"field\": \"\", \"code\": \"x\""), "conflict: unknown member \"code\""},
        {entry("\"on\": \"object\", \"on\": \"path\""), "conflict: on is given twice"},
        {entry("\"on\": \"path\", \"id\": 3, \"field\": \"nodes\", \"base\": null, \"ours\": null, \"theirs\": null"),
         "conflict: path 3 does not exist"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            ReadMapText(c.text, "m.velMap", BuiltinLibrary());
            // Reached only when the broken text was read without an exception, which is itself the
            // failure.
            ADD_FAILURE() << "read";
        }
        catch (const MapFileError& e)
        {
            EXPECT_EQ(e.Reason(), c.reason);
            EXPECT_EQ(e.Line(), 4);
        }
    }
}

TEST(MapDiff, NamesEachChange)
{
    // The two maps differ in seven items: objects 1, 2, 3 and 7, waypoints 2 and 5, and path 1.
    // Waypoint 1 is the same in both and must not be mentioned.
    const auto before = Make(Base);
    auto after = Make({{"1 Props/Crate A 3", "3 Nature/Bush Renamed 0", "7 Props/Barrel New 1"}, {"1 0", "2 12", "5 1"}, {{1, 2, 5}}});
    // The turn and the scale are set on a copy of the present transform. The move to x 3 is
    // thereby kept, and one object carries three changes at once.
    Transform turned = after->Find(1)->transform;
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    turned.scale = glm::vec3(2);
    after->SetTransform(1, turned);
    DiffCounts counts;
    const std::vector<std::string> lines = DiffMaps(*before, *after, counts);
    // Items come by kind, first objects, then waypoints, then paths, and by number within a kind.
    // A changed object goes by its old name, so object 3 is still called "C" on the line that
    // renames it.
    const std::vector<std::string> expected = {
        "~ object 1 \"A\": moved from (0, 0, 0) to (3, 0, 0), 3 units, rotated 90 degrees, yaw pitch roll (0, 0, 0) -> "
        "(90, 0, 0), scaled (1, 1, 1) -> (2, 2, 2)",
        "- object 2 \"B\" (Props/Barrel) at 0 0 0",
        "~ object 3 \"C\": renamed from \"C\" to \"Renamed\"",
        "+ object 7 \"New\" (Props/Barrel) at 1 0 0",
        "~ waypoint 2: moved from (10, 0, 0) to (12, 0, 0), 2 units",
        "+ waypoint 5 at 1 0 0",
        "~ path 1: node 3 added: waypoints [5]",
    };
    EXPECT_EQ(lines, expected);
    // The total counts items and not single changes: the crate moved, turned and grew, yet adds
    // one.
    EXPECT_EQ(counts.Total(), 7u);
    // Two maps built separately from the same fixture give no lines, so the comparison goes by
    // content and not by identity.
    DiffCounts none;
    EXPECT_TRUE(DiffMaps(*before, *Make(Base), none).empty());
}

TEST(MapDiff, NamesLayerAndHideAndLockChanges)
{
    const auto before = Make({{"1 Props/Crate A 0 1 0", "2 Props/Barrel B 0"}, {}, {}, {"1 Walls 0", "2 Lights 0"}});
    // Removing Walls moves layer 2 up one place, which is told along with its new name and flags.
    // Flags 3 on the layer read as hidden and locked, 1 on the crate as hidden, 2 on the barrel as
    // locked.
    const auto after = Make({{"1 Props/Crate A 0 3 1", "2 Props/Barrel B 0 0 2"}, {}, {}, {"2 Lamps 3", "3 Roofs 0"}});
    DiffCounts counts;
    // Layer changes come before those of objects. A crate that changes layer and is hidden gets
    // one line for both.
    const std::vector<std::string> expected = {
        "- layer 1 \"Walls\"",
        "~ layer 2 \"Lights\": renamed to \"Lamps\", hidden, locked, place 3 -> 2",
        "+ layer 3 \"Roofs\"",
        "~ object 1 \"A\": from layer 1 \"Walls\" to layer 3 \"Roofs\", hidden",
        "~ object 2 \"B\": locked",
    };
    EXPECT_EQ(DiffMaps(*before, *after, counts), expected);
    // One layer removed, one changed and one added make three, so this count covers all three
    // kinds of change. Objects have their own count below.
    EXPECT_EQ(counts.layersChanged, 3u);
    EXPECT_EQ(counts.changed, 2u);
}

TEST(MapDiff, NamesEachPropertyChange)
{
    const auto before = Make({{"1 Props/Crate A 0"}, {}, {}, {}, {"1 team int 1", "1 key string gold", "1 lit bool true"}});
    const auto after = Make({{"1 Props/Crate A 0"}, {}, {}, {}, {"1 team int 2", "1 key string gold", "1 tint colour #ff0000"}});
    DiffCounts counts;
    // The changes follow the names of the properties, lit, team, tint, and not the order in which
    // the fixtures set them. The key is the same on both sides and is left out.
    const std::vector<std::string> expected = {
        "~ object 1 \"A\": property \"lit\" removed, property \"team\" int 1 -> int 2, property \"tint\" added: colour \"#ff0000\"",
    };
    EXPECT_EQ(DiffMaps(*before, *after, counts), expected);
    // Three property changes on one object still count as one changed object.
    EXPECT_EQ(counts.changed, 1u);
}

// A path's change is told by node place, never as both lists whole; any
// printed value is capped.
TEST(MapDiff, PathChangesAreToldNodeByNodeAndValuesAreCapped)
{
    // The first field of a node is 0 throughout, so only the waypoint numbers can make two paths
    // differ.
    auto path = [](std::initializer_list<int> wayPoints) {
        PathRecord p;
        for (int w : wayPoints)
            p.nodes.push_back({0, w});
        return p;
    };
    struct Case
    {
        PathRecord before, after;
        const char* expected;
    };
    // What the two paths share at either end is left out and the span between is told. From {1, 4,
    // 5, 3} to {1, 3} the ends match, so nodes 2-3 are reported as removed. Reversing {1, 2, 3}
    // changes both ends, so the whole span is shown although the middle node is the same.
    const Case cases[] = {
        {path({1, 7, 3}), path({1, 9, 3}), "node 2 waypoint 7 -> 9"},
        {path({1, 3}), path({1, 4, 5, 3}), "nodes 2-3 added: waypoints [4 5]"},
        {path({1, 4, 5, 3}), path({1, 3}), "nodes 2-3 removed: waypoints [4 5]"},
        {path({1, 2, 3}), path({3, 2, 1}), "nodes 1-3 [1 2 3] -> [3 2 1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeChangeText(c.before, c.after), c.expected);

    // 3,000,000 nodes differing in one.
    PathRecord big;
    big.nodes.resize(3000000, PathNodeRecord{0, 1});
    PathRecord changed = big;
    // Index 2,500,000 is node 2,500,001 in the text, since places are counted from one.
    changed.nodes[2500000].wayPoint = 9;
    EXPECT_EQ(NodeChangeText(big, changed), "node 2,500,001 waypoint 1 -> 9");
    EXPECT_LT(NodesText(big).size(), 100u);
    // Of the 3,000,000 nodes 20 are printed, which leaves 2,999,980 to be counted as more.
    EXPECT_NE(NodesText(big).find("(2,999,980 more)"), std::string::npos);
    const std::string name(100000, 'x');
    EXPECT_LT(CappedText(name).size(), 300u);
    // The first 200 of the 100,000 bytes are kept and 99,800 are reported as left out. The limit
    // of 300 above leaves room for that note.
    EXPECT_NE(CappedText(name).find("99,800 more bytes"), std::string::npos);
}

} // namespace
