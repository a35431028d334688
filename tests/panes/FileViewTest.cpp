// The map object list pane, in the real editor.
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>
#include <QToolBar>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "engine/Engine.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"
#include "panes/EditorPanes.h"
#include "panes/FileView.h"
#include "platform/VirtualKeys.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

using namespace vel::edit;

namespace
{

RecordingMessages messages;

CFileView* Pane()
{
    return FramePane<CFileView>("pane-file-view");
}

ObjHandle<IMapObject> Create(const std::string& key)
{
    return Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), key));
}

QStringList Labels(QTreeWidgetItem* parent)
{
    QStringList labels;
    const int n = parent ? parent->childCount() : Pane()->Tree()->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        labels << (parent ? parent->child(i) : Pane()->Tree()->topLevelItem(i))->text(0);
    return labels;
}

QTreeWidgetItem* Folder(const QString& name)
{
    for (int i = 0; i < Pane()->Tree()->topLevelItemCount(); ++i)
        if (Pane()->Tree()->topLevelItem(i)->text(0) == name)
            return Pane()->Tree()->topLevelItem(i);
    return nullptr;
}

} // namespace

class FileViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetEditor(messages);
    }

    void anUnboundPaneShowsTheSampleTree()
    {
        CFileView sample;
        CViewTree* tree = sample.Tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("FakeApp files"));
        QVERIFY(root->font(0).bold());
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 3);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("FakeApp Source Files"));
        QCOMPARE(root->child(0)->child(5)->text(0), QStringLiteral("StdAfx.cpp"));
        QCOMPARE(root->child(1)->child(3)->text(0), QStringLiteral("Resource.h"));
        QCOMPARE(root->child(2)->child(3)->text(0), QStringLiteral("FakeToolbar.bmp"));
        QVERIFY(root->child(0)->isExpanded() && root->child(1)->isExpanded() && !root->child(2)->isExpanded());
        QVERIFY(!CViewTree::ItemData(root->child(0)->child(0)));
        tree->setCurrentItem(root->child(0)->child(0)); // no document: nothing happens
        sample.SetDocument(Doc());
        QVERIFY(!Labels(nullptr).contains("FakeApp files"));
        sample.SetDocument(nullptr);
    }

    void foldersPerGroupAndObjectsInOrder()
    {
        QCOMPARE(Labels(nullptr), (QStringList{"Buildings", "Nature", "Props", "Markers"}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Pane()->Tree()->topLevelItem(i)->childCount(), 0);
        Create("Props/Crate");
        Create("Props/Barrel");
        Create("Buildings/House");
        Create("Props/Crate");
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Barrel 1", "Crate 2"}));
        Doc()->OnSaveDocument(QDir::temp().filePath("fileview-test.velMap"));
        Doc()->OnOpenDocument(QDir::temp().filePath("fileview-test.velMap"));
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Barrel 1", "Crate 2"}));
        QCOMPARE(Labels(Folder("Buildings")), QStringList{"House 1"});
        // Filled, and warmed for fast selection, every folder stays closed.
        for (int i = 0; i < Pane()->Tree()->topLevelItemCount(); ++i)
            QVERIFY2(!Pane()->Tree()->topLevelItem(i)->isExpanded(), qPrintable(Labels(nullptr)[i]));
        // A selection made in the 3D view is the list's current item, but
        // does not open its folder.
        ObjHandle<IMapObject> barrel;
        const int props = 2; // the third folder
        for (ObjHandle<IMapObject> o = EditorMap().GetFirstObject(props); o; EditorMap().GetNextObject(props, o))
            if (o->GetName() == "Barrel 1")
                barrel = o;
        Doc()->SetSelection(barrel);
        QCOMPARE(Pane()->Tree()->currentItem()->text(0), QStringLiteral("Barrel 1"));
        QVERIFY(!Folder("Props")->isExpanded());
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
        QCOMPARE(Labels(nullptr), (QStringList{"Buildings", "Nature", "Props", "Markers", "Ghost A", "Ghost B"}));
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});

        // Two Shift+drag copies of a ghost: each at the end of the root level.
        const ObjHandle<IMapObject> ghost = EditorMap().GetFirstObject(-1);
        QCOMPARE(ghost->GetMapGroup(), -1);
        QWindow* window = Frame()->GetMapView()->RenderWindow();
        Doc()->SetEditMode(2);
        Doc()->SetSelection(ghost);
        // A point on the gizmo: a press there is taken (and Escape ends it).
        CPoint centre(-1, -1);
        for (int y = window->height() / 2 - 40; y < window->height() / 2 + 40 && centre.x < 0; ++y)
        {
            const CPoint p(window->width() / 2, y);
            if (theApp.m_pWorld->GetView()->MouseButton(0, 0, &p, false, false))
            {
                centre = p;
                theApp.m_pWorld->GetView()->Key(VK_ESCAPE, 0, 0);
                theApp.m_pWorld->GetView()->MouseButton(0, 1, &p, false, false);
            }
        }
        QVERIFY(centre.x >= 0);
        for (int copy = 0; copy < 2; ++copy)
        {
            Doc()->SetSelection(ghost);
            Frame()->GetMapView()->HandleMouseButton(0, 0, centre, true, false);
            Frame()->GetMapView()->OnMouseMove(0, CPoint(centre.x + 30, centre.y));
            Frame()->GetMapView()->HandleMouseButton(0, 1, CPoint(centre.x + 30, centre.y), false, false);
        }
        Doc()->SetEditMode(0);
        QCOMPARE(Labels(nullptr), (QStringList{"Buildings", "Nature", "Props", "Markers", "Ghost A", "Ghost B",
                                              "Gone/Thing 1", "Gone/Thing 2"}));
        for (int i = 4; i < Pane()->Tree()->topLevelItemCount(); ++i)
            QCOMPARE(Pane()->Tree()->topLevelItem(i)->childCount(), 0);

        // A copy cancelled with Escape leaves the list; the original is
        // selected again, in the list too.
        Doc()->SetEditMode(2);
        Doc()->SetSelection(ghost);
        Frame()->GetMapView()->HandleMouseButton(0, 0, centre, true, false);
        Frame()->GetMapView()->OnMouseMove(0, CPoint(centre.x + 30, centre.y));
        QCOMPARE(Labels(nullptr).size(), 9);
        QCOMPARE(Pane()->Tree()->currentItem()->text(0), QStringLiteral("Gone/Thing 3"));
        Frame()->GetMapView()->HandleKey(VK_ESCAPE, 0);
        Frame()->GetMapView()->HandleMouseButton(0, 1, CPoint(centre.x + 30, centre.y), false, false);
        Doc()->SetEditMode(0);
        QCOMPARE(Labels(nullptr).size(), 8);
        QVERIFY(vel::IsSameObject(Doc()->GetSelection(), ghost));
        QCOMPARE(Pane()->Tree()->currentItem()->text(0), QStringLiteral("Ghost A"));
    }

    // Undo and redo of a deletion move only that item, back to its place.
    void undoPutsADeletedObjectBackAtItsPlace()
    {
        ObjHandle<IMapObject> first = Create("Props/Crate");
        ObjHandle<IMapObject> middle = Create("Props/Barrel");
        Create("Props/Crate");
        Doc()->SyncHistory();
        Doc()->BeginStep();
        Doc()->SetSelection({});
        Doc()->DeleteMapObject(middle);
        Doc()->EndStep();
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Crate 2"}));
        QTreeWidgetItem* kept = Folder("Props")->child(0);
        Doc()->GetUndoStack()->undo();
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Barrel 1", "Crate 2"}));
        QCOMPARE(Folder("Props")->child(0), kept); // not filled again
        QCOMPARE(Pane()->Tree()->currentItem()->text(0), QStringLiteral("Barrel 1"));
        Doc()->GetUndoStack()->redo();
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Crate 2"}));
        QVERIFY(vel::IsSameObject(EditorMap().GetFirstObject(2), first));
    }

    void anObjectWithoutAFolderGoesToTheRootAndDeletionRemovesOnlyItsItem()
    {
        QTreeWidgetItem* props = Folder("Props");
        Pane()->FreeItemData(props);
        delete props;
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        QCOMPARE(Labels(nullptr).last(), QStringLiteral("Crate 1"));
        ObjHandle<IMapObject> house = Create("Buildings/House");
        ObjHandle<IMapObject> tower = Create("Buildings/Tower");
        Doc()->DeleteMapObject(house);
        QCOMPARE(Labels(Folder("Buildings")), QStringList{"Tower 1"});
        Doc()->DeleteMapObject(tower);
        QVERIFY(Folder("Buildings")); // an empty folder stays
        QCOMPARE(Labels(Folder("Buildings")), QStringList{});
    }

    void selectionIsKeptInStepBothWays()
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        ObjHandle<IMapObject> barrel = Create("Props/Barrel");
        CViewTree* tree = Pane()->Tree();
        Doc()->SetSelection(barrel);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Barrel 1"));
        Doc()->SetSelection({});
        QCOMPARE(tree->currentItem(), nullptr);

        tree->setCurrentItem(Folder("Props")->child(0));
        QVERIFY(vel::IsSameObject(Doc()->GetSelection(), crate));
        tree->setCurrentItem(Folder("Props"));
        QVERIFY(!Doc()->GetSelection());
        // A selected folder stays when the document selects nothing.
        Doc()->SetSelection({});
        QCOMPARE(tree->currentItem(), Folder("Props"));
    }

    void deleteOnAnObjectItemEmptiesTheSelectionThenDeletes()
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        CViewTree* tree = Pane()->Tree();
        Pane()->show();
        Pane()->raise();
        tree->setCurrentItem(Folder("Props"));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});
        tree->setCurrentItem(Folder("Props")->child(0));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(Labels(Folder("Props")), QStringList{});
        QVERIFY(!Doc()->GetSelection());
        int left = 0;
        for (int g = 0; g < EditorMap().GetGroupCount(); ++g)
            for (auto o = EditorMap().GetFirstObject(g); o; EditorMap().GetNextObject(g, o))
                ++left;
        QCOMPARE(left, 0);
    }

    void aRightClickSelectsThenOpensTheExplorerMenu()
    {
        Create("Props/Crate");
        CViewTree* tree = Pane()->Tree();
        tree->expandAll();
        QTreeWidgetItem* item = Folder("Props")->child(0);
        const QRect rect = tree->visualItemRect(item);
        QContextMenuEvent click(QContextMenuEvent::Mouse, rect.center(), tree->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(tree->viewport(), &click);
        QCOMPARE(tree->currentItem(), item);
        QVERIFY(Doc()->GetSelection());
        QMenu* explorer = theApp.GetContextMenu("Explorer");
        QTRY_VERIFY(explorer->isVisible());
        explorer->close();
        for (QAction* a : explorer->actions())
        {
            if (!a->isSeparator())
                a->trigger();
        }
        QCOMPARE(messages.boxes, QStringList{"Properties...."});
        Pane()->ToolBar()->actions().first()->trigger();
        QCOMPARE(messages.boxes.size(), 2);
    }

    void placementObjectsComeAndGoInTheList()
    {
        auto* library = FramePane<CClassView>("pane-class-view");
        Frame()->SetActivePane(library);
        QTreeWidgetItem* props = nullptr;
        for (int i = 0; i < library->Tree()->topLevelItemCount(); ++i)
            if (library->Tree()->topLevelItem(i)->text(0) == "Props")
                props = library->Tree()->topLevelItem(i);
        library->Tree()->setCurrentItem(props->child(0));
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});
        QCOMPARE(Pane()->Tree()->currentItem()->text(0), QStringLiteral("Crate 1"));
        library->OnMapMouseButton(0, false, CPoint());
        QCOMPARE(Labels(Folder("Props")), (QStringList{"Crate 1", "Crate 2"}));
        Frame()->SetActivePane(Pane());
        QCOMPARE(Labels(Folder("Props")), QStringList{"Crate 1"});
        library->Tree()->setCurrentItem(nullptr);
    }

    void destroyingABoundPaneLeavesNoSelection()
    {
        ObjHandle<IMapObject> crate = Create("Props/Crate");
        auto* pane = new CFileView;
        pane->SetDocument(Doc());
        Doc()->SetSelection(crate);
        QVERIFY(pane->Tree()->currentItem());
        delete pane;
        QVERIFY(!Doc()->GetSelection());
    }
};

int main(int argc, char** argv)
{
    FileViewTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(); }, messages);
}

#include "FileViewTest.moc"
