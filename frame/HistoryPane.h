#pragma once

#include <QCoreApplication>
#include <QDockWidget>

#include <memory>

class CMapEditorDoc;
class QUndoView;

// The "History" pane: the document's edit steps, under an entry for the map
// as it was opened (its file's name, or "New map"); a click goes to a step.
class HistoryPane : public QDockWidget
{
    Q_DECLARE_TR_FUNCTIONS(HistoryPane)
public:
    HistoryPane(CMapEditorDoc& doc, QWidget* parent = nullptr);
    ~HistoryPane() override;

    QUndoView* Steps() const { return m_steps; }

private:
    class DocEvents;
    void ShowOpenedMap();

    CMapEditorDoc& m_doc;
    QUndoView* m_steps;
    std::unique_ptr<DocEvents> m_events;
};
