#include "app/Autosave.h"
#include "app/SettingValues.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "foundation/Error.h"

namespace
{

const QString InfoSuffix = QStringLiteral(".info");
const QString LockSuffix = QStringLiteral(".lock");

int g_signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte down a pipe.
void OnEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

Autosave::Autosave(CMapEditorDoc& doc) : m_doc(doc)
{
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { BackupNow(); });
    ApplySettings();
}

Autosave::~Autosave()
{
    if (m_worker.joinable())
        m_worker.join();
}

QString Autosave::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/autosave");
}

void Autosave::ApplySettings()
{
    // Both in range (see SettingValues), so the milliseconds fit an int.
    const int interval = settings::IsSet(settings::AutosaveSecondsVariable)
                             ? settings::ReadEnvironmentInt(settings::AutosaveSecondsVariable) * 1000
                             : settings::ReadInt(settings::AutosaveMinutes) * 60000;
    if (interval > 0)
        m_timer.start(interval);
    else
        m_timer.stop();
}

unsigned long long Autosave::Revision() const
{
    return theApp.m_pWorld ? theApp.m_pWorld->GetEdit()->GetMap()->GetRevision() : 0;
}

QString Autosave::BackupPathFor(const QString& mapPath) const
{
    // Named after the map, told apart by its full path (or, untitled, by
    // this process and the time).
    const QString key = mapPath.isEmpty()
                            ? QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch())
                            : QFileInfo(mapPath).absoluteFilePath();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString name = mapPath.isEmpty() ? QStringLiteral("untitled") : QFileInfo(mapPath).completeBaseName();
    return Folder() + QLatin1Char('/') + name + QLatin1Char('-') + hash + DocTemplateStrings::FilterExtension;
}

void Autosave::Own(const QString& backupPath)
{
    if (backupPath == m_backup && m_lock)
        return;
    m_lock.reset();
    m_backup = backupPath;
    QDir().mkpath(Folder());
    TakeLock();
}

void Autosave::TakeLock()
{
    m_lock = std::make_unique<QLockFile>(m_backup + LockSuffix);
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        m_lock.reset(); // written anyway; taken again once a backup is written
}

void Autosave::RemoveOwnBackup()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_backup.isEmpty())
        return;
    QFile::remove(m_backup);
    QFile::remove(m_backup + InfoSuffix);
    m_lock.reset(); // removes the lock file
    m_backup.clear();
}

void Autosave::OnMapReplaced()
{
    RemoveOwnBackup();
    m_backedRevision = Revision();
}

void Autosave::OnSaved()
{
    RemoveOwnBackup();
    m_backedRevision = Revision();
}

void Autosave::OnClosedCleanly()
{
    if (!m_ending)
        RemoveOwnBackup();
}

void Autosave::BackupNow(bool wait)
{
    if (!theApp.m_pWorld)
        return;
    if (m_writing && !wait)
        return; // never two at once; the next interval catches up
    if (m_writing)
    {
        // The session ends: the backup under way finishes, then the last one.
        m_worker.join();
        m_writing = false;
    }
    m_doc.SyncHistory(); // a change made outside any gesture counts too
    if (!m_doc.IsModified())
    {
        // Saved, or undone back to what is on disk: nothing to keep.
        if (!m_writing)
            RemoveOwnBackup();
        return;
    }
    const unsigned long long revision = Revision();
    if (revision == m_backedRevision)
        return; // an unchanged map writes nothing
    if (m_worker.joinable())
        m_worker.join();
    if (m_backup.isEmpty())
        Own(BackupPathFor(m_doc.GetPathName()));
    // The copy is taken here, on the UI thread; the file is written on a
    // worker while the map goes on changing.
    std::shared_ptr<vel::edit::IMapSnapshot> snapshot = theApp.m_pWorld->GetEdit()->GetMap()->TakeSnapshot();
    const std::string path = ToStdString(m_backup);
    const QString info = m_backup + InfoSuffix;
    const QString original = m_doc.GetPathName().isEmpty() ? QString() : QFileInfo(m_doc.GetPathName()).absoluteFilePath();
    m_writing = true;
    auto write = [snapshot, path, info, original] {
        bool ok = true;
        QString error;
        // A failure is reported by Finished, once until a backup works
        // again, not by every attempt.
        const zep::QuietErrors quiet;
        try
        {
            if (!QDir().mkpath(Folder()))
                throw zep::Error("Cannot make the autosave folder " + ToStdString(Folder()));
            // The .info first: a backup killed between the two is then never
            // without the name of its map.
            QFile file(info);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write((original + QLatin1Char('\n') + QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\n')).toUtf8()) < 0)
                throw zep::Error("Cannot write " + ToStdString(info));
            file.close();
            snapshot->Save(path);
        }
        catch (const std::exception& e)
        {
            ok = false;
            error = QString::fromUtf8(e.what());
        }
        return std::make_pair(ok, error);
    };
    if (wait)
    {
        const auto [ok, error] = write();
        Finished(ok, error, revision);
        return;
    }
    m_worker = std::thread([this, write, revision] {
        const auto [ok, error] = write();
        QMetaObject::invokeMethod(this, [this, ok = ok, error = error, revision] { Finished(ok, error, revision); },
                                  Qt::QueuedConnection);
    });
}

void Autosave::Finished(bool ok, const QString& error, unsigned long long revision)
{
    m_writing = false;
    if (m_worker.joinable())
        m_worker.join();
    if (ok)
    {
        m_backedRevision = revision;
        // The folder may have been made writable since the lock failed: the
        // backup is this editor's, so it is locked now.
        if (!m_lock)
            TakeLock();
        if (m_reported)
            CMapEditorApp::LogLine(QStringLiteral("Autosave works again: %1").arg(m_backup));
        m_reported = false;
        return;
    }
    Report(error);
}

void Autosave::Report(const QString& error)
{
    // Once, until a backup works again; the editor keeps working and tries
    // again at the next interval.
    if (m_reported)
        return;
    m_reported = true;
    theApp.ReportWarning(QObject::tr("Autosave failed: %1").arg(error));
}

std::vector<Autosave::LeftBehind> Autosave::FindLeftBehind()
{
    std::vector<LeftBehind> found;
    const QDir folder(Folder());
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*") + DocTemplateStrings::FilterExtension}, QDir::Files, QDir::Time | QDir::Reversed))
    {
        // A backup whose lock another running editor holds is that
        // editor's; a stale lock (its editor died) is taken over.
        QLockFile lock(file.absoluteFilePath() + LockSuffix);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        LeftBehind backup{file.absoluteFilePath(), QString(), file.lastModified()};
        QFile info(file.absoluteFilePath() + InfoSuffix);
        // Only a regular file is read: a pipe would hold the start forever.
        if (QFileInfo(info.fileName()).isFile() && info.open(QIODevice::ReadOnly))
        {
            const QStringList lines = QString::fromUtf8(info.readAll()).split(QLatin1Char('\n'));
            backup.original = lines.value(0);
            const QDateTime time = QDateTime::fromString(lines.value(1), Qt::ISODate);
            if (time.isValid())
                backup.time = time;
        }
        found.push_back(backup);
    }
    return found;
}

bool Autosave::Recover(const LeftBehind& backup)
{
    if (!m_doc.OnOpenDocument(backup.backup))
        return false;
    // The backup's content as the map, with the original file (untouched
    // until the user saves) as its save target.
    m_doc.SetPathName(backup.original);
    m_doc.MarkRecovered();
    RemoveOwnBackup();
    Own(backup.backup);
    m_backedRevision = Revision();
    return true;
}

void Autosave::Delete(const LeftBehind& backup)
{
    QFile::remove(backup.backup);
    QFile::remove(backup.backup + InfoSuffix);
    QFile::remove(backup.backup + LockSuffix);
}

void Autosave::HandleEndSignals()
{
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    m_signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        // The session is ending: a last backup, kept for the next start.
        BackupNow(true);
        m_ending = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action{};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
