#include "frame/ViewPane.h"

#include <QApplication>

#include "app/MapEditorApp.h"
#include "frame/MainFrame.h"

CViewPane::CViewPane(const QString& caption, QWidget* parent) : QDockWidget(caption, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CViewPane::EndEditActive()
{
    if (!m_bEditActive)
        return;
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    if (auto* frame = dynamic_cast<CMainFrame*>(theApp.GetMainWnd()))
        frame->SetActivePane(nullptr);
}

void CViewPane::OnSetFocus()
{
    // Nothing changes while the main window is still being made.
    if (auto* frame = dynamic_cast<CMainFrame*>(theApp.GetMainWnd()))
        frame->SetActivePane(this);
}

void CViewPane::OnTreeKeyDown(CViewTree*, UINT)
{
}

void CViewPane::SetDocument(CMapEditorDoc*)
{
}
