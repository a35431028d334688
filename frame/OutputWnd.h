#pragma once

#include <QCoreApplication>

#include <QDockWidget>
#include <QListWidget>

class CLogList;
class QTabWidget;

// One page of the output pane. Its context menu offers Copy, Clear and
// Hide; Copy and Clear only say what they would do.
class COutputList : public QListWidget
{
    Q_DECLARE_TR_FUNCTIONS(COutputList)
public:
    explicit COutputList(QWidget* parent = nullptr);

    void OnEditCopy();
    void OnEditClear();
    void OnViewOutput();
    QMenu* ContextMenu() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_menu;
};

// The "Output" pane: the live application log ("Log"), then the tabs
// "Build", "Debug" and "Find" at the bottom edge, each a list with three
// sample lines.
class COutputWnd : public QDockWidget
{
    Q_DECLARE_TR_FUNCTIONS(COutputWnd)
public:
    explicit COutputWnd(QWidget* parent = nullptr);

    void FillBuildList();
    void FillDebugList();
    void FillFindList();

    QTabWidget* Tabs() const { return m_wndTabs; }
    COutputList* BuildList() const { return m_wndBuildList; }
    CLogList* LogList() const { return m_wndLogList; }

private:
    QFont m_fntOutput;
    QTabWidget* m_wndTabs;
    CLogList* m_wndLogList;
    COutputList* m_wndBuildList;
    COutputList* m_wndDebugList;
    COutputList* m_wndFindList;
};
