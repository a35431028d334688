#pragma once

#include <QCoreApplication>

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "app/MapEditorWindow.h"
#include "app/MapViewHost.h"
#include "engine/Map.h"
#include "frame/CmdUI.h"
#include "frame/PlacementFlags.h"
#include "frame/ViewPane.h"

class CMapEditorDoc;
class CMapEditorView;
class CViewPane;
class EditorContext;
namespace vel::edit
{
class IEdit;
}
namespace vel::game
{
class IWorld;
}
class CustomToolBar;
class KeyRepeatWatch;
class QDockWidget;
class QLabel;
class StatusInfo;
class QMenu;
class QMenuBar;
class QStatusBar;

// The main window: menus, the standard and edit toolbars, the status bar,
// the five docking panes around the 3D view, and the edit tools.
class CMainFrame : public MapEditorWindow, public MapViewHost, public PaneActivation
{
    Q_DECLARE_TR_FUNCTIONS(CMainFrame)
public:
    // The panes that the frame docks; made by whoever builds the editor.
    struct PaneSet
    {
        CViewPane* classView = nullptr;
        CViewPane* fileView = nullptr;
        CViewPane* traceView = nullptr;
        QDockWidget* output = nullptr;
        QDockWidget* properties = nullptr;
        PlacementFlags* placement = nullptr; // the class view's switches
        QDockWidget* layers = nullptr;       // optional: tabbed with Properties
        QDockWidget* conflicts = nullptr;    // optional: tabbed with Output, shown when needed
        QDockWidget* console = nullptr;      // optional: the script console, tabbed with Output
    };
    using PaneFactory = std::function<PaneSet(CMainFrame*)>;
    // Makes the widget in the middle (the 3D view); a plain widget when none.
    using ViewFactory = std::function<QWidget*(CMainFrame*)>;

    // Builds every bar and pane and the central widget, then restores the
    // saved layout over them.
    CMainFrame(EditorContext& context, const PaneFactory& createPanes, const ViewFactory& createView = {});
    ~CMainFrame() override;

    // The active editing pane.
    void SetActivePane(CViewPane* pane) override;
    CViewPane* GetActivePane() const { return m_pActivePane; }

    // MapViewHost
    MapPaneSlots* GetActivePaneSlots() override;
    void SetMapView(CMapEditorView* view) override;
    bool IsCommandShortcut(const QKeySequence& key) const override;
    // The status bar's progress and Cancel of a background library read.
    void ShowLibraryReading();
    void PlaceDroppedKind(const std::string& key, const CPoint& point) override;
    void PlaceDroppedPrefab(const std::string& name, const CPoint& point) override;
    CMapEditorView* GetMapView() const { return m_pMapView; }
    // What the frame was made with; panes made for it take theirs from it.
    EditorContext& Context() const { return m_context; }
    const StatusInfo* Status() const { return m_statusInfo.get(); }

    void OnToolCommand(UINT id);
    void OnUpdateToolCommand(CCmdUI* cmdUI);
    // Runs every command's update handler (the application's idle step).
    void UpdateCommandStates();
    void OnViewCustomize();
    // Makes a user toolbar with a "Customize..." button.
    CustomToolBar* OnToolbarCreateNew(const QString& name);
    void DeleteUserToolbar(CustomToolBar* toolbar);

    QAction* Command(UINT id) const;
    std::vector<UINT> CommandIds() const;
    std::vector<CustomToolBar*> ToolBars() const;
    bool IsUserToolBar(const CustomToolBar* toolbar) const;
    std::vector<QDockWidget*> Panes() const;

    // Layout, toolbars, shortcuts: kept in the settings.
    void SaveLayout() const;
    void RestoreLayout();
    // True when the central widget is shown below the bars, at least 200 x 150
    // and a quarter of the window each way.
    bool IsCentralWidgetUsable() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CMapEditorDoc* Doc() const;
    // The document while it has a world to edit, else null.
    CMapEditorDoc* EditableDoc() const;
    // The engine world (null until the 3D view made it) and its edit side
    // (only while there is a world).
    vel::game::IWorld* World() const;
    vel::edit::IEdit* Edit() const;
    QAction* AddCommand(UINT id, const QString& text, const QString& icon = QString(),
                        const QList<QKeySequence>& shortcuts = {});
    void OnCreate(const PaneFactory& createPanes);
    void CreateMenus();
    void AddHistoryCommands();
    // Select All, Cut, Copy, Paste (also under the cursor), Duplicate.
    void AddSelectionCommands();
    void UpdateSelectionCommands();
    // Frame Selection (F), Frame All (Home).
    void AddFramingCommands();
    // Nudges (Alt+arrows), Align, Distribute, Drop to Surface (End).
    void AddArrangeCommands();
    void AddArrangeCommand(UINT id, const QString& text, const QKeySequence& key, vel::edit::Arrangement how, int axis);
    void AddArrangeMenus(QMenu* edit);
    void UpdateArrangeCommands();
    // View > Language: the system's, or one offered; kept in the settings.
    void AddLanguageMenu(QMenu* menu);
    // Scripts (ScriptCommands.cpp): the Scripts menu with the extensions'
    // actions, File > Export As with their map formats, Help > Open
    // Extensions Folder; made again whenever the extensions load.
    void AddScriptCommands();
    void AddScriptMenus(QMenu* file, QMenu* help);
    void FillScriptMenus();
    QString ExtensionShortcutKey(const QString& actionId) const;
    // Grid on or off, kept in the settings.
    void SetGrid(bool on);
    // The magnet's step times `factor` (kept in the settings).
    void StepGrid(float factor);
    // Pastes the clipboard; at the ground under the cursor when `here`.
    void PasteClipboard(bool here);
    // Save Group as Prefab: asks the name in a box that blocks nothing.
    void AskPrefabName();
    CustomToolBar* CreateToolBar(const QString& caption, const QString& objectName, const std::vector<UINT>& ids);
    bool CreateDockingPanes(const PaneFactory& createPanes);
    void SetDockingPaneIcons();
    void SetPaneTabIcons();

    EditorContext& m_context;
    // In the order the frame builds and destroys them.
    CMapEditorView* m_pMapView = nullptr;
    std::vector<CViewPane*> m_editPanes;
    CViewPane* m_pActivePane = nullptr;
    QMenuBar* m_wndMenuBar = nullptr;
    CustomToolBar* m_wndToolBar = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    CViewPane* m_wndFileView = nullptr;
    CViewPane* m_wndClassView = nullptr;
    QDockWidget* m_wndOutput = nullptr;
    QDockWidget* m_wndProperties = nullptr;
    QDockWidget* m_wndHistory = nullptr;
    QDockWidget* m_wndLayers = nullptr; // may be missing (tests' pane sets)
    QDockWidget* m_wndConflicts = nullptr; // the same
    CustomToolBar* m_wndEditToolBar = nullptr;
    CViewPane* m_wndTraceView = nullptr;

    PlacementFlags* m_pPlacement = nullptr;
    PlacementFlags m_ownPlacement; // when no class view brings its own
    std::map<UINT, QAction*> m_commands;
    std::map<UINT, QList<QKeySequence>> m_defaultShortcuts;
    std::vector<CustomToolBar*> m_userToolBars;
    QMenu* m_barsMenu = nullptr;
    QMenu* m_scriptsMenu = nullptr;
    QMenu* m_exportMenu = nullptr;
    QDockWidget* m_wndConsole = nullptr; // optional, like the conflicts
    QLabel* m_indicators[3] = {};
    std::unique_ptr<StatusInfo> m_statusInfo;
    KeyRepeatWatch* m_keyRepeat = nullptr;
    int m_nextUserToolBar = 1;
    QByteArray m_defaultState; // the layout as built, for a saved one that does not fit
    bool m_layoutChecked = false;
};
