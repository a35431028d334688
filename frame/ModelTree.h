#pragma once

#include <QTreeView>

class CViewPane;
class QContextMenuEvent;

// The tree control of the panes that list a model (the map's objects):
// like CViewTree it tells its pane of keys after handling them, and a right
// click makes the row under the cursor current.
class CModelTree : public QTreeView
{
public:
    explicit CModelTree(QWidget* parent = nullptr);
    void SelectForContextMenu(const QContextMenuEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
