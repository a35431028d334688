#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CMapEditorDoc;
class QLockFile;
class QSocketNotifier;

// Timed backups of the open map, so that a crash, a killed session or a
// power cut loses at most a few minutes. While the map has changes not yet
// saved or backed up, a copy of its records is taken on the UI thread and
// written on a worker into the application's data folder (autosave/),
// never next to the map. Saving the map or closing it cleanly removes its
// backup; a backup left behind is offered at the next start. Each backup is
// locked by the editor that owns it, so no other editor offers it.
class Autosave : public QObject
{
public:
    explicit Autosave(CMapEditorDoc& doc);
    ~Autosave() override;

    // The setting "Autosave/minutes" (0: off); VEL_AUTOSAVE_SECONDS, for
    // tests, overrides it.
    void ApplySettings();
    static QString Folder();

    // The document tells: another map is open (or a new one), the map was
    // saved, the map was closed cleanly.
    void OnMapReplaced();
    void OnSaved();
    void OnClosedCleanly();

    // Writes a backup now if the map changed since the last one; with
    // `wait`, on this thread and before returning (the session is ending).
    void BackupNow(bool wait = false);
    bool IsWriting() const { return m_writing; }

    struct LeftBehind
    {
        QString backup;   // the backup file
        QString original; // the map it belongs to; empty when untitled
        QDateTime time;
    };
    // Backups no running editor owns, oldest first.
    static std::vector<LeftBehind> FindLeftBehind();
    // Opens a left-behind backup as the map (modified, saved to its original
    // file or untitled) and owns it from now on; false when it cannot be read.
    bool Recover(const LeftBehind& backup);
    static void Delete(const LeftBehind& backup);

    // SIGTERM and SIGHUP write a last backup, then end the editor.
    void HandleEndSignals();

private:
    QString BackupPathFor(const QString& mapPath) const;
    void Own(const QString& backupPath);
    void RemoveOwnBackup();
    void Finished(bool ok, const QString& error, unsigned long long revision);
    void Report(const QString& error);
    unsigned long long Revision() const;

    CMapEditorDoc& m_doc;
    QTimer m_timer;
    QString m_backup; // the backup this editor writes
    // Locks the backup as this editor's; no lock when the folder cannot be
    // written.
    void TakeLock();
    std::unique_ptr<QLockFile> m_lock;
    std::thread m_worker;
    std::atomic<bool> m_writing{false};
    unsigned long long m_backedRevision = 0; // the map's revision when last saved or backed up
    bool m_reported = false;                 // a failure was reported; not again until one works
    bool m_ending = false;                   // ended by a signal: the backup stays
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
};
