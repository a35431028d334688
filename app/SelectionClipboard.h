#pragma once

#include <QByteArray>
#include <QString>

class CMapEditorDoc;

// The system clipboard's side of copy, cut and paste of map objects: the
// selected objects as a map file's text, under the map's own type (other
// editor windows and processes paste it) and as plain text.
namespace clipboard
{

inline const QString MapMimeType = QStringLiteral("application/x-velmap");

// What the clipboard holds for a paste: the map type, else its text.
QByteArray MapText();
// True when the clipboard holds something a paste may take.
bool MayHoldMap();
// Copies the selected objects; false when nothing is selected.
bool CopySelection(CMapEditorDoc& doc);
// Copies, then deletes them as one step.
bool CutSelection(CMapEditorDoc& doc);

} // namespace clipboard
