/*
 * Keeps the prefab folder as a user setting and lists the maps below it, reading setting and disk
 * anew on each call, so a changed folder counts from the next call.
 */
#include "app/PrefabFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QStandardPaths>

namespace
{
const char* const FolderKey = "Prefabs/Folder";
}

QString PrefabFolder()
{
    const QString kept = QSettings().value(QString::fromLatin1(FolderKey)).toString();
    // An empty setting counts as none, so storing an empty folder brings back the default.
    return kept.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/prefabs")
               : kept;
}

void SetPrefabFolder(const QString& folder)
{
    QSettings().setValue(QString::fromLatin1(FolderKey), folder);
}

QStringList PrefabNames()
{
    const QDir folder(PrefabFolder());
    QStringList names;
    QDirIterator it(folder.path(), {QStringLiteral("*.velMap")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.push_back(folder.relativeFilePath(it.next()));
    names.sort(Qt::CaseInsensitive);
    return names;
}
