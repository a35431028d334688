// Prefabs in the real editor: Save Group as Prefab from the Edit menu, the
// Class View's "Prefabs" folder, a click placing a copy, and a map whose
// prefab file went missing.
#include <QDir>
#include <QFile>
#include <QAction>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>
#include <QWindow>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/PrefabFolder.h"
#include "engine/Assemblies.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/PropertiesWnd.h"
#include "frame/PropertyGrid.h"
#include "frame/GridProperty.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"
#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

// One recorder serves the whole run: init hands it to ResetEditor before each test, and main hands
// the same one to RunEditorTests.
RecordingMessages messages;

CClassView* Library()
{
    return FramePane<CClassView>("pane-class-view");
}

ObjHandle<IMapObject> Place(const std::string& key, float x, float z)
{
    ObjHandle<IMapObject> o = Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), key));
    o->SetPosition({x, 0, z});
    return o;
}

// The pane is read only after an idle pass and a round of events, so that it can catch up with a
// selection or edit made just before. A missing row and an empty value both come back as an empty
// string.
QString PrefabRowValue()
{
    auto* pane = FramePane<CPropertiesWnd>("pane-properties");
    theApp.OnIdle(0);
    QCoreApplication::processEvents();
    const GridProperty* row = pane->PropertyList()->FindProperty(QStringLiteral("Prefab"));
    return row ? row->Value().toString() : QString();
}

} // namespace

class PrefabPaneTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test slot, so each test begins with a reset editor and no
    // prefab files.
    void init()
    {
        ResetEditor(messages);
        Doc()->SetEditMode(0);
        QVERIFY(folder.isValid());
        SetPrefabFolder(folder.filePath(QStringLiteral("prefabs")));
        // The tests share one temporary directory and each saves a prefab named "Stall", so a file
        // left by the test before would make the checks on it meaningless.
        QDir(PrefabFolder()).removeRecursively();
        // Filled again only after the files are gone, or the tree could still list rows of the
        // previous test.
        Library()->FillLibraryTree();
    }

    // A group saved from the Edit menu shows in the Class View; a click in
    // the 3D view with it chosen places a linked copy, one step each.
    void aSavedGroupIsListedAndPlacedByAClick()
    {
        const auto crate = Place("Props/Crate", 0, 0), barrel = Place("Props/Barrel", 2, 1);
        Doc()->SetSelectedIds({crate->GetId(), barrel->GetId()}, crate->GetId());
        TriggerCommand(cmd::EditGroup);
        // The history is brought up to date before the count is read, so that placing and grouping
        // are not mistaken for part of the save's single step.
        Doc()->SyncHistory();
        const int steps = Doc()->GetUndoStack()->count();
        TriggerCommand(cmd::EditSaveAsPrefab);
        // The command has returned with its dialog still open, which is why the test can look it
        // up by object name and fill it in.
        auto* ask = Frame()->findChild<QInputDialog*>(QStringLiteral("prefab-name"));
        QVERIFY(ask);
        // Fails only for an application-modal dialog; a modeless or window-modal one passes.
        QVERIFY(!ask->isModal() || ask->windowModality() != Qt::ApplicationModal);
        QCOMPARE(ask->textValue(), QStringLiteral("Group 1"));
        ask->setTextValue(QStringLiteral("Stall"));
        ask->accept();
        QVERIFY(QFile::exists(PrefabFolder() + QStringLiteral("/Stall.velMap")));
        Doc()->SyncHistory();
        // Saving writes a file and also changes the map, because the group now names its prefab;
        // that change is one undo step.
        QCOMPARE(Doc()->GetUndoStack()->count(), steps + 1);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Save as Prefab"));
        QCOMPARE(PrefabRowValue(), QStringLiteral("Stall.velMap"));

        // The folder's new file comes into the tree by itself.
        QTRY_VERIFY(Library()->PrefabsItem() && Library()->PrefabsItem()->childCount() == 1);
        QTreeWidgetItem* row = Library()->PrefabsItem()->child(0);
        QCOMPARE(row->text(0), QStringLiteral("Stall"));
        Library()->Tree()->setFocus();
        // The pane is made active before the row is chosen. The check after the click reads this
        // state again and expects the Class View to have been let go.
        Frame()->SetActivePane(Library());
        Library()->Tree()->setCurrentItem(row);
        QVERIFY(!Library()->Placing()); // no single object follows the mouse

        QWindow* view = Frame()->GetMapView()->RenderWindow();
        // In a view of 800 by 600 this is (200, 450), left of the centre and in the lower half.
        // The ground under it is worked out before the click, to compare with where the copy
        // lands.
        const CPoint at(view->width() / 4, view->height() * 3 / 4);
        plat::Vector3 ground{};
        QVERIFY(EditorMap().GroundPoint(at, ground));
        // The second argument is 0 for the press and 1 for the release; both at one point make a
        // click, where a move between them would draw a band.
        Frame()->GetMapView()->HandleMouseButton(0, 0, at, false, false);
        Frame()->GetMapView()->HandleMouseButton(0, 1, at, false, false);
        QCOMPARE(MapObjectCount(), 4);
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Place Stall"));
        const std::vector<unsigned> placed = Doc()->GetSelectedIds();
        QCOMPARE(placed.size(), std::size_t{2});
        const plat::Vector3 first = EditorMap().GetObjectById(placed.front())->GetPosition();
        // Only x and z are compared, and only for the first selected object; the height is left
        // unchecked.
        QVERIFY(std::abs(first.x - ground.x) < 1e-3f && std::abs(first.z - ground.z) < 1e-3f);
        IAssemblies& groups = *EditorMap().GetAssemblies();
        const unsigned copy = groups.GetObjectAssembly(placed.front());
        // The count includes the group that was saved: that one and the placed copy make 2.
        QCOMPARE(groups.GetAssembly(copy)->copies, 2u);
        QCOMPARE(groups.GetAssembly(copy)->prefab, std::string("Stall.velMap"));
        QVERIFY2(Frame()->GetActivePaneSlots() != Library(), "one click, one copy: the placement ends");

        // Undo takes the copy away whole.
        Doc()->GetUndoStack()->undo();
        QCOMPARE(MapObjectCount(), 2);
    }

    // Duplicate of a placed prefab is one more placed copy; with the
    // "Copies Linked" switch on, a plain group's duplicate is linked too.
    void duplicatesOfPrefabsAndWithTheSwitchOnAreLinked()
    {
        const auto crate = Place("Props/Crate", 0, 0), barrel = Place("Props/Barrel", 2, 1);
        Doc()->SetSelectedIds({crate->GetId(), barrel->GetId()}, crate->GetId());
        TriggerCommand(cmd::EditGroup);
        IAssemblies& groups = *EditorMap().GetAssemblies();
        // This id stays with the first group through the whole test; its link and copy count are
        // read again after each duplicate.
        const unsigned group = groups.GetObjectAssembly(crate->GetId());
        TriggerCommand(cmd::EditDuplicate);
        QCOMPARE(MapObjectCount(), 4);
        QCOMPARE(groups.GetAssembly(group)->link, 0u); // the switch is off: a plain copy

        QAction* linked = Frame()->Command(cmd::EditCopiesLinked);
        QVERIFY(linked->isCheckable() && !linked->isChecked());
        linked->trigger();
        QVERIFY(Doc()->GetCopiesLinked());
        // Duplicate leaves the new copies selected, so the original pair is chosen again;
        // otherwise the copy would be duplicated and this group's count would not rise.
        Doc()->SetSelectedIds({crate->GetId(), barrel->GetId()}, crate->GetId());
        TriggerCommand(cmd::EditDuplicate);
        QCOMPARE(MapObjectCount(), 6);
        // Three groups exist now, but the first duplicate was made with the switch off and is not
        // counted.
        QCOMPARE(groups.GetAssembly(group)->copies, 2u);
        Doc()->SyncHistory();
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Duplicate"));
        // Switched off again so that the link checked next can come only from the prefab.
        linked->trigger();
        QVERIFY(!Doc()->GetCopiesLinked());

        // A placed prefab: linked whatever the switch says.
        std::string why;
        Doc()->SetSelectedIds({crate->GetId(), barrel->GetId()}, crate->GetId());
        QVERIFY2(Doc()->SaveSelectedAsPrefab("Stall", "Save as Prefab", why), why.c_str());
        TriggerCommand(cmd::EditDuplicate);
        QCOMPARE(MapObjectCount(), 8);
        // The two linked copies from before and the new one make 3, while the objects go from 6 to
        // 8.
        QCOMPARE(groups.GetAssembly(group)->copies, 3u);
        QCOMPARE(groups.GetAssembly(groups.GetObjectAssembly(Doc()->GetSelectedIds().front()))->prefab,
                 std::string("Stall.velMap"));
    }

    // A map opened while its prefab file is missing: a box stands in, the
    // copy cannot be opened, and a save writes what the map said.
    void aMissingPrefabOpensAsAMarkedBoxAndSavesUnchanged()
    {
        const auto crate = Place("Props/Crate", 0, 0), barrel = Place("Props/Barrel", 2, 1);
        Doc()->SetSelectedIds({crate->GetId(), barrel->GetId()}, crate->GetId());
        TriggerCommand(cmd::EditGroup);
        std::string why;
        QVERIFY2(Doc()->SaveSelectedAsPrefab("Stall", "Save as Prefab", why), why.c_str());
        const QString path = folder.filePath(QStringLiteral("level.velMap"));
        // The map is saved while the prefab file still exists, and its bytes are kept as the
        // reference for the last comparison.
        QVERIFY(Doc()->OnSaveDocument(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // Closed here because the same QFile is opened again after the second save, and an open
        // one cannot be reopened.
        saved.close();
        QVERIFY(QFile::remove(PrefabFolder() + QStringLiteral("/Stall.velMap")));

        QVERIFY(Doc()->OnOpenDocument(path));
        const std::vector<unsigned> ids = EditorMap().GetAllObjectIds();
        // The crate and barrel are not loaded: one object stands for the whole copy.
        QCOMPARE(ids.size(), std::size_t{1});
        Doc()->SetSelectedIds(ids, ids.front());
        QCOMPARE(PrefabRowValue(), QStringLiteral("Stall.velMap (file missing)"));
        QVERIFY(!Doc()->OpenSelectedAssembly());
        QVERIFY(!Doc()->MakeSelectedUnique("Make Unique"));
        QVERIFY(Doc()->OnSaveDocument(path));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), text);
    }

private:
    // A member, so that the directory outlasts each single test; QTemporaryDir deletes it when the
    // test object is destroyed.
    QTemporaryDir folder;
};

int main(int argc, char** argv)
{
    PrefabPaneTest test;
    // The frame is passed as a function, which leaves it to RunEditorTests when to build it.
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "PrefabPaneTest.moc"
