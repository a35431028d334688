// Placing precisely in the real editor: nudges by key, Align, Distribute
// and Drop to Surface from the Edit menu's commands, the placement switches
// on the edit toolbar, and the status bar's measures.
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/MainFrame.h"
#include "frame/StatusInfo.h"
#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

namespace
{

RecordingMessages messages;

ObjHandle<vel::edit::IMapObject> Crate(float x, float y, float z)
{
    ObjHandle<vel::edit::IMapObject> crate =
        Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
    crate->SetPosition({x, y, z});
    return crate;
}

void Idle()
{
    theApp.OnIdle(0);
    QCoreApplication::processEvents();
}

QString UndoText()
{
    return Frame()->Command(cmd::EditUndo)->text();
}

} // namespace

class ArrangeTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(ResetActiveEditor(messages));
    }

    // Alt+arrows move the selection one grid step along the level axis
    // nearest the view's right or forward, Alt+Page Up/Down up and down.
    // Each press is a step; a held key's repeats join its first press.
    void altArrowsNudgeAndAHeldKeyIsOneStep()
    {
        CMainFrame* frame = Frame();
        const ObjHandle<vel::edit::IMapObject> crate = Crate(0, 0, 0);
        Doc()->SetSelection(crate);
        plat::Vector3 right{}, forward{};
        theApp.m_pWorld->GetCamera()->GetGroundAxes(right, forward);
        QCOMPARE(right.y, 0.0f);
        QCOMPARE(std::abs(right.x) + std::abs(right.z), 1.0f);
        QCOMPARE(right.x * forward.x + right.z * forward.z, 0.0f);
        const int before = Doc()->GetUndoStack()->count();
        QTest::keyClick(frame, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(frame, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(frame, Qt::Key_PageUp, Qt::AltModifier);
        QCOMPARE(crate->GetPosition().x, 2 * right.x);
        QCOMPARE(crate->GetPosition().z, 2 * right.z);
        QCOMPARE(crate->GetPosition().y, 1.0f);
        Idle();
        QCOMPARE(Doc()->GetUndoStack()->count(), before + 3);
        QCOMPARE(UndoText(), QStringLiteral("&Undo Nudge"));

        // Held: one press, then the keyboard's repeats, at a quarter step.
        theApp.m_pWorld->GetEdit()->GetManipulator()->SetGridStep(0.25f);
        QTest::simulateEvent(frame, true, Qt::Key_Up, Qt::AltModifier, QString(), false);
        for (int i = 0; i < 7; ++i)
            QTest::simulateEvent(frame, true, Qt::Key_Up, Qt::AltModifier, QString(), true);
        QTest::simulateEvent(frame, false, Qt::Key_Up, Qt::AltModifier, QString(), false);
        QCOMPARE(crate->GetPosition().x, 2 * right.x + 2 * forward.x);
        QCOMPARE(crate->GetPosition().z, 2 * right.z + 2 * forward.z);
        Idle();
        QCOMPARE(Doc()->GetUndoStack()->count(), before + 4);
        QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(crate->GetPosition().x, 2 * right.x);
        theApp.m_pWorld->GetEdit()->GetManipulator()->SetGridStep(1);

        // Nothing selected: nothing moves, and the status bar says why.
        Doc()->SetSelection({});
        QTest::keyClick(frame, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(frame->statusBar()->currentMessage(), QStringLiteral("Nothing is selected to nudge"));
    }

    // The Edit menu's Align, Distribute and Drop to Surface (End) are one
    // step each, named for what they did, and greyed with too few objects.
    void alignDistributeAndDropAreOneStepEach()
    {
        CMainFrame* frame = Frame();
        const ObjHandle<vel::edit::IMapObject> a = Crate(0, 0, 0), b = Crate(4, 3, 1), c = Crate(10, 6, 2);
        Doc()->SetSelection(b);
        Idle();
        QAction* alignMinX = frame->Command(cmd::EditAlignFirst);
        QVERIFY(!alignMinX->isEnabled());
        QVERIFY(frame->Command(cmd::EditDropToSurface)->isEnabled());
        Doc()->SetSelectedIds({a->GetId(), b->GetId(), c->GetId()}, a->GetId());
        Idle();
        QVERIFY(alignMinX->isEnabled());
        QVERIFY(frame->Command(cmd::EditDistributeFirst)->isEnabled());

        alignMinX->trigger();
        QCOMPARE(b->GetPosition().x, 0.0f);
        QCOMPARE(c->GetPosition().x, 0.0f);
        Idle();
        QCOMPARE(UndoText(), QStringLiteral("&Undo Align Min X"));
        frame->Command(cmd::EditDistributeFirst + 1)->trigger(); // on Y: centres 0.5, 3.5, 6.5 already even
        QCOMPARE(frame->statusBar()->currentMessage(),
                 QStringLiteral("Nothing moved: the objects are lined up already, or locked"));
        c->SetPosition({0, 9, 2});
        frame->Command(cmd::EditDistributeFirst + 1)->trigger();
        QCOMPARE(b->GetPosition().y, 4.5f);
        QTest::keyClick(frame, Qt::Key_End);
        QCOMPARE(b->GetPosition().y, 0.0f);
        QCOMPARE(c->GetPosition().y, 0.0f);
        Idle();
        QCOMPARE(UndoText(), QStringLiteral("&Undo Drop to Surface"));
        QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(b->GetPosition().y, 4.5f);
        QCOMPARE(c->GetPosition().y, 9.0f);
    }

    // The edit toolbar's own buttons switch surfaces, the normal and local
    // axes (X too); the settings keep them for the next start.
    void theSwitchesAreOnTheEditBarAndKept()
    {
        CMainFrame* frame = Frame();
        vel::edit::IManipulator* gizmo = theApp.m_pWorld->GetEdit()->GetManipulator();
        QVERIFY(gizmo->GetSurfaceOption());
        QVERIFY(!gizmo->GetAlignToNormalOption());
        QVERIFY(!gizmo->GetLocalAxesOption());
        auto* bar = frame->findChild<QToolBar*>("toolbar-edit");
        const auto button = [&](UINT id) { return qobject_cast<QToolButton*>(bar->widgetForAction(frame->Command(id))); };
        for (UINT id : {cmd::ToolSurfaces, cmd::ToolAlignToNormal, cmd::ToolLocalAxes})
        {
            QVERIFY(button(id) && button(id)->isVisible());
            QTest::mouseClick(button(id), Qt::LeftButton);
        }
        QVERIFY(!gizmo->GetSurfaceOption());
        QVERIFY(gizmo->GetAlignToNormalOption());
        QVERIFY(gizmo->GetLocalAxesOption());
        QVERIFY(frame->Command(cmd::ToolAlignToNormal)->isChecked());
        QCOMPARE(QSettings().value("View/surfaces").toBool(), false);
        QCOMPARE(QSettings().value("View/alignToNormal").toBool(), true);
        QTest::keyClick(frame, Qt::Key_X);
        QVERIFY(!gizmo->GetLocalAxesOption());
        QVERIFY(!frame->Command(cmd::ToolLocalAxes)->isChecked());
        QCOMPARE(QSettings().value("View/localAxes").toBool(), false);
        QTest::mouseClick(button(cmd::ToolSurfaces), Qt::LeftButton);
        QTest::mouseClick(button(cmd::ToolAlignToNormal), Qt::LeftButton);
        QVERIFY(gizmo->GetSurfaceOption());
        QVERIFY(!gizmo->GetAlignToNormalOption());
    }

    // Two selected objects: their distance; a move being dragged: how far.
    void theStatusBarMeasures()
    {
        const ObjHandle<vel::edit::IMapObject> a = Crate(0, 0, 0), b = Crate(3, 0, 4);
        Doc()->SetSelectedIds({a->GetId(), b->GetId()}, a->GetId());
        Idle();
        QCOMPARE(Frame()->Status()->MeasureText(), QStringLiteral("Distance 5.00"));
        Doc()->SetSelection(a);
        Idle();
        QCOMPARE(Frame()->Status()->MeasureText(), QString());
    }
};

int main(int argc, char** argv)
{
    ArrangeTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "ArrangeTest.moc"
