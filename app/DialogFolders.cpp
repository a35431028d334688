/*
 * Picks a start folder for file dialogs from a chain of candidates, and stores the last choice in
 * the settings. A candidate that no longer exists on disk is passed over.
 */
#include "app/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace
{

const char* const LastFolderKey = "File Dialogs/lastFolder";

} // namespace

QString DialogStartFolder(const QString& currentMapPath)
{
    if (!currentMapPath.isEmpty())
    {
        const QString folder = QFileInfo(currentMapPath).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString last = QSettings().value(LastFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void RememberDialogChoice(const QString& fileOrFolder)
{
    if (fileOrFolder.isEmpty())
        return;
    const QFileInfo chosen(fileOrFolder);
    // A file not yet written is no folder either, so its parent is kept: /maps/a gives /maps.
    QSettings().setValue(LastFolderKey, chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath());
}
