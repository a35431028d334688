#pragma once

#include <QCoreApplication>

#include <QDockWidget>
#include <QFont>

#include <memory>
#include <string>

#include "frame/CmdUI.h"

class CMapEditorDoc;
class CPropertyGrid;
class CustomPropertyBar;
class EditorContext;
class SelectionGrid;
class QComboBox;
class QToolBar;

// The "Properties" pane: an object combo box, a toolbar of display
// options and a property grid filled with a sample set of properties.
class CPropertiesWnd : public QDockWidget
{
    Q_DECLARE_TR_FUNCTIONS(CPropertiesWnd)
public:
    explicit CPropertiesWnd(EditorContext& context, QWidget* parent = nullptr);
    ~CPropertiesWnd() override;

    // The document whose selection the "Selection" view shows (null: none).
    // The pane follows what it announces: it switches to "Selection" when
    // the selection changes (unless the user chose another view) and shows
    // the current values.
    void SetDocument(CMapEditorDoc* doc);
    // The combo box says which view the grid shows.
    bool IsShowingSelection() const;

    void FillPropertyList();
    // The grid follows the system's menu font.
    void UpdatePropertyListFont();
    void OnExpandAll();
    void OnSortProperties();
    void OnUpdateSortProperties(CCmdUI* cmdUI);

    QComboBox* ObjectCombo() const { return m_wndObjectCombo; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    CPropertyGrid* PropertyList() const { return m_wndPropertyList; }
    CustomPropertyBar* CustomBar() const { return m_customBar; }

protected:
    bool event(QEvent* event) override;

private:
    class DocEvents;
    // An edit not taken: why, in the status bar and the log.
    void Refuse(const QString& why);
    void ShowView(const QString& name);
    // What the document announced is shown once the events in hand are
    // handled: a drag's many changes cost one refresh.
    void FollowDocument();
    void ScheduleFollow();

    QFont m_fntPropertyList;
    EditorContext& m_context;
    CMapEditorDoc* m_pDoc = nullptr;
    std::unique_ptr<DocEvents> m_docEvents;
    bool m_followPending = false, m_valuesChanged = false, m_layoutChanged = false;
    std::unique_ptr<SelectionGrid> m_selection;
    bool m_userChoseOther = false; // the user picked a view other than "Selection"
    std::string m_shownTarget;
    QComboBox* m_wndObjectCombo;
    QToolBar* m_wndToolBar;
    CPropertyGrid* m_wndPropertyList;
    CustomPropertyBar* m_customBar = nullptr;
};
