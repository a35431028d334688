// The editor started with a Russian locale (LANG=ru_RU.UTF-8) shows its
// texts in Russian; the language setting overrides the locale; the log
// stays in English.
#include <QDockWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/MapEditorApp.h"
#include "app/Translations.h"
#include "frame/CommandIds.h"
#include "frame/LogList.h"
#include "frame/OutputWnd.h"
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
        QCOMPARE(menus, (QStringList{"&Файл", "&Правка", "&Вид", "&Справка"}));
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
