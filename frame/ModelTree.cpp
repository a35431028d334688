#include "frame/ModelTree.h"

#include <QContextMenuEvent>

#include "frame/ViewPane.h"

CModelTree::CModelTree(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    // Big maps: every row is one line high, so the view need not measure them.
    setUniformRowHeights(true);
}

void CModelTree::SelectForContextMenu(const QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse)
    {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid())
            setCurrentIndex(index);
    }
    setFocus();
}

void CModelTree::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    CViewPane::ForwardTreeKey(this, event);
}
