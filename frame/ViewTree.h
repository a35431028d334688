#pragma once

#include <QTreeWidget>

class CViewPane;

// The tree control of the editing panes: after handling a key itself it
// tells its pane, which reacts to keys such as Delete.
class CViewTree : public QTreeWidget
{
public:
    explicit CViewTree(QWidget* parent = nullptr);
    // The pane that holds the tree, if any.
    CViewPane* Pane() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
