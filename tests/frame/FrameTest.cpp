// The main frame, the active-pane protocol and the 3D view, with the real
// engine drawing into a real window (Xvfb).
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QMainWindow>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QWindow>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/LibraryFolders.h"
#include "app/MapEditorView.h"
#include "app/MessageService.h"
#include "engine/Engine.h"
#include "engine/Properties.h"
#include "frame/CommandIds.h"
#include "frame/CustomToolBar.h"
#include "frame/CustomizeDialog.h"
#include "frame/MainFrame.h"
#include "frame/OptionsDialog.h"
#include "frame/OutputWnd.h"
#include "frame/PropertiesWnd.h"
#include "frame/StatusInfo.h"
#include "frame/ViewPane.h"
#include "panes/EditorPanes.h"
#include "platform/VirtualKeys.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

namespace
{

RecordingMessages messages;
// An entry reads "class:1" for an activated pane and "file:0" for a deactivated one.
QStringList calls; // what the recording panes heard, in order

// An editing pane that writes down every SetEditActive call.
class RecordingPane : public CViewPane, public PlacementFlags
{
public:
    RecordingPane(const QString& caption, const QString& name, QWidget* parent) : CViewPane(caption, parent), m_name(name)
    {
        // Gives the pane a control that can take the keyboard focus, which the test of the active
        // pane relies on.
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name + "-edit");
        setWidget(edit);
    }
    void SetEditActive(bool active) override
    {
        // The base class does its work first, so an entry appears only once that call has
        // returned.
        CViewPane::SetEditActive(active);
        calls << QStringLiteral("%1:%2").arg(m_name).arg(active ? 1 : 0);
    }
    QString m_name;
};

CMainFrame::PaneSet RecordingPanes(CMainFrame* frame)
{
    CMainFrame::PaneSet panes;
    auto* classView = new RecordingPane("Class View", "class", frame);
    panes.classView = classView;
    // The class view also serves as the placement pane. That is why the tests look for the
    // placement flags on it and expect the mode buttons to deactivate it.
    panes.placement = classView;
    panes.fileView = new RecordingPane("File View", "file", frame);
    panes.traceView = new RecordingPane("Trace View", "trace", frame);
    // Output and properties are the real panes. They write nothing to `calls`, so the expected
    // lists name three panes.
    panes.output = new COutputWnd(frame);
    panes.properties = new CPropertiesWnd(frame->Context(), frame);
    return panes;
}

// Stands in for the 3D view: a native window inside a container, as the
// view is.
QWidget* PlainView(CMainFrame* frame)
{
    // The container widget takes over the new window, so no separate cleanup is needed here.
    return QWidget::createWindowContainer(new QWindow, frame);
}

CMapEditorView* View()
{
    return Frame()->GetMapView();
}

vel::edit::IMap& Map()
{
    return *theApp.m_pWorld->GetEdit()->GetMap();
}

// Runs the frame's idle work: command states and a frame of the engine.
void Idle()
{
    // Pending events are handled after the idle pass, so that whatever the pass posts has also
    // arrived when this returns.
    theApp.OnIdle(0);
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs these slots in the order they are declared, all on one frame, one world and one set
// of settings. The layout test therefore needs its place near the start and the test that destroys
// the view has to stay last. The tests in between put back the modes, settings and toolbars that
// later ones depend on.
class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and empties just the recordings. The map, the selection and the active
    // pane carry over from the test before.
    void init()
    {
        calls.clear();
        messages.boxes.clear();
    }

    // Idle passes go on while frames change and stop once one draws
    // nothing, so an editor left alone does not wake up; a change starts
    // them again.
    void idlePassesStopWhenNothingChanges()
    {
        QTRY_VERIFY(theApp.m_pWorld->GetFrameCount() > 0); // the 3D view is up
        long count = 0;
        // The bound keeps a regression from hanging the test: if five passes all ask for more, the
        // check below fails instead.
        while (count < 5 && theApp.OnIdle(count))
            ++count;
        QVERIFY2(count < 5, "the passes never stopped");
        const unsigned long long frames = theApp.m_pWorld->GetFrameCount();
        // A further pass must both ask for no more and draw nothing, hence the comparison of the
        // frame counter.
        QVERIFY(!theApp.OnIdle(count + 1));
        QCOMPARE(theApp.m_pWorld->GetFrameCount(), frames);
        theApp.m_pWorld->GetCamera()->SetCameraMode(3); // the top camera: a new frame
        // The camera change costs exactly one drawn frame; the pass after it is quiet again.
        QVERIFY(theApp.OnIdle(count + 2));
        QCOMPARE(theApp.m_pWorld->GetFrameCount(), frames + 1);
        QVERIFY(!theApp.OnIdle(count + 3));
        theApp.m_pWorld->GetCamera()->SetCameraMode(0);
    }

    // First: the layout as a first start makes it.
    void panesAreDockedTabbedAndMarked()
    {
        CMainFrame* frame = Frame();
        QDockWidget* fileView = frame->findChild<QDockWidget*>("pane-file-view");
        QDockWidget* traceView = frame->findChild<QDockWidget*>("pane-trace-view");
        const QList<QDockWidget*> tabs = frame->tabifiedDockWidgets(fileView);
        // Qt leaves the asked dock widget out of this list, so two neighbours mean a group of
        // three tabs.
        QCOMPARE(tabs.size(), 2);
        QVERIFY(tabs.contains(traceView));
        QCOMPARE(frame->dockWidgetArea(fileView), Qt::LeftDockWidgetArea);
        QCOMPARE(frame->dockWidgetArea(frame->findChild<QDockWidget*>("pane-output")), Qt::BottomDockWidgetArea);
        QCOMPARE(frame->dockWidgetArea(frame->findChild<QDockWidget*>("pane-properties")), Qt::RightDockWidgetArea);
        QVERIFY(!traceView->testAttribute(Qt::WA_SetWindowIcon));
        for (const char* name : {"pane-class-view", "pane-file-view", "pane-output", "pane-properties"})
            QVERIFY2(frame->findChild<QDockWidget*>(name)->testAttribute(Qt::WA_SetWindowIcon), name);
        // The tabs of the left group: the trace view in front, only it without an icon.
        QTabBar* tabBar = nullptr;
        // The tab bar of a dock group is found by its three tabs, since QMainWindow offers no
        // direct access to it.
        for (QTabBar* bar : frame->findChildren<QTabBar*>())
            if (bar->count() == 3)
                tabBar = bar;
        QVERIFY(tabBar);
        QCOMPARE(tabBar->tabText(tabBar->currentIndex()), QStringLiteral("Trace View"));
        // Compares two conditions for every tab: the icon is missing exactly when the tab is the
        // trace view's.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tabBar->tabIcon(i).isNull(), tabBar->tabText(i) == "Trace View");
        QCOMPARE(frame->findChild<QToolBar*>("toolbar-edit")->windowTitle(), QStringLiteral("Edit map"));
        QCOMPARE(frame->findChild<QToolBar*>("toolbar-standard")->windowTitle(), QStringLiteral("Standard"));
        for (const char* indicator : {"CAP", "NUM", "SCRL"})
            QVERIFY(frame->statusBar()->findChild<QLabel*>(indicator));
    }

    void activePaneChangesCallEveryPaneInListOrder()
    {
        CMainFrame* frame = Frame();
        auto* classView = dynamic_cast<CViewPane*>(frame->findChild<QDockWidget*>("pane-class-view"));
        auto* fileView = dynamic_cast<CViewPane*>(frame->findChild<QDockWidget*>("pane-file-view"));
        auto* traceView = dynamic_cast<CViewPane*>(frame->findChild<QDockWidget*>("pane-trace-view"));
        // Starts from a known active pane. If the file view were active already, focusing it would
        // be no change and nothing would be recorded.
        frame->SetActivePane(classView);
        calls.clear();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        // Focus into the file view's control makes it active.
        fileView->raise();
        QTRY_VERIFY(fileView->widget()->isVisible());
        fileView->widget()->setFocus();
        // Focus changes arrive through the event loop, so this waits. The class view is listed
        // first because it comes first in the pane list, not because it was the active one.
        QTRY_COMPARE(calls, (QStringList{"class:0", "file:1", "trace:0"}));
        QCOMPARE(frame->GetActivePane(), fileView);
        calls.clear();
        frame->SetActivePane(fileView);
        QCOMPARE(calls, QStringList{}); // the active pane again: nobody is called
        // With the trace view active before, the expected order class, file, trace shows that the
        // newly active pane can be called before the old one is switched off.
        frame->SetActivePane(traceView);
        calls.clear();
        frame->SetActivePane(classView);
        QCOMPARE(calls, (QStringList{"class:1", "file:0", "trace:0"}));
        // Ending the active pane leaves none active; the frame does not fall back to another pane.
        classView->EndEditActive();
        QCOMPARE(frame->GetActivePane(), nullptr);
        calls.clear();
        fileView->EndEditActive(); // not active: nothing changes
        QCOMPARE(calls, QStringList{});
    }

    void modeButtonsFormARadioGroupAndEndThePlacementPane()
    {
        CMainFrame* frame = Frame();
        Idle();
        // Collects every checked mode button, so one comparison shows both that the right one is
        // on and that no second one is.
        auto checked = [&] {
            QList<UINT> on;
            for (UINT id : {cmd::ToolNone, cmd::ToolMove, cmd::ToolRotate, cmd::ToolScale})
                if (frame->Command(id)->isChecked())
                    on << id;
            return on;
        };
        QCOMPARE(checked(), QList<UINT>{cmd::ToolNone});
        auto* classView = dynamic_cast<CViewPane*>(frame->findChild<QDockWidget*>("pane-class-view"));
        // The placement pane has to be active first, otherwise the null pane after the trigger
        // would prove nothing.
        frame->SetActivePane(classView);
        frame->Command(cmd::ToolMove)->trigger();
        QCOMPARE(frame->GetActivePane(), nullptr);
        // The Move button stands for manipulator mode 2.
        QCOMPARE(theApp.m_pWorld->GetEdit()->GetManipulator()->GetMode(), 2);
        QCOMPARE(checked(), QList<UINT>{cmd::ToolMove});
        // Mode 1 (placement): no mode button is checked.
        theApp.m_pWorld->GetEdit()->GetManipulator()->SetMode(1);
        Idle();
        QCOMPARE(checked(), QList<UINT>{});
        // Puts the manipulator back to no tool, as the following tests click in the view and must
        // not meet a gizmo.
        frame->Command(cmd::ToolNone)->trigger();
    }

    void switchesFollowTheModelNotTheButton()
    {
        CMainFrame* frame = Frame();
        // A cast across to the second base class of the recording pane. It works because the
        // object really is a RecordingPane.
        auto* flags = dynamic_cast<PlacementFlags*>(frame->findChild<QDockWidget*>("pane-class-view"));
        QAction* randomAngle = frame->Command(cmd::ToolRandomAngle);
        randomAngle->trigger();
        // The flag in the pane and the mark on the action are checked together, since the action
        // has to repeat the state of the model.
        QVERIFY(flags->m_bRandomAngle);
        QVERIFY(randomAngle->isChecked());
        randomAngle->trigger();
        QVERIFY(!flags->m_bRandomAngle);
        QVERIFY(!randomAngle->isChecked());

        QAction* cube = frame->Command(cmd::ToolCube);
        cube->trigger();
        QVERIFY(Map().GetCubeOption());
        QVERIFY(cube->isChecked());
        Map().SetCubeOption(false); // changed behind the button's back
        // The model was changed directly, so the button shows the old state until an idle pass
        // asks the model again.
        Idle();
        QVERIFY(!cube->isChecked());
        vel::edit::IManipulator& manipulator = *theApp.m_pWorld->GetEdit()->GetManipulator();
        frame->Command(cmd::ToolMagnet)->trigger();
        QVERIFY(manipulator.GetMagnetOption());
        manipulator.SetMagnetOption(false);
        Idle();
        QVERIFY(!frame->Command(cmd::ToolMagnet)->isChecked());

        frame->Command(cmd::ToolIsometric)->trigger();
        QCOMPARE(theApp.m_pWorld->GetCamera()->GetCameraMode(), 4);
        QVERIFY(frame->Command(cmd::ToolIsometric)->isChecked());
        QVERIFY(!frame->Command(cmd::ToolPerspective)->isChecked());
        // Returns to the perspective camera. Later tests pick objects at fixed places in the
        // window and depend on this view.
        frame->Command(cmd::ToolPerspective)->trigger();
    }

    void aUserToolbarHasItsCustomizeButton()
    {
        CustomToolBar* bar = Frame()->OnToolbarCreateNew("Mine");
        // The button is reached through its action, and the cast confirms that the toolbar shows
        // it as a tool button able to hold a menu.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->CustomizeButton()));
        QVERIFY(button && button->menu());
        QCOMPARE(button->menu()->actions().value(0)->text(), QStringLiteral("Customize..."));
        Frame()->DeleteUserToolbar(bar);
    }

    void clicksSelectWhatIsDrawnAndDeleteRemovesIt()
    {
        Map().NewMap();
        ObjHandle<vel::edit::IMapObject> house =
            Map().CreateObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Buildings/House"));
        QWindow* window = View()->RenderWindow();
        const POINT centre{window->width() / 2, window->height() / 2};
        // Confirms that the house covers the centre of the window before any click relies on it.
        QVERIFY(vel::IsSameObject(Map().PickObject(&centre), house));
        CMapEditorDoc* doc = View()->GetDocument();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(centre.x, centre.y));
        QTRY_VERIFY(vel::IsSameObject(doc->GetSelection(), house));
        // Right clicks and releases never select.
        QTest::mouseClick(window, Qt::RightButton, {}, QPoint(5, 5));
        // The corner at (5, 5) is empty ground, as the left click there shows further down. A
        // right click on it must still leave the selection alone.
        QVERIFY(vel::IsSameObject(doc->GetSelection(), house));

        View()->HandleKey(VK_DELETE, 1); // releasing Delete deletes nothing
        QVERIFY(doc->GetSelection());
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
        // The same corner with the left button does clear the selection, so the house has to be
        // clicked again before Delete is tried.
        QTRY_VERIFY(!doc->GetSelection());
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(centre.x, centre.y));
        QTRY_VERIFY(doc->GetSelection());
        // The key press goes to the render window itself, which is asked to become active first.
        window->requestActivate();
        QTest::keyClick(window, Qt::Key_Delete);
        QTRY_VERIFY(!doc->GetSelection());
        // Losing the selection is not enough; nothing may be left to pick where the house stood.
        QVERIFY(!Map().PickObject(&centre));
    }

    // A gizmo drag in the real view is one step; Ctrl+Z puts the object
    // back, and the Edit menu and the History pane name the step.
    void aDragIsOneStepThatCtrlZUndoes()
    {
        CMainFrame* frame = Frame();
        CMapEditorDoc* doc = View()->GetDocument();
        // Starts with an empty map and an empty history, so the creation of the house and the drag
        // are the steps that matter.
        doc->OnNewDocument();
        ObjHandle<vel::edit::IMapObject> house =
            doc->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Buildings/House"));
        QWindow* window = View()->RenderWindow();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() / 2));
        QTRY_VERIFY(vel::IsSameObject(doc->GetSelection(), house));
        frame->Command(cmd::ToolMove)->trigger();
        Idle();
        // A point on the gizmo: the engine takes a press there.
        QPoint grab(-1, -1);
        // Searches a square of 120 pixels around the centre in steps of 2. The test on `grab` in
        // both loop conditions ends the search at the first hit.
        for (int y = window->height() / 2 - 60; y < window->height() / 2 + 60 && grab.x() < 0; y += 2)
            for (int x = window->width() / 2 - 60; x < window->width() / 2 + 60 && grab.x() < 0; x += 2)
            {
                const POINT p{x, y};
                if (theApp.m_pWorld->GetView()->MouseButton(0, 0, &p, false, false))
                {
                    grab = QPoint(x, y);
                    // The press that found the gizmo may have begun a drag. Escape and a release
                    // end it before the step count and the position are read, so the probing does
                    // not distort them.
                    theApp.m_pWorld->GetView()->Key(VK_ESCAPE, 0, 0);
                    theApp.m_pWorld->GetView()->MouseButton(0, 1, &p, false, false);
                }
            }
        QVERIFY(grab.x() >= 0);
        Idle();
        const int stepsBefore = doc->GetUndoStack()->count();
        const plat::Vector3 before = house->GetPosition();
        QTest::mousePress(window, Qt::LeftButton, {}, grab);
        // Ten moves of (6, 3) pixels add up to (60, 30), where the button is released. Many mouse
        // moves must still give a single undo step.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(window, grab + QPoint(6 * i, 3 * i));
        QTest::mouseRelease(window, Qt::LeftButton, {}, grab + QPoint(60, 30));
        QTRY_VERIFY(house->GetPosition() != before);
        Idle();
        QCOMPARE(doc->GetUndoStack()->count(), stepsBefore + 1);
        QAction* undo = frame->Command(cmd::EditUndo);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("&Undo Move"));
        QVERIFY(frame->Command(cmd::EditRedo)->text().startsWith("&Redo"));
        QVERIFY(!frame->Command(cmd::EditRedo)->isEnabled());
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(house->GetPosition(), before);
        QCOMPARE(frame->Command(cmd::EditRedo)->text(), QStringLiteral("&Redo Move"));
        // Undo puts back the position without dropping the selection.
        QVERIFY(vel::IsSameObject(doc->GetSelection(), house));
        // The History pane lists the steps; clicking the last one redoes it.
        auto* steps = frame->findChild<QUndoView*>("history-steps");
        QVERIFY(steps);
        // The first row of a QUndoView is the state before any step, so step n is in row n. With
        // stepsBefore steps made earlier, the drag is in row stepsBefore + 1.
        QCOMPARE(steps->model()->index(stepsBefore + 1, 0).data().toString(), QStringLiteral("Move"));
        // Choosing a row moves the undo stack to that state, which here means redoing the move.
        steps->setCurrentIndex(steps->model()->index(stepsBefore + 1, 0));
        QTRY_VERIFY(house->GetPosition() != before);
        frame->Command(cmd::ToolNone)->trigger();
        // Ctrl+Z while a step is open (mid-drag) changes nothing, and the
        // Edit menu stays in step with the engine.
        const int index = doc->GetUndoStack()->index();
        doc->BeginStep();
        // Calls the stack directly while a step is open. The engine refuses the undo, so the
        // stack's index has to return to where it was.
        doc->GetUndoStack()->undo();
        doc->EndStep();
        Idle();
        QTRY_COMPARE(doc->GetUndoStack()->index(), index);
        QVERIFY(house->GetPosition() != before);
        // New starts an empty history, under the map as opened.
        doc->OnNewDocument();
        QCOMPARE(doc->GetUndoStack()->count(), 0);
        QVERIFY(!frame->Command(cmd::EditUndo)->isEnabled());
        // Row 0 shows what the history starts from: "New map" here, and the file name once a saved
        // map has been opened.
        QCOMPARE(steps->model()->index(0, 0).data().toString(), QStringLiteral("New map"));
        QTemporaryDir dir;
        const QString saved = dir.filePath("yard.velMap");
        QVERIFY(doc->OnSaveDocument(saved));
        QVERIFY(doc->OnOpenDocument(saved));
        QCOMPARE(steps->model()->index(0, 0).data().toString(), QStringLiteral("yard.velMap"));
    }

    // Edit > Preferences keeps the autosave interval and the undo steps.
    void thePreferencesKeepAutosaveAndUndoSettings()
    {
        CMainFrame* frame = Frame();
        frame->Command(cmd::EditPreferences)->trigger();
        auto* dialog = frame->findChild<OptionsDialog*>("OptionsDialog");
        QVERIFY(dialog);
        // No settings are stored at this point, so these are the defaults: one minute and 1000
        // steps.
        QCOMPARE(dialog->AutosaveMinutes()->value(), 1);
        QCOMPARE(dialog->UndoSteps()->value(), 1000);
        dialog->AutosaveMinutes()->setValue(0);
        dialog->UndoSteps()->setValue(2);
        // Apply both stores the values and passes them to the open document, which is why the
        // limit holds below without a restart.
        dialog->Apply();
        dialog->close();
        QCOMPARE(QSettings().value("Autosave/minutes").toInt(), 0);
        QCOMPARE(QSettings().value("History/limit").toInt(), 2);
        CMapEditorDoc* doc = View()->GetDocument();
        doc->OnNewDocument();
        ObjHandle<vel::edit::IMapObject> crate =
            doc->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
        for (int i = 1; i <= 4; ++i)
            crate->SetPosition({static_cast<float>(i), 0, 0});
        doc->AnnounceChanges(); // as the 3D view does after handing the engine input
        // Four position changes were made with a limit of 2, so just the last two steps can still
        // be undone.
        QCOMPARE(doc->GetUndoStack()->count(), 2);
        QSettings().remove("Autosave");
        QSettings().remove("History");
        // Removing the keys affects what is read from the settings later. The open document keeps
        // its limit of 2 until it is told otherwise.
        doc->SetHistoryLimit(1000);
        doc->OnNewDocument();
    }

    // Edit > Preferences chooses the definitions file of the built-in
    // kinds: its defaults show at once, a file that cannot be used is
    // refused in the dialog with nothing changed, and a later start reads
    // the kept file.
    void thePreferencesChooseTheBuiltInKindsDefinitions()
    {
        QTemporaryDir folder;
        const auto write = [&](const char* name, const char* text) {
            // The file is a local object, so its text is flushed and the file closed when the
            // lambda returns, before the dialog reads it.
            QFile file(folder.filePath(QString::fromLatin1(name)));
            file.open(QIODevice::WriteOnly);
            file.write(text);
            return file.fileName();
        };
        // Gives crates one whole-number property, health, with the default 100.
        const QString good = write("kinds.json", "{\"format\": \"velProperties\", \"kinds\": "
                                                 "{\"Props/Crate\": {\"health\": [\"int\", 100]}}}");
        // This is valid JSON with a number where the properties of the kind belong. The refusal
        // must come from the content and so has to name the kind.
        const QString bad = write("broken.json", "{\"format\": \"velProperties\", \"kinds\": {\"Props/Crate\": 3}}");
        CMainFrame* frame = Frame();
        CMapEditorDoc* doc = View()->GetDocument();
        doc->OnNewDocument();
        const ObjHandle<vel::edit::IMapObject> crate =
            doc->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
        // Packs three answers into one string: whether the property exists, its value, and whether
        // that value is the default. An untouched crate gives "100 (default)", one without the
        // property gives "none".
        const auto health = [&] {
            for (const vel::edit::PropertyInfo& p : doc->GetObjectProperties(crate->GetId()))
                if (p.name == "health")
                    return QString::fromStdString(p.value) + (p.isDefault ? " (default)" : "");
            return QStringLiteral("none");
        };
        const auto apply = [&](const QString& file) {
            frame->Command(cmd::EditPreferences)->trigger();
            auto* dialog = frame->findChild<OptionsDialog*>("OptionsDialog");
            dialog->KindDefinitionsFile()->setText(file);
            const bool taken = dialog->Apply();
            // Visibility is asked relative to the dialog, so the answer does not depend on whether
            // the dialog itself is on the screen.
            const QString problem = dialog->Problem()->isVisibleTo(dialog) ? dialog->Problem()->text() : QString();
            dialog->close();
            // Deleted at once and not left to the event loop, so that the next findChild cannot
            // return this old dialog.
            delete dialog;
            return taken ? QStringLiteral("taken") : problem;
        };
        QCOMPARE(apply(good), QStringLiteral("taken"));
        QCOMPARE(health(), QStringLiteral("100 (default)"));
        QCOMPARE(QSettings().value("Library/kindProperties").toString(), good);

        const QString refused = apply(bad);
        QVERIFY2(refused.startsWith(bad + ": ") && refused.contains("Props/Crate"), qPrintable(refused));
        // After the refusal the crate still has the property from the good file and the settings
        // still name that file, so neither was touched.
        QCOMPARE(health(), QStringLiteral("100 (default)"));
        QCOMPARE(QSettings().value("Library/kindProperties").toString(), good);
        QVERIFY(apply(folder.filePath("missing.json")).endsWith("missing.json: cannot be read"));

        // The next start: another world, the kept file.
        vel::game::IWorld* again = vel::CreateWorld({nullptr, 320, 200, false}, false);
        again->Initialize();
        // Hands the new world the definitions file kept in the settings, as a start of the program
        // would.
        theApp.GetLibraryFolders()->ApplyKindDefinitions(again);
        ObjHandle<vel::edit::IMapObject> other =
            again->GetEdit()->GetMap()->CreateObject(FindLibraryObject(*again->GetEdit()->GetLibrary(), "Props/Crate"));
        QCOMPARE(again->GetEdit()->GetMap()->GetProperties()->GetProperties(other->GetId()).size(), std::size_t{1});
        // The handle is emptied before the shutdown, because the object it holds belongs to the
        // world that is about to go.
        other = {};
        again->Shutdown();
        vel::ReleaseWorld(again);

        // An empty path means no definitions file. It is accepted, and the crate that is already
        // in the map loses its property.
        QCOMPARE(apply(QString()), QStringLiteral("taken"));
        QCOMPARE(health(), QStringLiteral("none"));
        QSettings().remove("Library/kindProperties");
        doc->OnNewDocument();
    }

    // Edit > Preferences moves the prefab folder: a folder that cannot be
    // made is refused with nothing changed; another one is made, kept, and
    // the library's trees are told to fill again.
    void thePreferencesMoveThePrefabFolder()
    {
        QTemporaryDir folder;
        LibraryFolders* library = theApp.GetLibraryFolders();
        const QString before = library->PrefabFolder();
        int fills = 0;
        // The connection is kept because the lambda refers to the local counter and must be cut
        // before this function returns.
        const QMetaObject::Connection counting =
            QObject::connect(library, &LibraryFolders::LibraryChanged, [&fills] { ++fills; });
        const auto apply = [&](const QString& path) {
            Frame()->Command(cmd::EditPreferences)->trigger();
            auto* dialog = Frame()->findChild<OptionsDialog*>("OptionsDialog");
            // The dialog shows the path with the platform's separators while the library uses
            // forward slashes, so the text is converted before comparing.
            if (QDir::fromNativeSeparators(dialog->PrefabFolder()->text()) != library->PrefabFolder())
                return QStringLiteral("the dialog shows another folder");
            dialog->PrefabFolder()->setText(path);
            const bool taken = dialog->Apply();
            const QString problem = dialog->Problem()->isVisibleTo(dialog) ? dialog->Problem()->text() : QString();
            delete dialog;
            return taken ? QStringLiteral("taken") : problem;
        };
        const QString blocked = folder.filePath(QStringLiteral("file"));
        // A path that runs through a plain file cannot be created as a folder, whatever rights the
        // user has.
        QFile(blocked).open(QIODevice::WriteOnly); // a file where the folder would be
        QVERIFY(apply(blocked + QStringLiteral("/prefabs")).endsWith(QStringLiteral("the prefab folder cannot be made there")));
        QCOMPARE(library->PrefabFolder(), before);
        QCOMPARE(fills, 0);

        // Neither "project" nor "prefabs" exists yet, so the missing parent has to be made too.
        const QString team = folder.filePath(QStringLiteral("project/prefabs"));
        QCOMPARE(apply(team), QStringLiteral("taken"));
        QVERIFY(QDir(team).exists());
        QCOMPARE(library->PrefabFolder(), team);
        // The refused folder sent no signal and the accepted one sent exactly one.
        QCOMPARE(fills, 1);
        QObject::disconnect(counting);
        QString why;
        // Later tests and the library itself go back to the former folder; the temporary one
        // vanishes with `folder`.
        QVERIFY(library->SetPrefabFolder(before, why));
    }

    // The magnet's step: [ and ] in the window and the edit toolbar's own
    // buttons halve and double it within 0.125 to 64; the status bar shows
    // it, a move snaps to it, and the settings keep it.
    void theGridStepChangesWithItsKeysAndButtons()
    {
        CMainFrame* frame = Frame();
        vel::edit::IManipulator* manipulator = theApp.m_pWorld->GetEdit()->GetManipulator();
        QCOMPARE(manipulator->GetGridStep(), 1.0f);
        frame->activateWindow();
        // The bracket keys are shortcuts of the window, so it has to be active before they are
        // sent.
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_BracketRight);
        QCOMPARE(manipulator->GetGridStep(), 2.0f);
        auto* bar = frame->findChild<QToolBar*>("toolbar-edit");
        auto* smaller = qobject_cast<QToolButton*>(bar->widgetForAction(frame->Command(cmd::ViewGridSmaller)));
        QVERIFY(smaller && smaller->isVisible());
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(smaller, Qt::LeftButton);
        QCOMPARE(manipulator->GetGridStep(), 0.125f); // 2 halved four times, then no finer
        theApp.OnIdle(0);
        QCOMPARE(frame->Status()->GridText(), QStringLiteral("Grid 0.125"));
        QCOMPARE(QSettings().value("View/gridStep").toFloat(), 0.125f);
        // From 0.125 nine doublings reach 64 (0.125 x 512). The remaining three presses check that
        // the step stays there.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(frame, Qt::Key_BracketRight);
        QCOMPARE(manipulator->GetGridStep(), 64.0f);
        theApp.OnIdle(0);
        QCOMPARE(frame->Status()->GridText(), QStringLiteral("Grid 64"));
        QTest::keyClick(frame, Qt::Key_BracketLeft);
        // One press is enough to leave the upper limit, so the surplus presses before were not
        // remembered.
        QCOMPARE(manipulator->GetGridStep(), 32.0f);
        // The live step and the stored one are reset separately, since setting the manipulator
        // does not clear the settings key.
        manipulator->SetGridStep(1);
        QSettings().remove("View/gridStep");
    }

    void onlySizesAboveOneHundredReachTheEngine()
    {
        Map().NewMap();
        ObjHandle<vel::edit::IMapObject> house =
            Map().CreateObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Buildings/House"));
        const POINT small{50, 50};
        // Each of these two sizes has one side of exactly 100. Both must be ignored, which shows
        // that width and height each have to be above 100.
        View()->OnSize(100, 101);
        View()->OnSize(101, 100);
        // Still the window's size: (50, 50) is far from the house.
        QVERIFY(!Map().PickObject(&small));
        // At 101 by 101 the point (50, 50) is the centre of the picture, where the house is drawn.
        View()->OnSize(101, 101);
        QVERIFY(vel::IsSameObject(Map().PickObject(&small), house));
        // Gives the engine the widget's true size again, so that later clicks hit what is drawn.
        View()->OnSize(View()->width(), View()->height());
    }

    void theCustomizeDialogChangesToolbarsAndShortcuts()
    {
        CMainFrame* frame = Frame();
        frame->OnViewCustomize();
        auto* dialog = frame->findChild<CustomizeDialog*>("CustomizeDialog");
        // The dialog must not be modal, because toolbars and commands are changed while it stays
        // open.
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        CustomToolBar* bar = dialog->NewToolBar("Tools");
        QCOMPARE(frame->ToolBars().back(), bar);
        dialog->AddToToolBar(bar, cmd::ToolCube);
        QCOMPARE(bar->Commands(), std::vector<UINT>{cmd::ToolCube});
        dialog->RenameToolBar(bar, "My tools");
        QCOMPARE(bar->windowTitle(), QStringLiteral("My tools"));
        // The built-in bars keep their names and cannot be deleted.
        CustomToolBar* standard = frame->ToolBars().front();
        dialog->RenameToolBar(standard, "Other");
        dialog->DeleteToolBar(standard);
        QCOMPARE(standard->windowTitle(), QStringLiteral("Standard"));
        // The two built-in bars and "Tools" are still there, so the attempt to delete the standard
        // bar did nothing.
        QCOMPARE(frame->ToolBars().size(), std::size_t{3});
        // A shortcut moves from the command that had it.
        dialog->AssignShortcut(cmd::ToolMagnet, QKeySequence::Save);
        QCOMPARE(frame->Command(cmd::ToolMagnet)->shortcut(), QKeySequence(QKeySequence::Save));
        // A key belongs to one command at a time: giving Ctrl+S to Magnet takes it from Save, and
        // the next call moves it back.
        QVERIFY(frame->Command(cmd::FileSave)->shortcut().isEmpty());
        dialog->AssignShortcut(cmd::FileSave, QKeySequence::Save);
        QVERIFY(frame->Command(cmd::ToolMagnet)->shortcut().isEmpty());
        // The keyboard page lists every command with its keys as they are now.
        const auto keysOf = [&](const QString& command) {
            const QList<QTreeWidgetItem*> rows = dialog->KeyCommands()->findItems(command, Qt::MatchExactly, 0);
            // Column 0 holds the command and column 1 its keys. "(none)" marks a missing row and
            // so differs from the empty text of a command without keys.
            return rows.isEmpty() ? QStringLiteral("(none)") : rows.front()->text(1);
        };
        QCOMPARE(keysOf("Save"), QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
        QCOMPARE(keysOf("Magnet"), QString());
        dialog->AssignShortcut(cmd::ToolMagnet, QKeySequence("Ctrl+M"));
        QCOMPARE(keysOf("Magnet"), QStringLiteral("Ctrl+M"));
        // An empty sequence takes the key away again, leaving Magnet as it was.
        dialog->AssignShortcut(cmd::ToolMagnet, {});
        dialog->DeleteToolBar(bar);
        QCOMPARE(frame->ToolBars().size(), std::size_t{2});
        dialog->close();
        // The closed dialog is destroyed by way of the event loop, so its disappearance has to be
        // waited for.
        QTRY_VERIFY(!frame->findChild<CustomizeDialog*>("CustomizeDialog"));
    }

    void layoutAndUserToolbarsSurviveARestart()
    {
        CMainFrame* frame = Frame();
        CustomToolBar* mine = frame->OnToolbarCreateNew("Mine");
        mine->AddCommand(cmd::ToolMagnet);
        mine->AddCommand(cmd::FileSave);
        QDockWidget* properties = frame->findChild<QDockWidget*>("pane-properties");
        // Moves the pane away from its default side. Found on the left later, it must have come
        // from the saved layout.
        frame->addDockWidget(Qt::LeftDockWidgetArea, properties);
        frame->Command(cmd::ToolCube)->setShortcut(QKeySequence("Ctrl+B"));
        frame->SaveLayout();

        // A second frame built from the same settings stands in for the next start of the program.
        CMainFrame again(theApp, RecordingPanes);
        QCoreApplication::processEvents();
        const auto bars = again.ToolBars();
        QCOMPARE(bars.size(), std::size_t{3});
        QCOMPARE(bars[2]->windowTitle(), QStringLiteral("Mine"));
        // The commands come back in the order they were added, not sorted by number.
        QCOMPARE(bars[2]->Commands(), (std::vector<UINT>{cmd::ToolMagnet, cmd::FileSave}));
        QCOMPARE(again.dockWidgetArea(again.findChild<QDockWidget*>("pane-properties")), Qt::LeftDockWidgetArea);
        QCOMPARE(again.Command(cmd::ToolCube)->shortcut(), QKeySequence("Ctrl+B"));
        // Undoes the changes on the shared frame, since the next tests go on using it.
        frame->addDockWidget(Qt::RightDockWidgetArea, properties);
        frame->DeleteUserToolbar(mine);
    }

    // Without a desktop theme Qt has no key for some standard commands; each
    // gets its usual keys, shown in the menus, and they work.
    void standardCommandsHaveTheirUsualKeys()
    {
        CMainFrame* frame = Frame();
        const std::pair<UINT, const char*> usual[] = {
            {cmd::FileNew, "Ctrl+N"},   {cmd::FileOpen, "Ctrl+O"}, {cmd::FileSave, "Ctrl+S"},
            {cmd::FileSaveAs, "Ctrl+Shift+S"}, {cmd::EditCut, "Ctrl+X"}, {cmd::EditCopy, "Ctrl+C"},
            {cmd::EditPaste, "Ctrl+V"}, {cmd::AppExit, "Ctrl+Q"}};
        // Looks for the usual key among all shortcuts of the command, so extra keys from a desktop
        // theme do no harm.
        for (const auto& [id, keys] : usual)
            QVERIFY2(frame->Command(id)->shortcuts().contains(QKeySequence(keys)), keys);
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        int saveAs = 0;
        // Counts triggers to show that the key press really reaches the action, and is
        // disconnected afterwards because the lambda refers to a local variable.
        auto counting = connect(frame->Command(cmd::FileSaveAs), &QAction::triggered, [&] { ++saveAs; });
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(saveAs, 1);
        disconnect(counting);
        // Settings of an earlier start that stored the empty key keep the usual one.
        QSettings().setValue("MainFrame/shortcuts/" + QString::number(cmd::FileSaveAs), QString());
        // Without the format key the stored shortcuts count as written by an earlier start, where
        // an empty text means "no key known" and not "cleared by the user".
        QSettings().remove("MainFrame/shortcutsFormat");
        CMainFrame again(theApp, RecordingPanes, PlainView);
        QCOMPARE(again.Command(cmd::FileSaveAs)->shortcut(), QKeySequence("Ctrl+Shift+S"));
        // A key the user cleared stays cleared.
        again.Command(cmd::ToolMagnet)->setShortcut(QKeySequence("Ctrl+M"));
        again.Command(cmd::FileSave)->setShortcuts({});
        // SaveLayout writes the shortcuts in the present format, so this time the empty entry for
        // Save is taken as the user's wish.
        again.SaveLayout();
        CMainFrame third(theApp, RecordingPanes, PlainView);
        QVERIFY(third.Command(cmd::FileSave)->shortcuts().isEmpty());
        QCOMPARE(third.Command(cmd::ToolMagnet)->shortcut(), QKeySequence("Ctrl+M"));
        QCOMPARE(third.Command(cmd::FileSaveAs)->shortcut(), QKeySequence("Ctrl+Shift+S"));
        // A standard toolbar kept before Undo and Redo existed gets them.
        QSettings().setValue("MainFrame/toolbarCommands/toolbar-standard",
                             QStringList{QString::number(cmd::FileNew), QString::number(cmd::EditPaste)});
        // Same idea for the toolbars: without its format key the stored list is taken as an old
        // one and completed.
        QSettings().remove("MainFrame/toolbarsFormat");
        CMainFrame older(theApp, RecordingPanes, PlainView);
        // The two kept commands stay in front; a 0 entry and then Undo and Redo are added behind
        // them.
        QCOMPARE(older.ToolBars().front()->Commands(),
                 (std::vector<UINT>{cmd::FileNew, cmd::EditPaste, 0, cmd::EditUndo, cmd::EditRedo}));
        QSettings().remove("MainFrame");
        // Clearing the keys of Save through `again` also cleared them on the main frame, so they
        // are set once more.
        frame->Command(cmd::FileSave)->setShortcut(QKeySequence("Ctrl+S")); // the file commands are shared
    }

    // A saved layout that cannot be read, or that leaves no room for the 3D
    // view, gives way to the default layout.
    void aLayoutThatDoesNotFitFallsBackToTheDefault()
    {
        // Without stored settings the first frame below shows the default layout, whose central
        // area becomes the measure for both rounds.
        QSettings().remove("MainFrame");
        QRect normal;
        {
            CMainFrame fresh(theApp, RecordingPanes, PlainView);
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            QTRY_VERIFY(fresh.IsCentralWidgetUsable());
            normal = fresh.centralWidget()->geometry();
        }
        // The first round replaces the saved state with bytes that cannot be read; the second
        // keeps a readable state that squeezes out the view. Each goes through a different check
        // on loading.
        for (const bool garbage : {true, false})
        {
            {
                CMainFrame squeezed(theApp, RecordingPanes, PlainView);
                squeezed.show();
                QVERIFY(QTest::qWaitForWindowExposed(&squeezed));
                QDockWidget* properties = squeezed.findChild<QDockWidget*>("pane-properties");
                // Asks for the whole window width for the properties pane, which leaves the
                // central area too little room to be usable.
                squeezed.resizeDocks({properties}, {squeezed.width()}, Qt::Horizontal);
                QTRY_VERIFY(!squeezed.IsCentralWidgetUsable());
                // The squeezed frame saves its layout and is destroyed at the end of this block,
                // before the next frame reads the settings.
                squeezed.SaveLayout();
            }
            if (garbage)
                QSettings().setValue("MainFrame/state", QByteArray("not a layout"));
            CMainFrame again(theApp, RecordingPanes, PlainView);
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            QTRY_VERIFY2(again.IsCentralWidgetUsable(), garbage ? "garbage" : "squeezed");
            // A usable central area alone could also be a partly restored layout. Equal geometry
            // shows that the default was taken as a whole.
            QTRY_COMPARE(again.centralWidget()->geometry(), normal);
        }
    }

    // Last: the view goes, and with it the world.
    void destroyingTheViewReleasesTheWorld()
    {
        CMainFrame* frame = Frame();
        // Deleting the widget directly runs the view's destructor at once, so the world pointers
        // can be checked without waiting for events.
        delete frame->centralWidget();
        QCOMPARE(frame->GetMapView(), nullptr);
        QCOMPARE(theApp.m_pWorld, nullptr);
        QCOMPARE(theApp.m_pWorldView, nullptr);
        // The tools are inert without a view.
        frame->Command(cmd::ToolMove)->trigger();
        // With no world left, both the command and the refresh of the button states must return
        // without touching it; a crash here fails the test.
        frame->UpdateCommandStates();
    }
};

int main(int argc, char** argv)
{
    FrameTest test;
    // The frame is built with the recording panes so that `calls` is filled, and the same
    // `messages` object is handed to the harness and cleared in init.
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp, RecordingPanes); }, messages);
}

#include "FrameTest.moc"
