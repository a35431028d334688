#pragma once

#include <QDockWidget>
#include <QFont>

#include "frame/CmdUI.h"

class CPropertyGrid;
class QComboBox;
class QToolBar;

// The "Properties" pane: an object combo box, a toolbar of display
// options and a property grid filled with a sample set of properties.
class CPropertiesWnd : public QDockWidget
{
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr);

    void FillPropertyList();
    // The grid follows the system's menu font.
    void UpdatePropertyListFont();
    void OnExpandAll();
    void OnSortProperties();
    void OnUpdateSortProperties(CCmdUI* cmdUI);

    QComboBox* ObjectCombo() const { return m_wndObjectCombo; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    CPropertyGrid* PropertyList() const { return m_wndPropertyList; }

protected:
    bool event(QEvent* event) override;

private:
    QFont m_fntPropertyList;
    QComboBox* m_wndObjectCombo;
    QToolBar* m_wndToolBar;
    CPropertyGrid* m_wndPropertyList;
};
