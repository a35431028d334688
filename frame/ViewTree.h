#pragma once

#include <QTreeWidget>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
