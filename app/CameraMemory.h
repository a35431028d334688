#pragma once

#include <QString>

// The camera of each map, kept in the settings by the map's file path, so
// that a map opens again where the designer left it.
void RememberCamera(const QString& mapPath);
// False when none was kept for that map (the camera stays as it is).
bool RestoreCamera(const QString& mapPath);
