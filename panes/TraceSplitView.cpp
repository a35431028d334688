/*
 * Tracks which view of the split is active and marks it with a coloured margin. Clicks and focus
 * changes in a hosted control pass through the view's event filter to the frame, which stores the
 * new view, schedules repaints and then calls the change callback. paintEvent asks the frame
 * whether its own view is the active one.
 */
#include "panes/TraceSplitView.h"

#include <QEvent>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

CFlatFrameWnd::CFlatFrameWnd(QWidget* parent) : QWidget(parent), m_splitter(new QSplitter(Qt::Vertical, this))
{
    // No sunken edges anywhere.
    m_splitter->setFrameShape(QFrame::NoFrame);
    m_splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
}

void CFlatFrameWnd::SetActiveView(CTraceSplitView* view)
{
    // Clicks within the active view end here, so the callback runs only on a real change.
    if (view == m_activeView)
        return;
    CTraceSplitView* previous = m_activeView;
    m_activeView = view;
    if (previous)
        previous->update();
    if (view)
        view->update();
    if (m_changed)
        m_changed(view);
}

CTraceSplitView::CTraceSplitView(CFlatFrameWnd* frame) : QWidget(frame), m_frame(frame)
{
    setMinimumHeight(40);
}

void CTraceSplitView::SetChild(QWidget* child)
{
    m_pChild = child;
    child->setParent(this);
    child->installEventFilter(this);
    for (QObject* part : child->children())
        part->installEventFilter(this); // a tree's viewport gets the clicks
    // A view of 100 by 60 gives the control 94 by 54 at (3, 3).
    child->setGeometry(rect().adjusted(3, 3, -3, -3));
    child->show();
}

void CTraceSplitView::paintEvent(QPaintEvent*)
{
    if (m_frame->GetActiveView() != this)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

void CTraceSplitView::resizeEvent(QResizeEvent*)
{
    if (m_pChild)
        m_pChild->setGeometry(rect().adjusted(3, 3, -3, -3));
}

bool CTraceSplitView::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        m_frame->SetActiveView(this);
    // Only listens: the control still gets the event.
    return false;
}
