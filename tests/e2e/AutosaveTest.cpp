// Timed backups end to end: the real editor in processes of its own, killed
// with SIGKILL after a backup, started again to recover; a second editor
// not offered the first's backup; SIGTERM writing a last backup; a backup
// that cannot be written reported while the editor goes on.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "app/Autosave.h"
#include "engine/Engine.h"
#include "foundation/Log.h"
#include "panes/EditorPanes.h"
#include "tests/support/EditorHarness.h"
#include "tests/support/LibraryLookup.h"

namespace
{

RecordingMessages messages;

const char OneCrate[] = "{\"format\": \"velMap\", \"version\": 1, \"objects\": [\n"
                        "{\"id\": 1, \"kind\": \"Props/Crate\", \"name\": \"Crate 1\", \"position\": [0, 0, 0]}\n"
                        "], \"waypoints\": [], \"paths\": []}\n";

QString Marker(const char* name)
{
    return qEnvironmentVariable("VEL_MARKERS") + QLatin1Char('/') + QLatin1String(name);
}

QStringList Backups()
{
    QStringList paths;
    for (const QString& name : QDir(Autosave::Folder()).entryList({QStringLiteral("*.velMap")}, QDir::Files))
        paths << QDir(Autosave::Folder()).filePath(name);
    return paths;
}

void AddBush()
{
    Doc()->CreateMapObject(FindLibraryObject(*theApp.m_pWorld->GetEdit()->GetLibrary(), "Nature/Bush"));
}

// One editor process; what it does is named by VEL_E2E_PHASE.
class Phase : public QObject
{
    Q_OBJECT

private slots:
    void run()
    {
        const QByteArray phase = qgetenv("VEL_E2E_PHASE");
        QFile offers(Marker("offers-") + QString::fromLatin1(phase));
        QVERIFY(offers.open(QIODevice::WriteOnly));
        offers.write(messages.boxes.join('\n').toUtf8());
        offers.close();
        if (phase == "edit" || phase == "term")
        {
            AddBush();
            if (phase == "term")
            {
                // The editor writes a last backup and ends; the backup stays.
                std::raise(SIGTERM);
                QTRY_VERIFY_WITH_TIMEOUT(!Backups().isEmpty(), 20000);
                return;
            }
            QTRY_VERIFY_WITH_TIMEOUT(!Backups().isEmpty(), 20000);
            std::raise(SIGKILL);
        }
        else if (phase == "hold")
        {
            // It recovered the backup at start and owns it now.
            QFile(Marker("held")).open(QIODevice::WriteOnly);
            QTest::qWait(60000);
        }
        else if (phase == "recover")
        {
            int bushes = 0;
            vel::edit::IMap& map = EditorMap();
            for (int g = 0; g < map.GetGroupCount(); ++g)
                for (auto o = map.GetFirstObject(g); o; map.GetNextObject(g, o))
                    bushes += o->GetName().rfind("Bush", 0) == 0;
            QCOMPARE(bushes, 1);
            QCOMPARE(Doc()->GetPathName(), qEnvironmentVariable("VEL_MAP"));
            QVERIFY(Doc()->IsModified());
        }
        else if (phase == "failing")
        {
            QStringList lines;
            zep::appLog.SetListener([&lines](const std::string& line) { lines << QString::fromStdString(line); });
            AddBush();
            QTRY_VERIFY_WITH_TIMEOUT(Frame()->statusBar()->currentMessage().startsWith("Autosave failed"), 20000);
            // Attempts go on every second, each with a change to back up:
            // the failure is logged once.
            for (int i = 0; i < 3; ++i)
            {
                AddBush(); // the editor goes on
                QTest::qWait(1500);
            }
            QCOMPARE(lines.filter("Autosave failed").size(), 1);
            QCOMPARE(lines.filter("Error:").size(), 0);
            // The folder can be written again: the next backup works, is
            // said to, and is locked as this editor's.
            QVERIFY(QFile::remove(qEnvironmentVariable("XDG_DATA_HOME")));
            AddBush();
            QTRY_VERIFY_WITH_TIMEOUT(!lines.filter("Autosave works again").isEmpty(), 20000);
            const QStringList backups = Backups();
            QCOMPARE(backups.size(), 1);
            QVERIFY(QFile::exists(backups.first() + ".lock"));
            zep::appLog.SetListener({});
        }
    }
};

class AutosaveTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QProcess* Start(const char* phase, int choice, const QString& data = QString())
    {
        auto* editor = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEL_E2E_PHASE", phase);
        env.insert("VEL_CHOICE", QString::number(choice));
        env.insert("VEL_TEST_SETTINGS", m_dir.filePath("settings"));
        env.insert("XDG_DATA_HOME", data.isEmpty() ? m_dir.filePath("data") : data);
        // Every second; the SIGTERM case never by the clock, only by the signal.
        env.insert("VEL_AUTOSAVE_SECONDS", QByteArray(phase) == "term" ? "3600" : "1");
        env.insert("VEL_MARKERS", m_dir.path());
        env.insert("VEL_MAP", m_dir.filePath("level.velMap"));
        editor->setProcessEnvironment(env);
        editor->setProcessChannelMode(QProcess::ForwardedChannels);
        editor->start(QCoreApplication::applicationFilePath(), {m_dir.filePath("level.velMap")});
        return editor;
    }
    QString Offers(const char* phase)
    {
        QFile file(m_dir.filePath(QStringLiteral("offers-") + phase));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(none)");
    }
    QString BackupFolder() { return m_dir.filePath("data/Velmor Map Editor/MapEditor/autosave"); }

private slots:
    void aKilledEditorsWorkIsRecoveredByTheNextOne()
    {
        QFile map(m_dir.filePath("level.velMap"));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write(OneCrate);
        map.close();

        QProcess* edit = Start("edit", 2);
        QVERIFY(edit->waitForFinished(60000));
        QCOMPARE(edit->exitStatus(), QProcess::CrashExit); // killed after its backup
        QCOMPARE(QDir(BackupFolder()).entryList({"*.velMap"}, QDir::Files).size(), 1);
        QVERIFY(map.open(QIODevice::ReadOnly));
        QCOMPARE(map.readAll(), QByteArray(OneCrate)); // the map itself untouched
        map.close();

        // An editor recovers it and holds it: a second one is not offered it.
        QProcess* hold = Start("hold", 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath("held")), 60000);
        QVERIFY(Offers("hold").contains("level.velMap"));
        QProcess* second = Start("second", 2);
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(Offers("second"), QString());
        hold->kill();
        QVERIFY(hold->waitForFinished(10000));

        // Killed too: the next start recovers the work, marked modified, to
        // be saved to the map's own file; quitting cleanly removes it.
        QProcess* recover = Start("recover", 0);
        QVERIFY(recover->waitForFinished(60000));
        QCOMPARE(recover->exitCode(), 0);
        QVERIFY(Offers("recover").contains("level.velMap"));
        QCOMPARE(QDir(BackupFolder()).entryList({"*.velMap"}, QDir::Files).size(), 0);
    }

    void aTerminatedEditorWritesALastBackup()
    {
        QProcess* term = Start("term", 2);
        QVERIFY(term->waitForFinished(60000));
        QCOMPARE(term->exitStatus(), QProcess::NormalExit);
        QCOMPARE(term->exitCode(), 0);
        QCOMPARE(QDir(BackupFolder()).entryList({"*.velMap"}, QDir::Files).size(), 1);
        QDir(BackupFolder()).removeRecursively();
    }

    void aBackupThatCannotBeWrittenIsReportedAndNothingIsLost()
    {
        // The data folder is a file: no backup can be made there.
        QFile blocker(m_dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess* failing = Start("failing", 2, m_dir.filePath("blocked"));
        QVERIFY(failing->waitForFinished(60000));
        QCOMPARE(failing->exitCode(), 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("VEL_E2E_PHASE"))
    {
        QCoreApplication application(argc, argv);
        AutosaveTest test;
        return QTest::qExec(&test, argc, argv);
    }
    messages.choice = qEnvironmentVariableIntValue("VEL_CHOICE");
    messages.answer = IDNO;
    char* phaseArgv[] = {argv[0], nullptr};
    Phase phase;
    return RunEditorTests(phase, 1, phaseArgv, [] { return CreateEditorFrame(theApp); }, messages,
                          {qEnvironmentVariable("VEL_MAP")});
}

#include "AutosaveTest.moc"
