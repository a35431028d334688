// The scripting API over a map without a window: each snippet's effect on
// the map file, errors named with file and line, transactions that take
// everything back, and a script stopped from another thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Edit.h"
#include "game/World.h"
#include "script/ScriptHost.h"
#include "script/ScriptRuntime.h"

using vel::script::EngineHost;
using vel::script::ScriptRuntime;

namespace
{

// Three objects, two waypoints and a path that uses both. The tests count on these numbers: the
// next object added gets id 4, the next waypoint number 3, and waypoint 1 can't be removed while
// path 0 stands.
const char* const Fixture = R"({
  "format": "velMap",
  "version": 1,
  "objects": [
    {"id": 1, "kind": "Buildings/Wall", "name": "Wall 1", "position": [4.75, 0, -0.75], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"id": 2, "kind": "Buildings/Ramp", "name": "Ramp 1", "position": [0.75, 0, -7.5], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
    {"id": 3, "kind": "Nature/Stones/Boulder", "name": "Boulder 1", "position": [4.25, 0, 4.75], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}
  ],
  "waypoints": [
    {"number": 1, "position": [0, 0, -2], "parameter": 7},
    {"number": 2, "position": [7, 0, 3], "parameter": 7}
  ],
  "paths": [
    {"nodes": [1, 2]}
  ]
}
)";

// What the scripts print and their errors, kept.
class RecordingHost final : public EngineHost
{
public:
    using EngineHost::EngineHost;
    // The parentheses matter: without them the shift would bind to printed alone and an error's
    // text would be dropped.
    void Print(const QString& text, bool error) override { (error ? errors : printed) << text; }
    QStringList printed, errors;
};

// GoogleTest builds a new fixture for each test, so every test has its own folder, world, history
// and script engine.
class ScriptApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mapPath = m_dir.filePath("fixture.velMap").toStdString();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before LoadMap reads it.
        std::ofstream(m_mapPath) << Fixture;
        m_world.Initialize();
        m_world.LoadMap(m_mapPath);
    }
    void TearDown() override { m_world.Shutdown(); }

    // The map as its file holds it now.
    std::string MapText()
    {
        // Saved beside the fixture file and not over it, so m_mapPath can be loaded again
        // unchanged. Each call overwrites the last out.velMap.
        const std::string out = m_dir.filePath("out.velMap").toStdString();
        m_world.GetEdit()->GetMap()->TakeSnapshot()->Save(out);
        std::ostringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

    vel::edit::IHistory& History() { return *m_world.GetEdit()->GetHistory(); }

    // The order of these members counts: the host is handed the world's edit interface and the
    // runtime the host, so each must be built after the one it uses and is destroyed before it.
    // GetEdit is called here before SetUp has run Initialize.
    QTemporaryDir m_dir;
    std::string m_mapPath;
    vel::game::World m_world{{nullptr, 640, 480, false}};
    RecordingHost m_host{m_world.GetEdit()};
    ScriptRuntime m_runtime{m_host};
};

// One script and what it must do to the saved text. Both lists are searched for as plain
// substrings, so an entry has to follow the file's spacing, key order and number format exactly.
struct SnippetCase
{
    const char* code;
    std::vector<const char*> present; // lines (or parts of them) the map file then holds
    std::vector<const char*> absent;
};

TEST_F(ScriptApi, SnippetsChangeTheMapAsTheyRead)
{
    // How the less plain values come about: a yaw of 90 is a half angle of 45 degrees, so y and w
    // of the quaternion are both 0.70710677. A single number as scale fills all three axes. Moving
    // by x 1 turns 4.75 into 5.75 and 0.75 into 1.75. Without a type given, 5 is stored as int,
    // 1.5 as float and true as bool, and "ghost" is written before "hp" although it was set
    // second. The path is removed before its waypoint, because a used waypoint is refused.
    const SnippetCase cases[] = {
        {"map.object(1).name = 'Gate'", {R"("id": 1, "kind": "Buildings/Wall", "name": "Gate")"}, {"Wall 1"}},
        {"map.object(2).position = {x: 1, y: 2.5, z: -3}", {R"("id": 2, "kind": "Buildings/Ramp", "name": "Ramp 1", "position": [1, 2.5, -3])"}, {}},
        {"map.object(2).position = [1, 2, 3]", {R"("name": "Ramp 1", "position": [1, 2, 3])"}, {}},
        {"map.object(3).rotation = {yaw: 90, pitch: 0, roll: 0}", {R"("name": "Boulder 1", "position": [4.25, 0, 4.75], "rotation": [0, 0.70710677, 0, 0.70710677])"}, {}},
        {"map.object(1).scale = 2", {R"("rotation": [0, 0, 0, 1], "scale": [2, 2, 2]})"}, {}},
        {"map.addObject('Props/Crate', {name: 'Box', position: {x: 1, y: 0, z: 1}})",
         {R"({"id": 4, "kind": "Props/Crate", "name": "Box", "position": [1, 0, 1], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]})"}, {}},
        {"map.object(2).remove()", {R"("id": 3)"}, {R"("id": 2)"}},
        {"map.removeObject(3)", {R"("id": 2)"}, {R"("id": 3)"}},
        {"map.moveObjects(map.objects, {x: 1, y: 0, z: 0})", {R"("Wall 1", "position": [5.75, 0, -0.75])", R"("Ramp 1", "position": [1.75, 0, -7.5])"}, {}},
        {"map.object(1).setProperty('hp', 5); map.object(1).setProperty('ghost', true); map.object(2).setProperty('speed', 1.5)",
         {R"("properties": {"ghost": ["bool", true], "hp": ["int", 5]})", R"("properties": {"speed": ["float", 1.5]})"}, {}},
        {"map.object(1).setProperty('target', map.object(3), 'object')", {R"("properties": {"target": ["object", 3]})"}, {}},
        {"const l = map.addLayer('Roofs'); map.object(3).layer = l", {R"("name": "Roofs")", R"("Boulder 1")"}, {}},
        {"map.addWaypoint({x: 1, y: 0, z: 1}).parameter = 3", {R"({"number": 3, "position": [1, 0, 1], "parameter": 3})"}, {}},
        {"map.addPath([map.waypoint(2), 1])", {R"({"nodes": [1, 2]})", R"({"nodes": [2, 1]})"}, {}},
        {"map.removePath(0); map.removeWaypoint(1)", {R"("number": 2)"}, {R"("number": 1)", R"("nodes")"}},
        {"map.waypoint(2).position = {x: 5, y: 1, z: 5}", {R"({"number": 2, "position": [5, 1, 5], "parameter": 7})"}, {}},
        // Writing through a list's objects keeps the list's values right.
        {"for (const o of map.objects) o.position = {x: o.position.x, y: 5, z: o.position.z};"
         "if (map.objects[1].position.y !== 5) throw new Error('stale')",
         {R"("Wall 1", "position": [4.75, 5, -0.75])", R"("Boulder 1", "position": [4.25, 5, 4.75])"}, {}},
        {"transaction('Rename all', () => { for (const o of map.objects) o.name = o.kind.split('/').pop() + '!' })",
         {R"("name": "Wall!")", R"("name": "Ramp!")", R"("name": "Boulder!")"}, {}},
    };
    for (const SnippetCase& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Loading again undoes the case before, so the cases don't depend on their order: the new
        // crate is id 4 only while the map holds the fixture's three objects. The script engine,
        // though, is the same for all cases.
        m_world.LoadMap(m_mapPath);
        const ScriptRuntime::Outcome outcome = m_runtime.Evaluate(QString::fromUtf8(c.code), QStringLiteral("case.js"));
        // A script that fails ends the whole test here, while the text checks below report every
        // mismatch and go on.
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        const std::string text = MapText();
        for (const char* line : c.present)
            EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << "\n" << text;
        // These show that something is gone: with path 0 removed, for instance, not even the key
        // "nodes" may be left in the file.
        for (const char* line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << "unexpected " << line << "\n" << text;
    }
}

TEST_F(ScriptApi, ReadsWhatTheMapHolds)
{
    // A result is compared as JSON-like text: strings keep their quotes, with inner ones escaped,
    // and an unknown id reads as null. The map isn't loaded again between these cases, so the one
    // that writes stands last. It rounds the yaw because the angle has been through a quaternion
    // and need not come back as exactly 90.
    const std::pair<const char*, const char*> cases[] = {
        {"map.objectCount", "3"},
        {"map.objects.map(o => o.name)", R"(["Wall 1","Ramp 1","Boulder 1"])"},
        {"map.objects[2].kind", R"("Nature/Stones/Boulder")"},
        {"map.object(2).position", R"({"x":0.75,"y":0,"z":-7.5})"},
        {"map.object(1).rotation", R"({"yaw":0,"pitch":0,"roll":0})"},
        {"map.object(9)", "null"},
        {"map.objectsOfKind('Buildings/Ramp').map(o => o.id)", "[2]"},
        {"map.waypoints.map(w => [w.number, w.parameter])", "[[1,7],[2,7]]"},
        {"map.paths[0].waypoints.map(w => w.number)", "[1,2]"},
        {"map.layers.map(l => l.name)", R"(["Default"])"},
        {"library.kinds.some(k => k.key === 'Props/Crate' && k.group === 'Props')", "true"},
        {"editor.hasWindow", "false"},
        {"String(map.object(3))", R"("object 3 \"Boulder 1\"")"},
        // A list reads turns, positions and scales as the objects do alone.
        {"map.object(3).rotation = {yaw: 90, pitch: 10, roll: 0}; map.object(3).scale = {x: 1, y: 2, z: 3};"
         "const o = map.objects[2], alone = map.object(3);"
         "JSON.stringify([o.rotation, o.position, o.scale]) === JSON.stringify([alone.rotation, alone.position, alone.scale])"
         " && Math.round(o.rotation.yaw) === 90 && o.scale.z === 3",
         "true"},
    };
    for (const auto& [code, shown] : cases)
    {
        SCOPED_TRACE(code);
        const ScriptRuntime::Outcome outcome = m_runtime.Evaluate(QString::fromUtf8(code), QStringLiteral("case.js"));
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        EXPECT_EQ(outcome.value.toStdString(), shown);
    }
}

TEST_F(ScriptApi, ErrorsNameTheScriptsLineAndChangeNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"print(1)\nmap.object(1).scale = 0", "case.js:2: a scale needs three finite numbers above 0"},
        {"map.addObject('Nope/Thing')", R"(case.js:1: no kind "Nope/Thing" in the library)"},
        {"map.removeWaypoint(1)", "case.js:1: waypoint 1 is used by a path"},
        {"map.object(1).position = {x: 'a', y: 0, z: 0}", "case.js:1: position.x must be a finite number, not a"},
        {"map.object(1).rotation = {yaw: Infinity, pitch: 0, roll: 0}", "case.js:1: rotation.yaw must be a finite number, not Infinity"},
        {"editor.selection", "case.js:1: there is no selection without the editor's window"},
        {"map.object(1).setProperty('hp', 'lots', 'int')", R"(case.js:1: property "hp": )"},
        {"map.object(1).setProperty('hp', 1, 'weight')", R"(case.js:1: "weight" is no property type)"},
        {"map.moveObjects([1, 0], {x: 1, y: 0, z: 0})", "case.js:1: moveObjects: 0 is no object or object id"},
        {"map.object(1).layer = 7", "case.js:1: no layer 7 in the map"},
        {"\n\nfunction f() { nosuch(); }\nf()", "case.js:3: nosuch is not defined"},
        {"throw 'plain'", "case.js: plain"},
        {"map.object(1).name = 'Changed'; this is not javascript", "case.js:1: "},
    };
    // Taken once for all cases: as no failed script may change the map, it needs no loading again
    // in between.
    const std::string before = MapText();
    for (const auto& [code, error] : cases)
    {
        SCOPED_TRACE(code);
        // Emptied for each case, so that the comparison below proves the error was printed exactly
        // once.
        m_host.errors.clear();
        const ScriptRuntime::Outcome outcome = m_runtime.Evaluate(QString::fromUtf8(code), QStringLiteral("case.js"));
        EXPECT_FALSE(outcome.ok);
        // Cuts the error to the length of the expected beginning; a shorter error stays whole and
        // fails the comparison.
        EXPECT_EQ(outcome.error.left(static_cast<int>(std::strlen(error))).toStdString(), error);
        EXPECT_EQ(m_host.errors, QStringList{outcome.error});
        EXPECT_EQ(MapText(), before);
    }
}

TEST_F(ScriptApi, ATransactionIsOneStepAndAThrowTakesItAllBack)
{
    const std::string before = MapText();
    // Nested transactions join the outer one; a throw anywhere inside takes
    // the whole back and leaves nothing to redo.
    auto outcome = m_runtime.Evaluate(
        "try { transaction('Outer', () => { map.object(1).name = 'A'; map.addObject('Props/Crate');"
        " transaction('Inner', () => { map.object(2).remove(); throw new Error('no'); }); }); }"
        " catch (e) { print('caught ' + e.message) }",
        QStringLiteral("t.js"));
    // The script caught the error itself, so the evaluation counts as a success even though its
    // transaction was taken back.
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // The error has passed through both transactions and reached the script's own catch with its
    // message unchanged.
    EXPECT_EQ(m_host.printed, QStringList{"caught no"});
    EXPECT_EQ(MapText(), before);
    // Zero and not one: a transaction taken back leaves no empty step behind, and loading the map
    // has left none either.
    EXPECT_EQ(History().GetUndoCount(), 0);
    EXPECT_EQ(History().GetRedoCount(), 0);
    // A thrown value that is no Error takes it back as well.
    outcome = m_runtime.Evaluate("transaction('Bad', () => { map.object(3).scale = 3; throw 5 })", QStringLiteral("t.js"));
    EXPECT_FALSE(outcome.ok);
    // A bare 5 has no line to report, so only the script's name stands before it.
    EXPECT_EQ(outcome.error, "t.js: 5");
    EXPECT_EQ(MapText(), before);
    // One that works is one step named as given, undone at once.
    outcome = m_runtime.Evaluate(
        "transaction('Lift All', () => { for (const o of map.objects) o.position = {x: 0, y: 9, z: 0}; return 3 })",
        QStringLiteral("t.js"));
    ASSERT_TRUE(outcome.ok);
    // The transaction hands back what its function returns.
    EXPECT_EQ(outcome.value, "3");
    // Three objects were moved, yet all of it is a single step.
    EXPECT_EQ(History().GetUndoCount(), 1);
    EXPECT_EQ(History().GetUndoName(0), "Lift All");
    EXPECT_TRUE(History().Undo());
    EXPECT_EQ(MapText(), before);
}

TEST_F(ScriptApi, AScriptStoppedFromAnotherThreadLeavesTheMapAsItWas)
{
    const std::string before = MapText();
    // The test's own thread is held in the endless loop below, so the stop has to come from a
    // second one. The wait gives the script time to make both changes first; otherwise there would
    // be nothing to take back.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_runtime.Interrupt();
    });
    const auto outcome = m_runtime.Evaluate(
        "transaction('Spin', () => { map.object(1).name = 'Spun'; map.addObject('Props/Crate'); while (true) {} })",
        QStringLiteral("spin.js"));
    // Joined before any check: a fatal check returns from the test, and destroying a thread that
    // is still joinable ends the process.
    stopper.join();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "spin.js: stopped");
    EXPECT_EQ(MapText(), before);
    // The stopped transaction can't be redone, just like one ended by a throw.
    EXPECT_EQ(History().GetRedoCount(), 0);
    // The engine runs again afterwards.
    EXPECT_EQ(m_runtime.Evaluate("map.objectCount", "after.js").value, "3");
}

TEST_F(ScriptApi, ActionsAndFormatsAreRegisteredAndRun)
{
    const QString extension = m_dir.filePath("csv.js");
    // Registers an action that changes the map and a format that only reads it. The doubled
    // backslashes leave \n for the script to interpret, and the stream closes with the statement,
    // so the file is whole when it is loaded.
    std::ofstream(extension.toStdString()) <<
        "const unused = 1;\n"
        "editor.registerAction('lift', {text: 'Lift', shortcut: 'Ctrl+Shift+L', run() {"
        " transaction('Lift', () => map.objects.forEach(o => o.position = {x: o.position.x, y: 1, z: o.position.z})) }});\n"
        "editor.registerMapFormat('csv', {description: 'Positions', extension: '.csv', write(m) {"
        " return m.objects.map(o => [o.id, o.position.x, o.position.y, o.position.z].join(',')).join('\\n') + '\\n' }});\n";
    // Each extension has a scope of its own: the same names twice do not clash.
    std::ofstream(m_dir.filePath("second.js").toStdString()) << "const unused = 2;\n";
    ASSERT_TRUE(m_runtime.LoadExtension(extension).ok);
    ASSERT_TRUE(m_runtime.LoadExtension(m_dir.filePath("second.js")).ok);
    ASSERT_EQ(m_runtime.Actions().size(), 1u);
    EXPECT_EQ(m_runtime.Actions()[0].text, "Lift");
    EXPECT_EQ(m_runtime.Actions()[0].shortcut, "Ctrl+Shift+L");
    // An action remembers the file that registered it.
    EXPECT_EQ(m_runtime.Actions()[0].file, extension);
    // Run before the export on purpose: it sets every y to 1, which the exported rows then show.
    ASSERT_TRUE(m_runtime.RunAction("lift").ok);
    EXPECT_EQ(History().GetUndoName(0), "Lift");
    ASSERT_EQ(m_runtime.Formats().size(), 1u);
    // Registered as ".csv" but kept without the dot.
    EXPECT_EQ(m_runtime.Formats()[0].extension, "csv");
    QString why;
    const QString out = m_dir.filePath("out.csv");
    ASSERT_TRUE(m_runtime.Export("csv", out, why)) << why.toStdString();
    std::ostringstream csv;
    csv << std::ifstream(out.toStdString()).rdbuf();
    // One row per object as id, x, y, z: x and z are the fixture's, y is 1 from the lift.
    EXPECT_EQ(csv.str(), "1,4.75,1,-0.75\n2,0.75,1,-7.5\n3,4.25,1,4.75\n");
    // A format whose write fails writes nothing.
    ASSERT_TRUE(m_runtime.Evaluate("editor.registerMapFormat('bad', {write() { return 1 }})", "x.js").ok);
    // The writer returns a number instead of text, so the export is refused and says why, and the
    // target file isn't even created.
    EXPECT_FALSE(m_runtime.Export("bad", m_dir.filePath("bad.txt"), why));
    EXPECT_NE(why.indexOf("write must return the file's text"), -1);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("bad.txt")));
    // An unknown format name is reported as a failure as well, not thrown.
    EXPECT_FALSE(m_runtime.Export("nope", m_dir.filePath("bad.txt"), why));
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run, since every fixture builds a script engine. Qt keeps a
    // reference to argc, which lives as long as main does.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
