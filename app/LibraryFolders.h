#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <future>
#include <memory>

namespace vel::edit
{
class ILibraryRead;
}

namespace vel::game
{
class IWorld;
}

// Folders of model files that extend the engine's object library. They are
// kept in the settings and given to every world the editor makes.
class LibraryFolders : public QObject
{
    Q_OBJECT

public:
    QStringList Folders() const;

    // Adds a folder; a folder that does not exist or holds nothing the
    // engine can read is refused with a message, and nothing changes.
    bool AddFolder(const QString& path);
    // Back to the built-in library alone.
    void ClearFolders();
    // The definitions file of the built-in kinds' properties, kept in the
    // settings (empty: none).
    QString KindDefinitionsFile() const;
    // Gives the world the kept file (a file that cannot be read is named
    // in the log, and the kinds declare nothing of their own).
    void ApplyKindDefinitions(vel::game::IWorld* world) const;
    // Gives the world another file and keeps it; a file refused leaves
    // everything as it was and says why in `why`.
    bool SetKindDefinitionsFile(vel::game::IWorld* world, const QString& path, QString& why);
    ~LibraryFolders() override;
    // The prefab folder (see PrefabFolder.h). Another one is made when it
    // does not exist and kept; the trees of the library are filled again
    // (LibraryChanged). A folder that cannot be made is refused with `why`.
    QString PrefabFolder() const;
    bool SetPrefabFolder(const QString& folder, QString& why);
    // Reads the kept folders, and `added` (kept from now on, those that
    // exist), on a worker thread while the editor goes on with the built-in
    // library; the world takes the library once it is read (LibraryChanged).
    void ReadInBackground(vel::game::IWorld* world, const QStringList& added = {});
    bool IsReading() const { return m_reading.valid(); }
    // Stops the reading: the built-in library stays, the folders stay kept.
    void CancelReading();
    // Waits for a reading under way and puts its library in use.
    void FinishReading();

signals:
    // The library has other objects now: trees of it must be filled again.
    void LibraryChanged();
    // A background reading: how far it has come (per mille), and its end.
    void ReadingProgress(int perMille);
    void ReadingEnded(bool completed);

private:
    // Gives the world these folders; returns (and keeps) the models read.
    int Apply(vel::game::IWorld* world, const QStringList& folders) const;
    void Store(const QStringList& folders);

    mutable int m_models = 0; // read from the folders the world has now
    // Checks the background reading; takes its library once it is read.
    void Poll();

    vel::game::IWorld* m_readingWorld = nullptr;
    std::future<std::unique_ptr<vel::edit::ILibraryRead>> m_reading;
    std::shared_ptr<std::atomic<int>> m_readShare;   // per mille
    std::shared_ptr<std::atomic<bool>> m_readStop;
    QTimer m_readPoll;
};
