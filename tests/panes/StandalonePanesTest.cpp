// The panes built on a document alone: no main window, no application
// object. Each follows what the document announces and edits through it.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include "app/MapEditorApp.h"
#include "app/QtStrings.h"
#include "frame/CustomPropertyBar.h"
#include "frame/PropertiesWnd.h"
#include "frame/ReplaceKindDialog.h"
#include "frame/PropertyGrid.h"
#include "frame/ModelTree.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"
#include "panes/FileView.h"
#include "panes/LayersPane.h"
#include "panes/MapObjectListModel.h"
#include "panes/TraceSplitView.h"
#include "panes/TraceView.h"
#include "tests/support/KeepGlDriverLoaded.h"
#include "tests/support/LibraryLookup.h"
#include "tests/support/StandalonePane.h"

using namespace vel::edit;

namespace
{

ObjHandle<IMapObject> Create(StandaloneEditor& editor, const std::string& key)
{
    CMapEditorDoc* doc = editor.Document();
    return doc->CreateMapObject(FindLibraryObject(*doc->GetWorld()->GetEdit()->GetLibrary(), key));
}

QString Shown(CPropertiesWnd& pane, const char* row)
{
    GridProperty* property = pane.PropertyList()->FindProperty(QString::fromLatin1(row));
    return property ? property->Value().toString() : QStringLiteral("(no row)");
}

QStringList TopLabels(const QTreeWidget* tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        labels << tree->topLevelItem(i)->text(0);
    return labels;
}

// Opens a map of three waypoints and one path through the first two.
bool OpenTraces(CMapEditorDoc& doc)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("traces.velMap"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("{\"format\": \"velMap\", \"version\": 1, \"objects\": [], \"waypoints\": [\n"
               "{\"number\": 1, \"position\": [0, 0, 0]}, {\"number\": 2, \"position\": [30, 0, 0]},\n"
               "{\"number\": 3, \"position\": [60, 0, 0]}],\n"
               "\"paths\": [{\"nodes\": [1, 2]}]}\n");
    file.close();
    return doc.OnOpenDocument(file.fileName());
}

QString Category(CPropertiesWnd& pane)
{
    const QTreeWidget* tree = pane.PropertyList()->Tree();
    return tree->topLevelItemCount() ? tree->topLevelItem(0)->text(0) : QString();
}

// The application object is never started or asked: what the panes use
// was handed to them.
void VerifyNoApplication()
{
    QVERIFY(!theApp.GetMainWnd());
    QVERIFY(!theApp.GetDocument());
    QVERIFY(!theApp.m_pWorld);
}

} // namespace

class StandalonePanesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void propertiesFollowWhatTheDocumentAnnounces()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CPropertiesWnd pane(editor);
        pane.SetDocument(doc);
        const ObjHandle<IMapObject> crate = Create(editor, "Props/Crate");
        doc->SetSelection(crate);
        QTRY_VERIFY(pane.IsShowingSelection());
        QCOMPARE(Shown(pane, "Name"), QStringLiteral("Crate 1"));

        // A drag: the engine moves the object, the view tells the document.
        crate->SetPosition({4, 0, 0});
        doc->AnnounceChanges();
        QTRY_COMPARE(Shown(pane, "Position X"), QStringLiteral("4"));
        // Nothing announced, nothing read: the pane does not poll.
        crate->SetPosition({5, 0, 0});
        QTest::qWait(50);
        QCOMPARE(Shown(pane, "Position X"), QStringLiteral("4"));
        doc->AnnounceChanges();
        QTRY_COMPARE(Shown(pane, "Position X"), QStringLiteral("5"));

        // A typed value is one named step of the document's history.
        const int steps = doc->GetUndoStack()->count();
        pane.PropertyList()->SetPropertyValue(pane.PropertyList()->FindProperty("Position Y"), QStringLiteral("2"));
        QCOMPARE(crate->GetPosition().y, 2.0f);
        QCOMPARE(doc->GetUndoStack()->count(), steps + 1);
        QCOMPARE(doc->GetUndoStack()->text(steps), QStringLiteral("Set Position Y"));
        // A refused one leaves map and history, and says why where the pane
        // was told to.
        pane.PropertyList()->SetPropertyValue(pane.PropertyList()->FindProperty("Scale X"), QStringLiteral("0"));
        QCOMPARE(crate->GetScale().x, 1.0f);
        QCOMPARE(doc->GetUndoStack()->count(), steps + 1);
        QCOMPARE(editor.statuses, QStringList{QStringLiteral("A scale must be above 0")});
        QCOMPARE(editor.log.last(), QStringLiteral("Refused: A scale must be above 0"));
        // The undo is announced too.
        doc->GetUndoStack()->undo();
        QTRY_COMPARE(Shown(pane, "Position Y"), QStringLiteral("0"));
        pane.SetDocument(nullptr);
        QCOMPARE(doc->ObserverCount(), std::size_t{0});
        VerifyNoApplication();
    }

    // Custom properties are added, typed, renamed and removed from the
    // pane's own fields and buttons, each one step, for one object or a set;
    // values that do not fit their type are refused with the reason.
    void propertiesAddTypeRenameAndRemoveCustomProperties()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CPropertiesWnd pane(editor);
        pane.SetDocument(doc);
        pane.show();
        const ObjHandle<IMapObject> a = Create(editor, "Props/Crate"), b = Create(editor, "Props/Crate");
        doc->SetSelection(a);
        QTRY_VERIFY(pane.IsShowingSelection());
        CustomPropertyBar* bar = pane.CustomBar();
        QTRY_VERIFY(bar->isVisible());
        QTest::keyClicks(bar->NameField(), QStringLiteral("team"));
        bar->TypeBox()->setCurrentIndex(static_cast<int>(PropertyType::Int));
        const int steps = doc->GetUndoStack()->count();
        QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("custom-add")), Qt::LeftButton);
        QCOMPARE(doc->GetObjectProperties(a->GetId()), (std::vector<PropertyInfo>{{"team", PropertyType::Int, "0"}}));
        QCOMPARE(doc->GetUndoStack()->count(), steps + 1);
        QTRY_COMPARE(Shown(pane, "team"), QStringLiteral("0"));

        // Typed: taken when it fits, refused with the reason when not.
        pane.PropertyList()->SetPropertyValue(pane.PropertyList()->FindProperty("team"), QStringLiteral("5"));
        QCOMPARE(doc->GetObjectProperties(a->GetId()).at(0).value, std::string("5"));
        QCOMPARE(doc->GetUndoStack()->text(steps + 1), QStringLiteral("Set team"));
        QTRY_COMPARE(Shown(pane, "team"), QStringLiteral("5"));
        pane.PropertyList()->SetPropertyValue(pane.PropertyList()->FindProperty("team"), QStringLiteral("blue"));
        QCOMPARE(doc->GetObjectProperties(a->GetId()).at(0).value, std::string("5"));
        QCOMPARE(editor.statuses.last(), QStringLiteral("\"blue\" must be a whole number"));
        doc->GetUndoStack()->undo();
        QTRY_COMPARE(Shown(pane, "team"), QStringLiteral("0"));
        doc->GetUndoStack()->redo();

        // Both objects: the value they do not share shows blank; typed, it
        // goes to both in one step.
        doc->SetSelectedIds({a->GetId(), b->GetId()}, a->GetId());
        QTRY_COMPARE(Category(pane), QStringLiteral("Objects"));
        QTRY_COMPARE(Shown(pane, "team"), QString());
        pane.PropertyList()->SetPropertyValue(pane.PropertyList()->FindProperty("team"), QStringLiteral("7"));
        QCOMPARE(doc->GetObjectProperties(b->GetId()), (std::vector<PropertyInfo>{{"team", PropertyType::Int, "7"}}));
        QTRY_COMPARE(Shown(pane, "team"), QStringLiteral("7"));

        // Rename to the typed name, then remove: the row chosen in the grid.
        QTreeWidget* tree = pane.PropertyList()->Tree();
        tree->setCurrentItem(pane.PropertyList()->ItemOf(pane.PropertyList()->FindProperty("team")));
        QCOMPARE(bar->NameField()->text(), QStringLiteral("team"));
        bar->NameField()->setText(QStringLiteral("side"));
        QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("custom-rename")), Qt::LeftButton);
        QCOMPARE(doc->GetObjectProperties(b->GetId()), (std::vector<PropertyInfo>{{"side", PropertyType::Int, "7"}}));
        QTRY_COMPARE(Shown(pane, "side"), QStringLiteral("7"));
        tree->setCurrentItem(pane.PropertyList()->ItemOf(pane.PropertyList()->FindProperty("side")));
        QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("custom-remove")), Qt::LeftButton);
        QVERIFY(doc->GetObjectProperties(a->GetId()).empty());
        QVERIFY(doc->GetObjectProperties(b->GetId()).empty());
        QTRY_COMPARE(Shown(pane, "side"), QStringLiteral("(no row)"));

        // Select Same: by kind, and by the primary's value of a property.
        const ObjHandle<IMapObject> barrel = Create(editor, "Props/Barrel");
        std::string why;
        doc->SetSelection(a);
        QVERIFY(doc->SetSelectedProperty("key", PropertyType::String, "gold", why));
        doc->SetSelection(barrel);
        QVERIFY(doc->SetSelectedProperty("key", PropertyType::String, "gold", why));
        doc->SelectSameKind();
        QCOMPARE(doc->GetSelectedIds(), std::vector<unsigned>{barrel->GetId()});
        QVERIFY(doc->SelectSamePropertyValue("key"));
        QCOMPARE(doc->GetSelectedIds(), (std::vector<unsigned>{a->GetId(), barrel->GetId()}));
        doc->SetSelection(a);
        doc->SelectSameKind();
        QCOMPARE(doc->GetSelectedIds(), (std::vector<unsigned>{a->GetId(), b->GetId()}));

        // What the kind declares shows greyed at its default until typed.
        QTemporaryDir folder;
        QFile definitions(folder.filePath(QStringLiteral("properties.json")));
        QVERIFY(definitions.open(QIODevice::WriteOnly));
        definitions.write("{\"format\": \"velProperties\", \"kinds\": {\"Props/Crate\": {\"health\": [\"int\", 100]}}}");
        definitions.close();
        doc->GetWorld()->GetEdit()->SetLibraryFolders({ToStdString(folder.path())});
        doc->SetSelection(b);
        QTRY_COMPARE(Shown(pane, "health"), QStringLiteral("100"));
        QVERIFY(pane.PropertyList()->FindProperty("health")->IsInherited());
        pane.PropertyList()->SetPropertyValue(pane.PropertyList()->FindProperty("health"), QStringLiteral("40"));
        QTRY_COMPARE(Shown(pane, "health"), QStringLiteral("40"));
        QVERIFY(!pane.PropertyList()->FindProperty("health")->IsInherited());
        pane.SetDocument(nullptr);
        VerifyNoApplication();
    }

    // Whichever trace item was chosen last is shown: a waypoint, a path, a
    // node, and a waypoint again; which paths use a waypoint follows the
    // layout.
    void propertiesShowTheTraceItemChosenLast()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        QVERIFY(OpenTraces(*doc));
        CPropertiesWnd properties(editor);
        properties.SetDocument(doc);
        CTraceView traces;
        traces.SetDocument(doc);
        CViewTree* wayPoints = traces.WayPointTree();
        CViewTree* paths = traces.PathTree();

        wayPoints->setCurrentItem(wayPoints->topLevelItem(0));
        QTRY_COMPARE(Category(properties), QStringLiteral("Waypoint"));
        QCOMPARE(Shown(properties, "Used by"), QStringLiteral("path 1"));
        paths->setCurrentItem(paths->topLevelItem(0));
        QTRY_COMPARE(Category(properties), QStringLiteral("Path"));
        QCOMPARE(Shown(properties, "Waypoints"), QStringLiteral("1, 2"));
        paths->setCurrentItem(paths->topLevelItem(0)->child(1));
        QTRY_COMPARE(Category(properties), QStringLiteral("Node"));
        QCOMPARE(Shown(properties, "Waypoint"), QStringLiteral("2"));
        wayPoints->setCurrentItem(wayPoints->topLevelItem(2));
        QTRY_COMPARE(Category(properties), QStringLiteral("Waypoint"));
        QCOMPARE(Shown(properties, "Number"), QStringLiteral("3"));
        QCOMPARE(Shown(properties, "Used by"), QStringLiteral("(no path)"));
        // Waypoint 1 in a second path: its row follows once it is shown.
        wayPoints->setCurrentItem(wayPoints->topLevelItem(0));
        QTRY_COMPARE(Shown(properties, "Number"), QStringLiteral("1"));
        doc->DeletePath(doc->GetWorld()->GetEdit()->GetMap()->GetTrace()->GetFirstPath());
        QTRY_COMPARE(Shown(properties, "Used by"), QStringLiteral("(no path)"));
        doc->GetUndoStack()->undo();
        QTRY_COMPARE(Shown(properties, "Used by"), QStringLiteral("path 1"));
        traces.SetDocument(nullptr);
        properties.SetDocument(nullptr);
        VerifyNoApplication();
    }

    // Deleting in the path tree: the other paths take their new numbers at
    // once, and a node's row goes alone, the open paths and the selection
    // staying as they were.
    void deletingInThePathTreeRelabelsAndKeepsTheRest()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        QVERIFY(OpenTraces(*doc));
        doc->AddPath();
        CTraceView pane;
        pane.SetDocument(doc);
        CViewTree* paths = pane.PathTree();
        pane.Frame()->SetActiveView(static_cast<CTraceSplitView*>(paths->parentWidget()));
        QCOMPARE(TopLabels(paths), (QStringList{"path 1", "path 2"}));
        QTreeWidgetItem* second = paths->topLevelItem(1);
        paths->topLevelItem(0)->setExpanded(true);
        paths->setCurrentItem(paths->topLevelItem(0)->child(0));
        pane.OnDeleteTraceItem();
        QCOMPARE(paths->topLevelItem(1), second); // not listed again
        QVERIFY(paths->topLevelItem(0)->isExpanded());
        QCOMPARE(paths->topLevelItem(0)->childCount(), 1);
        QCOMPARE(paths->topLevelItem(0)->child(0)->text(0), QStringLiteral("node 2"));
        paths->setCurrentItem(paths->topLevelItem(0));
        pane.OnDeleteTraceItem();
        QCOMPARE(TopLabels(paths), QStringList{"path 1"});
        QCOMPARE(paths->topLevelItem(0), second);
        QCOMPARE(doc->GetWorld()->GetEdit()->GetMap()->GetTrace()->GetPathCount(), 1u);
        pane.SetDocument(nullptr);
    }

    // "New item" three times: three waypoints side by side, not one on
    // another; the first under the view's centre.
    void newWayPointsGoBesideThePreviousOnes()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        std::vector<plat::Vector3> at;
        for (int i = 0; i < 3; ++i)
            at.push_back(doc->AddWayPoint()->GetPosition());
        const vel::game::ICamera::Placement view = doc->GetWorld()->GetCamera()->GetPlacement();
        const float* target = view.target;
        QCOMPARE(at[0].x, target[0]);
        QCOMPARE(at[0].z, target[2]);
        for (std::size_t i = 0; i < at.size(); ++i)
            for (std::size_t j = i + 1; j < at.size(); ++j)
            {
                const float dx = at[i].x - at[j].x, dz = at[i].z - at[j].z;
                QVERIFY2(std::sqrt(dx * dx + dz * dz) >= 14.0f, qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
            }
        // Once the view's centre is free again, the next goes there.
        doc->DeleteWayPoint(doc->GetWorld()->GetEdit()->GetMap()->GetTrace()->GetFirstWayPoint());
        const plat::Vector3 again = doc->AddWayPoint()->GetPosition();
        QCOMPARE(again.x, target[0]);
    }

    void theTraceViewFollowsTheLayoutItIsTold()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CTraceView pane;
        pane.SetDocument(doc);
        doc->AddWayPoint();
        doc->AddWayPoint();
        QCOMPARE(TopLabels(pane.WayPointTree()), (QStringList{"wp 1", "wp 2"}));
        doc->GetUndoStack()->undo();
        QCOMPARE(TopLabels(pane.WayPointTree()), QStringList{"wp 1"});
        // A change made inside a larger step is told when the step ends.
        doc->BeginStep();
        doc->AddPath();
        QCOMPARE(pane.PathTree()->topLevelItemCount(), 0);
        doc->EndStep();
        QCOMPARE(TopLabels(pane.PathTree()), QStringList{"path 1"});
        VerifyNoApplication();
    }

    void theFileViewListsWhatTheDocumentAdds()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CFileView files(editor);
        files.SetDocument(doc);
        Create(editor, "Props/Crate");
        Create(editor, "Props/Crate");
        files.Model()->Sync();
        QAbstractItemModel* list = files.Tree()->model();
        QModelIndex props;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->index(i, 0).data().toString() == QStringLiteral("Props"))
                props = list->index(i, 0);
        QVERIFY(props.isValid());
        QCOMPARE(list->rowCount(props), 2);

        // The filter finds objects by a property's name, and by
        // "name=value", besides their own names.
        const ObjHandle<IMapObject> barrel = Create(editor, "Props/Barrel");
        std::string why;
        doc->SetSelectedIds({1, barrel->GetId()}, barrel->GetId());
        QVERIFY(doc->SetSelectedProperty("team", PropertyType::Int, "1", why));
        doc->SetSelection(barrel);
        QVERIFY(doc->SetSelectedProperty("team", PropertyType::Int, "2", why));
        files.Model()->Sync();
        const auto shown = [&](const QString& filter) {
            files.FilterBox()->setText(filter);
            QAbstractItemModel* model = files.Tree()->model();
            QStringList names;
            for (int g = 0; g < model->rowCount(); ++g)
                for (int r = 0; r < model->rowCount(model->index(g, 0)); ++r)
                    names << model->index(r, 0, model->index(g, 0)).data().toString();
            names.sort();
            return names;
        };
        QCOMPARE(shown(QStringLiteral("team")), (QStringList{"Barrel 1", "Crate 1"}));
        QCOMPARE(shown(QStringLiteral("team = 2")), QStringList{"Barrel 1"});
        QCOMPARE(shown(QStringLiteral("crate")), (QStringList{"Crate 1", "Crate 2"}));
        QCOMPARE(shown(QStringLiteral("team=3")), QStringList{});

        files.SetDocument(nullptr);
        VerifyNoApplication();
    }

    // Replace Kind: the dialog's filter and Enter choose the kind; the
    // objects keep ids, hand-given names, properties and references, change
    // groups in the File View, and one undo brings everything back.
    void replaceKindKeepsWhatTheDesignerGaveAndMovesTheRows()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CFileView files(editor);
        files.SetDocument(doc);
        const ObjHandle<IMapObject> crate = Create(editor, "Props/Crate"), named = Create(editor, "Props/Crate"),
                                    door = Create(editor, "Props/Barrel");
        named->SetName("Gate crate");
        std::string why;
        doc->SetSelection(door);
        QVERIFY(doc->SetSelectedProperty("target", PropertyType::Object, std::to_string(crate->GetId()), why));
        doc->SetSelectedIds({crate->GetId(), named->GetId()}, crate->GetId());
        QVERIFY(doc->SetSelectedProperty("team", PropertyType::Int, "3", why));
        const int steps = doc->GetUndoStack()->count();

        ReplaceKindDialog dialog(*doc->GetWorld()->GetEdit()->GetLibrary(),
                                 [&](const std::string& key) { doc->ReplaceSelectedKind(key); });
        dialog.show();
        QTest::keyClicks(dialog.Filter(), QStringLiteral("nature/bush"));
        QCOMPARE(dialog.Kinds()->currentItem()->text(), QStringLiteral("Nature/Bush"));
        QTest::keyClick(dialog.Kinds(), Qt::Key_Return);
        QCOMPARE(crate->GetKindKey(), std::string("Nature/Bush"));
        QCOMPARE(named->GetKindKey(), std::string("Nature/Bush"));
        QCOMPARE(crate->GetName().rfind("Bush ", 0), 0u);
        QCOMPARE(named->GetName(), std::string("Gate crate"));
        QCOMPARE(doc->GetObjectProperties(named->GetId()).at(0).value, std::string("3"));
        QCOMPARE(doc->GetObjectProperties(door->GetId()).at(0).value, std::to_string(crate->GetId()));
        QCOMPARE(doc->GetUndoStack()->count(), steps + 1);
        QCOMPARE(doc->GetUndoStack()->text(steps), QStringLiteral("Replace Kind"));
        const auto rowsOf = [&](const QString& group) {
            QAbstractItemModel* list = files.Tree()->model();
            for (int i = 0; i < list->rowCount(); ++i)
                if (list->index(i, 0).data().toString() == group)
                    return list->rowCount(list->index(i, 0));
            return 0;
        };
        QTRY_COMPARE(rowsOf(QStringLiteral("Nature")), 2);
        QCOMPARE(rowsOf(QStringLiteral("Props")), 1);

        doc->GetUndoStack()->undo();
        QCOMPARE(crate->GetKindKey(), std::string("Props/Crate"));
        QCOMPARE(crate->GetName(), std::string("Crate 1"));
        QTRY_COMPARE(rowsOf(QStringLiteral("Props")), 3);
        files.SetDocument(nullptr);
        VerifyNoApplication();
    }

    // The Layers pane's own toolbar and switches, clicked as a user does:
    // each change is a step, and the rows follow what the document says.
    void theLayersPaneMakesHidesLocksIsolatesAndDeletesLayers()
    {
        StandaloneEditor editor;
        CMapEditorDoc* doc = editor.Document();
        CLayersPane pane(*doc);
        pane.resize(280, 300); // the width the frame docks it with
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTreeWidget* tree = pane.Tree();
        const auto click = [&](const char* action) {
            for (QToolBar* bar : {pane.ToolBar(), pane.ObjectsBar()})
                if (QAction* a = bar->findChild<QAction*>(QString::fromLatin1(action)))
                {
                    QVERIFY(bar->widgetForAction(a)->isVisible()); // not folded away
                    QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
                    return;
                }
            QFAIL(action);
        };
        const auto labels = [&] {
            QStringList rows;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                rows << tree->topLevelItem(i)->text(CLayersPane::Name) + " " +
                            tree->topLevelItem(i)->text(CLayersPane::Objects);
            return rows;
        };
        QCOMPARE(labels(), QStringList{"Default 0"});
        const ObjHandle<IMapObject> before = Create(editor, "Props/Crate");

        click("layer-new");
        click("layer-new");
        QCOMPARE(labels(), (QStringList{"Default 1", "Layer 1 0", "Layer 2 0"}));
        QCOMPARE(doc->GetUndoStack()->undoText(), QStringLiteral("Add Layer Layer 2"));
        // The new layer is the active one: new objects go there.
        const unsigned second = doc->GetActiveLayer();
        QCOMPARE(pane.ChosenLayer(), second);
        const ObjHandle<IMapObject> crate = Create(editor, "Props/Crate");
        QCOMPARE(labels(), (QStringList{"Default 1", "Layer 1 0", "Layer 2 1"}));

        // Its Shown switch, clicked: hidden, one step, and back by undo.
        const auto switchAt = [&](int rowIndex, int column) {
            const QRect rowRect = tree->visualItemRect(tree->topLevelItem(rowIndex));
            return QPoint(tree->columnViewportPosition(column) + 10, rowRect.center().y());
        };
        doc->SetSelectedIds({before->GetId(), crate->GetId()}, crate->GetId());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, switchAt(2, CLayersPane::Shown));
        QCOMPARE(doc->GetSelectedIds(), std::vector<unsigned>{before->GetId()}); // the hidden one left it
        QCOMPARE(doc->GetHiddenCount(), 1u);
        QCOMPARE(doc->GetUndoStack()->undoText(), QStringLiteral("Hide Layer Layer 2"));
        doc->GetUndoStack()->undo();
        QCOMPARE(doc->GetHiddenCount(), 0u);
        QCOMPARE(tree->topLevelItem(2)->checkState(CLayersPane::Shown), Qt::Checked);

        // Locked: no longer in Select All.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, switchAt(2, CLayersPane::Locked));
        doc->SelectAll();
        QCOMPARE(doc->GetSelectedIds(), std::vector<unsigned>{before->GetId()});
        // Selected all the same (as the File View does): Delete keeps it.
        doc->SetSelectedIds({before->GetId(), crate->GetId()}, crate->GetId());
        doc->DeleteSelected();
        QCOMPARE(editor.Map().GetAllObjectIds(), std::vector<unsigned>{crate->GetId()});
        doc->GetUndoStack()->undo();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, switchAt(2, CLayersPane::Locked));
        QCOMPARE(tree->topLevelItem(2)->checkState(CLayersPane::Locked), Qt::Unchecked);

        // The selection moved to the first new layer, then isolated.
        doc->SetSelection(before);
        tree->setCurrentItem(tree->topLevelItem(1));
        click("layer-move-selection");
        QCOMPARE(labels(), (QStringList{"Default 0", "Layer 1 1", "Layer 2 1"}));
        click("layer-isolate");
        QCOMPARE(doc->GetHiddenCount(), 1u); // the other layers' objects
        click("layer-isolate");
        QCOMPARE(doc->GetHiddenCount(), 0u); // again: every layer as it was
        click("layer-select-all");
        QCOMPARE(doc->GetSelectedIds(), std::vector<unsigned>{before->GetId()});

        // Moved down, then deleted: its object goes to the default layer.
        click("layer-down");
        QCOMPARE(labels(), (QStringList{"Default 0", "Layer 2 1", "Layer 1 1"}));
        tree->setCurrentItem(tree->topLevelItem(2));
        click("layer-delete");
        QCOMPARE(labels(), (QStringList{"Default 1", "Layer 2 1"}));
        doc->GetUndoStack()->undo();
        QCOMPARE(labels(), (QStringList{"Default 0", "Layer 2 1", "Layer 1 1"}));

        // Renamed by typing.
        tree->topLevelItem(1)->setText(CLayersPane::Name, QStringLiteral("Lights"));
        QCOMPARE(labels(), (QStringList{"Default 0", "Lights 1", "Layer 1 1"}));
        QCOMPARE(doc->GetUndoStack()->undoText(), QStringLiteral("Rename Layer Layer 2"));
        VerifyNoApplication();
    }

    void theClassViewBindsFillsRebindsAndEmpties()
    {
        StandaloneEditor editor;
        CClassView pane(editor);
        CViewTree* tree = pane.Tree();
        pane.SetDocument(editor.Document());
        QCOMPARE(tree->topLevelItemCount(), 4);
        QTreeWidgetItem* first = tree->topLevelItem(0);
        pane.SetDocument(editor.Document());
        QCOMPARE(tree->topLevelItem(0), first);
        pane.SetDocument(nullptr);
        QCOMPARE(tree->topLevelItemCount(), 0);
        pane.hide();
        pane.SetDocument(editor.Document());
        QCOMPARE(tree->topLevelItemCount(), 4);
        pane.SetDocument(nullptr);
        VerifyNoApplication();
    }
};

int main(int argc, char** argv)
{
    KeepGlDriverLoaded();
    QApplication app(argc, argv);
    StandalonePanesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StandalonePanesTest.moc"
