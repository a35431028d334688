// The map object list pane, in the real editor.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>
#include <QToolBar>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/PreviewCache.h"
#include "engine/Engine.h"
#include "frame/ModelTree.h"
#include "frame/ViewTree.h"
#include "panes/MapObjectListModel.h"
#include "panes/ClassView.h"
#include "panes/EditorPanes.h"
#include "panes/FileView.h"
#include "platform/VirtualKeys.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

// Shared by the whole run: handed to the harness in main and to ResetEditor before each test. Its
// `boxes` let a test check that no message box came up.
RecordingMessages messages;

// Finds the pane in the frame by name at each call. The frame is made inside RunEditorTests, so
// this works in the tests but not before them.
CFileView* Pane()
{
    return FramePane<CFileView>("pane-file-view");
}

// Makes an object from its library key, "folder/kind". Names are numbered per kind: crate, barrel,
// crate become "Crate 1", "Barrel 1", "Crate 2".
ObjHandle<IMapObject> Create(const std::string& key)
{
    return Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), key));
}

// Asks the tree each time and keeps no pointer, because binding a pane to a document gives its
// tree another model.
QAbstractItemModel* List()
{
    return Pane()->Tree()->model();
}

// What the list shows under `parent` (the root level when invalid), once
// changes it put off are counted.
QStringList Labels(const QModelIndex& parent)
{
    // The model puts changes off until the event loop runs. Without this call, a test that has
    // just created or deleted something could read the rows from before.
    Pane()->Model()->Sync();
    QStringList labels;
    for (int i = 0; i < List()->rowCount(parent); ++i)
        labels << List()->index(i, 0, parent).data().toString();
    return labels;
}

// Looks through the root level by label. An unknown name gives an invalid index, which Labels()
// would take for the root level. Ask again after changes to the list, as a plain QModelIndex is
// not kept up to date.
QModelIndex Folder(const QString& name)
{
    for (int i = 0; i < List()->rowCount(); ++i)
        if (List()->index(i, 0).data().toString() == name)
            return List()->index(i, 0);
    return {};
}

// Empty when the tree has no current row, since an invalid index has no data.
QString Current()
{
    return Pane()->Tree()->currentIndex().data().toString();
}

} // namespace

// The tests work on the one editor that main sets up, and find its pane, document and map through
// the harness. What keeps them apart is init(), which runs before each of them.
class FileViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The tests rely on starting with an empty map: they expect their first crate to be "Crate
        // 1" and count rows from zero.
        ResetEditor(messages);
    }

    void anUnboundPaneShowsTheSampleTree()
    {
        // A second pane made for this test, not the one in the frame, so it can be looked at
        // before it has a document.
        CFileView sample(theApp);
        CModelTree* tree = sample.Tree();
        QAbstractItemModel* rows = tree->model();
        QCOMPARE(rows->rowCount(), 1);
        const QModelIndex root = rows->index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("FakeApp files"));
        QVERIFY(root.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(tree->isExpanded(root));
        QCOMPARE(rows->rowCount(root), 3);
        // Both numbers count from zero, so child(0, 5) is the sixth file of the first folder.
        auto child = [&](int folder, int file) { return rows->index(file, 0, rows->index(folder, 0, root)); };
        QCOMPARE(rows->index(0, 0, root).data().toString(), QStringLiteral("FakeApp Source Files"));
        QCOMPARE(child(0, 5).data().toString(), QStringLiteral("StdAfx.cpp"));
        QCOMPARE(child(1, 3).data().toString(), QStringLiteral("Resource.h"));
        QCOMPARE(child(2, 3).data().toString(), QStringLiteral("FakeToolbar.bmp"));
        QVERIFY(tree->isExpanded(rows->index(0, 0, root)) && tree->isExpanded(rows->index(1, 0, root)) &&
                !tree->isExpanded(rows->index(2, 0, root)));
        tree->setCurrentIndex(child(0, 0)); // no document: nothing happens
        sample.SetDocument(Doc());
        // Binding replaces the model. From here on `rows` serves for comparison only, and `root`
        // must not be used with the new model.
        QVERIFY(tree->model() != rows);
        QCOMPARE(tree->model()->index(0, 0).data().toString(), QStringLiteral("Buildings"));
        // Unbinds before the pane goes out of scope. Destroying a pane that is still bound is a
        // case of its own, tested at the end.
        sample.SetDocument(nullptr);
    }

    void foldersPerGroupAndObjectsInOrder()
    {
        // The folders stand in the library's group order and are there even when empty. A folder's
        // row is also its group number, so Props is 2 in calls such as GetFirstObject(2).
        QCOMPARE(Labels({}), (QStringList{"Buildings", "Nature", "Props", "Markers"}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(List()->rowCount(List()->index(i, 0)), 0);
        Create("Props/Crate");
        Create("Props/Barrel");
        Create("Buildings/House");
        Create("Props/Crate");
        // Objects keep the order they were made in, with kinds mixed: the barrel stays between the
        // crates. Saving and loading must not sort them either.
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Barrel 1", "Crate 2"}));
        Doc()->OnSaveDocument(QDir::temp().filePath("fileview-test.velMap"));
        Doc()->OnOpenDocument(QDir::temp().filePath("fileview-test.velMap"));
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Barrel 1", "Crate 2"}));
        QCOMPARE(Labels(Folder("Buildings")), QStringList{"House 1"});
        // Every folder stays closed.
        for (int i = 0; i < List()->rowCount(); ++i)
            QVERIFY2(!Pane()->Tree()->isExpanded(List()->index(i, 0)), qPrintable(Labels({})[i]));
        // A selection made in the 3D view is the list's current item, but
        // does not open its folder.
        ObjHandle<IMapObject> barrel;
        const int props = 2; // the third folder
        // GetNextObject moves the handle on in place, and it turns empty after the last object of
        // the group.
        for (ObjHandle<IMapObject> o = EditorMap().GetFirstObject(props); o; EditorMap().GetNextObject(props, o))
            if (o->GetName() == "Barrel 1")
                barrel = o;
        // The selection is set on the document, as a click in the 3D view would do, and the list
        // has to follow.
        Doc()->SetSelection(barrel);
        QCOMPARE(Current(), QStringLiteral("Barrel 1"));
        QVERIFY(!Pane()->Tree()->isExpanded(Folder("Props")));
        QFile::remove(QDir::temp().filePath("fileview-test.velMap"));
    }

    // Objects of kinds this library lacks, however they were made (loaded or
    // copied with Shift+drag), are listed flat at the root level in map
    // order, and an object item never becomes a parent.
    void objectsOfUnknownKindsAreListedFlatAtTheRoot()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("ghosts.velMap"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two ghosts with a known crate between them: the crate goes to its folder, while the
        // ghosts follow the four folders at the root, in rows 4 and 5.
        file.write("{\"format\": \"velMap\", \"version\": 1, \"objects\": [\n"
                   "{\"id\": 1, \"kind\": \"Gone/Thing\", \"name\": \"Ghost A\", \"position\": [0, 0, 0], "
                   "\"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1]},\n"
                   "{\"id\": 2, \"kind\": \"Props/Crate\", \"name\": \"Crate 1\", \"position\": [0, 0, 0], "
                   "\"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1]},\n"
                   "{\"id\": 3, \"kind\": \"Gone/Other\", \"name\": \"Ghost B\", \"position\": [0, 0, 0], "
                   "\"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1]}\n"
                   "], \"waypoints\": [], \"paths\": []}\n");
        file.close();
        QVERIFY(Doc()->OnOpenDocument(file.fileName()));
        QCOMPARE(Labels({}), (QStringList{"Buildings", "Nature", "Props", "Markers", "Ghost A", "Ghost B"}));
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});

        // Two Shift+drag copies of a ghost: each at the end of the root level.
        const ObjHandle<IMapObject> ghost = EditorMap().GetFirstObject(-1);
        QCOMPARE(ghost->GetMapGroup(), -1);
        QWindow* window = Frame()->GetMapView()->RenderWindow();
        Doc()->SetEditMode(2);
        Doc()->SetSelection(ghost);
        // A point on the gizmo: a press there is taken (and Escape ends it).
        CPoint centre(-1, -1);
        // Tries up to 80 points down the middle column and stops at the first hit, as centre.x is
        // then no longer -1. In a window 600 high these are y = 260 to 339.
        for (int y = window->height() / 2 - 40; y < window->height() / 2 + 40 && centre.x < 0; ++y)
        {
            const CPoint p(window->width() / 2, y);
            if (theApp.m_pWorld->GetView()->MouseButton(0, 0, &p, false, false))
            {
                centre = p;
                // The probe really starts a drag. Escape cancels it and the release ends the
                // press, so the ghost stays in place and no button is left down for the drags
                // below.
                theApp.m_pWorld->GetView()->Key(VK_ESCAPE, 0, 0);
                theApp.m_pWorld->GetView()->MouseButton(0, 1, &p, false, false);
            }
        }
        QVERIFY(centre.x >= 0);
        for (int copy = 0; copy < 2; ++copy)
        {
            // Selects the original again for each round. A finished copy would otherwise be what
            // the second drag starts from.
            Doc()->SetSelection(ghost);
            // The `true` is the Shift key, which turns the drag into a copy. Press, move and
            // release must come in this order.
            Frame()->GetMapView()->HandleMouseButton(0, 0, centre, true, false);
            Frame()->GetMapView()->OnMouseMove(0, CPoint(centre.x + 30, centre.y));
            Frame()->GetMapView()->HandleMouseButton(0, 1, CPoint(centre.x + 30, centre.y), false, false);
        }
        Doc()->SetEditMode(0);
        // A copy is named after its kind's key with a number, not after the object it was made
        // from, hence "Gone/Thing 1" and not "Ghost A 1".
        QCOMPARE(Labels({}), (QStringList{"Buildings", "Nature", "Props", "Markers", "Ghost A", "Ghost B",
                                              "Gone/Thing 1", "Gone/Thing 2"}));
        for (int i = 4; i < List()->rowCount(); ++i)
            QCOMPARE(List()->rowCount(List()->index(i, 0)), 0);

        // A copy cancelled with Escape leaves the list; the original is
        // selected again, in the list too.
        Doc()->SetEditMode(2);
        Doc()->SetSelection(ghost);
        Frame()->GetMapView()->HandleMouseButton(0, 0, centre, true, false);
        Frame()->GetMapView()->OnMouseMove(0, CPoint(centre.x + 30, centre.y));
        // Eight rows and the copy still being dragged make nine: a copy is listed and current from
        // the first move, before the button is released.
        QCOMPARE(Labels({}).size(), 9);
        QCOMPARE(Current(), QStringLiteral("Gone/Thing 3"));
        Frame()->GetMapView()->HandleKey(VK_ESCAPE, 0);
        // The release that follows Escape must not place the copy after all; the count of eight
        // below checks that.
        Frame()->GetMapView()->HandleMouseButton(0, 1, CPoint(centre.x + 30, centre.y), false, false);
        Doc()->SetEditMode(0);
        QCOMPARE(Labels({}).size(), 8);
        QVERIFY(vel::IsSameObject(Doc()->GetSelection(), ghost));
        QCOMPARE(Current(), QStringLiteral("Ghost A"));
    }

    // Undo and redo of a deletion move only that item, back to its place.
    void undoPutsADeletedObjectBackAtItsPlace()
    {
        ObjHandle<IMapObject> first = Create("Props/Crate");
        ObjHandle<IMapObject> middle = Create("Props/Barrel");
        Create("Props/Crate");
        // Puts the three creations into the history before the step begins, so that the undo below
        // reverses the deletion alone.
        Doc()->SyncHistory();
        Doc()->BeginStep();
        // The selection is emptied within the step, before the deletion, so that it never holds an
        // object that is gone.
        Doc()->SetSelection({});
        Doc()->DeleteMapObject(middle);
        Doc()->EndStep();
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Crate 2"}));
        // The list keeps its rows: an open folder stays open, a row made
        // current stays current across the undo.
        Pane()->Tree()->expand(Folder("Props"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Barrel 1", "Crate 2"}));
        QVERIFY(Pane()->Tree()->isExpanded(Folder("Props")));
        // Undo makes the restored object the current row, though nothing was selected after the
        // deletion.
        QCOMPARE(Current(), QStringLiteral("Barrel 1"));
        Doc()->GetUndoStack()->redo();
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Crate 2"}));
        // The crate at the head of group 2, Props, is still the same object: deleting, undoing and
        // redoing its neighbour did not replace it.
        QVERIFY(vel::IsSameObject(EditorMap().GetFirstObject(2), first));
    }

    void deletionRemovesOnlyItsRowAndAnEmptyFolderStays()
    {
        ObjHandle<IMapObject> house = Create("Buildings/House");
        ObjHandle<IMapObject> tower = Create("Buildings/Tower");
        // Deletes outside any BeginStep and EndStep pair; the list must follow such a change too.
        Doc()->DeleteMapObject(house);
        QCOMPARE(Labels(Folder("Buildings")), QStringList{"Tower 1"});
        Doc()->DeleteMapObject(tower);
        QVERIFY(Folder("Buildings").isValid()); // an empty folder stays
        QCOMPARE(Labels(Folder("Buildings")), QStringList{});
    }

    // Hundreds of changes before the event loop runs (a bulk delete, an
    // undo) are counted once when it does; the list then shows the map as
    // it stands and the selection as its current row.
    void aBurstOfChangesIsCountedOnceTheEventLoopRuns()
    {
        std::vector<ObjHandle<IMapObject>> crates;
        for (int i = 0; i < 300; ++i)
            crates.push_back(Create("Props/Crate"));
        // Reads the model without Sync(), and QTRY_COMPARE runs the event loop while it waits.
        // This is the deferred count doing its work by itself.
        QTRY_COMPARE(List()->rowCount(Folder("Props")), 300);
        QCOMPARE(List()->index(299, 0, Folder("Props")).data().toString(), QStringLiteral("Crate 300"));
        Doc()->SyncHistory();
        Doc()->BeginStep();
        Doc()->SetSelection({});
        // Removes crates[0] to crates[249], "Crate 1" to "Crate 250". The 50 left are "Crate 251"
        // to "Crate 300", and crates[260] is "Crate 261".
        for (int i = 0; i < 250; ++i)
            Doc()->DeleteMapObject(crates[static_cast<std::size_t>(i)]);
        Doc()->EndStep();
        Doc()->SetSelection(crates[260]);
        // No Sync() and no event loop come between the deletions and this read, so the list must
        // be right without them. Its current row depends on that as well.
        QCOMPARE(List()->rowCount(Folder("Props")), 50);
        QCOMPARE(Current(), QStringLiteral("Crate 261"));
        Doc()->GetUndoStack()->undo();
        const QStringList labels = Labels(Folder("Props"));
        // The 250 restored crates must go in ahead of the 50 that stayed: "Crate 261" is at row
        // 260 again, not at row 10.
        QCOMPARE(labels.size(), 300);
        QCOMPARE(labels[0], QStringLiteral("Crate 1"));
        QCOMPARE(labels[260], QStringLiteral("Crate 261"));
    }

    // The context menu acts on the selected objects, and greys what has
    // nothing to act on.
    void theContextMenuActsOnTheSelectedObjects()
    {
        const ObjHandle<IMapObject> crate = Create("Props/Crate");
        Create("Props/Barrel");
        QMenu* menu = theApp.GetContextMenu(QStringLiteral("Explorer"));
        QVERIFY(menu);
        // Finds an entry by the command id in its data, so texts may change freely. The cast gives
        // both returns the same type, which a lambda needs to deduce its result.
        const auto entry = [&](UINT id) {
            for (QAction* a : menu->actions())
                if (a->data().toUInt() == id)
                    return a;
            return static_cast<QAction*>(nullptr);
        };
        Doc()->SetSelection({});
        // Entries are greyed or enabled in this call, not when the selection changes, so it is
        // repeated after each SetSelection.
        Pane()->UpdateMenu(menu);
        for (UINT id : {CFileView::ExplorerOpen, CFileView::ExplorerOpenWith, CFileView::ExplorerCompile,
                        CFileView::ExplorerCut, CFileView::ExplorerCopy, CFileView::ExplorerRemove})
            QVERIFY2(!entry(id)->isEnabled(), qPrintable(entry(id)->text()));
        // Properties needs no selected object, as it shows a pane and does not act on the map.
        QVERIFY(entry(CFileView::ExplorerProperties)->isEnabled());
        Doc()->SetSelection(crate);
        Pane()->UpdateMenu(menu);
        for (UINT id : {CFileView::ExplorerOpen, CFileView::ExplorerCut, CFileView::ExplorerCopy, CFileView::ExplorerRemove})
            QVERIFY2(entry(id)->isEnabled(), qPrintable(entry(id)->text()));
        // Open With stays grey even with an object selected.
        QVERIFY(!entry(CFileView::ExplorerOpenWith)->isEnabled());

        entry(CFileView::ExplorerCopy)->trigger();
        // Copy puts the object on the clipboard as text, in the same JSON form that the map files
        // use.
        QVERIFY(QApplication::clipboard()->text().contains("\"kind\": \"Props/Crate\""));
        entry(CFileView::ExplorerRemove)->trigger();
        // Two objects less the crate. The undo text names what was deleted, and one undo brings
        // the count back to two.
        QCOMPARE(static_cast<int>(EditorMap().GetAllObjectIds().size()), 1);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Delete Crate 1"));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(static_cast<int>(EditorMap().GetAllObjectIds().size()), 2);

        auto* properties = FramePane<QDockWidget>("pane-properties");
        // Hidden first, so that being visible afterwards can only be the entry's doing.
        properties->hide();
        entry(CFileView::ExplorerProperties)->trigger();
        QVERIFY(properties->isVisible());
    }

    // Rows show their kind's picture, as the Class View draws it.
    void rowsShowTheirKindsPicture()
    {
        const ObjHandle<IMapObject> crate = Create("Props/Crate");
        const QString file = theApp.Previews()->CachedFile(crate->GetLibraryObject());
        // The preview is drawn in its own time, so the test waits up to 30 seconds for the file
        // before it reads the expected picture.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 30000);
        const QModelIndex row = List()->index(0, 0, Folder("Props"));
        QVERIFY(row.isValid());
        const QImage expected = QIcon(file).pixmap(32).toImage();
        // Compares pixels at 32, the size `expected` was made at. The row may take on its picture
        // some time after the file exists, hence the retry.
        QTRY_COMPARE(qvariant_cast<QIcon>(row.data(Qt::DecorationRole)).pixmap(32).toImage(), expected);
    }

    void selectionIsKeptInStepBothWays()
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        ObjHandle<IMapObject> barrel = Create("Props/Barrel");
        CModelTree* tree = Pane()->Tree();
        Doc()->SetSelection(barrel);
        QCOMPARE(Current(), QStringLiteral("Barrel 1"));
        Doc()->SetSelection({});
        // From document to list: emptying the selection also takes the current row away when that
        // row is an object.
        QVERIFY(!tree->currentIndex().isValid());

        tree->setCurrentIndex(List()->index(0, 0, Folder("Props")));
        QVERIFY(vel::IsSameObject(Doc()->GetSelection(), crate));
        // From list to document: a folder stands for no object, so moving to it empties the
        // document's selection.
        tree->setCurrentIndex(Folder("Props"));
        QVERIFY(!Doc()->GetSelection());
        // A selected folder stays when the document selects nothing.
        Doc()->SetSelection({});
        QCOMPARE(tree->currentIndex(), Folder("Props"));
    }

    void deleteOnAnObjectItemEmptiesTheSelectionThenDeletes()
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        CModelTree* tree = Pane()->Tree();
        // The pane may be hidden or lie behind another tab; it is brought to the front so that the
        // tree can take key presses.
        Pane()->show();
        Pane()->raise();
        tree->setCurrentIndex(Folder("Props"));
        QTest::keyClick(tree, Qt::Key_Delete);
        // Delete on a folder removes neither the folder nor what is in it.
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});
        tree->setCurrentIndex(List()->index(0, 0, Folder("Props")));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(Labels(Folder("Props")), QStringList{});
        // The document must not go on holding the deleted object as its selection.
        QVERIFY(!Doc()->GetSelection());
        int left = 0;
        // Counts in the map itself, group by group, so a row that vanished while its object stayed
        // would be noticed.
        for (int g = 0; g < EditorMap().GetGroupCount(); ++g)
            for (auto o = EditorMap().GetFirstObject(g); o; EditorMap().GetNextObject(g, o))
                ++left;
        QCOMPARE(left, 0);
    }

    void aRightClickSelectsThenOpensTheExplorerMenu()
    {
        Create("Props/Crate");
        CModelTree* tree = Pane()->Tree();
        // Rows in a closed folder have no place on screen; without this visualRect() would be
        // empty and the click would have no target.
        tree->expandAll();
        const QModelIndex item = List()->index(0, 0, Folder("Props"));
        const QRect rect = tree->visualRect(item);
        // Carries the point twice: in the viewport's coordinates to find the row, and in screen
        // coordinates for placing the menu. It goes to the viewport because that is the widget
        // showing the rows.
        QContextMenuEvent click(QContextMenuEvent::Mouse, rect.center(), tree->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(tree->viewport(), &click);
        QCOMPARE(tree->currentIndex(), item);
        QVERIFY(Doc()->GetSelection());
        QMenu* explorer = theApp.GetContextMenu("Explorer");
        // The menu may open after sendEvent has returned, so this waits. It is then closed, as an
        // open popup would catch the input meant for others.
        QTRY_VERIFY(explorer->isVisible());
        explorer->close();
        // The pane's Properties button shows the Properties pane; no box.
        auto* properties = FramePane<QDockWidget>("pane-properties");
        properties->hide();
        Pane()->ToolBar()->actions().first()->trigger();
        QVERIFY(properties->isVisible());
        QVERIFY(messages.boxes.isEmpty());
    }

    // The object following the mouse is never listed; what a click places is.
    void onlyPlacedObjectsAreListed()
    {
        auto* library = FramePane<CClassView>("pane-class-view");
        Frame()->SetActivePane(library);
        QTreeWidgetItem* props = nullptr;
        for (int i = 0; i < library->Tree()->topLevelItemCount(); ++i)
            if (library->Tree()->topLevelItem(i)->text(0) == "Props")
                props = library->Tree()->topLevelItem(i);
        // Choosing a kind in the Class View starts the placing: Placing() is then the object that
        // follows the mouse, here a crate.
        library->Tree()->setCurrentItem(props->child(0));
        library->Placing()->SetPosition({2, 0, 2});
        QCOMPARE(Labels(Folder("Props")), QStringList{});
        // Sent straight to the Class View, which does the placing. The object is set down where
        // SetPosition left it and now gets its row.
        library->OnMapMouseButton(0, false, CPoint());
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});
        Frame()->SetActivePane(Pane());
        // Switching panes ends the placing. The object that was still following the mouse must
        // leave no second row behind.
        QVERIFY(!library->Placing());
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});
        // Leaves no kind chosen in the shared Class View, so the next test does not begin with
        // one.
        library->Tree()->setCurrentItem(nullptr);
    }

    void destroyingABoundPaneLeavesNoSelection()
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        // Made with new and without a parent, because it is deleted in the middle of the test,
        // while the document is still there to be asked.
        auto* pane = new CFileView(theApp);
        pane->SetDocument(Doc());
        Doc()->SetSelection(crate);
        QVERIFY(pane->Tree()->currentIndex().isValid());
        delete pane;
        // A bound pane empties the document's selection when it is destroyed, even though the
        // crate itself is still in the map.
        QVERIFY(!Doc()->GetSelection());
    }
};

// The frame is passed as a function, not as an object, so that RunEditorTests can build it once
// the application is ready. `messages` is the same recorder that init() resets.
int main(int argc, char** argv)
{
    FileViewTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "FileViewTest.moc"
