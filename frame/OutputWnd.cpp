/*
 * Builds a docked pane with a live log page and three list pages filled with sample lines. The
 * pane's constructor makes the pages, adds them as tabs and then fills them. Each list page owns
 * its context menu, whose actions call the page's own methods; hiding works from the page outwards
 * to the dock that holds it.
 */
#include "frame/OutputWnd.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QTabWidget>

#include "app/MessageService.h"
#include "frame/LogList.h"

// The menu is made once as a child of the list and shown again for every right click. The numbers
// kept as action data play no part in the handlers, which call the methods directly.
COutputList::COutputList(QWidget* parent) : QListWidget(parent), m_menu(new QMenu(tr("Popup"), this))
{
    QAction* copy = m_menu->addAction(tr("&Copy"));
    copy->setData(57634);
    connect(copy, &QAction::triggered, this, [this] { OnEditCopy(); });
    QAction* clear = m_menu->addAction(tr("&Clear"));
    clear->setData(57632);
    connect(clear, &QAction::triggered, this, [this] { OnEditClear(); });
    m_menu->addSeparator();
    QAction* hide = m_menu->addAction(tr("&Hide"));
    hide->setData(149);
    connect(hide, &QAction::triggered, this, [this] { OnViewOutput(); });
}

void COutputList::OnEditCopy()
{
    AfxMessageBox(tr("Copy output"));
}

void COutputList::OnEditClear()
{
    AfxMessageBox(tr("Clear output"));
}

// The tab widget lies between the page and the dock, so the parents are climbed until a dock turns
// up. That hides the whole pane, not just this page; a list outside any dock is left alone.
void COutputList::OnViewOutput()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    {
        if (auto* pane = qobject_cast<QDockWidget*>(w))
        {
            pane->hide();
            return;
        }
    }
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus();
    // popup() returns without waiting for a choice, unlike exec(); the actions arrive later
    // through their signals.
    m_menu->popup(event->globalPos());
}

COutputWnd::COutputWnd(QWidget* parent)
    : QDockWidget(tr("Output"), parent), m_fntOutput(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      m_wndTabs(new QTabWidget(this))
{
    m_wndTabs->setTabPosition(QTabWidget::South);
    m_wndTabs->setDocumentMode(true); // flat
    m_wndLogList = new CLogList(m_wndTabs);
    m_wndLogList->setFont(m_fntOutput);
    // Added first, so QTabWidget makes the log the current page.
    m_wndTabs->addTab(m_wndLogList, tr("Log"));
    m_wndBuildList = new COutputList(m_wndTabs);
    m_wndDebugList = new COutputList(m_wndTabs);
    m_wndFindList = new COutputList(m_wndTabs);
    // The array copies the pointers, so the three lists have to exist by now.
    const std::pair<COutputList*, QString> tabs[] = {
        {m_wndBuildList, tr("Build")}, {m_wndDebugList, tr("Debug")}, {m_wndFindList, tr("Find")}};
    for (const auto& [list, label] : tabs)
    {
        list->setFont(m_fntOutput);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_wndTabs->addTab(list, label);
    }
    FillBuildList();
    FillDebugList();
    FillFindList();
    // The tabs fill the whole pane.
    setWidget(m_wndTabs);
}

namespace
{

// A free function has no tr() of its own, so the shared lines use QObject's, while the caller
// translates the first line.
void AddSampleLines(QListWidget* list, const QString& first)
{
    list->addItem(first);
    list->addItem(QObject::tr("The output is being displayed in rows of a list view"));
    list->addItem(QObject::tr("but you can change the way it is displayed as you wish..."));
}

} // namespace

// Lines are appended without clearing: a second call would leave six instead of three.
void COutputWnd::FillBuildList()
{
    AddSampleLines(m_wndBuildList, tr("Build output is being displayed here."));
}

void COutputWnd::FillDebugList()
{
    AddSampleLines(m_wndDebugList, tr("Debug output is being displayed here."));
}

void COutputWnd::FillFindList()
{
    AddSampleLines(m_wndFindList, tr("Find output is being displayed here."));
}
