// The main frame's commands on the selected objects and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QStatusBar>

#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/QtStrings.h"
#include "app/StandardKeys.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/MainFrame.h"

namespace
{

// The map file type: other editors' windows and processes paste it.
const QString MapMimeType = QStringLiteral("application/x-velmap");
// Clipboard text beyond this is refused before it is read as a map.
constexpr qsizetype LargestPaste = qsizetype{256} << 20;

QByteArray ClipboardMap()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return {};
    if (data->hasFormat(MapMimeType))
        return data->data(MapMimeType);
    return data->hasText() ? data->text().toUtf8() : QByteArray();
}

void CopyToClipboard(const std::string& text)
{
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setData(MapMimeType, bytes);
    data->setText(QString::fromUtf8(bytes));
    QApplication::clipboard()->setMimeData(data);
}

} // namespace

void CMainFrame::AddSelectionCommands()
{
    connect(AddCommand(cmd::EditCut, tr("Cu&t"), "edit-cut", StandardKeys(QKeySequence::Cut)), &QAction::triggered,
            this, [this] {
                if (CMapEditorDoc* doc = EditableDoc(); doc && !doc->GetSelectedIds().empty())
                {
                    CopyToClipboard(doc->CopySelected());
                    doc->DeleteSelected();
                }
            });
    connect(AddCommand(cmd::EditCopy, tr("&Copy"), "edit-copy", StandardKeys(QKeySequence::Copy)),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc(); doc && !doc->GetSelectedIds().empty())
                    CopyToClipboard(doc->CopySelected());
            });
    connect(AddCommand(cmd::EditPaste, tr("&Paste"), "edit-paste", StandardKeys(QKeySequence::Paste)),
            &QAction::triggered, this, [this] { PasteClipboard(false); });
    connect(AddCommand(cmd::EditPasteHere, tr("Paste &Here"), QString(), {QKeySequence(tr("Ctrl+Shift+V"))}),
            &QAction::triggered, this, [this] { PasteClipboard(true); });
    connect(AddCommand(cmd::EditDuplicate, tr("&Duplicate"), QString(), {QKeySequence(tr("Ctrl+D"))}),
            &QAction::triggered, this, [this] {
                CMapEditorDoc* doc = EditableDoc();
                if (!doc || doc->GetSelectedIds().empty())
                    return;
                std::string why;
                if (!doc->Paste(doc->CopySelected(), nullptr, why, ToStdString(tr("Duplicate"))))
                    statusBar()->showMessage(ToCString(why), 5000);
            });
    connect(AddCommand(cmd::EditSelectAll, tr("Select &All"), QString(), StandardKeys(QKeySequence::SelectAll)),
            &QAction::triggered, this, [this] {
                if (CMapEditorDoc* doc = EditableDoc())
                    doc->SelectAll();
            });
}

void CMainFrame::UpdateSelectionCommands()
{
    CMapEditorDoc* doc = EditableDoc();
    const bool selected = doc && !doc->GetSelectedIds().empty();
    for (UINT id : {cmd::EditCut, cmd::EditCopy, cmd::EditDuplicate})
        Command(id)->setEnabled(selected);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const bool canPaste = doc && data && (data->hasFormat(MapMimeType) || data->hasText());
    Command(cmd::EditPaste)->setEnabled(canPaste);
    Command(cmd::EditPasteHere)->setEnabled(canPaste);
}

void CMainFrame::PasteClipboard(bool here)
{
    CMapEditorDoc* doc = EditableDoc();
    if (!doc)
        return;
    const QByteArray text = ClipboardMap();
    if (text.size() > LargestPaste)
    {
        statusBar()->showMessage(tr("Nothing pasted: the clipboard holds %1 MB, more than a map's objects").arg(
                                     text.size() >> 20),
                                 5000);
        return;
    }
    plat::Vector3 ground{};
    bool atGround = false;
    if (here && m_pMapView)
    {
        // Under the cursor when it is over the 3D view, else the view's middle.
        QPoint at = m_pMapView->mapFromGlobal(QCursor::pos());
        if (!m_pMapView->rect().contains(at))
            at = m_pMapView->rect().center();
        atGround = World()->GetEdit()->GetMap()->GroundPoint(POINT{at.x(), at.y()}, ground);
    }
    std::string why;
    if (!doc->Paste(text.toStdString(), atGround ? &ground : nullptr, why))
    {
        m_context.Log(QStringLiteral("Refused paste: %1").arg(ToCString(why)));
        statusBar()->showMessage(tr("Nothing pasted: %1").arg(ToCString(why)), 5000);
    }
}
