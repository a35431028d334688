/*
 * Shows the document's undo stack in a dock and labels its starting entry with the opened map's
 * file name. An observer refreshes that label at each map opening.
 */
#include "frame/HistoryPane.h"

#include <QFileInfo>
#include <QUndoView>

#include "app/MapDocObserver.h"
#include "app/MapEditorDoc.h"

class HistoryPane::DocEvents final : public MapDocObserver
{
public:
    explicit DocEvents(HistoryPane& pane) : m_pane(pane) {}
    void OnMapOpened() override { m_pane.ShowOpenedMap(); }

private:
    HistoryPane& m_pane;
};

HistoryPane::HistoryPane(CMapEditorDoc& doc, QWidget* parent)
    : QDockWidget(tr("History"), parent), m_doc(doc), m_steps(new QUndoView(doc.GetUndoStack(), this)),
      m_events(std::make_unique<DocEvents>(*this))
{
    setObjectName(QStringLiteral("pane-history"));
    m_steps->setObjectName(QStringLiteral("history-steps"));
    setWidget(m_steps);
    ShowOpenedMap();
    m_doc.AddObserver(m_events.get());
}

HistoryPane::~HistoryPane()
{
    // The document was given a raw pointer, so it is taken back while m_events still owns the
    // observer.
    m_doc.RemoveObserver(m_events.get());
}

void HistoryPane::ShowOpenedMap()
{
    const QString path = m_doc.GetOpenedPath();
    m_steps->setEmptyLabel(path.isEmpty() ? tr("New map") : QFileInfo(path).fileName());
}
