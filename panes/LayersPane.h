#pragma once

#include <QCoreApplication>
#include <QDockWidget>

#include <memory>
#include <vector>

#include "engine/Layers.h"

class CMapEditorDoc;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;
class LayerTree;

// The "Layers" pane: the map's layers in order, each with its colour, a
// switch to show it, a switch to lock it and its object count; the row
// chosen is the active layer, where new objects go. Its toolbar makes,
// deletes and moves layers, moves the selection to the chosen one, selects
// all of it and isolates it. Rows are dragged to reorder; a double-click
// on the name renames. Every change goes through the document as a step.
class CLayersPane : public QDockWidget
{
    Q_DECLARE_TR_FUNCTIONS(CLayersPane)
public:
    CLayersPane(CMapEditorDoc& doc, QWidget* parent = nullptr);
    ~CLayersPane() override;

    QTreeWidget* Tree() const;
    // The layers' own commands, and what a layer does with objects.
    QToolBar* ToolBar() const { return m_toolBar; }
    QToolBar* ObjectsBar() const { return m_objectsBar; }
    // The rows again from the document (its layers, counts, active one).
    void Refill();
    // The layer of the chosen row; 0 (the default layer) when none.
    unsigned ChosenLayer() const;

    // Columns of the tree.
    enum Column { Name, Shown, Locked, Objects };

private:
    class DocEvents;
    // The rows again even where the document says nothing changed (to
    // undo what was typed or dragged into them).
    void RefillAll();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnDropped(unsigned layer, int row);
    void ShowContextMenu(const QPoint& at);
    void ChooseColour(unsigned layer);
    void Move(int by);

    CMapEditorDoc& m_doc;
    LayerTree* m_tree;
    QToolBar* m_toolBar;
    QToolBar* m_objectsBar;
    std::unique_ptr<DocEvents> m_events;
    bool m_filling = false;
    // What the rows show now.
    std::vector<vel::edit::LayerInfo> m_shownLayers;
    unsigned m_shownActive = ~0u;
};
