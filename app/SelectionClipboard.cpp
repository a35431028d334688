/*
 * Puts the selection on the clipboard as one UTF-8 text under two formats and reads it back, the
 * map type first. Cutting goes through copying, so a refused copy deletes nothing.
 */
#include "app/SelectionClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "app/MapEditorDoc.h"

namespace clipboard
{

QByteArray MapText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return {};
    if (data->hasFormat(MapMimeType))
        return data->data(MapMimeType);
    return data->hasText() ? data->text().toUtf8() : QByteArray();
}

bool MayHoldMap()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Plain text counts whatever it says, so true does not promise that the paste will parse.
    return data && (data->hasFormat(MapMimeType) || data->hasText());
}

bool CopySelection(CMapEditorDoc& doc)
{
    if (!doc.GetWorld() || doc.GetSelectedIds().empty())
        return false;
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(doc.CopySelected());
    data->setData(MapMimeType, bytes);
    data->setText(QString::fromUtf8(bytes));
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

bool CutSelection(CMapEditorDoc& doc)
{
    if (!CopySelection(doc))
        return false;
    doc.DeleteSelected();
    return true;
}

} // namespace clipboard
