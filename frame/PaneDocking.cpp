// The frame's docked panes: made by the pane factory, placed around the 3D
// view (the editing panes tabbed on the left, Properties and History on the
// right, Output below) and given their icons.
#include <QDockWidget>
#include <QTabBar>
#include <QTimer>
#include <algorithm>

#include "frame/HistoryPane.h"
#include "frame/MainFrame.h"
#include "frame/ViewPane.h"

bool CMainFrame::CreateDockingPanes(const PaneFactory& createPanes)
{
    const PaneSet panes = createPanes(this);
    m_wndClassView = panes.classView;
    m_wndFileView = panes.fileView;
    m_wndTraceView = panes.traceView;
    m_wndOutput = panes.output;
    m_wndProperties = panes.properties;
    m_pPlacement = panes.placement ? panes.placement : &m_ownPlacement;
    if (!m_wndClassView || !m_wndFileView || !m_wndTraceView || !m_wndOutput || !m_wndProperties)
        return false;
    m_editPanes = {m_wndClassView, m_wndFileView, m_wndTraceView};
    for (CViewPane* pane : m_editPanes)
        pane->SetActivation(this);
    const std::pair<QDockWidget*, const char*> names[] = {{m_wndClassView, "pane-class-view"},
                                                          {m_wndFileView, "pane-file-view"},
                                                          {m_wndTraceView, "pane-trace-view"},
                                                          {m_wndOutput, "pane-output"},
                                                          {m_wndProperties, "pane-properties"}};
    for (const auto& [pane, name] : names)
    {
        pane->setObjectName(QString::fromLatin1(name));
        pane->setParent(this);
    }
    addDockWidget(Qt::LeftDockWidgetArea, m_wndFileView);
    tabifyDockWidget(m_wndFileView, m_wndClassView);
    tabifyDockWidget(m_wndClassView, m_wndTraceView);
    m_wndTraceView->raise();
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
    addDockWidget(Qt::RightDockWidgetArea, m_wndProperties);
    // The edit history, tabbed with the properties.
    m_wndHistory = new HistoryPane(*Doc(), this);
    tabifyDockWidget(m_wndProperties, m_wndHistory);
    // Layers, when the set has them, beside the history.
    m_wndLayers = panes.layers;
    if (m_wndLayers)
    {
        m_wndLayers->setObjectName(QStringLiteral("pane-layers"));
        m_wndLayers->setParent(this);
        tabifyDockWidget(m_wndHistory, m_wndLayers);
    }
    // Optional panes below, tabbed with the output, which stays in front
    // (raise() alone does nothing for a dock already on top of its
    // siblings). Merge conflicts are out of sight until a map holding some
    // opens (the pane shows itself) or View shows them.
    const auto besideOutput = [this](QDockWidget* pane, const char* name, bool shown) {
        if (!pane)
            return;
        pane->setObjectName(QString::fromLatin1(name));
        pane->setParent(this);
        tabifyDockWidget(m_wndOutput, pane);
        pane->setVisible(shown);
        m_wndOutput->lower();
        m_wndOutput->raise();
    };
    m_wndConflicts = panes.conflicts;
    besideOutput(m_wndConflicts, "pane-conflicts", false);
    m_wndConsole = panes.console;
    besideOutput(m_wndConsole, "pane-script-console", true);
    m_wndProperties->raise();
    // Wide enough for the tabs' titles uncut, in any language.
    const auto tabsWidth = [this](std::initializer_list<QDockWidget*> tabs) {
        int width = 0;
        for (QDockWidget* pane : tabs)
            width += fontMetrics().horizontalAdvance(pane->windowTitle()) + 16 + 28; // icon, margins
        return width;
    };
    resizeDocks({m_wndFileView, m_wndProperties},
                {std::max(300, tabsWidth({m_wndFileView, m_wndClassView, m_wndTraceView})),
                 std::max(280, m_wndLayers ? tabsWidth({m_wndProperties, m_wndHistory, m_wndLayers})
                                           : tabsWidth({m_wndProperties, m_wndHistory}))},
                Qt::Horizontal);
    resizeDocks({m_wndOutput}, {150}, Qt::Vertical);
    SetDockingPaneIcons();
    return true;
}

void CMainFrame::SetDockingPaneIcons()
{
    // The trace view has none.
    const std::pair<QDockWidget*, const char*> icons[] = {{m_wndFileView, "pane-file-view"},
                                                          {m_wndClassView, "pane-class-view"},
                                                          {m_wndOutput, "pane-output"},
                                                          {m_wndProperties, "pane-properties"}};
    for (const auto& [pane, icon] : icons)
        pane->setWindowIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
    // Tabs of docked panes are made afresh as panes move; give them the
    // panes' icons each time.
    for (QDockWidget* pane : Panes())
    {
        connect(pane, &QDockWidget::dockLocationChanged, this, [this] { QTimer::singleShot(0, this, [this] { SetPaneTabIcons(); }); });
        connect(pane, &QDockWidget::topLevelChanged, this, [this] { QTimer::singleShot(0, this, [this] { SetPaneTabIcons(); }); });
    }
    SetPaneTabIcons();
}

void CMainFrame::SetPaneTabIcons()
{
    for (QTabBar* tabs : findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
    {
        for (int i = 0; i < tabs->count(); ++i)
        {
            for (QDockWidget* pane : Panes())
            {
                if (pane->windowTitle() == tabs->tabText(i))
                    tabs->setTabIcon(i, pane->testAttribute(Qt::WA_SetWindowIcon) ? pane->windowIcon() : QIcon());
            }
        }
    }
}
