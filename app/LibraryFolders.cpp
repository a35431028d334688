/*
 * Keeps the user's model folders, kind definitions file and prefab folder, and brings them into
 * the engine's world. Folders are read either at once, through Apply, or on a worker thread whose
 * result Poll puts in use on the caller's side. One reading runs at a time: the future is valid
 * from its start until Poll takes the result, and the other operations cancel or finish it before
 * they change the folders. LibraryChanged follows when the library may hold other objects.
 */
#include "app/LibraryFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <chrono>

#include "app/MapEditorApp.h"
#include "app/MapReading.h"
#include "app/MessageService.h"
#include "app/PrefabFolder.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"

namespace
{

const char* const FoldersKey = "Library/folders";
const char* const KindDefinitionsKey = "Library/kindProperties";

} // namespace

QStringList LibraryFolders::Folders() const
{
    return QSettings().value(FoldersKey).toStringList();
}

QString LibraryFolders::KindDefinitionsFile() const
{
    return QSettings().value(KindDefinitionsKey).toString();
}

void LibraryFolders::ApplyKindDefinitions(vel::game::IWorld* world) const
{
    const QString file = KindDefinitionsFile();
    if (!world || file.isEmpty())
        return;
    if (const std::string why = world->GetEdit()->SetKindDefinitionsFile(ToStdString(file)); !why.empty())
        CMapEditorApp::LogLine(QStringLiteral("Warning: the built-in kinds' properties were not read: %1")
                                   .arg(ToCString(why)));
}

bool LibraryFolders::SetKindDefinitionsFile(vel::game::IWorld* world, const QString& path, QString& why)
{
    const QString file = path.trimmed();
    // The world tries the file before it is stored, so a refusal leaves the settings untouched.
    // Without a world the path is stored untried, and ApplyKindDefinitions logs a problem later.
    if (world)
    {
        if (const std::string refused = world->GetEdit()->SetKindDefinitionsFile(ToStdString(file)); !refused.empty())
        {
            why = ToCString(refused);
            return false;
        }
    }
    QSettings().setValue(KindDefinitionsKey, file);
    emit LibraryChanged();
    return true;
}

void LibraryFolders::Store(const QStringList& folders)
{
    QSettings().setValue(FoldersKey, folders);
}

namespace
{

std::vector<std::string> Paths(const QStringList& folders)
{
    std::vector<std::string> paths;
    for (const QString& f : folders)
        paths.push_back(ToStdString(f));
    return paths;
}

// Model files read once are kept as meshes in the cache folder, so the
// next start reads the folders without importing each file again.
std::string MeshCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? std::string() : ToStdString(QDir(cache).filePath(QStringLiteral("meshes")));
}

} // namespace

// `folders` is the whole list, not an addition to the earlier one. The cache folder is set first
// so that this reading can already use it.
int LibraryFolders::Apply(vel::game::IWorld* world, const QStringList& folders) const
{
    world->GetEdit()->SetMeshCacheFolder(MeshCacheFolder());
    m_models = world->GetEdit()->SetLibraryFolders(Paths(folders));
    return m_models;
}

// Destroying a future from std::async waits for its thread anyway; raising the stop flag first
// lets the reader end early. The result is dropped and no signal is sent.
LibraryFolders::~LibraryFolders()
{
    if (m_reading.valid())
    {
        m_readStop->store(true);
        m_reading.wait();
    }
}

void LibraryFolders::ReadInBackground(vel::game::IWorld* world, const QStringList& added)
{
    // Ends an earlier reading completely, its ReadingEnded included, before the members below are
    // set for the new one.
    CancelReading();
    QStringList folders = Folders();
    for (const QString& path : added)
    {
        const QFileInfo info(path);
        if (!info.isDir())
        {
            CMapEditorApp::LogLine(QStringLiteral("Warning: the library folder %1 does not exist").arg(path));
            continue;
        }
        // Compared as absolute paths, so a folder given again in relative form is not kept twice.
        if (!folders.contains(info.absoluteFilePath()))
            folders << info.absoluteFilePath();
    }
    // Stored before the return below, so the added folders are kept even when there is no world to
    // read them for.
    Store(folders);
    if (folders.isEmpty() || !world)
        return;
    world->GetEdit()->SetMeshCacheFolder(MeshCacheFolder());
    m_readingWorld = world;
    // Each reading gets its own counter and stop flag, shared with the worker. The worker uses
    // only these and its copies of the paths, never a member of this object.
    m_readShare = std::make_shared<std::atomic<int>>(0);
    m_readStop = std::make_shared<std::atomic<bool>>(false);
    m_reading = std::async(std::launch::async, [paths = Paths(folders), cache = MeshCacheFolder(),
                                                 share = m_readShare, stop = m_readStop] {
        return vel::ReadLibraryFolders(paths, cache, [share, stop](double done) {
            // A share of 0.425 is stored as 425 per mille. The stop flag is looked at only here,
            // so a cancelled reading goes on until its next progress report.
            share->store(static_cast<int>(done * 1000));
            return !stop->load();
        });
    });
    m_readPoll.setInterval(100);
    // The timer lives as long as this object, so a second reading would connect it twice without
    // UniqueConnection. That flag works with a member function but not with a lambda.
    connect(&m_readPoll, &QTimer::timeout, this, &LibraryFolders::Poll, Qt::UniqueConnection);
    m_readPoll.start();
    emit ReadingProgress(0);
}

// Called by the timer and also directly by CancelReading and FinishReading, which have waited
// first and so find the result ready.
void LibraryFolders::Poll()
{
    if (!m_reading.valid())
    {
        m_readPoll.stop();
        return;
    }
    if (m_reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        emit ReadingProgress(m_readShare->load());
        return;
    }
    m_readPoll.stop();
    // get() leaves the future invalid, so IsReading() is already false when the signals below go
    // out. A null result counts as cancelled.
    std::unique_ptr<vel::edit::ILibraryRead> read = m_reading.get();
    const bool completed = read != nullptr;
    // The world in use is the one the reading was for (one per editor).
    if (completed && m_readingWorld && m_readingWorld == theApp.m_pWorld)
    {
        m_models = m_readingWorld->GetEdit()->UseLibrary(std::move(read));
        CMapEditorApp::LogLine(QStringLiteral("Library folders read: %1 models, %2 replacing built-in kinds")
                                   .arg(m_models)
                                   .arg(m_readingWorld->GetEdit()->GetReplacedKindCount()));
        emit LibraryChanged();
    }
    else if (!completed)
        CMapEditorApp::LogLine(QStringLiteral("Reading the library folders cancelled: the built-in library is in use"));
    // Cleared before the signal, because a slot may start another reading, which sets it again.
    m_readingWorld = nullptr;
    emit ReadingEnded(completed);
}

void LibraryFolders::CancelReading()
{
    if (!m_reading.valid())
        return;
    // The flag is only a request: a reading that was complete before it saw the flag still gives a
    // result, and Poll puts that in use.
    m_readStop->store(true);
    m_reading.wait();
    Poll();
}

void LibraryFolders::FinishReading()
{
    if (!m_reading.valid())
        return;
    m_reading.wait();
    Poll();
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
    // A folder already kept counts as success, with no new reading and no signal.
    if (folders.contains(folder))
        return true;
    vel::game::IWorld* world = theApp.m_pWorld;
    if (!world)
        return false;
    FinishReading(); // the folders kept so far are in use first
    const FileWorkProgress progress(tr("Reading the library folder %1...").arg(QDir::toNativeSeparators(folder)),
                                    theApp.GetMainWnd());
    // The folders as they are were read when they were set: what the new
    // folder brings is the difference (each folder is read once here).
    const int before = m_models;
    const int replacedBefore = world->GetEdit()->GetReplacedKindCount();
    folders << folder;
    const int models = Apply(world, folders);
    // With 40 models and 3 replaced kinds before, and 52 and 5 after, the folder brought 12 models
    // and 2 replacements. It is refused only when neither number grew.
    const int replaced = world->GetEdit()->GetReplacedKindCount() - replacedBefore;
    if (models <= before && replaced <= 0)
    {
        // Nothing has been stored yet, so Folders() still gives the list without the new folder.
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
    // A reading left running would later put the cleared folders in use again.
    CancelReading();
    Store({});
    if (theApp.m_pWorld)
        Apply(theApp.m_pWorld, {});
    emit LibraryChanged();
}

QString LibraryFolders::PrefabFolder() const
{
    // The :: picks the free function; without it this method would call itself.
    return ::PrefabFolder();
}

bool LibraryFolders::SetPrefabFolder(const QString& folder, QString& why)
{
    // Cleaning makes spellings of one path equal for the comparison below: "lib//parts/" becomes
    // "lib/parts".
    const QString path = QDir::cleanPath(folder.trimmed());
    // mkpath also succeeds for a folder that already exists.
    if (path.isEmpty() || !QDir().mkpath(path))
    {
        why = tr("%1: the prefab folder cannot be made there").arg(folder);
        return false;
    }
    // The same folder again is a success without a signal, so the trees are not filled anew for
    // nothing.
    if (path == ::PrefabFolder())
        return true;
    ::SetPrefabFolder(path);
    emit LibraryChanged();
    return true;
}
