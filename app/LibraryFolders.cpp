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

int LibraryFolders::Apply(vel::game::IWorld* world, const QStringList& folders) const
{
    std::vector<std::string> paths;
    for (const QString& f : folders)
        paths.push_back(ToStdString(f));
    // Model files read once are kept as meshes in the cache folder, so the
    // next start reads the folders without importing each file again.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    world->GetEdit()->SetMeshCacheFolder(cache.isEmpty() ? std::string() : ToStdString(QDir(cache).filePath(QStringLiteral("meshes"))));
    m_models = world->GetEdit()->SetLibraryFolders(paths);
    return m_models;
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
    // The folders as they are were read when they were set: what the new
    // folder brings is the difference (each folder is read once here).
    const int before = m_models;
    const int replacedBefore = world->GetEdit()->GetReplacedKindCount();
    folders << folder;
    const int models = Apply(world, folders);
    const int replaced = world->GetEdit()->GetReplacedKindCount() - replacedBefore;
    if (models <= before && replaced <= 0)
    {
        Apply(world, Folders()); // as it was
        AfxMessageBox(tr("The folder %1 holds no model files that can be read (glTF, GLB or OBJ, in subfolders "
                         "that name their groups).")
                          .arg(QDir::toNativeSeparators(folder)),
                      MB_ICONERROR);
        return false;
    }
    Store(folders);
    CMapEditorApp::LogLine(QStringLiteral("Library folder %1 added: %2 models, %3 replacing built-in kinds")
                               .arg(QDir::toNativeSeparators(folder))
                               .arg(models - before)
                               .arg(replaced));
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
