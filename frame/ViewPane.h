#pragma once

#include <QCoreApplication>

#include <QDockWidget>

#include "app/MapViewHost.h"

class CMapEditorDoc;
class QAbstractItemView;
class QKeyEvent;
class QWidget;

class CViewPane;

// What makes one editing pane the active one: the frame, handed to each
// pane when the frame takes it in.
class PaneActivation
{
public:
    virtual void SetActivePane(CViewPane* pane) = 0;

protected:
    ~PaneActivation() = default;
};

// Base of the three editing panes (object library, map objects, traces):
// the one of them that last had the keyboard focus is the active editing
// pane and gets the 3D view's input that the engine did not take.
class CViewPane : public QDockWidget, public MapPaneSlots
{
    Q_DECLARE_TR_FUNCTIONS(CViewPane)
public:
    CViewPane(const QString& caption, QWidget* parent = nullptr);

    void SetEditActive(bool active) override { m_bEditActive = active; }
    bool OnMapMouseButton(int, bool, const CPoint&) override { return false; }
    bool OnMapMouseMove(const CPoint&) override { return false; }
    bool OnMapKey(UINT, bool) override { return false; }

    // Gives up being the active pane, taking the keyboard focus with it.
    void EndEditActive();

    // The pane or a control in it got the keyboard focus.
    void OnSetFocus();
    // A key went down in one of the pane's trees, after the tree handled it.
    virtual void OnTreeKeyDown(QAbstractItemView* tree, UINT virtualKey);
    // Tells the pane holding `tree` of a key the tree handled.
    static void ForwardTreeKey(QAbstractItemView* tree, const QKeyEvent* event);
    // Binds the pane to a document (null: unbinds it).
    virtual void SetDocument(CMapEditorDoc* document);
    // Who makes panes active (null: nobody, the pane stands alone).
    void SetActivation(PaneActivation* activation) { m_activation = activation; }

    bool m_bEditActive = false;

protected:
    // No pane is the active one any more.
    void ClearActivePane();

    // The panes' common layout: the toolbar across the top, the tree below
    // inside a one-pixel frame in the shadow colour; the tree takes the focus.
    void SetContent(QWidget* toolBar, QAbstractItemView* tree);

private:
    PaneActivation* m_activation = nullptr;
};
