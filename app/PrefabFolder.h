#pragma once

#include <QString>
#include <QStringList>

// The folder prefabs are kept in: a setting, by default "prefabs" in the
// editor's data folder, so that every map on this machine finds the same
// prefabs by name.
QString PrefabFolder();
void SetPrefabFolder(const QString& folder);
// The prefabs in the folder by their names inside it ("market/Stall.velMap"),
// sorted.
QStringList PrefabNames();
