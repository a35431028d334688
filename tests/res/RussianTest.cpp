// The editor started with a Russian locale (LANG=ru_RU.UTF-8) shows its
// texts in Russian; the language setting overrides the locale; the log
// stays in English.
#include <QDockWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/MapEditorApp.h"
#include "app/Translations.h"
#include "frame/CommandIds.h"
#include "frame/LogList.h"
#include "foundation/Error.h"
#include "frame/OptionsDialog.h"
#include "frame/OutputWnd.h"
#include "frame/SelectionGrid.h"
#include "frame/StatusInfo.h"
#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"

namespace
{

RecordingMessages messages;

bool Cyrillic(const QString& text)
{
    static const QRegularExpression letters(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(letters);
}

} // namespace

class RussianTest : public QObject
{
    Q_OBJECT

private slots:
    void menusCommandsAndPanesAreInRussian()
    {
        QStringList menus;
        for (QAction* menu : Frame()->menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList{"&Файл", "&Правка", "&Вид", "С&ценарии", "&Справка"}));
        // Every command of the window, on its menus, toolbars and in
        // Customize: a text left in English (or taken from the wrong
        // context) shows here.
        for (UINT id : Frame()->CommandIds())
        {
            const QString text = Frame()->Command(id)->text();
            if (text == QStringLiteral("Ctrl+D"))
                continue;
            QVERIFY2(Cyrillic(text), qPrintable(QStringLiteral("command %1: %2").arg(id).arg(text)));
        }
        for (QDockWidget* pane : Frame()->Panes())
            QVERIFY2(Cyrillic(pane->windowTitle()), qPrintable(pane->windowTitle()));
        theApp.OnIdle(0);
        QVERIFY2(Frame()->Status()->CountsText().startsWith(QStringLiteral("Объектов: 0")),
                 qPrintable(Frame()->Status()->CountsText()));
        QCOMPARE(Frame()->Command(cmd::ToolMove)->toolTip(), QStringLiteral("Перемещение (W)"));
    }

    // What a Russian designer reads: decimals with a comma, the engine's
    // messages in Russian, titles whole, distinct words for View and Kind.
    void russianReadsAndTypesAsRussianDoes()
    {
        struct Case
        {
            const char* typed;
            bool taken;
            float value;
        };
        for (const Case& c : {Case{"2,5", true, 2.5f}, Case{"2.5", true, 2.5f}, Case{"-0,25", true, -0.25f},
                              Case{"2,5,1", false, 0}, Case{"1.000,5", false, 0}})
        {
            float value = 0;
            QString why;
            QCOMPARE(SelectionGrid::ParseFloat(QString::fromLatin1(c.typed), value, why), c.taken);
            if (c.taken)
                QCOMPARE(value, c.value);
        }
        messages.boxes.clear();
        RunGuarded([] { throw zep::Error("It's used by path"); });
        QCOMPARE(messages.boxes, QStringList{QStringLiteral("Точка используется маршрутом")});
        // The docks' tabs show their titles uncut.
        int checked = 0;
        for (QTabBar* tabs : Frame()->findChildren<QTabBar*>())
        {
            if (tabs->parentWidget() != Frame())
                continue;
            for (int i = 0; i < tabs->count(); ++i)
            {
                // What the tab bar asks for an uncut title: the text, its
                // icon and the style's margins.
                const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
                const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + icon +
                                   tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
                QVERIFY2(tabs->tabRect(i).width() >= needed, qPrintable(tabs->tabText(i)));
                ++checked;
            }
        }
        QVERIFY(checked >= 5); // left: objects, library, traces; right: properties, history
        QVERIFY(QCoreApplication::translate("QObject", "Kind") != QStringLiteral("Вид"));
        OptionsDialog options(Frame()->Context());
        QCOMPARE(options.AutosaveMinutes()->suffix(), QStringLiteral(" мин"));
    }

    void theLogStaysInEnglish()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("plain.velMap");
        QVERIFY(Doc()->OnSaveDocument(path));
        LogModel* log = FramePane<COutputWnd>("pane-output")->LogList()->Model();
        log->Flush();
        const QString last = log->At(log->rowCount() - 1).text;
        QVERIFY2(last.contains(QStringLiteral("Saved ")), qPrintable(last));
    }

    // View > Language keeps the choice for the next start; "English"
    // there wins over a Russian locale.
    void theLanguageSettingOverridesTheLocale()
    {
        QMenu* language = Frame()->findChild<QMenu*>(QStringLiteral("menu-language"));
        QVERIFY(language);
        QAction* english = nullptr;
        for (QAction* a : language->actions())
            if (a->data().toString() == QStringLiteral("en"))
                english = a;
        QVERIFY(english);
        QVERIFY(language->actions().front()->isChecked()); // the system's language so far
        english->trigger();
        QCOMPARE(translations::Setting(), QStringLiteral("en"));
        QCOMPARE(Frame()->statusBar()->currentMessage(), QStringLiteral("Язык сменится при следующем запуске"));
        QCOMPARE(translations::Install(), QStringLiteral("en"));
        translations::SetSetting(QString());
        QCOMPARE(translations::Install(), QStringLiteral("ru"));
    }
};

int main(int argc, char** argv)
{
    // As a Russian desktop starts it.
    qputenv("LANG", "ru_RU.UTF-8");
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LC_MESSAGES", "ru_RU.UTF-8");
    RussianTest test;
    return RunEditorTests(test, argc, argv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "RussianTest.moc"
