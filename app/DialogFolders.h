#pragma once

#include <QString>

// Where the editor's file dialogs start: the folder of the open map, else
// the last folder a dialog chose (kept in the settings), else the home
// folder. Never the executable's folder or the working directory.
QString DialogStartFolder(const QString& currentMapPath);
// Keeps the folder of a chosen file, or a chosen folder, for the next dialog.
void RememberDialogChoice(const QString& fileOrFolder);
