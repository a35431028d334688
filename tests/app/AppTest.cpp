/*
 * Runs the whole editor in one process and checks it from outside, through its application object,
 * document, document manager, main window, log files and settings. main points the settings and
 * data folders at a temporary directory, starts the editor with a one-crate map on its command
 * line, then hands an AppTest to Qt Test. The tests share that running editor and one recording
 * message service, which answers boxes and file dialogs in place of a user. Qt Test runs the slots
 * in the order they are declared, and several rely on the map an earlier one left open. Starts
 * that must fail, or need an environment of their own, run in a separate probe process judged by
 * its output and log.
 */
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QUndoStack>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "app/AboutDlg.h"
#include "app/DocumentManager.h"
#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorWindow.h"
#include "app/MessageService.h"
#include "engine/Engine.h"
#include "foundation/Error.h"
#include "foundation/Strings.h"
#include "tests/support/LibraryLookup.h"
#include "tests/support/RecordingMessages.h"

namespace
{

// Shared by main, which installs it before the editor starts, and by the tests, which set its
// replies and read what it was asked. It outlives the editor because it has static storage.
RecordingMessages messages;

// The editor's log folder for a data home (XDG_DATA_HOME).
QString LogFolder(const QString& dataHome)
{
    return dataHome + "/Velmor Map Editor/MapEditor";
}

// Gives an empty list when the file cannot be opened, so callers check for that or use value(0),
// which yields an empty string instead of failing on a missing entry. Skipping empty parts drops
// the piece after the final newline, so last() is the last line with text.
QStringList LogLines(const QString& folder, const QString& name = "appLog.txt")
{
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The smallest map the tests need: one object, so CountObjects() gives 1 after it is opened and 0
// after a new map replaces it.
const char* const OneCrate =
    "{\"format\": \"velMap\", \"version\": 1, \"objects\": [{\"id\": 1, \"kind\": \"Props/Crate\", "
    "\"position\": [0, 0, 0]}]}\n";

// Throws when it receives its event, as a buggy handler would.
class Thrower : public QObject
{
public:
    // Set by the test to throw what it wants. It must be set before a User event arrives, as
    // calling an empty std::function throws std::bad_function_call instead.
    std::function<void()> toss;
    bool event(QEvent* e) override
    {
        // Other events pass through untouched, so the throw happens just for the event the test
        // posts.
        if (e->type() == QEvent::User)
            toss();
        return QObject::event(e);
    }
};

int CountObjects()
{
    vel::edit::IMap& map = *theApp.m_pWorld->GetEdit()->GetMap();
    int n = 0;
    // Objects are kept by group, so each group is walked in turn. GetNextObject moves the handle
    // on in place, and an empty handle ends the group.
    for (int g = 0; g < map.GetGroupCount(); ++g)
        for (auto o = map.GetFirstObject(g); o; map.GetNextObject(g, o))
            ++n;
    return n;
}

} // namespace

// The slots work on the global theApp, so a change made by one is seen by the next. A test that
// depends on the open map either opens it itself or counts on the state left by the slot declared
// before it.
class AppTest : public QObject
{
    Q_OBJECT

public:
    // Static because main must fill it in before InitInstance opens the map, which is earlier than
    // the AppTest object is made.
    static QString startMap;

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one. The
    // file dialog replies, saveAs and openFile, are not reset here, so a test that uses them sets
    // them itself.
    void init() { messages.boxes.clear(); messages.answer = IDOK; }

    void mapOnTheCommandLineIsOpenedAndNamesTheWindow()
    {
        QCOMPARE(theApp.GetDocument()->GetPathName(), startMap);
        // Has to run before any test that edits or replaces the map, since it checks the state the
        // start left behind.
        QCOMPARE(CountObjects(), 1);
        QCOMPARE(theApp.GetMainWnd()->windowTitle(), QStringLiteral("start.velMap[*] - MapEditor"));
        QCOMPARE(theApp.GetDocManager()->RecentFiles().value(0), startMap);
    }

    // The log lives in the data folder, not where the editor was started
    // from nor beside it; a second editor running meanwhile writes its own.
    void logStartsWithInitInTheDataFolder()
    {
        const QString folder = LogFolder(qEnvironmentVariable("XDG_DATA_HOME"));
        const QStringList lines = LogLines(folder);
        // Checked first because first() on an empty list is not allowed.
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("Init..."));
        QVERIFY(!QFile::exists(QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "appLog.txt"));
        QVERIFY(!QFile::exists(QDir::current().filePath("appLog.txt")));

        // A second editor with the same data folder (a normal start that
        // quits at once): appLog-2.txt, and this one's log is untouched.
        const QString probeDir = QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "probe";
        QProcess probe;
        // No environment is set, so the probe inherits XDG_DATA_HOME from main and meets this
        // editor's log in the same folder.
        probe.start(probeDir + "/app_startup_probe", {});
        QVERIFY(probe.waitForFinished(60000));
        // Compares the full list of lines, so a second editor that emptied the log or added to it
        // would be noticed.
        QCOMPARE(LogLines(folder), lines);
        QCOMPARE(LogLines(folder, "appLog-2.txt").value(0), QStringLiteral("Init..."));
    }

    // Each row gives the kind of throw, the text expected in the box and the line expected in the
    // log. The log line has a prefix where the box has none: "bad thing" is logged as "stdError:
    // bad thing". A thrown value that is no exception object has no text, so both show
    // "undefError".
    void errorsInEventHandlersAreReportedAndTheLoopGoesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("zep::Error") << 0 << "broken handler" << "Error: broken handler";
        QTest::newRow("std::exception") << 1 << "bad thing" << "stdError: bad thing";
        QTest::newRow("anything else") << 2 << "undefError" << "undefError";
    }

    void errorsInEventHandlersAreReportedAndTheLoopGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, logLine);
        Thrower thrower;
        // Kind 0 throws the editor's own error, 1 a standard one, and any other value an int,
        // which a handler for exception classes does not catch.
        thrower.toss = [kind] {
            if (kind == 0)
                throw zep::Error("broken handler");
            if (kind == 1)
                throw std::runtime_error("bad thing");
            throw 7;
        };
        // Posted, not sent, so that the throw comes out of the event loop and not out of this
        // call. Qt takes ownership of the event and deletes it after delivery.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // Runs the event loop until the box has been recorded or the wait times out; without it
        // the posted event would not be delivered here.
        QTRY_COMPARE(messages.boxes.size(), 1);
        QCOMPARE(messages.boxes.first(), box);
        QCOMPARE(LogLines(LogFolder(qEnvironmentVariable("XDG_DATA_HOME"))).last(), logLine);
        // Still running: a timer still fires.
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        QTRY_VERIFY(fired);
    }

    // While frames keep the idle passes going, each event still starts an
    // idle period in which the handlers (command states, panes following
    // the map) run.
    void idleHandlersRunAfterEveryEventWhileFramesGoOn()
    {
        // The handler is not removed when the test ends, so the counter is shared with the lambda
        // and stays valid for idle passes in later tests.
        auto calls = std::make_shared<int>(0);
        theApp.AddIdleHandler([calls] { ++*calls; });
        QObject target;
        for (int i = 0; i < 3; ++i)
        {
            QTest::qWait(50); // passes going on without events
            // Read after the wait, so passes made during those 50 ms do not count and the rise has
            // to come after the event is posted.
            const int before = *calls;
            QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
            QTRY_VERIFY(*calls > before);
        }
    }

    // Without a world, idle passes stop after the handlers' pass.
    void idleWithoutAWorldStopsAfterTheHandlers()
    {
        vel::game::IWorld* world = theApp.m_pWorld;
        theApp.m_pWorld = nullptr;
        // Both results are kept and the world is put back before either is checked. QVERIFY
        // returns from the function on failure, which would otherwise leave the later tests
        // without a world. The first pass asks for another one; the second does not.
        const bool first = theApp.OnIdle(0), second = theApp.OnIdle(1);
        theApp.m_pWorld = world;
        QVERIFY(first);
        QVERIFY(!second);
    }

    void creatingAWorldForAViewLeavesTheExistingOne()
    {
        vel::game::IWorld* world = theApp.m_pWorld;
        QWidget other;
        // The call has to find the existing world and keep it: the pointer compared below must be
        // the same one as before.
        theApp.CreateWorldForView(&other);
        QCOMPARE(theApp.m_pWorld, world);
    }

    // A save writes a copy of the map on a worker while the window goes
    // on: an edit made meanwhile is kept and still counts as a change.
    void anEditMadeWhileSavingStillCounts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.velMap");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\n  \"format\": \"velMap\",\n  \"version\": 1,\n  \"objects\": [\n");
            // Large enough for the save to still be at work when the timer's edit comes in; with a
            // small map it could be over first.
            constexpr int Count = 200000;
            // The number serves as id, name and x position. A comma follows each object but the
            // last, since JSON allows none before the closing bracket.
            for (int i = 1; i <= Count; ++i)
                file.write(QStringLiteral("    {\"id\": %1, \"kind\": \"Props/Crate\", \"name\": \"Crate %1\", "
                                          "\"position\": [%1, 0, 0], \"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1]}%2\n")
                               .arg(i)
                               .arg(i < Count ? "," : "")
                               .toUtf8());
            file.write("  ],\n  \"waypoints\": [],\n  \"paths\": []\n}\n");
        }
        CMapEditorDoc* doc = theApp.GetDocument();
        QVERIFY(theApp.GetDocManager()->OpenDocumentFile(path));
        QVERIFY(!doc->IsModified());
        bool editedDuringSave = false;
        // The timer is started before the save but can fire only once an event loop runs. Nothing
        // between here and the check of editedDuringSave runs one except OnSaveDocument, so the
        // flag proves that the edit fell inside the save.
        QTimer::singleShot(0, [&] {
            // Encloses the edit as one step of the history, so the single undo() further down
            // takes it back.
            const StepScope step(doc);
            doc->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Barrel"));
            editedDuringSave = true;
        });
        QVERIFY(doc->OnSaveDocument(dir.filePath("saved.velMap")));
        QVERIFY(editedDuringSave);
        // The save marks the map as it was when copied, not as it is when the worker ends.
        // Otherwise the barrel would be lost without a question on closing.
        QVERIFY(doc->IsModified());
        QFile saved(dir.filePath("saved.velMap"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(!saved.readAll().contains("Props/Barrel")); // the map as the save found it
        doc->GetUndoStack()->undo();
        QVERIFY(!doc->IsModified()); // undone back to what was saved
        QVERIFY(theApp.GetDocManager()->OpenDocumentFile(startMap)); // as the next tests expect
    }

    void savePromptCancelKeepsTheMapAndNoReplacesIt()
    {
        DocumentManager& docs = *theApp.GetDocManager();
        // A precondition for the prompt: the map has to be unchanged here, so that the crate added
        // next is the reason for the question.
        QVERIFY(!theApp.GetDocument()->IsModified()); // as it was opened
        {
            // The inner block ends the step before IsModified() is asked.
            const StepScope step(theApp.GetDocument());
            theApp.GetDocument()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
        }
        QVERIFY(theApp.GetDocument()->IsModified());
        // Cancel makes OnFileNew give up and return false. Two objects remain: the crate from the
        // start map and the one just added.
        messages.answer = IDCANCEL;
        QVERIFY(!docs.OnFileNew());
        QCOMPARE(CountObjects(), 2);
        QCOMPARE(messages.boxes, QStringList{"Save changes to start.velMap?"});
        // No drops the changes and goes on, so the count falls from 2 to 0 and the title loses the
        // file name.
        messages.answer = IDNO;
        QVERIFY(docs.OnFileNew());
        QCOMPARE(CountObjects(), 0);
        QCOMPARE(theApp.GetMainWnd()->windowTitle(), QStringLiteral("Untitled[*] - MapEditor"));
    }

    void saveAsAddsTheExtensionAndKeepsFourRecentFiles()
    {
        QTemporaryDir dir;
        DocumentManager& docs = *theApp.GetDocManager();
        // Six saves are two more than the list holds. The names have no extension, so "map5" has
        // to come back as "map5.velMap" in the list, in the document's path and on disk.
        for (int i = 0; i < 6; ++i)
        {
            messages.saveAs = dir.filePath(QStringLiteral("map%1").arg(i));
            QVERIFY(docs.OnFileSaveAs());
        }
        const QStringList recent = docs.RecentFiles();
        QCOMPARE(recent.size(), 4);
        QCOMPARE(recent.first(), dir.filePath("map5.velMap"));
        QCOMPARE(theApp.GetDocument()->GetPathName(), dir.filePath("map5.velMap"));
        QVERIFY(QFile::exists(dir.filePath("map5.velMap")));
    }

    // File dialogs start in the map's folder, else the last folder used,
    // else home; Save As offers the map's own name or "Untitled.velMap".
    void fileDialogsStartWhereTheUserWorks()
    {
        // Forgets the folder remembered from earlier tests, so that the home folder is the one
        // left to fall back on.
        QSettings().remove("File Dialogs");
        messages.answer = IDNO;
        DocumentManager& docs = *theApp.GetDocManager();
        QVERIFY(docs.OnFileNew());
        // An empty reply stands for a cancelled dialog: the command returns false, yet the folder
        // or name it suggested has been recorded and can be checked.
        messages.saveAs.clear();
        QVERIFY(!docs.OnFileSaveAs());
        QCOMPARE(messages.lastSuggested, QDir::home().filePath("Untitled.velMap"));
        messages.openFile.clear();
        QVERIFY(!docs.OnFileOpen());
        QCOMPARE(messages.lastFolder, QDir::homePath());

        QTemporaryDir dir;
        // Gives the map a folder and a name. The next Save As must suggest "castle.velMap", with
        // the extension that was added on saving.
        messages.saveAs = dir.filePath("castle");
        QVERIFY(docs.OnFileSaveAs());
        messages.saveAs.clear();
        QVERIFY(!docs.OnFileSaveAs());
        QCOMPARE(messages.lastSuggested, dir.filePath("castle.velMap"));
        QVERIFY(!docs.OnFileOpen());
        QCOMPARE(messages.lastFolder, dir.path());
        // A new map has no folder: the last one used.
        QVERIFY(docs.OnFileNew());
        // The map has no path any more, so the folder has to come from the one remembered when
        // "castle" was saved.
        QVERIFY(!docs.OnFileOpen());
        QCOMPARE(messages.lastFolder, dir.path());
        QVERIFY(!docs.OnFileSaveAs());
        QCOMPARE(messages.lastSuggested, QDir(dir.path()).filePath("Untitled.velMap"));
    }

    // A folder named like a map is refused with a message; the open map and
    // the editor stay.
    void aFolderNamedLikeAMapIsRefused()
    {
        messages.answer = IDNO;
        DocumentManager& docs = *theApp.GetDocManager();
        // Sets a known map to be kept, so that the path and the count of 1 below show that the
        // refusal changed nothing.
        QVERIFY(docs.OpenDocumentFile(startMap));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("x.velMap"));
        // Drops what opening the start map may have asked, so last() below belongs to the refused
        // folder.
        messages.boxes.clear();
        QVERIFY(!docs.OpenDocumentFile(dir.filePath("x.velMap")));
        QVERIFY2(messages.boxes.last().endsWith("x.velMap: is a folder, not a map file"),
                 qPrintable(messages.boxes.join('|')));
        QCOMPARE(theApp.GetDocument()->GetPathName(), startMap);
        QCOMPARE(CountObjects(), 1);
        // Leaves an untitled map behind. The test for dropped maps relies on the start map not
        // being open when it begins.
        QVERIFY(docs.OnFileNew());
    }

    // A file without write permission is replaced only when the user says so.
    void aReadOnlyMapIsReplacedOnlyWhenTheUserSaysSo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("locked.velMap");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Takes away the write permission for everyone, after the content was written through the
        // open file.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        messages.boxes.clear();
        messages.answer = IDNO;
        // No makes the save return false, and the file must still hold "old", so nothing was
        // written before the question was answered.
        QVERIFY(!theApp.GetDocument()->OnSaveDocument(path));
        QCOMPARE(messages.boxes, QStringList{path + " is read-only.\nReplace it anyway?"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        old.close();
        messages.answer = IDYES;
        QVERIFY(theApp.GetDocument()->OnSaveDocument(path));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // An opening brace is enough to tell the saved JSON map from the former content "old".
        QVERIFY(old.readAll().startsWith("{"));
        messages.answer = IDNO;
    }

    void aMapDroppedOnTheWindowOpens()
    {
        messages.answer = IDNO;
        auto* window = dynamic_cast<MapEditorWindow*>(theApp.GetMainWnd());
        QVERIFY(window);
        QMimeData other;
        other.setUrls({QUrl::fromLocalFile("/tmp/picture.png")});
        // No map among the files, so the drop is not taken and the open map stays.
        QVERIFY(!window->OpenDropped(&other));
        // Makes sure the start map is not open yet; otherwise the comparison after the second drop
        // would hold without anything being opened.
        QVERIFY(theApp.GetDocument()->GetPathName() != startMap);
        QMimeData data;
        // The map comes second on purpose: a file of another kind before it must not stop the
        // search.
        data.setUrls({QUrl::fromLocalFile("/tmp/picture.png"), QUrl::fromLocalFile(startMap)});
        QVERIFY(window->OpenDropped(&data));
        QCOMPARE(theApp.GetDocument()->GetPathName(), startMap);
        QCOMPARE(CountObjects(), 1);
    }

    void aboutBoxNamesTheProgramAndItsTools()
    {
        CAboutDlg about;
        QVERIFY(about.Text().contains("MapEditor"));
        QVERIFY(about.Text().contains("version"));
        QVERIFY(about.Text().contains("Qt "));
    }

    // Each row gives the value for the probe's VEL_PROBE_THROW, the text of the box (empty when
    // none may appear) and the complete log. "Exit" closes the log in all rows, so a failed start
    // still has to pass through the normal end.
    void startUpFailuresAreLoggedShownAndEndTheProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("log");
        // A fresh map has nothing to save: leaving asks nothing.
        QTest::newRow("normal run") << "none" << "" << QStringList{"Init...", "Exit"};
        QTest::newRow("zep::Error") << "zep" << "the frame cannot be made"
                                    << QStringList{"Init...", "Error: the frame cannot be made", "Exit"};
        QTest::newRow("std::exception") << "std" << "out of frames"
                                        << QStringList{"Init...", "stdError: out of frames", "Exit"};
        QTest::newRow("anything else") << "other" << "undefError" << QStringList{"Init...", "undefError", "Exit"};
    }

    void startUpFailuresAreLoggedShownAndEndTheProgram()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        QFETCH(QStringList, log);
        const QString probeDir = QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "probe";
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A normal run leaves the variable out altogether.
        if (kind != "none")
            environment.insert("VEL_PROBE_THROW", kind);
        // A fresh data folder for each row, so the log holds this one run and can be compared
        // whole.
        QTemporaryDir probeData;
        environment.insert("XDG_DATA_HOME", probeData.path());
        probe.setProcessEnvironment(environment);
        probe.start(probeDir + "/app_startup_probe", {});
        QVERIFY(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        // Counted as well as searched for, so that a failure reported twice is caught too.
        QCOMPARE(out.count("BOX:"), box.isEmpty() ? 0 : 1);
        QVERIFY2(box.isEmpty() || out.contains("BOX: " + box + "\n"), qPrintable(out));
        // The result is 0 for the normal run and 1 for each failed start.
        QVERIFY2(out.contains(kind == "none" ? "RESULT: 0" : "RESULT: 1"), qPrintable(out));
        QCOMPARE(LogLines(LogFolder(probeData.path())), log);
    }

    // Each map opens again with the camera it was left with.
    void aMapOpensWithTheCameraItWasLeftWith()
    {
        QTemporaryDir dir;
        DocumentManager& docs = *theApp.GetDocManager();
        messages.answer = IDNO; // "save changes?"
        const QString a = dir.filePath("a.velMap"), b = dir.filePath("b.velMap");
        // Both maps have the same content, so a difference in the camera can come only from what
        // was remembered for each.
        for (const QString& path : {a, b})
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(OneCrate);
        }
        QVERIFY(docs.OpenDocumentFile(a));
        vel::game::ICamera* camera = theApp.m_pWorld->GetCamera();
        // Starts from the current placement and changes four fields, so the rest keeps values the
        // camera already had.
        vel::game::ICamera::Placement left = camera->GetPlacement();
        left.mode = 3;
        left.target[0] = 12.5f;
        left.distance = 77;
        left.yaw = 1.25f;
        camera->SetPlacement(left);
        QVERIFY(docs.OpenDocumentFile(b)); // leaving a keeps its camera
        // Map b must not take over a's camera. If it did, finding the values again after reopening
        // a would prove nothing.
        QCOMPARE(camera->GetPlacement().target[0] == 12.5f, false);
        QVERIFY(docs.OpenDocumentFile(a));
        const vel::game::ICamera::Placement back = camera->GetPlacement();
        QCOMPARE(back.mode, 3);
        QCOMPARE(back.target[0], 12.5f);
        QCOMPARE(back.distance, 77.0f);
        QCOMPARE(back.yaw, 1.25f);
        // The camera belongs to the world the tests share, so the mode is set back for those that
        // follow.
        camera->SetCameraMode(0);
    }

    // A long open shows its progress and can be cancelled: the map that was
    // open stays, with its name and its history.
    void aLongOpenShowsProgressAndCancelKeepsTheMap()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath("big.velMap");
        QProcess velmap;
        // Has the command line tool write a map of 300000 objects, big enough for the open to last
        // until the progress dialog appears.
        velmap.start(QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "../../bin/velmap",
                     {"generate", "--objects", "300000", big});
        QVERIFY(velmap.waitForFinished(120000));
        QCOMPARE(velmap.exitCode(), 0);
        CMapEditorDoc* doc = theApp.GetDocument();
        const int objects = CountObjects();
        const QString name = doc->GetPathName();
        // Brings the history up to date before its steps are counted, here and after the cancelled
        // open, so the two counts can be compared.
        doc->SyncHistory();
        const int steps = doc->GetUndoStack()->count();
        int shownValue = -1;
        QTimer watch;
        watch.setInterval(20);
        // Runs inside OnOpenDocument, whenever that lets events through. It looks for the dialog
        // every 20 ms, and the test on shownValue, which starts at -1, makes it cancel once.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = theApp.GetMainWnd()->findChild<QProgressDialog*>("open-progress");
            if (progress && progress->isVisible() && shownValue < 0)
            {
                shownValue = progress->value();
                progress->cancel();
            }
        });
        watch.start();
        QVERIFY(!doc->OnOpenDocument(big));
        watch.stop();
        // A value still at -1 means that the watch never saw a visible dialog, so the open was not
        // ended by this cancel.
        QVERIFY2(shownValue >= 0, "the progress never showed");
        QCOMPARE(CountObjects(), objects);
        QCOMPARE(doc->GetPathName(), name);
        doc->SyncHistory();
        QCOMPARE(doc->GetUndoStack()->count(), steps);
        // Cancelling is the user's choice and not a failure, so no box may name the file.
        QVERIFY(messages.boxes.isEmpty() || !messages.boxes.last().contains("big.velMap"));
    }

    // The map named at start is read on another thread while the window
    // is built; a broken one is reported as any open is, and the editor
    // starts with an empty map.
    // A pipe in place of the settings file would hold the start before any
    // window: it is passed over, and the editor starts and ends as usual.
    void aPipeForTheSettingsFileIsPassedOver()
    {
        QTemporaryDir config, data;
        QVERIFY(QDir(config.path()).mkpath("Velmor Map Editor"));
        const QByteArray fifo = QFile::encodeName(config.filePath("Velmor Map Editor/MapEditor.conf"));
        // Nobody opens the pipe for writing, so an ordinary blocking open for reading would wait
        // without end. That is the hang this test guards against.
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        environment.insert("XDG_DATA_HOME", data.path());
        probe.setProcessEnvironment(environment);
        probe.start(QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "probe/app_startup_probe", {});
        // Kept in a variable so that a hanging probe is killed before QVERIFY leaves the function.
        const bool ended = probe.waitForFinished(60000);
        if (!ended)
            probe.kill();
        QVERIFY(ended);
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(out.contains("RESULT: 0"), qPrintable(out));
        // Exactly one line may say so: the file is noticed, and noticed once.
        QVERIFY(LogLines(LogFolder(data.path())).filter("not a regular file").size() == 1);
    }

    void aBrokenMapNamedAtStartIsReportedAndTheEditorStartsEmpty()
    {
        QTemporaryDir dir;
        const QString broken = dir.filePath("broken.velMap");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"format\": \"velMap\",\n \"version\": x}\n");
        file.close();
        const QString probeDir = QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "probe";
        QProcess probe;
        probe.start(probeDir + "/app_startup_probe", {broken});
        QVERIFY(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(out.contains("broken.velMap: line 2"), qPrintable(out));
        QVERIFY2(!out.contains("Save changes"), qPrintable(out)); // the empty map is unchanged
        QVERIFY2(out.contains("RESULT: 0"), qPrintable(out));
    }
};

QString AppTest::startMap;

// The order matters: the message service, the start map, the environment and the settings path
// must all be in place before InitInstance, which reads them. Returns 2 when the map cannot be
// written and 3 when the editor does not start, else the result of the tests.
int main(int argc, char** argv)
{
    SetMessageService(&messages);
    QTemporaryDir dir;
    AppTest::startMap = dir.filePath("start.velMap");
    QFile map(AppTest::startMap);
    if (!map.open(QIODevice::WriteOnly) || map.write(OneCrate) < 0)
        return 2;
    // Flushes the map to disk before the editor reads it.
    map.close();

    // Settings and data (autosave backups, the log) of this run only. A log
    // that older editors left beside the program goes, so that the test
    // sees whether this one writes there.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    QFile::remove(QString::fromStdString(zep::GetModuleDirectoryUtf8()) + "appLog.txt");
    QFile::remove(QDir::current().filePath("appLog.txt"));
    qputenv("QT_QTESTLIB_RUNNING", "1"); // before the editor's threads start: see RunEditorTests
    // setPath below applies to the INI format, so a plain QSettings() has to use that format to
    // land in the temporary folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    // These buffers are locals of main, so the argument pointers stay valid until after
    // ExitInstance.
    QByteArray mapArg = AppTest::startMap.toUtf8();
    char name[] = "app_tests";
    // The editor gets an argument list of its own with the map in it; the real command line goes
    // to Qt Test, which reads its options there.
    char* appArgv[] = {name, mapArg.data(), nullptr};
    int appArgc = 2;
    if (!theApp.InitInstance(appArgc, appArgv))
        return 3;
    AppTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // Called while dir still exists: the temporary folder, with the log and settings in it, is
    // deleted when main returns.
    theApp.ExitInstance();
    return result;
}

#include "AppTest.moc"
