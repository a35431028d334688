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
#include <QTreeWidget>

#include "frame/OutputWnd.h"
#include "frame/PropertiesWnd.h"
#include "frame/PropertyGrid.h"
#include "frame/ViewPane.h"
#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"

namespace
{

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

QAction* ToolButton(UINT id)
{
    for (QAction* a : Properties()->ToolBar()->actions())
        if (a->data().toUInt() == id)
            return a;
    return nullptr;
}

} // namespace

class PanesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { messages.boxes.clear(); }

    void theGridShowsTheSampleGroupsInOrder()
    {
        QTreeWidget* tree = Grid()->Tree();
        QStringList groups;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            groups << tree->topLevelItem(i)->text(0);
        QCOMPARE(groups, (QStringList{"Appearance", "Window Size", "Font", "Misc", "Hierarchy"}));
        QVERIFY(!tree->topLevelItem(4)->isExpanded());
        QCOMPARE(tree->topLevelItem(1)->text(1), QStringLiteral("250, 150"));
        QCOMPARE(Grid()->FindProperty("Window Color")->FormattedValue(), QStringLiteral("RGB(210, 192, 254)"));
        QCOMPARE(Grid()->FindProperty("Folder")->Value().toString(), QStringLiteral("c:\\"));
        QCOMPARE(Grid()->FindProperty("Font")->SubItems().front()->Value().value<QFont>().family(), QStringLiteral("Arial"));
        QCOMPARE(Grid()->FindProperty("Item 3")->Value().toString(), QStringLiteral("Value 3"));
        QCOMPARE(Properties()->ObjectCombo()->count(), 2);
        QCOMPARE(Properties()->ObjectCombo()->currentText(), QStringLiteral("Application"));
        QVERIFY(Grid()->Tree()->isHeaderHidden());
        tree->setCurrentItem(Grid()->ItemOf(Grid()->FindProperty("Caption")));
        QVERIFY(Grid()->DescriptionArea()->text().contains("title bar"));
    }

    void editorsKeepToTheirRules()
    {
        GridProperty* border = Grid()->FindProperty("Border");
        QVERIFY(!Grid()->SetPropertyValue(border, "Dashed"));
        QVERIFY(Grid()->SetPropertyValue(border, "Thin"));
        QVERIFY(Grid()->ItemOf(border)->font(1).bold());
        QVERIFY(!Grid()->ItemOf(Grid()->FindProperty("Caption"))->font(1).bold());
        GridProperty* name = Grid()->FindProperty("(Name)");
        QVERIFY(!Grid()->SetPropertyValue(name, "Other"));
        QVERIFY(!(Grid()->ItemOf(name)->flags() & Qt::ItemIsEditable));
        // Height keeps to 0..1000; Width's empty range does not clamp.
        QVERIFY(Grid()->SetPropertyValue(Grid()->FindProperty("Height"), 2000));
        QCOMPARE(Grid()->FindProperty("Height")->Value().toInt(), 1000);
        QVERIFY(Grid()->SetPropertyValue(Grid()->FindProperty("Width"), 500));
        QCOMPARE(Grid()->FindProperty("Width")->Value().toInt(), 500);
        QCOMPARE(Grid()->Tree()->topLevelItem(1)->text(1), QStringLiteral("1000, 500"));
        QVERIFY(!Grid()->SetPropertyValue(Grid()->FindProperty("Width"), "wide"));
    }

    void theColourEditorOffersDefaultAndOther()
    {
        GridProperty* colour = Grid()->FindProperty("Window Color");
        QTreeWidget* tree = Grid()->Tree();
        Properties()->show();
        QTreeWidgetItem* item = Grid()->ItemOf(colour);
        tree->setCurrentItem(item, 1);
        tree->editItem(item, 1);
        QToolButton* button = nullptr;
        QTRY_VERIFY((button = tree->findChild<QToolButton*>()) != nullptr && button->menu());
        messages.chosenColour = QColor(1, 2, 3);
        for (QAction* a : button->menu()->actions())
            if (a->text() == "Other...")
                a->trigger();
        QCOMPARE(colour->Value().value<QColor>(), QColor(1, 2, 3));
        for (QAction* a : button->menu()->actions())
            if (a->text() == "Default")
                a->trigger();
        QCOMPARE(colour->Value().value<QColor>(), QApplication::palette().color(QPalette::Button));
        tree->closePersistentEditor(item, 1);
    }

    void toolbarSortsExpandsAndTheRestDoNothing()
    {
        QAction* sort = ToolButton(151);
        sort->trigger();
        QVERIFY(Grid()->IsAlphabeticMode());
        QVERIFY(sort->isChecked());
        QCOMPARE(Grid()->Tree()->topLevelItem(0)->text(0), QStringLiteral("(Name)"));
        sort->trigger();
        QVERIFY(!Grid()->IsAlphabeticMode());
        QVERIFY(!sort->isChecked());
        ToolButton(154)->trigger();
        QVERIFY(Grid()->Tree()->topLevelItem(4)->isExpanded());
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
        big.setPointSize(before.pointSize() + 7);
        QApplication::setFont(big, "QMenu");
        // What the system sends every window when its fonts change.
        QEvent themeChange(QEvent::ThemeChange);
        QCoreApplication::sendEvent(Properties(), &themeChange);
        QCOMPARE(Grid()->font().pointSize(), big.pointSize());
        QApplication::setFont(before, "QMenu");
    }

    void focusingThePropertiesKeepsTheActivePane()
    {
        auto* fileView = FramePane<CViewPane>("pane-file-view");
        Frame()->SetActivePane(fileView);
        Frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        Grid()->Tree()->setFocus();
        QTRY_VERIFY(Grid()->Tree()->hasFocus());
        QCOMPARE(Frame()->GetActivePane(), fileView);
    }

    void theOutputShowsThreeTabsOfSampleLines()
    {
        QTabWidget* tabs = Output()->Tabs();
        QCOMPARE(tabs->tabPosition(), QTabWidget::South);
        QCOMPARE(Output()->widget(), tabs);
        const char* first[] = {"Build output is being displayed here.", "Debug output is being displayed here.",
                               "Find output is being displayed here."};
        for (int i = 0; i < 3; ++i)
        {
            auto* list = static_cast<QListWidget*>(tabs->widget(i));
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->item(0)->text(), QString::fromLatin1(first[i]));
            QCOMPARE(list->item(2)->text(), QStringLiteral("but you can change the way it is displayed as you wish..."));
        }
        QCOMPARE(tabs->tabText(0), QStringLiteral("Build"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Find"));
    }

    void theOutputMenuCopiesClearsAndHides()
    {
        COutputList* list = Output()->BuildList();
        Output()->show();
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(list->viewport(), &click);
        QTRY_VERIFY(list->ContextMenu()->isVisible());
        list->ContextMenu()->close();
        const QList<QAction*> actions = list->ContextMenu()->actions();
        QCOMPARE(actions[0]->text(), QStringLiteral("&Copy"));
        actions[0]->trigger();
        actions[1]->trigger();
        QCOMPARE(messages.boxes, (QStringList{"Copy output", "Clear output"}));
        QCOMPARE(list->count(), 3);
        actions[3]->trigger();
        QVERIFY(Output()->isHidden());
        Output()->show();
    }
};

int main(int argc, char** argv)
{
    PanesTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(); }, messages);
}

#include "PanesTest.moc"
