#pragma once

#include <QObject>
#include <QStringList>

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
    // Gives the kept folders to a new world.
    void ApplyTo(vel::game::IWorld* world) const;

signals:
    // The library has other objects now: trees of it must be filled again.
    void LibraryChanged();

private:
    // Gives the world these folders; returns (and keeps) the models read.
    int Apply(vel::game::IWorld* world, const QStringList& folders) const;
    void Store(const QStringList& folders);

    mutable int m_models = 0; // read from the folders the world has now
};
