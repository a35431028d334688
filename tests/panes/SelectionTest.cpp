// Many objects at once in the real editor: the selection rules of the 3D
// view and the object list, the clipboard, and undo of each action.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "engine/Assemblies.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/CustomPropertyBar.h"
#include "frame/GridProperty.h"
#include "frame/PropertiesWnd.h"
#include "frame/PropertyGrid.h"
#include "frame/ModelTree.h"
#include "frame/StatusInfo.h"
#include "panes/EditorPanes.h"
#include "panes/FileView.h"
#include "panes/MapObjectListModel.h"
#include "platform/VirtualKeys.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

RecordingMessages messages;

ObjHandle<IMapObject> Place(const std::string& key, float x, float z)
{
    ObjHandle<IMapObject> o = Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), key));
    o->SetPosition({x, 0, z});
    return o;
}

CMapEditorView* View()
{
    return Frame()->GetMapView();
}

// A point of the view where `object` is picked.
CPoint PointOn(const ObjHandle<IMapObject>& object)
{
    QWindow* window = View()->RenderWindow();
    for (int y = 2; y < window->height(); y += 3)
        for (int x = 2; x < window->width(); x += 3)
            if (vel::IsSameObject(Doc()->PickMapObject(CPoint(x, y)), object))
                return CPoint(x, y);
    return CPoint(-1, -1);
}

void Click(const CPoint& at, bool shift = false, bool ctrl = false)
{
    View()->HandleMouseButton(0, 0, at, shift, ctrl);
    View()->HandleMouseButton(0, 1, at, shift, ctrl);
}

std::vector<unsigned> Ids(std::initializer_list<ObjHandle<IMapObject>> objects)
{
    std::vector<unsigned> ids;
    for (const auto& o : objects)
        ids.push_back(o->GetId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

int ListedSelected()
{
    auto* list = FramePane<CFileView>("pane-file-view");
    int n = 0;
    for (const QModelIndex& index : list->Tree()->selectionModel()->selectedIndexes())
        n += list->Model()->ObjectAt(index) ? 1 : 0;
    return n;
}

} // namespace

class SelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetEditor(messages);
        Doc()->SetEditMode(0);
    }

    void clicksBandsAndKeysInThe3DView()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Props/Crate", 0, 0), c = Place("Props/Barrel", 6, 0);
        theApp.m_pWorld->GetCamera()->SetCameraMode(3); // from the top, all three in view
        const CPoint pa = PointOn(a), pb = PointOn(b), pc = PointOn(c);
        QVERIFY(pa.x >= 0 && pb.x >= 0 && pc.x >= 0);

        Click(pa);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a}));
        Click(pb, false, true); // Ctrl: in
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b}));
        // The status bar: the set, the map's counts, the tool, and the
        // ground under the mouse.
        View()->OnMouseMove(0, pb);
        theApp.OnIdle(0);
        QCOMPARE(Frame()->Status()->SelectionText(), QStringLiteral("2 objects"));
        QCOMPARE(Frame()->Status()->CountsText(), QStringLiteral("3 objects, 0 waypoints, 0 paths"));
        QCOMPARE(Frame()->Status()->ToolText(), QStringLiteral("Select"));
        plat::Vector3 ground{};
        QVERIFY(EditorMap().GroundPoint(pb, ground));
        QVERIFY(std::abs(ground.x) < 1.5f && std::abs(ground.z) < 1.5f); // on crate b, at the origin
        QCOMPARE(Frame()->Status()->PositionText(), QStringLiteral("X %1  Y %2  Z %3")
                                                        .arg(ground.x, 0, 'f', 2)
                                                        .arg(ground.y, 0, 'f', 2)
                                                        .arg(ground.z, 0, 'f', 2));
        QVERIFY2(vel::IsSameObject(Doc()->GetSelection(), b), "the one picked last");
        QCOMPARE(ListedSelected(), 2);
        Click(pa, false, true); // Ctrl: out
        QCOMPARE(Doc()->GetSelectedIds(), Ids({b}));
        Click(pc, true); // Shift: added
        QCOMPARE(Doc()->GetSelectedIds(), Ids({b, c}));
        Click(pa); // a plain click: that one alone
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a}));
        View()->HandleKey(VK_ESCAPE, 0);
        QVERIFY(Doc()->GetSelectedIds().empty());

        // A band from an empty corner across the view takes all three.
        QWindow* window = View()->RenderWindow();
        const CPoint from(3, 3), to(window->width() - 3, window->height() - 3);
        QVERIFY(!Doc()->PickMapObject(from));
        View()->HandleMouseButton(0, 0, from, false, false);
        View()->OnMouseMove(0, CPoint(window->width() / 2, window->height() / 2));
        View()->OnMouseMove(0, to);
        View()->HandleMouseButton(0, 1, to, false, false);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b, c}));
        QCOMPARE(ListedSelected(), 3);
        // A click on empty ground selects nothing.
        Click(from);
        QVERIFY(Doc()->GetSelectedIds().empty());

        // Select All, then Delete: one step, undone whole.
        Frame()->Command(cmd::EditSelectAll)->trigger();
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b, c}));
        Doc()->SyncHistory();
        const int steps = Doc()->GetUndoStack()->count();
        View()->HandleKey(VK_DELETE, 0);
        QCOMPARE(MapObjectCount(), 0);
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        Doc()->GetUndoStack()->undo();
        QCOMPARE(MapObjectCount(), 3);
        theApp.m_pWorld->GetCamera()->SetCameraMode(0);
    }

    // Groups: Ctrl+G makes one step; a click picks the whole group; a
    // double-click opens it so that members are picked alone; a click
    // outside or Escape closes it; the File View names each member's group,
    // finds members by it, and a double-click there picks the group.
    void groupsArePickedWholeAndOpenedToEditTheirMembers()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Props/Crate", 0, 0), c = Place("Props/Barrel", 6, 0);
        theApp.m_pWorld->GetCamera()->SetCameraMode(3);
        const CPoint pa = PointOn(a), pb = PointOn(b), pc = PointOn(c);
        QVERIFY(pa.x >= 0 && pb.x >= 0 && pc.x >= 0);
        Click(pa);
        Click(pb, false, true);
        Doc()->SyncHistory();
        const int steps = Doc()->GetUndoStack()->count();
        TriggerCommand(cmd::EditGroup);
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Group"));

        Click(pc);
        Click(pa);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b}));
        QVERIFY2(vel::IsSameObject(Doc()->GetSelection(), a), "the member clicked stays the one shown");
        Click(pc, false, true); // Ctrl: the barrel joins, the group stays whole
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b, c}));
        Click(pb, false, true); // Ctrl on a member: the whole group leaves
        QCOMPARE(Doc()->GetSelectedIds(), Ids({c}));

        View()->HandleDoubleClick(pb);
        QVERIFY(Doc()->GetOpenAssembly() != 0);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({b}));
        theApp.OnIdle(0);
        QCOMPARE(Frame()->Status()->SelectionText(), QStringLiteral("In Group 1: ") + QString::fromStdString(b->GetName()));
        Click(pa);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a}));
        View()->HandleKey(VK_ESCAPE, 0);
        QCOMPARE(Doc()->GetOpenAssembly(), 0u);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b}));
        View()->HandleKey(VK_RETURN, 0); // Enter opens it again
        QVERIFY(Doc()->GetOpenAssembly() != 0);
        Click(pc); // outside: closed
        QCOMPARE(Doc()->GetOpenAssembly(), 0u);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({c}));

        // The File View.
        auto* list = FramePane<CFileView>("pane-file-view");
        list->Model()->Sync();
        const QString shown = list->Model()->data(list->Model()->IndexOf(a)).toString();
        QCOMPARE(shown, QString::fromStdString(a->GetName()) + QStringLiteral("  [Group 1]"));
        QCOMPARE(list->Model()->data(list->Model()->IndexOf(c)).toString(), QString::fromStdString(c->GetName()));
        list->FilterBox()->setText(QStringLiteral("group 1"));
        list->Model()->Sync();
        QVERIFY(list->Model()->IndexOf(a).isValid() && list->Model()->IndexOf(b).isValid());
        QVERIFY(!list->Model()->IndexOf(c).isValid());
        emit list->Tree()->doubleClicked(list->Model()->IndexOf(b));
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b}));
        list->FilterBox()->clear();

        // A copy of the group is a group of its own; a paste into the open
        // group goes into it.
        TriggerCommand(cmd::EditDuplicate);
        QCOMPARE(MapObjectCount(), 5);
        IAssemblies& groups = *EditorMap().GetAssemblies();
        QCOMPARE(groups.GetAssemblies().size(), std::size_t{2});
        const std::vector<unsigned> copies = Doc()->GetSelectedIds();
        QCOMPARE(groups.GetObjectAssembly(copies[0]), groups.GetObjectAssembly(copies[1]));
        QVERIFY(groups.GetObjectAssembly(copies[0]) != groups.GetObjectAssembly(a->GetId()));
        Doc()->GetUndoStack()->undo();
        View()->HandleDoubleClick(pa);
        Click(pa);
        TriggerCommand(cmd::EditDuplicate);
        QCOMPARE(groups.GetObjectAssembly(Doc()->GetSelectedIds().front()), groups.GetObjectAssembly(a->GetId()));
        Doc()->GetUndoStack()->undo();
        View()->HandleKey(VK_ESCAPE, 0);

        // Ctrl+Shift+G: one step; the members are picked alone again.
        TriggerCommand(cmd::EditUngroup);
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Ungroup"));
        QVERIFY(groups.GetAssemblies().empty());
        Click(pa);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a}));
        QCOMPARE(list->Model()->data(list->Model()->IndexOf(a)).toString(), QString::fromStdString(a->GetName()));
        theApp.m_pWorld->GetCamera()->SetCameraMode(0);
    }

    // Ctrl+Alt+D copies a group linked: a value typed inside the open copy
    // moves the same object of the other copy in the same step; Make
    // Unique ends the sharing.
    void aLinkedCopyTakesEveryEditMadeInsideAnother()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Props/Crate", -3, 0);
        theApp.m_pWorld->GetCamera()->SetCameraMode(3);
        const CPoint pa = PointOn(a);
        QVERIFY(pa.x >= 0);
        Doc()->SetSelectedIds({a->GetId(), b->GetId()}, a->GetId());
        TriggerCommand(cmd::EditGroup);
        TriggerCommand(cmd::EditDuplicateLinked);
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Duplicate Linked"));
        QCOMPARE(MapObjectCount(), 4);
        IAssemblies& groups = *EditorMap().GetAssemblies();
        const std::vector<unsigned> copies = Doc()->GetSelectedIds();
        QCOMPARE(groups.GetAssembly(groups.GetObjectAssembly(copies[0]))->copies, 2u);
        // The Properties pane says so, and renames the group (one step).
        auto* pane = FramePane<CPropertiesWnd>("pane-properties");
        QTRY_VERIFY(pane->PropertyList()->FindProperty(QStringLiteral("Linked copies")));
        QCOMPARE(pane->PropertyList()->FindProperty(QStringLiteral("Linked copies"))->Value().toString(),
                 QStringLiteral("2"));
        QVERIFY(Doc()->RenameSelectedAssembly("Stall", "Set Group name"));
        QTRY_COMPARE(pane->PropertyList()->FindProperty(QStringLiteral("Group name"))->Value().toString(),
                     QStringLiteral("Stall"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(groups.GetAssembly(groups.GetObjectAssembly(copies[0]))->name, std::string("Group 1"));
        // The copy stands on the original: moved aside, a click finds each.
        EditorMap().TranslateObjects(copies, {0, 0, 10});
        Doc()->AnnounceChanges();

        // The original opened, its second crate typed 5 further along z.
        View()->HandleDoubleClick(pa);
        QVERIFY(Doc()->GetOpenAssembly() != 0);
        Doc()->SetSelectedIds({b->GetId()}, b->GetId());
        std::string why;
        Doc()->SyncHistory();
        const int steps = Doc()->GetUndoStack()->count();
        QVERIFY(Doc()->SetSelectedValue(SelectionValue::PositionZ, 5, "Position Z", why));
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        const auto copyB = EditorMap().GetObjectById(copies[1]);
        QCOMPARE(copyB->GetPosition().z, 15.0f);
        Doc()->GetUndoStack()->undo();
        QCOMPARE(copyB->GetPosition().z, 10.0f);
        View()->HandleKey(VK_ESCAPE, 0);

        // Unique: the copy no longer follows.
        Doc()->SetSelectedIds(copies, copies[0]);
        TriggerCommand(cmd::EditMakeUnique);
        QCOMPARE(groups.GetAssembly(groups.GetObjectAssembly(copies[0]))->copies, 1u);
        View()->HandleDoubleClick(pa);
        Doc()->SetSelectedIds({b->GetId()}, b->GetId());
        QVERIFY(Doc()->SetSelectedValue(SelectionValue::PositionZ, 7, "Position Z", why));
        QCOMPARE(copyB->GetPosition().z, 10.0f);
        theApp.m_pWorld->GetCamera()->SetCameraMode(0);
    }

    // An object reference's target is picked by clicking it in the 3D view
    // or choosing its row in the File View; the selection stays, the value
    // is one step, and the pane shows the target's name.
    void anObjectReferenceTakesItsTargetFromAClickOrTheList()
    {
        const auto door = Place("Props/Crate", -6, 0), key = Place("Props/Barrel", 6, 0), other = Place("Props/Crate", 0, 0);
        theApp.m_pWorld->GetCamera()->SetCameraMode(3);
        QVERIFY(PointOn(door).x >= 0 && PointOn(key).x >= 0);
        Click(PointOn(door));
        std::string why;
        QVERIFY(Doc()->SetSelectedProperty("opens", PropertyType::Object, "0", why));
        auto* pane = FramePane<CPropertiesWnd>("pane-properties");
        CustomPropertyBar* bar = pane->CustomBar();
        QTRY_VERIFY(pane->PropertyList()->FindProperty(QStringLiteral("opens")));
        QVERIFY(!bar->PickButton()->isEnabled()); // no row chosen yet
        const auto choose = [&] {
            QTreeWidget* tree = pane->PropertyList()->Tree();
            tree->setCurrentItem(pane->PropertyList()->ItemOf(pane->PropertyList()->FindProperty(QStringLiteral("opens"))));
            QVERIFY(bar->PickButton()->isEnabled());
            QTest::mouseClick(bar->PickButton(), Qt::LeftButton);
            QVERIFY(Doc()->IsPickingTarget());
            QVERIFY(bar->PickButton()->isChecked());
        };
        const auto value = [&] { return Doc()->GetObjectProperties(door->GetId()).at(0).value; };

        // In the 3D view.
        choose();
        QVERIFY(Frame()->statusBar()->currentMessage().startsWith(QStringLiteral("Click the object \"opens\" refers to")));
        const int steps = Doc()->GetUndoStack()->count();
        // (The pane's bar came with the selection: the view is smaller now.)
        Click(PointOn(key));
        QCOMPARE(value(), std::to_string(key->GetId()));
        QCOMPARE(Doc()->GetSelectedIds(), Ids({door}));
        QVERIFY(!Doc()->IsPickingTarget());
        QVERIFY(!bar->PickButton()->isChecked());
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        QCOMPARE(Doc()->GetUndoStack()->text(steps), QStringLiteral("Set opens"));
        QTRY_COMPARE(pane->PropertyList()->FindProperty(QStringLiteral("opens"))->Value().toString(),
                     QStringLiteral("%1 (%2)").arg(key->GetId()).arg(QString::fromStdString(key->GetName())));

        // In the File View: the row names the target, the list keeps showing
        // the selection.
        choose();
        auto* list = FramePane<CFileView>("pane-file-view");
        list->Model()->Sync();
        list->Tree()->selectionModel()->setCurrentIndex(list->Model()->IndexOf(other), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(value(), std::to_string(other->GetId()));
        QCOMPARE(Doc()->GetSelectedIds(), Ids({door}));
        QCOMPARE(ListedSelected(), 1);
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 2);

        // The object itself is refused with the reason; Escape and a click
        // on nothing end the pick and change nothing.
        choose();
        Click(PointOn(door));
        QCOMPARE(value(), std::to_string(other->GetId()));
        QCOMPARE(Frame()->statusBar()->currentMessage(), QStringLiteral("An object cannot refer to itself"));
        choose();
        View()->HandleKey(VK_ESCAPE, 0);
        QVERIFY(!Doc()->IsPickingTarget());
        QCOMPARE(Doc()->GetSelectedIds(), Ids({door}));
        choose();
        Click(CPoint(2, 2));
        QVERIFY(!Doc()->IsPickingTarget());
        QCOMPARE(Doc()->GetSelectedIds(), Ids({door}));
        QCOMPARE(value(), std::to_string(other->GetId()));
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 2);

        // Deleting the target clears the reference; undo brings both back.
        Doc()->SetSelection(other);
        Doc()->DeleteSelected();
        QCOMPARE(Doc()->GetObjectProperties(door->GetId()).at(0).value, std::string("0"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(Doc()->GetObjectProperties(door->GetId()).at(0).value, std::to_string(other->GetId()));
    }

    // Rows picked in the list with Ctrl are the document's set; Delete in
    // the list deletes them all.
    void theListSelectsMany()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Props/Crate", 0, 0);
        Place("Props/Crate", 6, 0);
        auto* list = FramePane<CFileView>("pane-file-view");
        list->Model()->Sync();
        const QModelIndex props = list->Model()->FolderIndex(2);
        QItemSelectionModel* rows = list->Tree()->selectionModel();
        rows->setCurrentIndex(list->Model()->index(0, 0, props), QItemSelectionModel::ClearAndSelect);
        rows->setCurrentIndex(list->Model()->index(1, 0, props), QItemSelectionModel::Select);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b}));
        list->show();
        list->raise();
        QTest::keyClick(list->Tree(), Qt::Key_Delete);
        QCOMPARE(MapObjectCount(), 1);
    }

    // After undo or redo the selection is every object the step changed
    // that still exists, for a paste, a set moved and a deletion alike.
    void undoAndRedoSelectWhatTheStepChanged()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Props/Crate", 0, 0), c = Place("Props/Barrel", 6, 0);
        Doc()->SetSelectedIds(Ids({a, b, c}), a->GetId());
        {
            const StepScope step(Doc());
            for (const auto& o : {a, b, c})
                o->SetPosition({o->GetPosition().x, 0, 5});
        }
        Doc()->SetSelection({});
        Doc()->GetUndoStack()->undo();
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b, c}));
        Doc()->SetSelection({});
        Doc()->GetUndoStack()->redo();
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b, c}));
        // A deletion undone brings back and selects the set; redone,
        // nothing it changed exists: nothing is selected.
        Doc()->SetSelectedIds(Ids({a, c}), c->GetId());
        Doc()->DeleteSelected();
        Doc()->GetUndoStack()->undo();
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, c}));
        Doc()->GetUndoStack()->redo();
        QVERIFY(Doc()->GetSelectedIds().empty());
    }

    // Edit > Select None, Invert Selection and Delete, by their keys as a
    // designer presses them in the 3D view.
    void selectNoneInvertAndDeleteFromTheEditMenu()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Props/Crate", 0, 0), c = Place("Props/Barrel", 6, 0);
        QWidget* view = Frame()->GetMapView();
        Frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        view->setFocus();
        Doc()->SetSelectedIds(Ids({a, b}), a->GetId());
        theApp.OnIdle(0);
        QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({c}));
        QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(Doc()->GetSelectedIds(), Ids({a, b}));
        theApp.OnIdle(0);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Doc()->GetSelectedIds().empty());
        QVERIFY(!Doc()->GetSelection());
        theApp.OnIdle(0);
        QVERIFY(!Frame()->Command(cmd::EditDelete)->isEnabled());
        Doc()->SetSelectedIds(Ids({a, c}), c->GetId());
        theApp.OnIdle(0);
        QVERIFY(Frame()->Command(cmd::EditDelete)->isEnabled());
        QCOMPARE(Frame()->Command(cmd::EditDelete)->shortcut(), QKeySequence(QKeySequence::Delete));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(MapObjectCount(), 1);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Delete 2 objects"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(MapObjectCount(), 3);
    }

    void copyAndPasteThroughTheSystemClipboard()
    {
        const auto a = Place("Props/Crate", -6, 0), b = Place("Nature/Bush", 0, 4);
        a->SetPosition({-6, 0, 0});
        Doc()->SetSelectedIds(Ids({a, b}), b->GetId());
        theApp.OnIdle(0); // command states follow the selection
        QVERIFY(Frame()->Command(cmd::EditCopy)->isEnabled());
        Frame()->Command(cmd::EditCopy)->trigger();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat("application/x-velmap"));
        QVERIFY(data->text().contains("\"kind\": \"Nature/Bush\""));

        // Into another map: copies, selected, one step.
        Doc()->OnNewDocument();
        Doc()->SyncHistory();
        theApp.OnIdle(0);
        QVERIFY(Frame()->Command(cmd::EditPaste)->isEnabled());
        Frame()->Command(cmd::EditPaste)->trigger();
        QCOMPARE(MapObjectCount(), 2);
        QCOMPARE(Doc()->GetSelectedIds().size(), std::size_t{2});
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Paste"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(MapObjectCount(), 0);
        Doc()->GetUndoStack()->redo();
        QCOMPARE(MapObjectCount(), 2);

        // Duplicate: two more, the copies selected.
        Doc()->SetSelectedIds(EditorMap().GetAllObjectIds(), 0);
        theApp.OnIdle(0);
        Frame()->Command(cmd::EditDuplicate)->trigger();
        QCOMPARE(MapObjectCount(), 4);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Duplicate"));

        // Text that is no map: nothing changes, the status bar says why.
        QApplication::clipboard()->setText(QStringLiteral("two crates, please"));
        Frame()->Command(cmd::EditPaste)->trigger();
        QCOMPARE(MapObjectCount(), 4);
        QVERIFY2(Frame()->statusBar()->currentMessage().startsWith("Nothing pasted: The clipboard"),
                 qPrintable(Frame()->statusBar()->currentMessage()));
        // The process leaves owning no clipboard.
        QApplication::clipboard()->clear();
    }
};

int main(int argc, char** argv)
{
    SelectionTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "SelectionTest.moc"
