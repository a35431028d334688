/*
 * A tree control that works inside a pane: keys, context menu clicks and drags get their tree
 * behaviour first or are replaced by what the owner supplied. The pane is found by walking up the
 * parents at each call, so the tree may be reparented freely.
 */
#include "frame/ViewTree.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "frame/ViewPane.h"

CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

CViewPane* CViewTree::Pane() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    {
        if (auto* pane = dynamic_cast<CViewPane*>(w))
            return pane;
    }
    return nullptr;
}

void* CViewTree::ItemData(const QTreeWidgetItem* item)
{
    // The pointer is kept as an integer in column 0; an item never given one yields 0, hence null.
    return item ? reinterpret_cast<void*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void CViewTree::SetItemData(QTreeWidgetItem* item, void* data)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void CViewTree::SelectForContextMenu(const QContextMenuEvent* event)
{
    // A menu opened from the keyboard keeps the current item.
    if (event->reason() == QContextMenuEvent::Mouse)
    {
        if (QTreeWidgetItem* item = itemAt(event->pos()))
            setCurrentItem(item);
    }
    setFocus();
}

void CViewTree::keyPressEvent(QKeyEvent* event)
{
    QTreeWidget::keyPressEvent(event);
    CViewPane::ForwardTreeKey(this, event);
}

void CViewTree::SetDragData(const QStringList& types, DragData make)
{
    m_dragTypes = types;
    m_dragData = std::move(make);
    // An empty function turns dragging off.
    setDragEnabled(static_cast<bool>(m_dragData));
}

QMimeData* CViewTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    return m_dragData ? MakeDragData(items) : QTreeWidget::mimeData(items);
}

QStringList CViewTree::mimeTypes() const
{
    return m_dragData ? m_dragTypes : QTreeWidget::mimeTypes();
}
