// The trace pane: trees, selections, editing commands and 3D-view clicks.
#include <QFile>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "engine/Engine.h"
#include "foundation/Log.h"
#include "foundation/Strings.h"
#include "frame/ViewTree.h"
#include "panes/EditorPanes.h"
#include "panes/TraceSplitView.h"
#include "panes/TraceView.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

// One recorder serves the whole program: main hands it to the harness, init passes it to every
// reset, and the deletion test reads the texts of the message boxes from it.
RecordingMessages messages;

CTraceView* Pane()
{
    return FramePane<CTraceView>("pane-trace-view");
}

// Dereferences the map's trace without a check, so a map with a trace must be there before a test
// calls it.
ITrace& Trace()
{
    return *EditorMap().GetTrace();
}

// Flattens two levels of the tree in display order and indents children by two spaces, so one
// comparison covers text, order and nesting. A path with two nodes gives "path 1", "  node 1", "
// node 2". Anything deeper is ignored.
QStringList Labels(QTreeWidget* tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
    {
        labels << tree->topLevelItem(i)->text(0);
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            labels << "  " + tree->topLevelItem(i)->child(j)->text(0);
    }
    return labels;
}

// Opens a map with these waypoints and paths.
void OpenTraces(const char* wayPoints, const char* paths)
{
    // The directory and the map file are deleted when this function returns, so the tests
    // afterwards work on the loaded document alone.
    QTemporaryDir dir;
    QFile file(dir.filePath("traces.velMap"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Both arguments are comma-separated JSON objects without the outer brackets, which the
    // template supplies. An empty string gives an empty list.
    file.write(QStringLiteral("{\"format\": \"velMap\", \"version\": 1, \"objects\": [], \"waypoints\": [%1],\n"
                              "\"paths\": [%2]}\n")
                   .arg(QLatin1String(wayPoints), QLatin1String(paths))
                   .toUtf8());
    // Closing flushes the buffered text to disk; the document opens the file by name and would
    // otherwise risk reading it incomplete.
    file.close();
    QVERIFY(Doc()->OnOpenDocument(file.fileName()));
}

// Three waypoints and a path through the first two.
void MakeTraces()
{
    // Waypoint 3 belongs to no path on purpose: it can be deleted at once, while 1 and 2 are
    // refused as long as the path uses them.
    OpenTraces("{\"number\": 1, \"position\": [0, 0, 0]}, {\"number\": 2, \"position\": [30, 0, 0]},\n"
               "{\"number\": 3, \"position\": [60, 0, 0]}",
               "{\"nodes\": [1, 2]}");
}

// Toolbar commands go to the active view of the pane's frame, so a test picks their target here.
// The cast relies on each tree being a direct child of its split view.
void ActivateTree(CViewTree* tree)
{
    Pane()->Frame()->SetActiveView(static_cast<CTraceSplitView*>(tree->parentWidget()));
}

// Runs a command through the toolbar action that carries its id, as a button press would.
// trigger() calls the connected slots directly, so results can be checked on the next line. An id
// that no action carries does nothing and reports nothing.
void Trigger(int id)
{
    for (QAction* a : Pane()->ToolBar()->actions())
        if (a->data().toInt() == id)
            a->trigger();
}

// Reads the whole log file anew on each call and drops blank lines, so the last element is the
// latest line written. A file that can't be opened gives an empty list, on which last() must not
// be called.
QStringList LogLines()
{
    QFile file(QString::fromStdString(zep::appLog.FileName()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Each private slot is a test that Qt Test runs in the order of declaration. They all work on the
// same application, pane and document accessors, so a test must build its own map and not count on
// what an earlier one left.
class TraceViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test. Tests switch the active tree, and the toolbar commands
    // depend on it, so every test starts with the waypoint tree active.
    void init()
    {
        ResetEditor(messages);
        ActivateTree(Pane()->WayPointTree());
    }

    void treesListWayPointsPathsAndNodes()
    {
        QCOMPARE(Pane()->WayPointTree()->topLevelItemCount(), 0);
        QCOMPARE(Pane()->PathTree()->topLevelItemCount(), 0);
        MakeTraces();
        QCOMPARE(Labels(Pane()->WayPointTree()), (QStringList{"wp 1", "wp 2", "wp 3"}));
        QCOMPARE(Labels(Pane()->PathTree()), (QStringList{"path 1", "  node 1", "  node 2"}));
        // Rebinding the same document refills nothing.
        QTreeWidgetItem* first = Pane()->WayPointTree()->topLevelItem(0);
        Pane()->SetDocument(Doc());
        // The labels would be equal after a refill too; only the same item pointer shows that the
        // old items were kept.
        QCOMPARE(Pane()->WayPointTree()->topLevelItem(0), first);
    }

    void pathAndNodeItemsSetTheEngineEditPathAndNode()
    {
        MakeTraces();
        CViewTree* paths = Pane()->PathTree();
        paths->setCurrentItem(paths->topLevelItem(0));
        QVERIFY(vel::IsSameObject(Trace().GetEditPath(), Trace().GetFirstPath()));
        // Selecting a path sets only the edit path; the edit node stays empty until one of the
        // path's children is selected.
        QVERIFY(!Trace().GetEditNode());
        paths->setCurrentItem(paths->topLevelItem(0)->child(1));
        QVERIFY(Trace().GetEditNode());
        paths->setCurrentItem(nullptr);
        QVERIFY(!Trace().GetEditNode());
        QVERIFY(!Trace().GetEditPath());
        // Path and node selections live in the engine's edit path and edit node. The document's
        // own two selections belong to waypoints and map objects and stay empty here.
        QVERIFY(!Doc()->GetTraceSelection());
        QVERIFY(!Doc()->GetSelection());
    }

    void theSelectedWayPointIsTheTraceSelectionUntilUnbinding()
    {
        MakeTraces();
        CViewTree* wayPoints = Pane()->WayPointTree();
        wayPoints->setCurrentItem(wayPoints->topLevelItem(1));
        // The item data is a pointer to the handle kept for that item. The cast fits items of the
        // waypoint tree only, since the path tree lists other kinds of object.
        QVERIFY(vel::IsSameObject(Doc()->GetTraceSelection(), *static_cast<ObjHandle<IWayPoint>*>(CViewTree::ItemData(wayPoints->topLevelItem(1)))));
        // Delete in a trace tree deletes nothing.
        QTest::keyClick(wayPoints, Qt::Key_Delete);
        QCOMPARE(wayPoints->topLevelItemCount(), 3);
        Pane()->SetDocument(nullptr);
        QVERIFY(!Doc()->GetTraceSelection());
        QCOMPARE(wayPoints->topLevelItemCount(), 0);
        Pane()->SetDocument(Doc());
        QCOMPARE(wayPoints->topLevelItemCount(), 3);
        // Rebinding fills the tree from the document again but does not bring back the selection
        // that unbinding cleared.
        QCOMPARE(wayPoints->currentItem(), nullptr);
    }

    void controlEventsAddSelectAndRebuild()
    {
        MakeTraces();
        CTraceView::PathControlEvent event(Pane());
        ObjHandle<IWayPoint> second = Trace().GetFirstWayPoint();
        // Moves the handle forward in place, so it now refers to waypoint 2 and no longer to the
        // first one.
        Trace().GetNextWayPoint(second);
        event.OnWayPointAdded(second); // listed already: a second item, the first one selected
        QCOMPARE(Labels(Pane()->WayPointTree()), (QStringList{"wp 1", "wp 2", "wp 3", "wp 2"}));
        QCOMPARE(Pane()->WayPointTree()->currentItem(), Pane()->WayPointTree()->topLevelItem(1));
        Pane()->PathTree()->setCurrentItem(Pane()->PathTree()->topLevelItem(0)->child(1));
        event.OnPathsChanged();
        QCOMPARE(Labels(Pane()->PathTree()), (QStringList{"path 1", "  node 1", "  node 2"}));
        // The selected node is selected again in the new tree.
        QCOMPARE(Pane()->PathTree()->currentItem(), Pane()->PathTree()->topLevelItem(0)->child(1));
        // Clearing the current item also clears the edit node, so selecting the item again after
        // the rebuild has to set it once more.
        QVERIFY(Trace().GetEditNode());
        // Unbound: nothing happens.
        Pane()->SetDocument(nullptr);
        event.OnWayPointAdded(second);
        QCOMPARE(Pane()->WayPointTree()->topLevelItemCount(), 0);
        Pane()->SetDocument(Doc());
        // Map objects do not concern the trace trees.
        Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
        // Rebinding refilled the tree from the document, which dropped the duplicate "wp 2". The
        // count of 3 therefore shows both that and that the crate got no item.
        QCOMPARE(Pane()->WayPointTree()->topLevelItemCount(), 3);
    }

    void theActiveTreeIsMarkedAndTakesTheCommands()
    {
        CViewTree* paths = Pane()->PathTree();
        auto* lower = static_cast<CTraceSplitView*>(paths->parentWidget());
        // The tree leaves a margin of 3 pixels on each side of its split view. The active mark is
        // painted there, which is why the checks below look at pixel (1, 1).
        QCOMPARE(paths->geometry(), lower->rect().adjusted(3, 3, -3, -3));
        Trigger(32782);
        QCOMPARE(Labels(Pane()->WayPointTree()), QStringList{"wp 1"});
        QCOMPARE(Pane()->WayPointTree()->currentItem(), nullptr);
        ObjHandle<IWayPoint> w = Trace().GetFirstWayPoint();
        QCOMPARE(w->GetParameter(), 7.0f);
        // A click into the lower tree makes its view the active one.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), paths->viewport()->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The press goes straight to the viewport and is handled before sendEvent returns. No
        // release follows, so the press alone must activate the view.
        QCoreApplication::sendEvent(paths->viewport(), &press);
        QCOMPARE(Pane()->Frame()->GetActiveView(), lower);
        const QImage picture = lower->grab().toImage();
        QCOMPARE(picture.pixelColor(1, 1), lower->palette().color(QPalette::Highlight));
        const QImage upper = Pane()->WayPointTree()->parentWidget()->grab().toImage();
        QVERIFY(upper.pixelColor(1, 1) != lower->palette().color(QPalette::Highlight));
        // The same command id as before now makes a path, because the lower view is active; the
        // waypoint list must not grow.
        Trigger(32782);
        QCOMPARE(Labels(paths), QStringList{"path 1"});
        QCOMPARE(Labels(Pane()->WayPointTree()), QStringList{"wp 1"});
    }

    void deletingWayPointsPathsAndNodes()
    {
        MakeTraces();
        CViewTree* wayPoints = Pane()->WayPointTree();
        Trigger(32783); // nothing selected: nothing happens
        QCOMPARE(wayPoints->topLevelItemCount(), 3);
        wayPoints->setCurrentItem(wayPoints->topLevelItem(2));
        Trigger(32783);
        QCOMPARE(Labels(wayPoints), (QStringList{"wp 1", "wp 2"}));

        // A used waypoint: the error reaches the application, nothing changes.
        wayPoints->setCurrentItem(wayPoints->topLevelItem(0));
        QAction* remove = nullptr;
        for (QAction* a : Pane()->ToolBar()->actions())
            if (a->data().toInt() == 32783)
                remove = a;
        // The queued call runs from the event loop, which QTRY_COMPARE keeps turning while it
        // waits. The error is thus raised under the application's own handling and not inside a
        // direct call from the test.
        QMetaObject::invokeMethod(remove, "trigger", Qt::QueuedConnection);
        QTRY_COMPARE(messages.boxes, QStringList{"It's used by path"});
        QCOMPARE(LogLines().last(), QStringLiteral("Error: It's used by path"));
        QCOMPARE(Labels(wayPoints), (QStringList{"wp 1", "wp 2"}));
        QCOMPARE(wayPoints->currentItem(), wayPoints->topLevelItem(0));

        CViewTree* paths = Pane()->PathTree();
        ActivateTree(paths);
        paths->setCurrentItem(paths->topLevelItem(0)->child(0));
        Trigger(32783);
        // A node is labelled with the number of its waypoint, not its place in the path, so the
        // one left is still "node 2".
        QCOMPARE(Labels(paths), (QStringList{"path 1", "  node 2"}));
        int nodes = 0;
        ObjHandle<IPath> path = Trace().GetFirstPath();
        for (auto n = path->GetFirstNode(); n; path->GetNextNode(n))
            ++nodes;
        // Counts in the engine as well, since a tree that merely dropped its item would pass the
        // label check: two nodes less one leaves 1.
        QCOMPARE(nodes, 1);
        paths->setCurrentItem(paths->topLevelItem(0));
        Trigger(32783);
        QCOMPARE(paths->topLevelItemCount(), 0);
        QVERIFY(!Trace().GetFirstPath());
        // The last waypoint of its tree: the selection goes before the item.
        ActivateTree(wayPoints);
        // With the path gone, waypoints 1 and 2 are no longer in use, so the deletion refused
        // earlier now succeeds.
        wayPoints->setCurrentItem(wayPoints->topLevelItem(1));
        Trigger(32783);
        wayPoints->setCurrentItem(wayPoints->topLevelItem(0));
        Trigger(32783);
        QCOMPARE(wayPoints->topLevelItemCount(), 0);
        QVERIFY(!Doc()->GetTraceSelection());
    }

    // As a user does it: a click into the lower tree, then on the pane's own
    // "new item" button; the path tree stays active and gets the path.
    void theToolbarActsOnTheTreeClickedLast()
    {
        MakeTraces();
        Frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        Pane()->raise();
        // The click positions below come from the layout of the tree, so it has to be on screen
        // first.
        QTRY_VERIFY(Pane()->PathTree()->isVisible());
        CViewTree* paths = Pane()->PathTree();
        // visualItemRect gives viewport coordinates, so the click must go to the viewport and not
        // to the tree widget.
        QTest::mouseClick(paths->viewport(), Qt::LeftButton, {}, paths->visualItemRect(paths->topLevelItem(0)).center());
        QCOMPARE(Pane()->Frame()->GetActiveView(), paths->parentWidget());
        QWidget* newButton = nullptr;
        for (QAction* a : Pane()->ToolBar()->actions())
            if (a->data().toInt() == 32782)
                newButton = Pane()->ToolBar()->widgetForAction(a);
        QVERIFY(newButton);
        QTest::mouseClick(newButton, Qt::LeftButton);
        // Pressing the button must not make another view active, or the new item would land in the
        // wrong tree.
        QCOMPARE(Pane()->Frame()->GetActiveView(), paths->parentWidget());
        QCOMPARE(Labels(paths), (QStringList{"path 1", "  node 1", "  node 2", "path 2"}));
        QCOMPARE(Pane()->WayPointTree()->topLevelItemCount(), 3);
        // And back: a click into the waypoints, then the button makes a waypoint.
        CViewTree* wayPoints = Pane()->WayPointTree();
        QTest::mouseClick(wayPoints->viewport(), Qt::LeftButton, {},
                          wayPoints->visualItemRect(wayPoints->topLevelItem(0)).center());
        QTest::mouseClick(newButton, Qt::LeftButton);
        QCOMPARE(wayPoints->topLevelItemCount(), 4);
        QCOMPARE(paths->topLevelItemCount(), 2);
    }

    // Shift+click on a waypoint in the 3D view adds a node to the selected
    // path: the tree shows it at once, with the new node selected; changes
    // made by other means show after the next idle pass, selection kept.
    void everyTraceChangeShowsInTheTrees()
    {
        // Waypoint numbers 1 and 5 differ from their list places, so the node labels show that
        // numbers are used. Paths are labelled by place.
        OpenTraces("{\"number\": 1, \"position\": [0, 0, 0]}, {\"number\": 5, \"position\": [300, 0, 300]}",
                   "{\"nodes\": [5]}, {\"nodes\": [5, 1]}");
        CViewTree* paths = Pane()->PathTree();
        QCOMPARE(Labels(paths), (QStringList{"path 1", "  node 5", "path 2", "  node 5", "  node 1"}));
        Frame()->SetActivePane(Pane());
        paths->setCurrentItem(paths->topLevelItem(0)->child(0));
        QWindow* window = Frame()->GetMapView()->RenderWindow();
        // The camera frames the map; waypoint 1 is where it projects.
        const CPoint centre = [&] {
            // Tries every second pixel, row by row, and returns the first that picks waypoint 1.
            // That point lies at the upper edge of its pick area; (-1, -1) means it was not found.
            for (int y = 0; y < window->height(); y += 2)
                for (int x = 0; x < window->width(); x += 2)
                {
                    const CPoint p(x, y);
                    const ObjHandle<ITraceItem> hit = Trace().PickTraceItem(&p);
                    auto w = HandleCast<IWayPoint>(hit);
                    if (w && w->GetNumber() == 1)
                        return p;
                }
            return CPoint(-1, -1);
        }();
        QVERIFY(centre.x >= 0);
        // The fourth argument is Shift and the fifth is Ctrl; compare the Ctrl + click in the next
        // test. The selected node belongs to path 1, so that path gets the new node and path 2
        // stays as it was.
        Frame()->GetMapView()->HandleMouseButton(0, 0, centre, true, false);
        Frame()->GetMapView()->HandleMouseButton(0, 1, centre, true, false);
        theApp.OnIdle(0);
        QCOMPARE(Labels(paths), (QStringList{"path 1", "  node 5", "  node 1", "path 2", "  node 5", "  node 1"}));
        QCOMPARE(paths->currentItem(), paths->topLevelItem(0)->child(1));
        // A path deleted behind the pane's back: the labels follow.
        ObjHandle<IPath> first = Trace().GetFirstPath();
        // Path 2 is selected and path 1 deleted. The survivor moves from row 1 to row 0 and is
        // relabelled "path 1", and the selection must follow the object, not the row.
        paths->setCurrentItem(paths->topLevelItem(1));
        Doc()->DeletePath(first);
        QCOMPARE(Labels(paths), (QStringList{"path 1", "  node 5", "  node 1"}));
        QCOMPARE(paths->currentItem(), paths->topLevelItem(0));
        Frame()->SetActivePane(nullptr);
    }

    void whileActiveClicksInTheViewPickWayPoints()
    {
        Trace().AddWayPoint(); // where the camera looks: the middle of the view
        // The waypoint was added directly to the trace, so the trees are filled by hand before
        // they are used.
        Pane()->FillTrees();
        Pane()->PathTree()->setCurrentItem(nullptr);
        Frame()->SetActivePane(Pane());
        QVERIFY(Trace().GetTraceEditing());
        QWindow* window = Frame()->GetMapView()->RenderWindow();
        const CPoint centre(window->width() / 2, window->height() / 2);
        QVERIFY(Trace().PickTraceItem(&centre));
        // The return value tells whether the pane took the click. A button other than 0 is
        // refused, and so is button 0 with the second argument true.
        QVERIFY(!Pane()->OnMapMouseButton(1, false, centre));
        QVERIFY(!Pane()->OnMapMouseButton(0, true, centre));
        QVERIFY(Pane()->OnMapMouseButton(0, false, centre));
        QCOMPARE(Pane()->WayPointTree()->currentItem(), Pane()->WayPointTree()->topLevelItem(0));
        QVERIFY(Doc()->GetTraceSelection());
        // A click that hits no waypoint is not taken, yet it still clears the selection in the
        // tree and in the document.
        QVERIFY(!Pane()->OnMapMouseButton(0, false, CPoint(2, 2)));
        QCOMPARE(Pane()->WayPointTree()->currentItem(), nullptr);
        QVERIFY(!Doc()->GetTraceSelection());

        // Ctrl + click with a waypoint selected: the engine adds a waypoint and
        // reports it through the selected waypoint's control; the tree lists
        // and selects it.
        Pane()->WayPointTree()->setCurrentItem(Pane()->WayPointTree()->topLevelItem(0));
        Frame()->GetMapView()->HandleMouseButton(0, 0, CPoint(window->width() / 2, window->height() - 20), false, true);
        QCOMPARE(Pane()->WayPointTree()->topLevelItemCount(), 2);
        QCOMPARE(Pane()->WayPointTree()->currentItem(), Pane()->WayPointTree()->topLevelItem(1));

        // Another pane: trace editing off, selections cleared.
        Frame()->SetActivePane(FramePane<CViewPane>("pane-file-view"));
        QVERIFY(!Trace().GetTraceEditing());
        QCOMPARE(Pane()->WayPointTree()->currentItem(), nullptr);
        QVERIFY(!Doc()->GetTraceSelection());
    }
};

// The frame is passed as a function for the harness to call, since Qt widgets can only be created
// once the application object exists.
int main(int argc, char** argv)
{
    TraceViewTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "TraceViewTest.moc"
