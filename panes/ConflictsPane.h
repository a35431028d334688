#pragma once

#include <QCoreApplication>
#include <QDockWidget>

#include <memory>
#include <vector>

#include "engine/Conflicts.h"

class CMapEditorDoc;
class QLabel;
class QToolBar;
class QTreeWidget;

// The "Conflicts" pane: what a merge left to settle in the open map, one
// row per conflict with the item, the field and the base's, ours' and
// theirs' values. Choosing a row draws theirs' version of its object as a
// ghost; a double-click (or Show in View) selects and frames it. Take Ours
// and Take Theirs settle the chosen rows, Take All Ours and Take All Theirs
// every row, each one step of the edit history. The pane comes forward when
// a map with conflicts opens.
class CConflictsPane : public QDockWidget
{
    Q_DECLARE_TR_FUNCTIONS(CConflictsPane)
public:
    CConflictsPane(CMapEditorDoc& doc, QWidget* parent = nullptr);
    ~CConflictsPane() override;

    QTreeWidget* Tree() const { return m_tree; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The line above the rows: how many are left, or why a take failed.
    QString Summary() const;
    void Refill();

    enum Column { Item, Field, Base, Ours, Theirs };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class DocEvents;
    std::vector<unsigned> ChosenRows() const;
    void BringForward();
    void Take(bool theirs, bool all);
    void ShowChosen(bool frame);

    CMapEditorDoc& m_doc;
    QLabel* m_summary;
    QToolBar* m_toolBar;
    QTreeWidget* m_tree;
    std::unique_ptr<DocEvents> m_events;
    std::vector<vel::edit::ConflictInfo> m_shown;
    bool m_filling = false;
    bool m_hadConflicts = false;
    bool m_raiseWhenShown = false; // since the map opened: "none left" rather than "none"
};
