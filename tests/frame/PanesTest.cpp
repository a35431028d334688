// The properties and output panes, in the real editor.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QClipboard>
#include <QTreeView>
#include <thread>
#include <QTreeWidget>

#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"
#include "frame/MainFrame.h"
#include "foundation/Error.h"
#include "frame/LogList.h"
#include "frame/OutputWnd.h"
#include "frame/PropertiesWnd.h"
#include "frame/PropertyGrid.h"
#include "frame/ViewPane.h"
#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

namespace
{

// Shared by all the tests below and handed to RunEditorTests in main. The tests read the message
// boxes it records in boxes and set chosenColour to answer the colour question, so no real dialog
// has to be clicked.
RecordingMessages messages;

CPropertiesWnd* Properties()
{
    return FramePane<CPropertiesWnd>("pane-properties");
}

COutputWnd* Output()
{
    return FramePane<COutputWnd>("pane-output");
}

CPropertyGrid* Grid()
{
    return Properties()->PropertyList();
}

// Finds a toolbar action by the command id kept in its data, since the actions are not looked up
// by text. Returns null when no action carries the id, and the callers use the result unchecked,
// so pass an id the toolbar holds. An action without numeric data reads as 0, so 0 is no useful
// id.
QAction* ToolButton(UINT id)
{
    for (QAction* a : Properties()->ToolBar()->actions())
        if (a->data().toUInt() == id)
            return a;
    return nullptr;
}

// Lets the panes catch up after a change: one round of the application's idle work, then whatever
// events that work or the change has queued. Tests call it between changing the document and
// reading the grid.
void Idle()
{
    theApp.OnIdle(0);
    QCoreApplication::processEvents();
}

} // namespace

class PanesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test slot. It empties the recorded boxes and nothing else; a
    // chosenColour set by one test stays set for the next.
    void init() { messages.boxes.clear(); }

    // Qt Test runs slots in the order they are declared, and this one reads the sample values as
    // they start out. Keep it ahead of editorsKeepToTheirRules, which changes Border, Height and
    // Width.
    void theGridShowsTheSampleGroupsInOrder()
    {
        QTreeWidget* tree = Grid()->Tree();
        QStringList groups;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            groups << tree->topLevelItem(i)->text(0);
        QCOMPARE(groups, (QStringList{"Appearance", "Window Size", "Font", "Misc", "Hierarchy"}));
        // Item 4 is "Hierarchy", which starts collapsed. The toolbar test later expects the same
        // item to be expanded by a button.
        QVERIFY(!tree->topLevelItem(4)->isExpanded());
        // The group's own row sums up its children, height first: 250 is the height and 150 the
        // width. After the edits in editorsKeepToTheirRules the same cell reads "1000, 500".
        QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("250, 150"));
        QCOMPARE(Grid()->FindProperty("Window Color")->FormattedValue(), QStringLiteral("RGB(210, 192, 254)"));
        QCOMPARE(Grid()->FindProperty("Folder")->Value().toString(), QStringLiteral("c:\\"));
        QCOMPARE(Grid()->FindProperty("Font")->SubItems().front()->Value().value<QFont>().family(), QStringLiteral("Arial"));
        QCOMPARE(Grid()->FindProperty("Item 3")->Value().toString(), QStringLiteral("Value 3"));
        QCOMPARE(Properties()->ObjectCombo()->count(), 3); // "Selection" added
        QCOMPARE(Properties()->ObjectCombo()->currentText(), QStringLiteral("Application"));
        QVERIFY(Grid()->Tree()->isHeaderHidden());
        // The description area follows the current row, so the row has to be made current before
        // its text is read. ItemOf leads from a property to its tree item.
        tree->setCurrentItem(Grid()->ItemOf(Grid()->FindProperty("Caption")));
        QVERIFY(Grid()->DescriptionArea()->text().contains("title bar"));
    }

    // The "Selection" view: the selection's real values, typed values as
    // undo steps, refused values leaving map and history as they were.
    void theSelectionViewShowsAndEditsRealValues()
    {
        CMapEditorDoc* doc = Doc();
        doc->OnNewDocument();
        Idle();
        // With nothing selected a new document leaves the view on "Application"; the switch to
        // "Selection" below comes from the selection alone.
        QCOMPARE(Properties()->ObjectCombo()->currentText(), QStringLiteral("Application"));
        // Nothing selected yet: the map's summary once the view is chosen.
        ObjHandle<vel::edit::IMapObject> crate =
            doc->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
        doc->SetSelection(crate);
        Idle();
        // No one touched the combo box: selecting an object switched the view during Idle.
        QVERIFY(Properties()->IsShowingSelection());
        QCOMPARE(Properties()->ObjectCombo()->currentText(), QStringLiteral("Selection"));
        QCOMPARE(Grid()->FindProperty("Name")->Value().toString(), QStringLiteral("Crate 1"));
        QCOMPARE(Grid()->FindProperty("Kind")->Value().toString(), QStringLiteral("Props/Crate"));
        QCOMPARE(Grid()->FindProperty("Id")->Value().toString(), QString::number(crate->GetId()));
        QCOMPARE(Grid()->FindProperty("Scale X")->Value().toString(), QStringLiteral("1"));
        // The id is shown for reading only, so its row is disabled, unlike the name and position
        // rows edited below.
        QVERIFY(!Grid()->FindProperty("Id")->IsEnabled());

        // A typed position reaches the engine as one step named after the row.
        const int steps = doc->GetUndoStack()->count();
        // The value goes in as text, as a user would type it, so the parsing is tested along with
        // the write to the engine.
        Grid()->SetPropertyValue(Grid()->FindProperty("Position X"), QStringLiteral("1.5"));
        Idle();
        QCOMPARE(crate->GetPosition().x, 1.5f);
        QCOMPARE(Grid()->FindProperty("Position X")->Value().toString(), QStringLiteral("1.5"));
        QCOMPARE(doc->GetUndoStack()->count(), steps + 1);
        // Undo steps are indexed from 0, so the count taken before the edit is the index of the
        // new step: with 1 step before, the new one is number 1.
        QCOMPARE(doc->GetUndoStack()->text(steps), QStringLiteral("Set Position X"));
        Grid()->SetPropertyValue(Grid()->FindProperty("Yaw"), QStringLiteral("90"));
        Idle();
        // Only the first two characters are compared, which lets a small rounding remainder
        // through: "90.00001" passes, "89.99999" would not.
        QCOMPARE(Grid()->FindProperty("Yaw")->Value().toString().left(2), QStringLiteral("90"));

        // Refused: not a number, infinity, NaN, out of range, a scale of 0.
        const plat::Vector3 before = crate->GetPosition();
        const int stepsBefore = doc->GetUndoStack()->count();
        // Each pair is a row and a text it must refuse. Qt's number parsing accepts "inf" and
        // "nan", so being a number is not enough. "1e39" fits a double but is beyond the largest
        // float, about 3.4e38. The scales cover both zero and a negative value.
        for (const auto& [row, text] : std::vector<std::pair<QString, QString>>{{"Position X", "abc"},
                                                                               {"Position Y", "inf"},
                                                                               {"Position Z", "nan"},
                                                                               {"Position X", "1e39"},
                                                                               {"Scale X", "0"},
                                                                               {"Scale Y", "-2"}})
        {
            // Read afresh for each pair, because the refused row must go on showing its own old
            // value, not the typed text.
            const QString old = Grid()->FindProperty(row)->Value().toString();
            QVERIFY(!Grid()->SetPropertyValue(Grid()->FindProperty(row), text));
            QCOMPARE(Grid()->FindProperty(row)->Value().toString(), old);
            // A refusal has to be told to the user, in the status bar; the typed text serves as
            // the failure message to show which pair went wrong.
            QVERIFY2(!Frame()->statusBar()->currentMessage().isEmpty(), qPrintable(text));
        }
        Idle();
        // Checked after Idle, so a write or an undo step that arrives late would be caught as
        // well.
        QCOMPARE(crate->GetPosition(), before);
        QCOMPARE(crate->GetScale(), (plat::Vector3{1, 1, 1}));
        QCOMPARE(doc->GetUndoStack()->count(), stepsBefore);

        // A rename reaches the engine and the object list.
        Grid()->SetPropertyValue(Grid()->FindProperty("Name"), QStringLiteral("Big crate"));
        Idle();
        QCOMPARE(crate->GetName(), std::string("Big crate"));
        QAbstractItemModel* list = Frame()->findChild<QTreeView*>("tree-312")->model();
        // MatchRecursive without another flag means an exact match that also searches child rows,
        // so the object is found even when its row sits under a parent. One hit is enough.
        QVERIFY(!list->match(list->index(0, 0), Qt::DisplayRole, "Big crate", 1, Qt::MatchRecursive).isEmpty());

        // Saved and opened again, the typed values stand.
        QTemporaryDir dir;
        QVERIFY(doc->OnSaveDocument(dir.filePath("typed.velMap")));
        QVERIFY(doc->OnOpenDocument(dir.filePath("typed.velMap")));
        // Fetched from the reopened map and not read through crate, so that the checks below see
        // what came from the file.
        ObjHandle<vel::edit::IMapObject> again = theApp.m_pWorld->GetEdit()->GetMap()->GetFirstObject(2);
        QVERIFY(again);
        QCOMPARE(again->GetPosition().x, 1.5f);
        QCOMPARE(again->GetName(), std::string("Big crate"));

        // Nothing selected: the map's summary.
        doc->SetSelection({});
        Idle();
        // The summary counts what was loaded: the one crate that was saved.
        QCOMPARE(Grid()->FindProperty("Objects")->Value().toString(), QStringLiteral("1"));
        // Choosing "Application" keeps the sample grid while the selection changes.
        Properties()->ObjectCombo()->setCurrentIndex(Properties()->ObjectCombo()->findText("Application"));
        // setCurrentIndex changes the combo box but does not emit activated, which Qt keeps for a
        // choice made by the user. The test emits it by hand to stand for that choice.
        emit Properties()->ObjectCombo()->activated(Properties()->ObjectCombo()->currentIndex());
        QVERIFY(Grid()->FindProperty("Window Color"));
        doc->SetSelection(again);
        Idle();
        // The first selection above switched the view by itself; after a deliberate choice of
        // "Application" a new selection no longer does.
        QVERIFY(!Properties()->IsShowingSelection());
        QVERIFY(Grid()->FindProperty("Window Color"));
        Properties()->ObjectCombo()->setCurrentIndex(Properties()->ObjectCombo()->findText("Selection"));
        emit Properties()->ObjectCombo()->activated(Properties()->ObjectCombo()->currentIndex());
        QCOMPARE(Grid()->FindProperty("Name")->Value().toString(), QStringLiteral("Big crate"));
        // A waypoint: its number, position and parameter.
        ObjHandle<vel::edit::IWayPoint> w = theApp.m_pWorld->GetEdit()->GetMap()->GetTrace()->AddWayPoint();
        doc->SetSelection({});
        // The object selection is emptied first, so the grid has only the waypoint to show.
        doc->SetTraceSelection(w, {});
        Idle();
        QCOMPARE(Grid()->FindProperty("Number")->Value().toString(), QString::number(w->GetNumber()));
        Grid()->SetPropertyValue(Grid()->FindProperty("Parameter"), QStringLiteral("2.5"));
        // No Idle in between: the value has reached the waypoint by the time SetPropertyValue
        // returns.
        QCOMPARE(w->GetParameter(), 2.5f);
        doc->SetTraceSelection({}, {});
        // A path: its node count and waypoints in order; a node: its waypoint.
        vel::edit::ITrace& trace = *theApp.m_pWorld->GetEdit()->GetMap()->GetTrace();
        ObjHandle<vel::edit::IPath> path = trace.AddPath();
        // The path is set on the trace itself, not through the document, and one Idle is still
        // enough for the grid to show it. A new path has no nodes, hence "0".
        trace.SetEditPath(path);
        Idle();
        QCOMPARE(Grid()->FindProperty("Nodes")->Value().toString(), QStringLiteral("0"));
        trace.SetEditPath({});
        Idle();
        // Puts the view back on the sample grid and empties the map, because the following tests
        // look up sample rows such as "Border" and "Height".
        Properties()->ObjectCombo()->setCurrentIndex(Properties()->ObjectCombo()->findText("Application"));
        emit Properties()->ObjectCombo()->activated(Properties()->ObjectCombo()->currentIndex());
        doc->OnNewDocument();
    }

    void editorsKeepToTheirRules()
    {
        GridProperty* border = Grid()->FindProperty("Border");
        // "Border" takes only values from its list: "Dashed" is refused, "Thin" accepted.
        QVERIFY(!Grid()->SetPropertyValue(border, "Dashed"));
        QVERIFY(Grid()->SetPropertyValue(border, "Thin"));
        // A value that was changed is shown in bold; "Caption", not touched here, stays in the
        // normal weight.
        QVERIFY(Grid()->ItemOf(border)->font(1).bold());
        QVERIFY(!Grid()->ItemOf(Grid()->FindProperty("Caption"))->font(1).bold());
        GridProperty* name = Grid()->FindProperty("(Name)");
        QVERIFY(!Grid()->SetPropertyValue(name, "Other"));
        // A read-only row is guarded twice: SetPropertyValue refuses the value, and the tree item
        // has no editable flag, so no editor opens on it.
        QVERIFY(!(Grid()->ItemOf(name)->flags() & Qt::ItemIsEditable));
        // Height keeps to 0..1000; Width's empty range does not clamp.
        QVERIFY(Grid()->SetPropertyValue(Grid()->FindProperty("Height"), 2000));
        // A value out of range is clamped and still counts as accepted: 2000 becomes 1000 and
        // SetPropertyValue returns true.
        QCOMPARE(Grid()->FindProperty("Height")->Value().toInt(), 1000);
        QVERIFY(Grid()->SetPropertyValue(Grid()->FindProperty("Width"), 500));
        QCOMPARE(Grid()->FindProperty("Width")->Value().toInt(), 500);
        // The group's summary follows its children at once, without an Idle.
        QCOMPARE(Grid()->Tree()->topLevelItem(1)->text(1), QStringLiteral("1000, 500"));
        // Text that is no number is refused outright instead of being turned into 0 and clamped.
        QVERIFY(!Grid()->SetPropertyValue(Grid()->FindProperty("Width"), "wide"));
    }

    void theColourEditorOffersDefaultAndOther()
    {
        GridProperty* colour = Grid()->FindProperty("Window Color");
        QTreeWidget* tree = Grid()->Tree();
        // The pane has to be visible before an in-place editor can be opened on one of its rows.
        Properties()->show();
        QTreeWidgetItem* item = Grid()->ItemOf(colour);
        tree->setCurrentItem(item, 1);
        tree->editItem(item, 1);
        QToolButton* button = nullptr;
        // The button belongs to the editor widget, which may appear a little later, so the search
        // is repeated until a button with a menu is found. The assignment inside the condition
        // keeps the result for the steps below.
        QTRY_VERIFY((button = tree->findChild<QToolButton*>()) != nullptr && button->menu());
        // The answer to the colour question, set before "Other..." is triggered because the action
        // asks for it at once.
        messages.chosenColour = QColor(1, 2, 3);
        for (QAction* a : button->menu()->actions())
            if (a->text() == "Other...")
                a->trigger();
        QCOMPARE(colour->Value().value<QColor>(), QColor(1, 2, 3));
        for (QAction* a : button->menu()->actions())
            if (a->text() == "Default")
                a->trigger();
        // "Default" gives the palette's button colour, compared with the live palette because it
        // differs from one desktop style to another.
        QCOMPARE(colour->Value().value<QColor>(), QApplication::palette().color(QPalette::Button));
        // Closes the editor so that the next tests find the tree with no editor open.
        tree->closePersistentEditor(item, 1);
    }

    void toolbarSortsExpandsAndTheRestDoNothing()
    {
        QAction* sort = ToolButton(151);
        sort->trigger();
        // The button is a toggle: one press sorts by name, the next goes back to groups, and its
        // checked state has to follow the mode each time.
        QVERIFY(Grid()->IsAlphabeticMode());
        QVERIFY(sort->isChecked());
        // Sorted mode puts properties, not groups, at the top level, and the bracket in "(Name)"
        // sorts ahead of letters.
        QCOMPARE(Grid()->Tree()->topLevelItem(0)->text(0), QStringLiteral("(Name)"));
        sort->trigger();
        QVERIFY(!Grid()->IsAlphabeticMode());
        QVERIFY(!sort->isChecked());
        ToolButton(154)->trigger();
        // Index 4 is "Hierarchy" again only because the second press of the sort button brought
        // the groups back.
        QVERIFY(Grid()->Tree()->topLevelItem(4)->isExpanded());
        // These two stay enabled and may be pressed; the test asks no more than that pressing them
        // does no harm.
        for (UINT id : {152u, 153u})
        {
            QVERIFY(ToolButton(id)->isEnabled());
            ToolButton(id)->trigger();
        }
    }

    void theGridFollowsTheMenuFont()
    {
        const QFont before = QApplication::font("QMenu");
        QFont big = before;
        // Seven points more than the current size, so the check cannot pass with the old font.
        big.setPointSize(before.pointSize() + 7);
        QApplication::setFont(big, "QMenu");
        // What the system sends every window when its fonts change.
        QEvent themeChange(QEvent::ThemeChange);
        // sendEvent delivers the event before it returns, so the font can be compared on the next
        // line and the event may live on the stack.
        QCoreApplication::sendEvent(Properties(), &themeChange);
        QCOMPARE(Grid()->font().pointSize(), big.pointSize());
        // The menu font belongs to the whole application, so it is put back for the tests that
        // follow.
        QApplication::setFont(before, "QMenu");
    }

    void focusingThePropertiesKeepsTheActivePane()
    {
        auto* fileView = FramePane<CViewPane>("pane-file-view");
        Frame()->SetActivePane(fileView);
        Frame()->activateWindow();
        // A widget gets the keyboard focus only while its window is active, so the test waits for
        // that before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        Grid()->Tree()->setFocus();
        QTRY_VERIFY(Grid()->Tree()->hasFocus());
        // The focus is in the properties grid, yet the active pane is still the file view: focus
        // alone does not make the properties pane active.
        QCOMPARE(Frame()->GetActivePane(), fileView);
    }

    void theOutputShowsTheLogThenThreeTabsOfSampleLines()
    {
        QTabWidget* tabs = Output()->Tabs();
        QCOMPARE(tabs->tabPosition(), QTabWidget::South);
        QCOMPARE(Output()->widget(), tabs);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Log"));
        const char* first[] = {"Build output is being displayed here.", "Debug output is being displayed here.",
                               "Find output is being displayed here."};
        for (int i = 0; i < 3; ++i)
        {
            // Tab 0 is the log, so the sample lists are tabs 1 to 3 and first[i] belongs to tab i
            // + 1. The cast relies on those pages being list widgets.
            auto* list = static_cast<QListWidget*>(tabs->widget(i + 1));
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->item(0)->text(), QString::fromLatin1(first[i]));
            QCOMPARE(list->item(2)->text(), QStringLiteral("but you can change the way it is displayed as you wish..."));
        }
        QCOMPARE(tabs->tabText(1), QStringLiteral("Build"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Find"));
    }

    // Every line the log writes reaches the Log tab in order, with its time
    // and level, also from another thread; Copy and Clear do what they say.
    void theLogTabShowsTheLogLive()
    {
        CLogList* log = Output()->LogList();
        // Earlier tests may have written to the log; without this the row numbers below would not
        // start at 0.
        log->OnEditClear();
        CMapEditorApp::LogLine(QStringLiteral("first"));
        // Joined before going on, which fixes the order: the worker's line lies between "first"
        // and the error.
        std::thread([] { CMapEditorApp::LogLine(QStringLiteral("from a worker")); }).join();
        try
        {
            // The handler below is empty, so the log line "Error: it broke" comes from making or
            // throwing the error and not from catching it.
            throw zep::Error("it broke");
        }
        catch (const zep::Error&)
        {
        }
        // Lines may reach the model after the call that wrote them, so the count is tried again
        // until all three are there.
        QTRY_COMPARE(log->Model()->rowCount(), 3);
        QCOMPARE(log->Model()->At(0).text, QStringLiteral("first"));
        QCOMPARE(log->Model()->At(1).text, QStringLiteral("from a worker"));
        QCOMPARE(log->Model()->At(2).text, QStringLiteral("Error: it broke"));
        QVERIFY(log->Model()->At(2).level == LogModel::Level::Error);
        // The row's display text starts with the time, which changes from run to run, so only the
        // level and text at its end are compared.
        QVERIFY(log->Model()->index(2).data().toString().endsWith("  error  Error: it broke"));
        log->selectAll();
        log->OnEditCopy();
        const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 3);
        QVERIFY(copied[1].endsWith("  info  from a worker"));
        // A burst beyond the cap keeps the newest lines.
        for (int i = 0; i < LogModel::MaxLines + 5; ++i)
            log->Model()->Post(QString::number(i));
        // Puts the posted lines into the model at once instead of waiting. The numbers run from 0
        // to MaxLines + 4 and MaxLines of them stay, so the last row holds MaxLines + 4 and the
        // three earlier lines are gone.
        log->Model()->Flush();
        QCOMPARE(log->Model()->rowCount(), LogModel::MaxLines);
        QCOMPARE(log->Model()->At(LogModel::MaxLines - 1).text, QString::number(LogModel::MaxLines + 4));
        log->OnEditClear();
        QCOMPARE(log->Model()->rowCount(), 0);
    }

    void theOutputMenuCopiesClearsAndHides()
    {
        COutputList* list = Output()->BuildList();
        Output()->show();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
        // Item views take their mouse and menu events through the viewport, so the event goes
        // there and not to the list itself.
        QCoreApplication::sendEvent(list->viewport(), &click);
        QTRY_VERIFY(list->ContextMenu()->isVisible());
        list->ContextMenu()->close();
        const QList<QAction*> actions = list->ContextMenu()->actions();
        QCOMPARE(actions[0]->text(), QStringLiteral("&Copy"));
        actions[0]->trigger();
        actions[1]->trigger();
        // In the sample lists Copy and Clear only show a message, so the boxes come in the order
        // of the triggers and the three lines stay.
        QCOMPARE(messages.boxes, (QStringList{"Copy output", "Clear output"}));
        QCOMPARE(list->count(), 3);
        actions[3]->trigger();
        // The last action used here hides the whole output pane, not just this list, so the pane
        // is shown again for later tests.
        QVERIFY(Output()->isHidden());
        Output()->show();
    }

    // Many selected: values all share are shown, the others blank; a typed
    // value goes to every one of them in one step.
    void theSelectionViewOfManySharesValuesAndAppliesToAll()
    {
        CMapEditorDoc* doc = Doc();
        doc->OnNewDocument();
        // Places a crate at (x, 2, 0). With x of 1 and 5 the two differ in X and share Y, which
        // gives one blank row and one filled row.
        auto place = [&](float x) {
            auto o = doc->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Props/Crate"));
            o->SetPosition({x, 2, 0});
            return o;
        };
        const auto a = place(1), b = place(5);
        const QString viewBefore = Properties()->ObjectCombo()->currentText();
        Properties()->ObjectCombo()->setCurrentText(QStringLiteral("Selection"));
        doc->SetSelectedIds({a->GetId(), b->GetId()}, b->GetId());
        Idle();
        QVERIFY(Properties()->IsShowingSelection());
        QCOMPARE(Grid()->FindProperty("Selected")->Value().toString(), QStringLiteral("2"));
        QCOMPARE(Grid()->FindProperty("Position Y")->Value().toString(), QStringLiteral("2"));
        // 1 and 5 differ, so the row is empty rather than showing the value of either crate.
        QCOMPARE(Grid()->FindProperty("Position X")->Value().toString(), QString());
        // Brings the history up to date before counting, so that creating and placing the crates
        // are not counted with the edit.
        doc->SyncHistory();
        const int steps = doc->GetUndoStack()->count();
        Grid()->SetPropertyValue(Grid()->FindProperty("Position X"), QStringLiteral("7.5"));
        Idle();
        QCOMPARE(a->GetPosition().x, 7.5f);
        QCOMPARE(b->GetPosition().x, 7.5f);
        QCOMPARE(Grid()->FindProperty("Position X")->Value().toString(), QStringLiteral("7.5"));
        doc->SyncHistory();
        QCOMPARE(doc->GetUndoStack()->count(), steps + 1);
        doc->GetUndoStack()->undo();
        // One undo gives each crate its own old value back, 1 and 5, so the step has to remember
        // them per object.
        QCOMPARE(a->GetPosition().x, 1.0f);
        QCOMPARE(b->GetPosition().x, 5.0f);
        doc->SetSelection({});
        // Restores the view found at the start, since the combo box outlives this test.
        Properties()->ObjectCombo()->setCurrentText(viewBefore);
    }
};

// The frame is made in a function and not beforehand, because Qt allows no widget before the
// application object exists.
int main(int argc, char** argv)
{
    PanesTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "PanesTest.moc"
