// The object library pane and object placement, in the real editor.
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QDateTime>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QWindow>
#include <memory>

#include "app/LibraryFolders.h"
#include "app/PreviewCache.h"
#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/MessageService.h"
#include "engine/Engine.h"
#include "foundation/Log.h"
#include "frame/CommandIds.h"
#include "frame/MainFrame.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"
#include "panes/EditorPanes.h"
#include "platform/Rand.h"
#include "platform/VirtualKeys.h"
#include "tests/support/EditorHarness.h"

using namespace vel::edit;

namespace
{

// Takes the place of real message boxes: boxes lists the texts shown and answer is the reply
// given. Tests count boxes from the start of the list, so it has to be empty when each one begins.
RecordingMessages messages;

CClassView* Pane()
{
    return FramePane<CClassView>("pane-class-view");
}

// The tests below see 0 with no tool active, 1 while an object is being placed and 2 after the
// move tool was chosen.
int Mode()
{
    return theApp.m_pWorld->GetEdit()->GetManipulator()->GetMode();
}

// Walks the object list of each map group. The object that follows the mouse is in none of these
// lists, so the count stays 0 until a click commits it.
int CountObjects()
{
    int n = 0;
    for (int g = 0; g < EditorMap().GetGroupCount(); ++g)
        for (auto o = EditorMap().GetFirstObject(g); o; EditorMap().GetNextObject(g, o))
            ++n;
    return n;
}

// The tree item with this path of labels ("Buildings/Ruins/Column").
QTreeWidgetItem* Item(const QString& path)
{
    // Null stands for the top level. Each label then goes one level down, and the first label
    // without an exact match ends the search with null. Items hidden by the filter are still
    // found.
    QTreeWidgetItem* item = nullptr;
    for (const QString& label : path.split('/'))
    {
        QTreeWidgetItem* found = nullptr;
        const int n = item ? item->childCount() : Pane()->Tree()->topLevelItemCount();
        for (int i = 0; i < n && !found; ++i)
        {
            QTreeWidgetItem* c = item ? item->child(i) : Pane()->Tree()->topLevelItem(i);
            if (c->text(0) == label)
                found = c;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

// Direct children only, in tree order: for "Buildings" the list has "Ruins" but not the "Column"
// inside it.
QStringList Labels(QTreeWidgetItem* parent)
{
    QStringList labels;
    for (int i = 0; i < parent->childCount(); ++i)
        labels << parent->child(i)->text(0);
    return labels;
}

// A small tetrahedron as a Wavefront file, its folder made.
bool WriteModel(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile obj(path);
    if (!obj.open(QIODevice::WriteOnly))
        return false;
    // Four vertices and four triangles; Wavefront indices start at 1, so "f 1 2 3" joins the first
    // three vertices.
    obj.write("v 0 0 0\nv 1 0 0\nv 0 2 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n");
    return true;
}

// What the tree gives a drag of these items.
QMimeData* DragData(const QList<QTreeWidgetItem*>& items)
{
    // Null for folders, which cannot be dragged. Otherwise the caller owns the result.
    return Pane()->Tree()->MakeDragData(items);
}

// rand() answers from a list, so the random size and angles are known.
std::vector<int> draws;
std::size_t drawn = 0;
int ScriptedRand()
{
    // at() throws when the code under test draws more often than the list allows, instead of
    // reading past its end. A test sets drawn back to 0 whenever it gives a new list.
    return draws.at(drawn++);
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared, with init before each one. They
// all share the one editor that main sets up, so a test that changes the sort order, the random
// source, the library folders or the magnet puts it back at its end.
class ClassViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetEditor(messages);
        Pane()->m_bRandomAngle = Pane()->m_bRandomSize = false;
        // Choosing a tree item starts or ends a placement. With the signals blocked until init
        // returns, clearing the current item does not set that off.
        const QSignalBlocker quiet(Pane()->Tree());
        Pane()->Tree()->setCurrentItem(nullptr);
    }

    void theTreeMirrorsTheLibraryObjectsBeforeSubgroups()
    {
        CViewTree* tree = Pane()->Tree();
        QStringList roots;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            roots << tree->topLevelItem(i)->text(0);
        QCOMPARE(roots, (QStringList{"Buildings", "Nature", "Props", "Markers"}));
        QCOMPARE(Labels(Item("Buildings")), (QStringList{"House", "Tower", "Wall", "Ramp", "Ruins"}));
        QCOMPARE(Labels(Item("Buildings/Ruins")), (QStringList{"Broken Wall", "Column"}));
        // Each item's data points to a pair of handles with one side filled: the first for a
        // group, the second for a library object.
        auto* group = static_cast<ObjHandlePair*>(CViewTree::ItemData(Item("Buildings")));
        auto* object = static_cast<ObjHandlePair*>(CViewTree::ItemData(Item("Buildings/House")));
        QVERIFY(group->first && !group->second);
        QVERIFY(!object->first && object->second);
    }

    void aRightClickSelectsTheItemAndShowsNoMenu()
    {
        CViewTree* tree = Pane()->Tree();
        Pane()->show();
        Pane()->raise();
        // Unfolding and scrolling come before the rectangle is asked for, since an item in a
        // folded branch or out of view has no place in the viewport to click on.
        tree->expandAll();
        QTreeWidgetItem* crate = Item("Props/Crate");
        tree->scrollToItem(crate);
        const QRect rect = tree->visualItemRect(crate);
        QContextMenuEvent click(QContextMenuEvent::Mouse, rect.center(), tree->viewport()->mapToGlobal(rect.center()));
        // sendEvent delivers the click before it returns, so the selection can be checked at once.
        QCoreApplication::sendEvent(tree->viewport(), &click);
        QCOMPARE(tree->currentItem(), crate);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    void sortCommandsChangeOnlyThePictureAndCheckMarks()
    {
        QCOMPARE(Pane()->SortCommand(), 145u);
        const QImage before = Pane()->SortButton()->icon().pixmap(16).toImage();
        Pane()->OnSortCommand(146);
        QCOMPARE(Pane()->SortCommand(), 146u);
        QVERIFY(Pane()->SortButton()->icon().pixmap(16).toImage() != before);
        // One action serves all four ids, so the update has to clear the mark as well as set it:
        // 146 checks it and 147 must uncheck it again.
        QAction probe;
        for (UINT id : {145u, 146u, 147u, 148u})
        {
            CCmdUI ui{id, &probe};
            Pane()->OnUpdateSortCommand(&ui);
            QCOMPARE(probe.isChecked(), id == 146u);
        }
        QCOMPARE(Item("Buildings")->text(0), QStringLiteral("Buildings")); // the tree is untouched
        // Back to the order this test expects at its start, as init does not set it here.
        Pane()->OnSortCommand(145);
    }

    void selectingKindsStartsReplacesAndEndsThePlacement()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        QCOMPARE(Mode(), 1);
        ObjHandle<IMapObject> placing = Pane()->Placing();
        QVERIFY(placing);
        // The object being placed has id 0 and is neither in the map's lists nor selected; it
        // becomes a real map object only on a click.
        QCOMPARE(placing->GetId(), 0u);
        QCOMPARE(CountObjects(), 0);
        QVERIFY(!Doc()->GetSelection());

        // The same kind again: nothing new.
        const plat::Vector3 at{5, 0, 5};
        Pane()->BeginPlacement(&at);
        // The pointers are compared, so a fresh object of the same kind would fail. The handle in
        // placing keeps the first one alive, and no new object can take its address.
        QCOMPARE(Pane()->Placing().Get(), placing.Get());
        // Leaving the pane ends the placement but keeps the tree's current item, so coming back to
        // the pane starts one again without a new choice.
        Frame()->SetActivePane(nullptr);
        QVERIFY(!Pane()->Placing());
        QCOMPARE(Mode(), 0);
        Frame()->SetActivePane(Pane());
        QVERIFY(Pane()->Placing());

        Pane()->Tree()->setCurrentItem(Item("Props/Barrel"));
        QCOMPARE(Pane()->Placing()->GetKindKey(), std::string("Props/Barrel"));
        // A folder has no kind to place, so choosing one ends the placement and returns the mode
        // to 0.
        Pane()->Tree()->setCurrentItem(Item("Props"));
        QVERIFY(!Pane()->Placing());
        QCOMPARE(CountObjects(), 0);
        QCOMPARE(Mode(), 0);
        QVERIFY(!Doc()->GetSelection());
    }

    void clicksCommitAndTheNextObjectStartsWhereTheLastStopped()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        for (int k = 1; k <= 3; ++k)
        {
            Pane()->Placing()->SetPosition({static_cast<float>(k), 0, 2});
            // The return value tells whether the pane used the event. Only button 0 with false
            // commits an object; the same button with true, and button 1, are left to others, as
            // the checks after the loop show.
            QVERIFY(Pane()->OnMapMouseButton(0, false, CPoint(10, 10)));
            // By now Placing() is a new object: the one just clicked is in the map, and its
            // successor starts at the same position, {1, 0, 2} after the first click.
            QCOMPARE(Pane()->Placing()->GetPosition(), (plat::Vector3{static_cast<float>(k), 0, 2}));
            QCOMPARE(CountObjects(), k);
        }
        QVERIFY(!Pane()->OnMapMouseButton(0, true, CPoint(10, 10)));
        QVERIFY(!Pane()->OnMapMouseButton(1, false, CPoint(10, 10)));
        // Drops the fourth object, which was still following the mouse, so the three committed
        // ones remain.
        Pane()->EndPlacement();
        QCOMPARE(CountObjects(), 3);
        // Named one after another: the preview takes no number.
        QStringList names;
        // The tree's current item outlives the placement, so the selected kind can still name the
        // group to walk.
        for (auto o = EditorMap().GetFirstObject(Pane()->SelectedLibraryObject()->GetMapGroup()); o;
             EditorMap().GetNextObject(Pane()->SelectedLibraryObject()->GetMapGroup(), o))
            names << QString::fromStdString(o->GetName());
        QCOMPARE(names, (QStringList{"Crate 1", "Crate 2", "Crate 3"}));
    }

    // An undo in the middle of a placement takes the last object away and
    // the preview goes on following the mouse.
    void anUndoWhilePlacingKeepsThePreviewFollowing()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        Pane()->Placing()->SetPosition({1, 0, 1});
        // Goes through the 3D view instead of calling the pane, with both halves of a click, so
        // the view's own handling is covered too.
        Frame()->GetMapView()->HandleMouseButton(0, 0, CPoint(10, 10), false, false);
        Frame()->GetMapView()->HandleMouseButton(0, 1, CPoint(10, 10), false, false);
        QCOMPARE(CountObjects(), 1);
        Doc()->GetUndoStack()->undo();
        QCOMPARE(CountObjects(), 0);
        QVERIFY(Pane()->Placing());
        QWindow* view = Frame()->GetMapView()->RenderWindow();
        // A third across and two thirds down: in a view of 900 by 600 this is (300, 400). The
        // point must lie over the ground, which the check on GroundPoint confirms before its
        // result is used.
        const CPoint at(view->width() / 3, view->height() * 2 / 3);
        plat::Vector3 ground{};
        QVERIFY(EditorMap().GroundPoint(at, ground));
        Frame()->GetMapView()->OnMouseMove(0, at);
        // The view and GroundPoint each work out the point under the mouse, so a small tolerance
        // is allowed; without the move the preview would still be at {1, 0, 1}.
        QVERIFY(std::abs(Pane()->Placing()->GetPosition().x - ground.x) < 1e-3f);
        QVERIFY(std::abs(Pane()->Placing()->GetPosition().z - ground.z) < 1e-3f);
        Frame()->SetActivePane(nullptr);
    }

    // The object following the mouse reaches no file, count, selection,
    // clipboard or list; only clicks add objects.
    void theObjectFollowingTheMouseIsNeverSavedCountedOrSelected()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        Pane()->Placing()->SetPosition({3, 0, 3});
        Pane()->OnMapMouseButton(0, false, CPoint(10, 10));
        Pane()->Placing()->SetPosition({6, 0, 6}); // following the mouse again
        // Two objects exist at this point, one committed and one following the mouse, and only the
        // first is counted.
        QCOMPARE(EditorMap().GetTotalObjectCount(), 1u);
        Doc()->SelectAll();
        QCOMPARE(Doc()->GetSelectedIds().size(), std::size_t{1});
        const std::string copied = Doc()->CopySelected();
        // Each object writes its "kind" once, so counting the word counts the objects in the
        // clipboard text, and in the saved file below.
        QCOMPARE(QString::fromStdString(copied).count("\"kind\""), 1);
        QTemporaryDir dir;
        const QString file = dir.filePath("placing.velMap");
        QVERIFY(Doc()->OnSaveDocument(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().count("\"kind\""), 1);
        // The preview is still there after the save, so this also shows that it does not mark the
        // document as changed.
        QVERIFY(!Doc()->IsModified());
        Frame()->SetActivePane(nullptr);
    }

    // Escape ends a placement wherever the keyboard is in the window.
    void escapeAnywhereInTheWindowEndsThePlacement()
    {
        for (QWidget* target : {static_cast<QWidget*>(Pane()->Tree()), static_cast<QWidget*>(Pane()->FilterBox())})
        {
            Frame()->SetActivePane(Pane());
            // Two choices in a row make sure the second is a change. On the second pass Barrel may
            // still be the current item, and choosing it again would send no signal and start
            // nothing.
            Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
            Pane()->Tree()->setCurrentItem(Item("Props/Barrel"));
            QVERIFY(Pane()->Placing());
            QTest::keyClick(target, Qt::Key_Escape);
            // The message names the widget that had the key, since the loop runs the same checks
            // for the tree and the filter box.
            QVERIFY2(!Pane()->Placing(), qPrintable(target->objectName()));
            QCOMPARE(Mode(), 0);
            QCOMPARE(CountObjects(), 0);
        }
    }

    void randomSizeAndAngleComeFromTheFifteenBitGenerator()
    {
        // The previous source is kept and put back at the end, because it is shared by the whole
        // program.
        const plat::RandSource previous = plat::SetRandSource(&ScriptedRand);
        Frame()->SetActivePane(Pane());
        Pane()->m_bRandomSize = true;
        // The list is filled before the kind is chosen, as that alone already uses the first draw.
        // The lowest draw, 0, gives the scale 0.7; the highest, 32767, is used for the object that
        // follows the click and gives 1.3.
        draws = {0, 32767};
        drawn = 0;
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        QCOMPARE(Pane()->Placing()->GetScale(), (plat::Vector3{0.7f, 0.7f, 0.7f}));
        Pane()->OnMapMouseButton(0, false, CPoint());
        QCOMPARE(Pane()->Placing()->GetScale(), (plat::Vector3{1.3f, 1.3f, 1.3f}));

        // Both switches: the size first, then roll, pitch and yaw.
        Pane()->m_bRandomAngle = true;
        // The first draw goes to the size, the other three to the angles: 0 is the lowest roll,
        // 16384 a pitch close to zero and 32767 the highest yaw.
        draws = {16384, 0, 16384, 32767};
        drawn = 0;
        Pane()->OnMapMouseButton(0, false, CPoint());
        QCOMPARE(drawn, std::size_t{4});
        // The range is 15 degrees either way, 0.2617994 in radians. For 16384 the factor is 32768
        // / 32767 - 1, about 0.00003, so the pitch is tiny but not zero, and the test computes it
        // instead of writing 0.
        const float roll = -0.2617994f, pitch = static_cast<float>(2.0 * 16384 / 32767.0 - 1.0) * 0.2617994f,
                    yaw = 0.2617994f;
        QCOMPARE(Pane()->Placing()->GetRotation(), plat::QuaternionRotationYawPitchRoll(yaw, pitch, roll));
        plat::SetRandSource(previous);
    }

    void deleteIsSwallowedWhilePlacing()
    {
        // With nothing being placed the key is not used here, so a normal delete can go ahead.
        QVERIFY(!Pane()->OnMapKey(VK_DELETE, false));
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        QVERIFY(Pane()->OnMapKey(VK_DELETE, false));
        // Only the Delete call with false is swallowed during a placement; the same key with true
        // and other keys are passed on.
        QVERIFY(!Pane()->OnMapKey(VK_DELETE, true));
        QVERIFY(!Pane()->OnMapKey('A', false));
        // Through the 3D view: the placement goes on, nothing is deleted.
        Frame()->GetMapView()->HandleKey(VK_DELETE, 0);
        QVERIFY(Pane()->Placing());
        QCOMPARE(CountObjects(), 0);
    }

    void aModeToolEndsThePlacementAndKeepsItsMode()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        Frame()->Command(cmd::ToolMove)->trigger();
        QCOMPARE(CountObjects(), 0);
        // Ending a placement normally sets the mode to 0. Here the tool's own mode, 2, has to
        // survive that, whatever order the two happen in.
        QCOMPARE(Mode(), 2);
        QCOMPARE(Frame()->GetActivePane(), nullptr);
        // Leaves no tool active for the tests that follow.
        Frame()->Command(cmd::ToolNone)->trigger();
    }

    void endingAPlacementLeavesAnotherSelectionAlone()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        Pane()->Placing()->SetPosition({1, 0, 1});
        Pane()->OnMapMouseButton(0, false, CPoint());
        // The kind's map group is read from the new preview, which is of the same kind. The
        // preview is not in the list, so the first object found is the one just clicked.
        ObjHandle<IMapObject> first = EditorMap().GetFirstObject(Pane()->Placing()->GetLibraryObject()->GetMapGroup());
        Doc()->SetSelection(first);
        Pane()->EndPlacement();
        // Ending the placement may clear only what belongs to it, not a selection the user made
        // meanwhile.
        QVERIFY(vel::IsSameObject(Doc()->GetSelection(), first));
        QCOMPARE(CountObjects(), 1);
    }

    void aNewMapEndsThePlacementFirst()
    {
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        Doc()->OnNewDocument();
        QVERIFY(!Pane()->Placing());
        QCOMPARE(CountObjects(), 0);
    }

    // Kept folders are read on a worker while the editor goes on: the
    // status bar shows how far, the tree fills once they are in; a model
    // file too big to be a prop is skipped with a log line; Cancel leaves
    // the library as it was.
    void keptFoldersAreReadInTheBackground()
    {
        QTemporaryDir dir;
        QVERIFY(WriteModel(dir.filePath("models/Rocks/Menhir.obj")));
        {
            // Sparse: 65 MB on paper, nothing on disk.
            QFile huge(dir.filePath("models/Rocks/Scan.obj"));
            // 65 << 20 is 68157440 bytes, just over the limit of 64 MB (67108864) that the log
            // line names.
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(65) << 20));
        }
        QStringList lines;
        // The listener writes into the local list, so it is taken off again before this function
        // ends.
        zep::appLog.SetListener([&lines](const std::string& line) { lines << QString::fromStdString(line); });
        LibraryFolders& folders = *theApp.GetLibraryFolders();
        // The spy is set up before the reading starts, so the signal cannot be missed.
        QSignalSpy ended(&folders, &LibraryFolders::ReadingEnded);
        folders.ReadInBackground(theApp.m_pWorld, {dir.filePath("models")});
        // The folder is listed as soon as the reading starts; only its kinds come later.
        QCOMPARE(folders.Folders(), QStringList{QDir(dir.filePath("models")).absolutePath()});
        // Runs the event loop while it waits, which lets the worker's result reach the tree.
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].toBool(), true);
        QVERIFY(Item("Rocks/Menhir"));
        QVERIFY(!Item("Rocks/Scan"));
        QCOMPARE(lines.filter("Scan.obj").size(), 1);
        QVERIFY(lines.filter("Scan.obj").first().contains("64 MB"));
        QVERIFY(!Frame()->findChild<QWidget*>("library-reading")->isVisible());

        // Cancelled at once: the reading ends, and the tree has either the
        // whole new library or the one before, nothing half read.
        folders.ReadInBackground(theApp.m_pWorld);
        // The checks after the click do not wait, so the click itself must end the reading and
        // send the second signal. Menhir is in the old library and in the new one, so it must be
        // found whichever of them is left.
        Frame()->findChild<QToolButton*>("library-reading-cancel")->click();
        QVERIFY(!folders.IsReading());
        QCOMPARE(ended.size(), 2);
        QVERIFY(Item("Rocks/Menhir"));
        zep::appLog.SetListener({});
        // Takes the added kinds out of the shared library again, so that later tests find only the
        // built-in ones.
        folders.ClearFolders();
        QVERIFY(!Item("Rocks"));
    }

    void libraryFoldersExtendTheTreeOrAreRefused()
    {
        QTemporaryDir dir;
        QVERIFY(WriteModel(dir.filePath("models/Rocks/Menhir.obj")));
        // A folder that exists but holds only a text file, to be told apart from a missing one:
        // each refusal has its own message.
        QDir(dir.path()).mkpath("empty/Nothing");
        QFile text(dir.filePath("empty/Nothing/readme.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();

        LibraryFolders& folders = *theApp.GetLibraryFolders();
        QVERIFY(!folders.AddFolder(dir.filePath("missing")));
        QCOMPARE(messages.boxes.size(), 1);
        QVERIFY(messages.boxes[0].contains("does not exist"));
        QVERIFY(!folders.AddFolder(dir.filePath("empty")));
        QCOMPARE(messages.boxes.size(), 2);
        QVERIFY(messages.boxes[1].contains("no model files"));
        // A refused folder leaves no trace: the tree keeps its four built-in groups and the list
        // of folders stays empty.
        QCOMPARE(Pane()->Tree()->topLevelItemCount(), 4);
        QVERIFY(folders.Folders().isEmpty());

        QVERIFY(folders.AddFolder(dir.filePath("models")));
        QCOMPARE(folders.Folders(), QStringList{QDir(dir.filePath("models")).absolutePath()});
        QVERIFY(Item("Rocks/Menhir"));
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Rocks/Menhir"));
        QCOMPARE(Pane()->Placing()->GetKindKey(), std::string("Rocks/Menhir"));
        // The kind being placed comes from the folder that is removed, so its placement has to end
        // along with it.
        folders.ClearFolders();
        QVERIFY(!Item("Rocks"));
        QVERIFY(!Pane()->Placing());
    }

    // The filter shows the kinds whose name holds the text, in any case,
    // and the folders leading to them; clicking one places it as before.
    void theFilterShowsMatchingKindsAndTheirFolders()
    {
        const auto visible = [](const char* path) {
            QTreeWidgetItem* item = Item(QString::fromLatin1(path));
            // isHidden looks at the item's own flag, not at its parents, so a kind that does not
            // match must itself be hidden. A path that is not in the tree counts as not visible
            // too.
            return item && !item->isHidden();
        };
        Pane()->FilterBox()->setText(QStringLiteral("WALL"));
        QVERIFY(visible("Buildings/Wall"));
        QVERIFY(visible("Buildings/Ruins/Broken Wall"));
        // "Ruins" does not match the text itself. It is shown, and unfolded, because "Broken Wall"
        // inside it does.
        QVERIFY(Item("Buildings/Ruins")->isExpanded());
        QVERIFY(!visible("Buildings/House"));
        QVERIFY(!visible("Buildings/Ruins/Column"));
        QVERIFY(!visible("Props"));
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Buildings/Ruins/Broken Wall"));
        QVERIFY(Pane()->Placing());
        QCOMPARE(Pane()->Placing()->GetKindKey(), Pane()->SelectedLibraryObject()->GetKey());
        // With no match at all, the top-level groups are hidden as well.
        Pane()->FilterBox()->setText(QStringLiteral("no such kind"));
        for (int i = 0; i < Pane()->Tree()->topLevelItemCount(); ++i)
            QVERIFY(Pane()->Tree()->topLevelItem(i)->isHidden());
        // Shows everything again, also for the tests that follow.
        Pane()->FilterBox()->clear();
        QVERIFY(visible("Buildings/House") && visible("Props"));
        Frame()->SetActivePane(nullptr);
    }

    // A kind dragged from the tree and dropped on the 3D view is placed on
    // the ground under the drop, as one undo step.
    void aKindDroppedOnTheViewIsPlacedThere()
    {
        Pane()->Tree()->expandAll();
        // Pressing the kind to drag it starts a placement, which the drop ends.
        Frame()->SetActivePane(Pane());
        Pane()->Tree()->setCurrentItem(Item("Props/Crate"));
        QVERIFY(Pane()->Placing());
        QList<QTreeWidgetItem*> items{Item("Props/Crate")};
        // The drag data is owned here and outlives both kinds of drop below, as the events only
        // point to it.
        std::unique_ptr<QMimeData> mime(DragData(items));
        QVERIFY(mime && mime->hasFormat("application/x-velmor-kind"));
        QVERIFY(!DragData({Item("Props")})); // folders are not dragged

        QWindow* view = Frame()->GetMapView()->RenderWindow();
        const QPoint at(view->width() / 3, view->height() * 2 / 3);
        plat::Vector3 ground{};
        QVERIFY(EditorMap().GroundPoint(CPoint(at.x(), at.y()), ground));
        // The drop is sent straight to the render window, without a real drag, at the point whose
        // ground position was worked out above.
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(CountObjects(), 1);
        // The drop ends the placement begun by the press, and what is selected now is the dropped
        // object, not the preview.
        QVERIFY(!Pane()->Placing());
        const ObjHandle<IMapObject> placed = Doc()->GetSelection();
        QVERIFY(placed);
        QCOMPARE(placed->GetKindKey(), std::string("Props/Crate"));
        QVERIFY(std::abs(placed->GetPosition().x - ground.x) < 1e-3f);
        QVERIFY(std::abs(placed->GetPosition().z - ground.z) < 1e-3f);
        QCOMPARE(Doc()->GetUndoStack()->undoText(), QStringLiteral("Place ") + QString::fromStdString(placed->GetName()));
        Doc()->GetUndoStack()->undo();
        QCOMPARE(CountObjects(), 0);

        // Dropped over a slab it stands on the slab's top, snapped by the
        // magnet at its step; with Alt held it goes to the ground under it.
        const ObjHandle<IMapObject> slab = Doc()->CreateMapObject(
            FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
        // The slab is centred under the drop point. A height scale of 2 puts its top at y = 2,
        // which is where the drop without Alt must land; with Alt the height is 0.
        slab->SetPosition({ground.x, 0, ground.z});
        slab->SetScale({10, 2, 10});
        vel::edit::IManipulator* gizmo = theApp.m_pWorld->GetEdit()->GetManipulator();
        gizmo->SetMagnetOption(true);
        gizmo->SetGridStep(0.5f);
        for (const Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier)})
        {
            QDropEvent onSlab(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, held);
            QCoreApplication::sendEvent(view, &onSlab);
            const plat::Vector3 p = Doc()->GetSelection()->GetPosition();
            QCOMPARE(p.y, held ? 0.0f : 2.0f);
            // With a step of 0.5 a snapped coordinate doubled is a whole number: 1.5 gives 3 and
            // passes, while 1.3 would give 2.6 and fail.
            QCOMPARE(p.x * 2, std::round(p.x * 2));
            QCOMPARE(p.z * 2, std::round(p.z * 2));
        }
        // The gizmo belongs to the shared editor, so its settings go back before the next test,
        // including the state that holding Alt may have left.
        gizmo->SetMagnetOption(false);
        gizmo->SetGridStep(1);
        gizmo->SetSurfacesHeldOff(false);
        Doc()->OnNewDocument();
    }

    // Pictures of the kinds are drawn in the background into the cache
    // folder; a second start reads them from there; a model file that
    // changed is drawn again.
    void previewsAreCachedAndRedrawnWhenTheModelChanges()
    {
        QTemporaryDir dir;
        const QString model = dir.filePath("models/Rocks/Menhir.obj");
        QVERIFY(WriteModel(model));
        QVERIFY(theApp.GetLibraryFolders()->AddFolder(dir.filePath("models")));
        const ObjHandle<ILibraryObject> menhir =
            FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Rocks/Menhir");
        QVERIFY(menhir);
        QCOMPARE(QString::fromStdString(menhir->GetSourceFile()), QFileInfo(model).absoluteFilePath());
        PreviewCache* previews = Pane()->Previews();
        // The path is known before the picture exists; the file appears there once the background
        // drawing is done, hence the wait.
        const QString first = previews->CachedFile(menhir);
        QTRY_VERIFY(QFileInfo::exists(first));
        QTRY_VERIFY(Item("Rocks/Menhir")->toolTip(0).contains(QUrl::fromLocalFile(first).toString()));
        const QImage picture(first);
        QCOMPARE(picture.size(), QSize(PreviewCache::Size, PreviewCache::Size));
        // The corner stays transparent and the model covers (32, 32), so the picture has real
        // content on a clear background.
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
        QVERIFY(picture.pixelColor(32, 32).alpha() > 0);

        // A second start: nothing to draw, the picture is there at once.
        PreviewCache again;
        again.Restart(theApp.m_pWorld);
        QVERIFY(again.IconFor(menhir).cacheKey() != PreviewCache::Placeholder().cacheKey());
        // Gives a drawing started by mistake time to finish and be counted before the check for 0.
        QTest::qWait(100);
        QCOMPARE(again.Drawn(), 0);

        // The model file changes: another name, drawn again.
        QFile file(model);
        QVERIFY(file.open(QIODevice::Append));
        // The file had four vertices, so the new one is number 5, and the added face uses it.
        file.write("v 0 3 0\nf 2 3 5\n");
        // The time is set five seconds ahead, so it differs from the old one even where file times
        // are coarse or the test runs within one tick.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(again.CachedFile(menhir) != first);
        QSignalSpy ready(&again, &PreviewCache::Ready);
        // Called to start the drawing; the returned icon is not needed. The spy is already
        // listening, so the signal cannot come too early.
        again.IconFor(menhir);
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(again.Drawn(), 1);
        QVERIFY(QFileInfo::exists(again.CachedFile(menhir)));
        theApp.GetLibraryFolders()->ClearFolders();
    }

    // A kind that cannot be drawn (here: not in the library the drawing was
    // started from) is reported without a file, and nothing is written.
    void aPreviewThatCannotBeDrawnIsReportedEmpty()
    {
        PreviewCache stale;
        // Must come before the folder is added: the drawing then works from a library without
        // Menhir, while the handle asked for below comes from the extended one.
        stale.Restart(theApp.m_pWorld); // the built-in library alone
        QTemporaryDir dir;
        QVERIFY(WriteModel(dir.filePath("models/Rocks/Menhir.obj")));
        QVERIFY(theApp.GetLibraryFolders()->AddFolder(dir.filePath("models")));
        const ObjHandle<ILibraryObject> menhir =
            FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Rocks/Menhir");
        QSignalSpy ready(&stale, &PreviewCache::Ready);
        stale.IconFor(menhir);
        // The signal comes even on failure, with the kind's key and an empty file name, so whoever
        // waits for a picture gets an answer.
        QTRY_COMPARE(ready.count(), 1);
        QCOMPARE(ready.front().at(0).toString(), QStringLiteral("Rocks/Menhir"));
        QVERIFY(ready.front().at(1).toString().isEmpty());
        QCOMPARE(stale.Drawn(), 0);
        theApp.GetLibraryFolders()->ClearFolders();
    }

    // Model files dropped on the tree offer their folder to the library.
    void modelFilesDroppedOnTheTreeOfferTheirFolder()
    {
        const std::pair<const char*, bool> names[] = {{"a.gltf", true}, {"b.GLB", true}, {"c.obj", true},
                                                      {"d.png", false}, {"e.velMap", false}};
        for (const auto& [name, model] : names)
        {
            QMimeData mime;
            // These files need not exist, as the choice goes by the ending alone, in upper or
            // lower case: b.GLB counts as a model.
            mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/models/") + QString::fromLatin1(name))});
            QCOMPARE(CClassView::DroppedModelFolder(&mime).isEmpty(), !model);
        }
        QTemporaryDir dir;
        QVERIFY(WriteModel(dir.filePath("Rocks/Menhir.obj")));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.filePath("Rocks/Menhir.obj"))});
        // The drop asks before it adds the folder; this is the reply it will get.
        messages.answer = IDYES;
        QWidget* viewport = Pane()->Tree()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Qt sends a drop only after the drag was accepted on entering, so the enter event is
        // tried first.
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        // Waits, since the folder may be added only after the drop event has returned. It is the
        // file's own folder, Rocks, and not the one above it.
        QTRY_COMPARE(theApp.GetLibraryFolders()->Folders(), QStringList{QDir(dir.filePath("Rocks")).absolutePath()});
        QVERIFY(messages.boxes.last().contains(QStringLiteral("to the object library?")));
        // Back to a refusal, so that no later test agrees to a question by accident.
        messages.answer = IDNO;
        theApp.GetLibraryFolders()->ClearFolders();
    }
};

int main(int argc, char** argv)
{
    ClassViewTest test;
    // The frame is passed as a function because widgets need a running QApplication, which main
    // does not create itself. The recorder is the one init resets before each test.
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "ClassViewTest.moc"
