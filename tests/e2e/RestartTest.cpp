// Starting the editor a second time with the settings of the first: each
// start is a process of its own running the real editor, with a window
// manager when one is installed, as a designer starts it.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"

namespace
{

RecordingMessages messages;

// One start: writes where the 3D view is, then quits as the user does.
class OneStart : public QObject
{
    Q_OBJECT

private slots:
    void reportTheViewAndQuit()
    {
        CMainFrame* frame = Frame();
        QTest::qWait(1000); // the window manager places and sizes the window
        QWidget* view = frame->centralWidget();
        const QRect r = view->geometry();
        QFile report(qEnvironmentVariable("VEL_LAYOUT_REPORT"));
        QVERIFY(report.open(QIODevice::Append));
        report.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(view->width() * 4 >= frame->width() ? 1 : 0)
                         .toUtf8());
        messages.answer = IDNO; // "save changes?"
        QVERIFY(frame->close());
    }
};

class RestartTest : public QObject
{
    Q_OBJECT

private slots:
    void theSecondStartShowsThe3DViewAsTheFirstLeftIt()
    {
        QTemporaryDir dir;
        QProcess windowManager;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (!openbox.isEmpty())
        {
            windowManager.start(openbox, {});
            windowManager.waitForStarted();
            QTest::qWait(500);
        }
        const QString report = dir.filePath("layout.txt");
        for (int start = 0; start < 2; ++start)
        {
            QProcess editor;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VEL_E2E_PHASE", "start");
            env.insert("VEL_TEST_SETTINGS", dir.filePath("settings"));
            env.insert("VEL_LAYOUT_REPORT", report);
            editor.setProcessEnvironment(env);
            editor.setProcessChannelMode(QProcess::ForwardedChannels);
            editor.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(editor.waitForFinished(120000));
            QCOMPARE(editor.exitCode(), 0);
        }
        windowManager.terminate();
        windowManager.waitForFinished();
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(" 1"), qPrintable(lines[0]));
        QCOMPARE(lines[1], lines[0]);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VEL_E2E_PHASE"))
    {
        QCoreApplication application(argc, argv);
        RestartTest test;
        return QTest::qExec(&test, argc, argv);
    }
    char* startArgv[] = {argv[0], nullptr};
    OneStart start;
    return RunEditorTests(start, 1, startArgv, [] { return CreateEditorFrame(theApp); }, messages);
}

#include "RestartTest.moc"
