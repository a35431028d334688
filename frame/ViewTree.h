#pragma once

#include <QTreeWidget>
#include <functional>

class CViewPane;
class QContextMenuEvent;

// The tree control of the editing panes: after handling a key itself it
// tells its pane, which reacts to keys such as Delete.
class CViewTree : public QTreeWidget
{
public:
    explicit CViewTree(QWidget* parent = nullptr);
    // The pane that holds the tree, if any.
    CViewPane* Pane() const;

    // Each item may carry a pointer to data its pane owns (null when none).
    static void* ItemData(const QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, void* data);

    // A right click selects the item under the cursor (raising the
    // selection change) and gives the tree the focus.
    void SelectForContextMenu(const QContextMenuEvent* event);

    // Items dragged out of the tree carry what `make` gives for them (null:
    // they cannot be dragged); `types` names what it gives.
    using DragData = std::function<QMimeData*(const QList<QTreeWidgetItem*>& items)>;
    void SetDragData(const QStringList& types, DragData make);
    // Lays the rows out once at the next paint rather than after each of
    // many changes about to come (hiding, expanding).
    void LayoutLater() { scheduleDelayedItemsLayout(); }
    // What a drag of these items carries (null: no drag).
    QMimeData* MakeDragData(const QList<QTreeWidgetItem*>& items) const { return m_dragData ? m_dragData(items) : nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;

private:
    DragData m_dragData;
    QStringList m_dragTypes;
};
