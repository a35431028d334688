// Scripts in the real editor: an extension dropped into the extensions
// folder is loaded, its action is in the Scripts menu and Customize and runs
// as one step, its map format is offered under File > Export As; the Script
// Console pane runs lines through its own input and toolbar; a runaway
// script is stopped and taken back; handlers hear the document's events.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include "app/DocumentManager.h"
#include "app/EditorScripts.h"
#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "frame/CommandIds.h"
#include "frame/LogList.h"
#include "frame/MainFrame.h"
#include "frame/OutputWnd.h"
#include "panes/EditorPanes.h"
#include "panes/ScriptConsole.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

namespace
{

// Stands in for the user in dialogs: a test puts the file name to choose into saveAs and reads the
// offered name from lastSuggested. A test that sets saveAs empties it again, so a later dialog
// does not get an old answer.
RecordingMessages messages;

EditorScripts& Scripts()
{
    return *theApp.Scripts();
}

// Creates missing folders, then writes the text over any old content. The file closes when the
// function ends, so the text is on disk when the caller goes on. A QVERIFY that fails here marks
// the test as failed but leaves only this helper, not the calling test.
void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Compares titles without their mnemonic mark, so "&File" is found as "File". text() returns a
// copy, so removing the mark leaves the menu itself as it was. Returns null when no menu bar entry
// matches.
QMenu* MenuNamed(const QString& title)
{
    for (QAction* a : Frame()->menuBar()->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == title)
            return a->menu();
    return nullptr;
}

// Compares the whole text as it stands, without removing a mnemonic mark as MenuNamed does. Null
// means no such action, which the tests also use to prove that an action is gone. The menu itself
// must not be null.
QAction* ActionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

CScriptConsole* Console()
{
    return FramePane<CScriptConsole>("pane-script-console");
}

// Places a crate on the x axis at (x, 0, 0). In an empty map the first one is named "Crate 1" and
// has id 1; several tests rely on both.
ObjHandle<vel::edit::IMapObject> Crate(float x)
{
    ObjHandle<vel::edit::IMapObject> crate =
        Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
    crate->SetPosition({x, 0, 0});
    return crate;
}

// Types a line into the console and presses Enter, as a user does.
QString Type(const QString& line)
{
    // Empties the output first, so that the returned text belongs to this line alone. The text is
    // read right after Enter, so it holds what the line wrote while it ran and nothing that comes
    // later.
    CScriptConsole* console = Console();
    console->Output()->clear();
    console->Input()->clear();
    QTest::keyClicks(console->Input(), line);
    QTest::keyClick(console->Input(), Qt::Key_Return);
    return console->Output()->toPlainText();
}

// One script with both kinds of registration. The transaction around the loop makes one undo step
// of all the moves, however many objects are selected. The shortcut, the action text and the
// format name "names" are repeated in the first test, so change them together.
const char* const LiftExtension = R"JS(
// Lifts the selected objects by one unit.
editor.registerAction("lift", {
    text: "Lift Selection",
    shortcut: "Ctrl+Alt+U",
    run() {
        transaction("Lift Selection", () => {
            for (const o of editor.selection)
                o.position = {x: o.position.x, y: o.position.y + 1, z: o.position.z};
        });
    }
});
editor.registerMapFormat("names", {
    description: "Object names",
    extension: "txt",
    write(map) { return map.objects.map(o => o.name).join("\n") + "\n"; }
});
)JS";

} // namespace

class ScriptsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test slot and starts it from a reset editor. The tests count on that: they
    // expect names, ids and object counts to begin anew, as in "Crate 1", "gone 1" and an object
    // count of 1.
    void init()
    {
        QVERIFY(ResetActiveEditor(messages));
    }

    void anExtensionDroppedInTheFolderAddsItsActionAndFormat()
    {
        // Made before the file is written, so that the signal cannot slip by before anyone
        // listens.
        QSignalSpy loaded(&Scripts(), &EditorScripts::ExtensionsChanged);
        // The script lies in a folder of its own as main.js; other tests put a single .js file
        // straight into the extensions folder. Both forms are loaded.
        Write(QDir(Scripts().Folder()).filePath("lift/main.js"), LiftExtension);
        // The folder is watched: no restart, no reload by hand.
        QVERIFY(loaded.wait(10000));
        QMenu* scripts = MenuNamed(QStringLiteral("Scripts"));
        QVERIFY(scripts);
        QAction* lift = ActionNamed(scripts, QStringLiteral("Lift Selection"));
        QVERIFY(lift);
        QCOMPARE(lift->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+U")));
        // A command like any other: Customize lists it.
        bool listed = false;
        // Looks for the same action object among the frame's commands, not for an equal text, so a
        // copy made only for the menu would not pass.
        for (UINT id : Frame()->CommandIds())
            listed = listed || Frame()->Command(id) == lift;
        QVERIFY(listed);

        // Run from the menu, and by its key: each one step of its name.
        const ObjHandle<vel::edit::IMapObject> a = Crate(0), b = Crate(2);
        Doc()->SetSelectedIds({a->GetId(), b->GetId()}, a->GetId());
        // Lets the creation and placing of the crates settle in the history before the steps are
        // counted.
        Doc()->AnnounceChanges();
        const int steps = Doc()->GetUndoStack()->count();
        lift->trigger();
        QCOMPARE(a->GetPosition().y, 1.0f);
        QCOMPARE(b->GetPosition().y, 1.0f);
        // Two objects moved, one step added: that is the work of the transaction in the script.
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Lift Selection"));
        // The key goes to the main window, not to the menu, so this shows that the shortcut works
        // with the menu closed. Both runs together lift the crate from 0 to 2.
        QTest::keyClick(Frame(), Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(a->GetPosition().y, 2.0f);
        // Two undos for two runs, one by menu and one by key.
        Doc()->GetUndoStack()->undo();
        Doc()->GetUndoStack()->undo();
        QCOMPARE(a->GetPosition().y, 0.0f);
        QCOMPARE(b->GetPosition().y, 0.0f);

        // Its format, under File > Export As.
        QMenu* file = MenuNamed(QStringLiteral("File"));
        QMenu* exportAs = nullptr;
        for (QAction* item : file->actions())
            if (item->menu() && item->text().remove(QLatin1Char('&')) == QStringLiteral("Export As"))
                exportAs = item->menu();
        QVERIFY(exportAs && exportAs->isEnabled());
        // The action's object name is "export-" followed by the name the script registered the
        // format under.
        QAction* names = exportAs->findChild<QAction*>(QStringLiteral("export-names"));
        QVERIFY(names);
        QTemporaryDir out;
        // The answer to the file dialog, which has to be there before the action is triggered.
        messages.saveAs = out.filePath("names.txt");
        names->trigger();
        QFile written(messages.saveAs);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The script joins the names with line breaks and adds one at the end, so two crates give
        // exactly these two lines.
        QCOMPARE(written.readAll(), QByteArray("Crate 1\nCrate 2\n"));
        // The name offered in the dialog already ends with the extension the script gave for its
        // format.
        QVERIFY(messages.lastSuggested.endsWith(QStringLiteral(".txt")));
        messages.saveAs.clear();

        // Gone with its file: the menu and the command go too.
        QVERIFY(QDir(QDir(Scripts().Folder()).filePath("lift")).removeRecursively());
        // The same spy waits for a further signal; the one caught after writing the file does not
        // count again.
        QVERIFY(loaded.wait(10000));
        QVERIFY(!ActionNamed(scripts, QStringLiteral("Lift Selection")));
        // The script's format was the only one, so the Export As menu has nothing left to offer
        // and is disabled.
        QVERIFY(!exportAs->isEnabled());
    }

    void theConsoleRunsLinesThroughItsInputAndToolbar()
    {
        // Checked first because Type uses the console without testing it.
        QVERIFY(Console());
        Crate(0);
        // The output repeats the line after "> " and then gives the value on a line of its own:
        // one crate, so 1.
        QVERIFY(Type(QStringLiteral("map.objectCount")).endsWith(QStringLiteral("> map.objectCount\n1")));
        const QString error = Type(QStringLiteral("map.object(1).scale = -1"));
        // Errors carry the source and the line number, here "console" and 1, as they carry the
        // file name for an extension.
        QVERIFY2(error.contains(QStringLiteral("console:1: a scale needs three finite numbers above 0")), qPrintable(error));
        // What a line declares stays for the next.
        Type(QStringLiteral("let n = 41"));
        const QString answer = Type(QStringLiteral("n + 1"));
        // Separate lines share one scope: n was declared by the line before, and 41 + 1 gives 42.
        QVERIFY2(answer.endsWith(QStringLiteral("\n42")), qPrintable(answer));
        // Up brings the lines back, newest first; Down goes forward again.
        QTest::keyClick(Console()->Input(), Qt::Key_Up);
        QCOMPARE(Console()->Input()->text(), QStringLiteral("n + 1"));
        QTest::keyClick(Console()->Input(), Qt::Key_Up);
        QCOMPARE(Console()->Input()->text(), QStringLiteral("let n = 41"));
        QTest::keyClick(Console()->Input(), Qt::Key_Down);
        // The history stands at the line it showed last: two steps up reach "let n = 41", one step
        // down returns to "n + 1".
        QCOMPARE(Console()->Input()->text(), QStringLiteral("n + 1"));
        // An action registered from the console is in the menu at once.
        const QString registered = Type(QStringLiteral("editor.registerAction('hello', {text: 'Say Hello', run() { print('hello') }})"));
        QAction* hello = ActionNamed(MenuNamed(QStringLiteral("Scripts")), QStringLiteral("Say Hello"));
        QVERIFY2(hello, qPrintable(registered));
        // The action is run from the menu, and what it prints still lands in the console's output.
        hello->trigger();
        QVERIFY(Console()->Output()->toPlainText().endsWith(QStringLiteral("hello")));
        // The toolbar's own buttons.
        Console()->Input()->setText(QStringLiteral("print('from the button')"));
        QToolBar* bar = Console()->ToolBar();
        // Clicks the button that the toolbar made for the action instead of triggering the action,
        // so the way through the toolbar is tested too.
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("script-console-run"))), Qt::LeftButton);
        QVERIFY(Console()->Output()->toPlainText().endsWith(QStringLiteral("from the button")));
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("script-console-clear"))), Qt::LeftButton);
        QVERIFY(Console()->Output()->toPlainText().isEmpty());
        // Changes made by a line reach the panes and the history.
        Doc()->AnnounceChanges();
        // Counted after the earlier changes are announced, so the only step added afterwards is
        // the script's own.
        const int steps = Doc()->GetUndoStack()->count();
        Type(QStringLiteral("transaction('Add Two', () => { map.addObject('Props/Crate'); map.addObject('Props/Barrel') })"));
        // The crate from the start plus one crate and one barrel from the script make 3, and a
        // single undo takes both new objects away again.
        QCOMPARE(EditorMap().GetTotalObjectCount(), 3u);
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Add Two"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(EditorMap().GetTotalObjectCount(), 1u);
    }

    void aRunawayScriptIsStoppedAndTakenBack()
    {
        const ObjHandle<vel::edit::IMapObject> crate = Crate(0);
        Doc()->SetSelection(crate);
        QStringList asked;
        // The callback is asked when a script runs too long, and returning true stops it. It
        // refers to the local list asked, so it has to be replaced before this test ends, which
        // the last line does.
        Scripts().SetWatch(300, [&asked](const QString& file) {
            asked << file;
            return true;
        });
        const int steps = Doc()->GetUndoStack()->count();
        const QString output =
            Type(QStringLiteral("transaction('Spin', () => { map.addObject('Props/Crate'); while (true) {} })"));
        QCOMPARE(asked, QStringList{QStringLiteral("console")});
        QVERIFY2(output.endsWith(QStringLiteral("console: stopped")), qPrintable(output));
        // Only the crate placed by the test is left; the script's own was taken back.
        QCOMPARE(EditorMap().GetTotalObjectCount(), 1u);
        QCOMPARE(Doc()->GetUndoStack()->count(), steps);
        // Taking the script back leaves nothing to redo, so the user cannot bring the half-done
        // change back by Redo.
        QVERIFY(!Doc()->GetUndoStack()->canRedo());
        QCOMPARE(Doc()->GetSelectedIds(), std::vector<unsigned>{crate->GetId()}); // as before the script
        // "Wait" lets it go on; the editor works on afterwards.
        Scripts().SetWatch(100, [&asked](const QString& file) {
            asked << file;
            return false;
        });
        // The loop lasts 400 ms, well past the limit of 100. The callback answers false, so the
        // script reaches its end and its last value is shown, in quotes because it is a string.
        QVERIFY(Type(QStringLiteral("let t = Date.now(); while (Date.now() - t < 400) {} 'done'")).endsWith(QStringLiteral("\"done\"")));
        // One question from the stopped script and one from this one: after "Wait" the rest of the
        // loop ran without a second question.
        QCOMPARE(asked.size(), 2);
        Scripts().SetWatch(5000, {});
    }

    void handlersHearTheDocumentsEvents()
    {
        // Declared with var in the console, so the list outlives its line and the later calls to
        // Type can read it.
        Type(QStringLiteral("var seen = []; editor.objectAdded.connect(o => seen.push(o.kind));"
                            "editor.objectRemoved.connect(id => seen.push('gone ' + id));"
                            "editor.selectionChanged.connect(() => seen.push('selection'))"));
        const ObjHandle<vel::edit::IMapObject> crate = Crate(0);
        Doc()->SetSelection(crate);
        // Events are handled between the two selection changes so that each is reported on its
        // own; the list below expects "selection" twice.
        QCoreApplication::processEvents();
        Doc()->SetSelection({});
        Doc()->DeleteMapObject(crate);
        QCoreApplication::processEvents();
        const QString seen = Type(QStringLiteral("seen"));
        // In order: the crate is added, selected, deselected and deleted. The removal handler gets
        // the id and not the object, which is gone by then; the first crate has id 1.
        QVERIFY2(seen.endsWith(QStringLiteral("[\"Props/Crate\",\"selection\",\"selection\",\"gone 1\"]")), qPrintable(seen));
        // A handler's error is reported and the others still hear.
        Type(QStringLiteral("editor.objectAdded.connect(() => { throw new Error('broken handler') })"));
        Console()->Output()->clear();
        Crate(1);
        QVERIFY(Console()->Output()->toPlainText().contains(QStringLiteral("broken handler")));
        // Four entries from before plus one for the crate just added: the first handler heard the
        // event although the second one threw.
        QVERIFY(Type(QStringLiteral("seen.length")).endsWith(QStringLiteral("\n5")));

        // An object a script removes leaves the selection with it.
        const ObjHandle<vel::edit::IMapObject> kept = Crate(2), gone = Crate(3);
        Doc()->SetSelectedIds({kept->GetId(), gone->GetId()}, kept->GetId());
        Type(QStringLiteral("map.removeObject(%1)").arg(gone->GetId()));
        // The script removed the object behind the document's back, and the selection has shrunk
        // to the one that still exists.
        QCOMPARE(Doc()->GetSelectedIds(), std::vector<unsigned>{kept->GetId()});

        // The map's own events: saved, closed, opened.
        Type(QStringLiteral("var files = []; editor.mapSaved.connect(f => files.push('saved ' + f.split('/').pop()));"
                            "editor.mapClosed.connect(() => files.push('closed'));"
                            "editor.mapOpened.connect(f => files.push('opened ' + f.split('/').pop()))"));
        QTemporaryDir dir;
        messages.saveAs = dir.filePath("events.velMap");
        QVERIFY(theApp.GetDocManager()->OnFileSaveAs());
        messages.saveAs.clear();
        // Opening a file closes the current map first, so "closed" comes between "saved" and
        // "opened" even though it is the same file.
        QVERIFY(theApp.GetDocManager()->OpenDocumentFile(dir.filePath("events.velMap")));
        const QString files = Type(QStringLiteral("files"));
        QVERIFY2(files.endsWith(QStringLiteral("[\"saved events.velMap\",\"closed\",\"opened events.velMap\"]")),
                 qPrintable(files));
    }

    // The examples the repository ships, as a designer installs them: copied
    // into the extensions folder.
    void theShippedExamplesWork()
    {
        // VEL_SOURCE_DIR is a string literal set by the build, so the compiler joins it with the
        // path that follows.
        const QDir examples(QStringLiteral(VEL_SOURCE_DIR "/examples/extensions"));
        const QStringList files = examples.entryList({QStringLiteral("*.js")}, QDir::Files);
        // Guards the list itself: an example added or removed has to be reflected here and, if it
        // does something new, in the checks below.
        QCOMPARE(files.size(), 3);
        for (const QString& file : files)
            QVERIFY(QFile::copy(examples.filePath(file), QDir(Scripts().Folder()).filePath(file)));
        // Loaded by hand, so the test need not wait for the folder to be noticed.
        Scripts().LoadExtensions();
        QMenu* menu = MenuNamed(QStringLiteral("Scripts"));

        // Relative to the crate at 0, the one at 5 counts as nearby and the one at 30 does not.
        // The action keeps the starting crate in the selection, so two ids are expected.
        const ObjHandle<vel::edit::IMapObject> a = Crate(0), b = Crate(5), far = Crate(30);
        Doc()->SetSelection(a);
        ActionNamed(menu, QStringLiteral("Select Same Kind Nearby"))->trigger();
        QCOMPARE(Doc()->GetSelectedIds(), (std::vector<unsigned>{a->GetId(), b->GetId()}));

        ObjHandle<vel::edit::IMapObject> slab =
            Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Nature/Stones/Slab"));
        slab->SetPosition({50, 0, 50});
        // Enlarged to 8 times its width and depth to give the stones room, and placed away from
        // the crates.
        slab->SetScale({8, 1, 8});
        Doc()->SetSelection(slab);
        Doc()->AnnounceChanges();
        const unsigned before = EditorMap().GetTotalObjectCount();
        const int steps = Doc()->GetUndoStack()->count();
        ActionNamed(menu, QStringLiteral("Scatter 100 Stones"))->trigger();
        QCOMPARE(EditorMap().GetTotalObjectCount(), before + 100);
        // The new stones become the selection, and the loop below uses that to find them.
        QCOMPARE(Doc()->GetSelectedIds().size(), std::size_t{100});
        plat::Vector3 slabMin, slabMax;
        // Measured for the slab alone, so the stones lying on it do not widen the bounds they are
        // checked against.
        QVERIFY(EditorMap().GetObjectsBounds({slab->GetId()}, slabMin, slabMax));
        for (unsigned id : Doc()->GetSelectedIds())
        {
            const plat::Vector3 p = EditorMap().GetObjectById(id)->GetPosition();
            QVERIFY(p.x >= slabMin.x && p.x <= slabMax.x && p.z >= slabMin.z && p.z <= slabMax.z);
            // Each stone stands on the slab's upper side. QCOMPARE allows floats a tiny relative
            // difference, so rounding does no harm.
            QCOMPARE(p.y, slabMax.y);
        }
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        Doc()->GetUndoStack()->undo();
        // One undo removes all 100 stones together.
        QCOMPARE(EditorMap().GetTotalObjectCount(), before);
        QVERIFY(far);

        QTemporaryDir out;
        QString why;
        // Calls the export directly by the format's name, past the menu and the file dialog that
        // the first test covers.
        QVERIFY(Scripts().Export(QStringLiteral("csv"), out.filePath("p.csv"), why));
        QFile csv(out.filePath("p.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.first(), QByteArray("id,kind,name,x,y,z,yaw,pitch,roll"));
        QCOMPARE(lines.size(), 1 + 4 + 1); // header, four objects, the last line's end
        // The first data row is the crate with id 1 at the origin, without rotation. The removed
        // stones must not show up, so only three crates and the slab follow the header.
        QCOMPARE(lines[1], QByteArray("1,Props/Crate,Crate 1,0,0,0,0,0,0"));
        // The examples are taken out and the extensions loaded again so that their actions do not
        // stay for the next test. QFile::copy refuses to overwrite, so a file left behind would
        // also make a later copy fail.
        for (const QString& file : files)
            QFile::remove(QDir(Scripts().Folder()).filePath(file));
        Scripts().LoadExtensions();
    }

    void aBrokenExtensionIsReportedAndTheOthersLoad()
    {
        QSignalSpy output(&Scripts(), &EditorScripts::Output);
        Write(QDir(Scripts().Folder()).filePath("a-broken.js"), "editor.registerAction('x', {run() {}});\nthis is not javascript\n");
        Write(QDir(Scripts().Folder()).filePath("b-fine.js"), "editor.registerAction('fine', {text: 'Fine', run() {}});\n");
        Scripts().LoadExtensions();
        bool reported = false;
        // Each signal carries the text first and then a flag for errors. The whole list is
        // searched, because other lines may come before or after.
        for (const QList<QVariant>& line : output)
            reported = reported || (line[1].toBool() && line[0].toString().contains(QStringLiteral("a-broken.js:2:")));
        QVERIFY(reported);
        // In the Log tab too, for whoever has no console open.
        LogModel* log = FramePane<COutputWnd>("pane-output")->LogList()->Model();
        // Searches all rows, since the log also holds lines from elsewhere and the position of
        // this one is not fixed.
        const auto logged = [log] {
            for (int row = 0; row < log->rowCount(); ++row)
                if (log->At(row).text.startsWith(QStringLiteral("Script error: ")) &&
                    log->At(row).text.contains(QStringLiteral("a-broken.js:2:")))
                    return true;
            return false;
        };
        // The log's model may take up a line later than the script's own output, so the search is
        // repeated for a while.
        QTRY_VERIFY(logged());
        // The second file is loaded although the first one failed, so one bad extension does not
        // hold up the rest.
        QVERIFY(ActionNamed(MenuNamed(QStringLiteral("Scripts")), QStringLiteral("Fine")));
        // Both files are removed and the extensions loaded again, so the broken one does not
        // report its error in a later load.
        QFile::remove(QDir(Scripts().Folder()).filePath("a-broken.js"));
        QFile::remove(QDir(Scripts().Folder()).filePath("b-fine.js"));
        Scripts().LoadExtensions();
    }
};

// Passes on the same messages object that the tests fill; with another one their saveAs answers
// would not reach the dialogs. The result becomes the exit code, by which a test runner tells
// success from failure.
int main(int argc, char** argv)
{
    ScriptsTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "ScriptsTest.moc"
