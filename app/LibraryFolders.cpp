#include "app/LibraryFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

#include "app/MapEditorApp.h"
#include "app/MapReading.h"
#include "app/MessageService.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"

namespace
{

const char* const FoldersKey = "Library/folders";

} // namespace

QStringList LibraryFolders::Folders() const
{
    return QSettings().value(FoldersKey).toStringList();
}

void LibraryFolders::Store(const QStringList& folders)
{
    QSettings().setValue(FoldersKey, folders);
}

int LibraryFolders::Apply(vel::game::IWorld* world, const QStringList& folders)
{
    std::vector<std::string> paths;
    for (const QString& f : folders)
        paths.push_back(ToStdString(f));
    // Model files read once are kept as meshes in the cache folder, so the
    // next start reads the folders without importing each file again.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    world->GetEdit()->SetMeshCacheFolder(cache.isEmpty() ? std::string() : ToStdString(QDir(cache).filePath(QStringLiteral("meshes"))));
    return world->GetEdit()->SetLibraryFolders(paths);
}

bool LibraryFolders::AddFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
    {
        AfxMessageBox(tr("The library folder %1 does not exist.").arg(QDir::toNativeSeparators(path)), MB_ICONERROR);
        return false;
    }
    const QString folder = info.absoluteFilePath();
    QStringList folders = Folders();
    if (folders.contains(folder))
        return true;
    vel::game::IWorld* world = theApp.m_pWorld;
    if (!world)
        return false;
    const FileWorkProgress progress(tr("Reading the library folder %1...").arg(QDir::toNativeSeparators(folder)),
                                    theApp.GetMainWnd());
    const int before = Apply(world, folders);
    folders << folder;
    if (Apply(world, folders) <= before)
    {
        Apply(world, Folders()); // as it was
        AfxMessageBox(tr("The folder %1 holds no model files that can be read (glTF, GLB or OBJ, in subfolders "
                         "that name their groups).")
                          .arg(QDir::toNativeSeparators(folder)),
                      MB_ICONERROR);
        return false;
    }
    Store(folders);
    CMapEditorApp::LogLine(QStringLiteral("Library folder %1 added: %2 models").arg(QDir::toNativeSeparators(folder)).arg(
        Apply(world, folders) - before));
    emit LibraryChanged();
    return true;
}

void LibraryFolders::ClearFolders()
{
    Store({});
    if (theApp.m_pWorld)
        Apply(theApp.m_pWorld, {});
    emit LibraryChanged();
}

void LibraryFolders::ApplyTo(vel::game::IWorld* world) const
{
    const QStringList folders = Folders();
    if (!folders.isEmpty())
        Apply(world, folders);
}
