/*
 * Lays out an editing pane and carries focus and key events between its tree and the frame. Focus
 * arrives in OnSetFocus, which names this pane to the activation; EndEditActive goes the other way
 * and names none. Both skip the activation while it is null. Keys handled by a tree climb through
 * ForwardTreeKey to the OnTreeKeyDown of the pane around it.
 */
#include "frame/ViewPane.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>

#include <QAbstractItemView>
#include <QKeyEvent>

#include "app/VirtualKeyMap.h"

CViewPane::CViewPane(const QString& caption, QWidget* parent) : QDockWidget(caption, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CViewPane::SetContent(QWidget* toolBar, QAbstractItemView* tree)
{
    auto* content = new QWidget(this);
    auto* frame = new QFrame(content);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    frame->setForegroundRole(QPalette::Mid);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    tree->setParent(frame);
    tree->setFrameShape(QFrame::NoFrame);
    frameLayout->addWidget(tree);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (toolBar)
    {
        toolBar->setParent(content);
        layout->addWidget(toolBar);
    }
    layout->addWidget(frame);
    setWidget(content);
    setFocusProxy(tree);
}

void CViewPane::EndEditActive()
{
    // A pane that is not active must neither take the focus from another nor clear the active one.
    if (!m_bEditActive)
        return;
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    ClearActivePane();
}

void CViewPane::ClearActivePane()
{
    if (m_activation)
        m_activation->SetActivePane(nullptr);
}

void CViewPane::OnSetFocus()
{
    // Nothing changes before the frame has taken the pane in.
    if (m_activation)
        m_activation->SetActivePane(this);
}

void CViewPane::OnTreeKeyDown(QAbstractItemView*, UINT)
{
}

void CViewPane::ForwardTreeKey(QAbstractItemView* tree, const QKeyEvent* event)
{
    for (QWidget* w = tree->parentWidget(); w; w = w->parentWidget())
    {
        if (auto* pane = dynamic_cast<CViewPane*>(w))
        {
            // A key without a virtual code (zero) is dropped here; the search still ends at this
            // nearest pane.
            if (const UINT vk = ToVirtualKey(event->key()))
                pane->OnTreeKeyDown(tree, vk);
            return;
        }
    }
}

void CViewPane::SetDocument(CMapEditorDoc*)
{
}
