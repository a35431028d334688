// A level designer's session with the real editor and engine on a virtual
// X server, in three processes: edit a map and save it, start again on it,
// and check the saved file with velmap.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolBar>
#include <QWindow>

#include "app/DocumentManager.h"
#include "app/MapEditorView.h"
#include "engine/Engine.h"
#include "foundation/Strings.h"
#include "frame/CommandIds.h"
#include "frame/ModelTree.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"
#include "panes/EditorPanes.h"
#include "panes/FileView.h"
#include "panes/TraceSplitView.h"
#include "panes/TraceView.h"
#include "tests/support/EditorHarness.h"

using namespace vel::edit;

namespace
{

// One executable plays three parts. With VEL_E2E_PHASE unset, main runs the outer test, which
// starts the same executable twice on one map file, first to edit and then to reopen it. The
// editing phase drives tools, panes and the 3D view by simulated input, saves, and leaves the
// values it held in memory beside the map. The outer test compares those with what velmap reads
// from the saved file. The free helpers act on the running editor's globals, so they work only
// inside a phase, and the phases must run in this order.
RecordingMessages messages;

QWindow* View3D()
{
    return Frame()->GetMapView()->RenderWindow();
}

QPoint Centre()
{
    return QPoint(View3D()->width() / 2, View3D()->height() / 2);
}

void Click(const QPoint& at, Qt::KeyboardModifiers keys = {})
{
    QTest::mouseMove(View3D(), at);
    QTest::mouseClick(View3D(), Qt::LeftButton, keys, at);
    theApp.OnIdle(0); // a frame, as the idle loop would draw it
}

// Passes through the midpoint, so the view sees two moves with the button held. A drag by (-40,
// 30) arrives as (-20, 15) and then the full distance.
void Drag(const QPoint& from, const QPoint& to)
{
    QTest::mousePress(View3D(), Qt::LeftButton, {}, from);
    QTest::mouseMove(View3D(), (from + to) / 2);
    QTest::mouseMove(View3D(), to);
    QTest::mouseRelease(View3D(), Qt::LeftButton, {}, to);
}

// Looks two levels deep, folder then entry, by exact text. Gives null when either is absent.
QTreeWidgetItem* Child(QTreeWidget* tree, const QString& folder, const QString& name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* f = tree->topLevelItem(i);
        if (f->text(0) != folder)
            continue;
        for (int j = 0; j < f->childCount(); ++j)
            if (f->child(j)->text(0) == name)
                return f->child(j);
    }
    return nullptr;
}

// Finds the action by the command number kept in its data. With no match nothing is triggered, so
// callers check the result of the command instead.
void Trigger(QToolBar* bar, int id)
{
    for (QAction* a : bar->actions())
        if (a->data().toInt() == id)
            a->trigger();
}

// Collects handles group by group, so the order need not be the order of placement. Callers look
// objects up by name or use only the count.
QList<ObjHandle<IMapObject>> Objects()
{
    QList<ObjHandle<IMapObject>> all;
    for (int g = 0; g < EditorMap().GetGroupCount(); ++g)
        for (auto o = EditorMap().GetFirstObject(g); o; EditorMap().GetNextObject(g, o))
            all << o;
    return all;
}

// An empty handle stands for "no such object" and tests false, which the deletion check relies on.
// Callers that use the result directly need the name to exist.
ObjHandle<IMapObject> Named(const std::string& name)
{
    for (const auto& o : Objects())
        if (o->GetName() == name)
            return o;
    return {};
}

// Widening a float to double is exact, so the outer test can narrow the number to float again
// before comparing.
QJsonArray Vector(std::initializer_list<float> values)
{
    QJsonArray a;
    for (float v : values)
        a << static_cast<double>(v);
    return a;
}

QStringList LogLines(const QString& folder)
{
    QFile file(folder + "/appLog.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Set in main before a phase starts, and absolute, because it is compared with the document's own
// path.
QString mapPath;

} // namespace

// Phase one: the session itself, ending with a save and a quit.
class EditSession : public QObject
{
    Q_OBJECT

private slots:
    // The steps build on one another. Objects are picked later by the pixel they were placed at,
    // so the view must not move in between, and the final counts depend on each earlier addition
    // and deletion.
    void placeMoveRotateDeleteTraceAndSave()
    {
        QCOMPARE(Doc()->GetPathName(), mapPath);
        Frame()->Command(cmd::ToolTop)->trigger();
        // Both random tools are on before the first placement, since the checks on scale and
        // rotation below expect every placed object to have been varied.
        Frame()->Command(cmd::ToolRandomAngle)->trigger();
        Frame()->Command(cmd::ToolRandomSize)->trigger();

        // Five objects of two kinds.
        auto* library = FramePane<CClassView>("pane-class-view");
        library->show();
        library->raise();
        Frame()->SetActivePane(library);
        library->Tree()->setCurrentItem(Child(library->Tree(), "Props", "Crate"));
        const QPoint c = Centre();
        // Pixel offsets from the middle of the view. In a view of 800 by 600 the crates land at
        // (280, 240), (400, 210) and (520, 240), and are numbered in that order.
        const QPoint crates[] = {c + QPoint(-120, -60), c + QPoint(0, -90), c + QPoint(120, -60)};
        for (const QPoint& p : crates)
            Click(p);
        library->Tree()->setCurrentItem(Child(library->Tree(), "Nature", "Bush"));
        const QPoint bushes[] = {c + QPoint(-120, 90), c + QPoint(120, 90)};
        for (const QPoint& p : bushes)
            Click(p);
        Frame()->Command(cmd::ToolNone)->trigger(); // ends the placement
        QCOMPARE(Objects().size(), 5);
        for (const auto& o : Objects())
        {
            const plat::Vector3 s = o->GetScale();
            // One random factor applies to all three axes, hence the exact comparison between
            // them.
            QVERIFY(s.x >= 0.7f && s.x <= 1.3f && s.x == s.y && s.y == s.z);
            QVERIFY(o->GetRotation() != plat::Quaternion{});
        }

        // Move Crate 1 by its centre handle.
        Frame()->Command(cmd::ToolMove)->trigger();
        Click(crates[0]);
        // Checked before dragging, so that a click that missed fails here and not as a puzzling
        // lack of movement.
        QCOMPARE(Doc()->GetSelection()->GetName(), std::string("Crate 1"));
        const plat::Vector3 before = Named("Crate 1")->GetPosition();
        Drag(crates[0], crates[0] + QPoint(-40, 30));
        const plat::Vector3 after = Named("Crate 1")->GetPosition();
        // Sums the change along x and z, so a move along either axis counts. Height is left out.
        QVERIFY(std::abs(after.x - before.x) + std::abs(after.z - before.z) > 1);

        // Rotate Crate 2 on its horizontal ring, a quarter turn.
        Frame()->Command(cmd::ToolRotate)->trigger();
        Click(crates[1]);
        QCOMPARE(Doc()->GetSelection()->GetName(), std::string("Crate 2"));
        const plat::Quaternion turned = Named("Crate 2")->GetRotation();
        // From 90 pixels right of the crate to 90 pixels below it, both on a circle of radius 90
        // around its centre.
        Drag(crates[1] + QPoint(90, 0), crates[1] + QPoint(0, 90));
        QVERIFY(Named("Crate 2")->GetRotation() != turned);

        // Delete Bush 1 in the 3D view and Crate 3 in the object list.
        Frame()->Command(cmd::ToolNone)->trigger();
        Click(bushes[0]);
        QCOMPARE(Doc()->GetSelection()->GetName(), std::string("Bush 1"));
        QTest::keyClick(View3D(), Qt::Key_Delete);
        auto* list = FramePane<CFileView>("pane-file-view");
        list->show();
        list->raise();
        QAbstractItemModel* rows = list->Tree()->model();
        // The search is recursive because objects sit below their folder's row, and exact so that
        // a longer name beginning the same way does not match.
        const QModelIndexList crate3 =
            rows->match(rows->index(0, 0), Qt::DisplayRole, "Crate 3", 1, Qt::MatchRecursive | Qt::MatchExactly);
        QCOMPARE(crate3.size(), 1);
        QCOMPARE(crate3[0].parent().data().toString(), QStringLiteral("Props"));
        list->Tree()->setCurrentIndex(crate3[0]);
        QTest::keyClick(list->Tree(), Qt::Key_Delete);
        // Five placed less two deleted leaves Crate 1, Crate 2 and Bush 2.
        QCOMPARE(Objects().size(), 3);
        QVERIFY(!Named("Bush 1") && !Named("Crate 3"));

        // Three waypoints and a path through the first two.
        auto* traces = FramePane<CTraceView>("pane-trace-view");
        traces->show();
        traces->raise();
        Frame()->SetActivePane(traces);
        // The same command number adds a waypoint here and a path further down. Which one is made
        // depends on the active view of the pane.
        Trigger(traces->ToolBar(), 32782); // waypoint 1, where the camera looks
        CViewTree* wayPoints = traces->WayPointTree();
        wayPoints->setCurrentItem(wayPoints->topLevelItem(0));
        const QPoint wayPoint2 = c + QPoint(-200, 0), wayPoint3 = c + QPoint(200, 0);
        Click(wayPoint2, Qt::ControlModifier);
        Click(wayPoint3, Qt::ControlModifier);
        QCOMPARE(wayPoints->topLevelItemCount(), 3);
        // The cast is unchecked, so each tree must remain a direct child of its split view.
        traces->Frame()->SetActiveView(static_cast<CTraceSplitView*>(traces->PathTree()->parentWidget()));
        Trigger(traces->ToolBar(), 32782); // a path
        // Each change rebuilds the path tree without a selection, so the
        // path is chosen again before the next node.
        traces->PathTree()->setCurrentItem(traces->PathTree()->topLevelItem(0));
        // The centre is where waypoint 1 lies, so this adds it as the first node. The next
        // shift-click adds waypoint 2.
        Click(c, Qt::ShiftModifier);
        traces->PathTree()->setCurrentItem(traces->PathTree()->topLevelItem(0));
        Click(wayPoint2, Qt::ShiftModifier);
        QCOMPARE(traces->PathTree()->topLevelItem(0)->childCount(), 2);

        // Waypoint 1 is used by the path: it cannot go.
        traces->Frame()->SetActiveView(static_cast<CTraceSplitView*>(wayPoints->parentWidget()));
        wayPoints->setCurrentItem(wayPoints->topLevelItem(0));
        QAction* remove = nullptr;
        for (QAction* a : traces->ToolBar()->actions())
            if (a->data().toInt() == 32783)
                remove = a;
        // Queued, so the command runs from the event loop while the next line waits. The whole
        // list is compared, so a box recorded earlier in the session would fail it too.
        QMetaObject::invokeMethod(remove, "trigger", Qt::QueuedConnection);
        QTRY_COMPARE(messages.boxes, QStringList{"It's used by path"});
        QCOMPARE(wayPoints->topLevelItemCount(), 3);

        // Save, note what was saved, quit.
        QVERIFY(theApp.GetDocManager()->OnFileSave());
        // Taken from memory after the save with no edit in between, so these values must equal
        // those in the file.
        QJsonArray objects;
        for (const auto& o : Objects())
        {
            const plat::Vector3 p = o->GetPosition(), s = o->GetScale();
            const plat::Quaternion r = o->GetRotation();
            objects << QJsonObject{{"name", QString::fromStdString(o->GetName())},
                                   {"position", Vector({p.x, p.y, p.z})},
                                   {"rotation", Vector({r.x, r.y, r.z, r.w})},
                                   {"scale", Vector({s.x, s.y, s.z})}};
        }
        QFile expected(QFileInfo(mapPath).dir().filePath("expected.json"));
        QVERIFY(expected.open(QIODevice::WriteOnly));
        expected.write(QJsonDocument(QJsonObject{{"objects", objects}}).toJson());
        expected.close();
        messages.answer = IDNO; // "save changes?" on quitting
        Frame()->close();
        QVERIFY(!Frame()->isVisible());
    }
};

// Phase two: the same map again, then a broken one.
class ReopenSession : public QObject
{
    Q_OBJECT

private slots:
    void theMapComesBackAndABrokenOneIsRefused()
    {
        QCOMPARE(Doc()->GetPathName(), mapPath);
        QCOMPARE(Objects().size(), 3);
        auto* traces = FramePane<CTraceView>("pane-trace-view");
        QCOMPARE(traces->WayPointTree()->topLevelItemCount(), 3);
        QCOMPARE(traces->PathTree()->topLevelItem(0)->childCount(), 2);
        const QString broken = QFileInfo(mapPath).dir().filePath("broken.velMap");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The stray brace is the 13th character of the second line: nine for the quoted key, then
        // colon, space and bracket. The message checked below must name that place.
        file.write("{\"format\": \"velMap\", \"version\": 1,\n\"objects\": [}");
        file.close();
        messages.answer = IDNO;
        QVERIFY(!theApp.GetDocManager()->OpenDocumentFile(broken));
        QVERIFY(messages.boxes.last().contains("broken.velMap: line 2, column 13"));
        // A refused file must leave the open document as it was, both its objects and its path.
        QCOMPARE(Objects().size(), 3);
        QCOMPARE(Doc()->GetPathName(), mapPath);
    }
};

// The outer test: runs both phases and reads the saved map with velmap.
class SessionTest : public QObject
{
    Q_OBJECT

private:
    static QString Self() { return QCoreApplication::applicationFilePath(); }

    // Gives an empty string for exit code 0, otherwise what the child printed, with its error
    // output merged in. The limit is four minutes, and a child still running then is killed when
    // its QProcess is destroyed.
    static QString RunPhase(const QString& phase, const QString& map, const QString& dataHome)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEL_E2E_PHASE", phase);
        // Data (and so the log) in a folder of the phase's own that the
        // outer test reads; the harness gives each phase its own settings.
        env.insert("VEL_TEST_DATA", dataHome);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(Self(), {map});
        if (!child.waitForFinished(240000))
            return "timed out";
        const QString out = QString::fromUtf8(child.readAll());
        return child.exitCode() == 0 ? QString() : out;
    }

private slots:
    void aWholeSession()
    {
        QTemporaryDir dir;
        const QString map = dir.filePath("session.velMap");
        QFile start(map);
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.write("{\"format\": \"velMap\", \"version\": 1, \"objects\": [], \"waypoints\": [], \"paths\": []}\n");
        start.close();
        const auto logFolder = [&](const QString& phase) {
            return dir.filePath("data-" + phase) + "/Velmor Map Editor/MapEditor";
        };

        QString failure = RunPhase("edit", map, dir.filePath("data-edit"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QStringList log = LogLines(logFolder("edit"));
        // The first and last lines together show that the log covers the phase from start to
        // orderly exit.
        QCOMPARE(log.first(), QStringLiteral("Init..."));
        QCOMPARE(log.last(), QStringLiteral("Exit"));
        QVERIFY(log.contains("Error: It's used by path"));

        failure = RunPhase("reopen", map, dir.filePath("data-reopen"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        log = LogLines(logFolder("reopen"));
        QCOMPARE(log.first(), QStringLiteral("Init..."));
        QCOMPARE(log.last(), QStringLiteral("Exit"));

        // The file, read by velmap: every object with its transform, the traces.
        QProcess velmap;
        // Found relative to the test itself: from /build/tests/e2e this leads to
        // /build/bin/velmap.
        velmap.start(QCoreApplication::applicationDirPath() + "/../../bin/velmap", {"info", "--json", map});
        QVERIFY(velmap.waitForFinished(60000));
        QCOMPARE(velmap.exitCode(), 0);
        const QJsonObject info = QJsonDocument::fromJson(velmap.readAllStandardOutput()).object();
        QFile expectedFile(dir.filePath("expected.json"));
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const QJsonArray expected = QJsonDocument::fromJson(expectedFile.readAll()).object()["objects"].toArray();
        const QJsonArray saved = info["objects"].toArray();
        QCOMPARE(saved.size(), 3);
        QCOMPARE(expected.size(), 3);
        // Matched by name, as the two lists may differ in order. Values are compared as floats,
        // the precision the editor holds them in.
        for (const QJsonValue& e : expected)
        {
            const QJsonObject want = e.toObject();
            bool found = false;
            for (const QJsonValue& s : saved)
            {
                const QJsonObject got = s.toObject();
                if (got["name"] != want["name"])
                    continue;
                found = true;
                for (const char* field : {"position", "rotation", "scale"})
                    for (int i = 0; i < want[field].toArray().size(); ++i)
                        QCOMPARE(static_cast<float>(got[field].toArray()[i].toDouble()),
                                 static_cast<float>(want[field].toArray()[i].toDouble()));
            }
            QVERIFY2(found, qPrintable(want["name"].toString()));
        }
        QCOMPARE(info["waypoints"].toArray().size(), 3);
        QCOMPARE(info["paths"].toArray().size(), 1);
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        QCOMPARE(info["paths"].toArray()[0].toObject()["nodes"].toArray(), (QJsonArray{1, 2}));
        QCOMPARE(info["groups"].toObject()["Props"].toInt(), 2);
        QCOMPARE(info["groups"].toObject()["Nature"].toInt(), 1);
    }
};

// Chooses the part to play from the environment. A phase needs the map path as its first argument,
// which RunPhase passes.
int main(int argc, char** argv)
{
    const QByteArray phase = qgetenv("VEL_E2E_PHASE");
    if (phase.isEmpty())
    {
        QCoreApplication application(argc, argv);
        SessionTest test;
        return QTest::qExec(&test, 1, argv);
    }
    mapPath = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // Qt Test would take the map path for the name of a test function, so it gets the program name
    // alone.
    char* testArgv[] = {argv[0], nullptr};
    if (phase == "edit")
    {
        EditSession session;
        return RunEditorTests(session, 1, testArgv, [] { return CreateEditorFrame(theApp); }, messages, {mapPath});
    }
    // Reached for any phase name other than "edit".
    ReopenSession session;
    return RunEditorTests(session, 1, testArgv, [] { return CreateEditorFrame(theApp); }, messages, {mapPath});
}

#include "SessionTest.moc"
