// The frame's layout: docks, bars and shortcuts kept in the settings and
// put back at the next start, and the default layout when a kept one would
// leave the 3D view no room.
#include "frame/MainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QToolButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QUndoStack>
#include <QUndoView>

#include "app/DialogFolders.h"
#include "app/DocumentManager.h"
#include "app/Framing.h"
#include "app/Translations.h"
#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/MessageService.h"
#include "app/StandardKeys.h"
#include "app/LibraryFolders.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/StatusInfo.h"
#include "frame/CustomToolBar.h"
#include "frame/CustomizeDialog.h"
#include "frame/OptionsDialog.h"
#include "frame/PropertiesWnd.h"
#include "frame/ViewPane.h"

namespace
{

const char* const SettingsGroup = "MainFrame";
// Raised whenever the frame's docks or bars change in a way that makes an
// older saved layout meaningless. 1: layouts saved before the central widget
// was in place when they were restored.
constexpr int LayoutVersion = 1;
// 2: only shortcuts that differ from the defaults are stored.
constexpr int ShortcutsFormat = 2;
// 2: the standard toolbar has Undo and Redo. 3: the edit toolbar has the grid.
// 4: and its step's buttons. 5: and the surface and local-axes switches.
constexpr int ToolbarsFormat = 5;
// Below this (or a quarter of the window) the 3D view is of no use; a saved
// layout that leaves less is not kept.
constexpr int MinCentralWidth = 200, MinCentralHeight = 150;

} // namespace

void CMainFrame::SaveLayout() const
{
    QSettings settings;
    settings.beginGroup(SettingsGroup);
    settings.setValue("geometry", saveGeometry());
    settings.setValue("state", saveState(LayoutVersion));
    QStringList users;
    for (CustomToolBar* bar : m_userToolBars)
        users << bar->objectName() + QLatin1Char('|') + bar->windowTitle();
    settings.setValue("userToolbars", users);
    settings.remove("toolbarCommands");
    settings.setValue("toolbarsFormat", ToolbarsFormat);
    for (CustomToolBar* bar : ToolBars())
    {
        QStringList ids;
        for (UINT id : bar->Commands())
            ids << QString::number(id);
        settings.setValue("toolbarCommands/" + bar->objectName(), ids);
    }
    // Only what the user changed: a later version's new default keys reach
    // commands the user left alone.
    settings.remove("shortcuts");
    settings.setValue("shortcutsFormat", ShortcutsFormat);
    for (const auto& [id, action] : m_commands)
    {
        const auto standard = m_defaultShortcuts.find(id);
        const bool changed = standard == m_defaultShortcuts.end() || standard->second != action->shortcuts();
        // An extension's action is kept by its own id: its command id
        // depends on which extensions are there.
        if (id >= cmd::ExtensionFirst && id <= cmd::ExtensionLast)
        {
            const QString key = "extensionShortcuts/" + action->property("extensionAction").toString();
            if (changed)
                settings.setValue(key, QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText));
            else
                settings.remove(key);
            continue;
        }
        if (changed)
            settings.setValue("shortcuts/" + QString::number(id),
                              QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText));
    }
}

void CMainFrame::RestoreLayout()
{
    QSettings settings;
    settings.beginGroup(SettingsGroup);
    for (const QString& entry : settings.value("userToolbars").toStringList())
    {
        const QString objectName = entry.section(QLatin1Char('|'), 0, 0);
        const QString caption = entry.section(QLatin1Char('|'), 1);
        CustomToolBar* bar = CreateToolBar(caption, objectName, {});
        m_userToolBars.push_back(bar);
    }
    for (CustomToolBar* bar : ToolBars())
    {
        const QString key = "toolbarCommands/" + bar->objectName();
        if (!settings.contains(key))
            continue;
        std::vector<UINT> ids;
        for (const QString& id : settings.value(key).toStringList())
            ids.push_back(id.toUInt());
        // Bars kept before Undo and Redo existed get them after Paste.
        if (bar == m_wndToolBar && settings.value("toolbarsFormat").toInt() < ToolbarsFormat &&
            std::find(ids.begin(), ids.end(), cmd::EditUndo) == ids.end())
        {
            const auto paste = std::find(ids.begin(), ids.end(), cmd::EditPaste);
            ids.insert(paste == ids.end() ? ids.end() : paste + 1, {0, cmd::EditUndo, cmd::EditRedo});
        }
        // Edit bars kept before the grid's toggle existed get it after Random size.
        if (bar == m_wndEditToolBar && settings.value("toolbarsFormat").toInt() < 3 &&
            std::find(ids.begin(), ids.end(), cmd::ToolGrid) == ids.end())
        {
            const auto size = std::find(ids.begin(), ids.end(), cmd::ToolRandomSize);
            ids.insert(size == ids.end() ? ids.end() : size + 1, cmd::ToolGrid);
        }
        // And before the grid's step could change, its two buttons after it.
        if (bar == m_wndEditToolBar && settings.value("toolbarsFormat").toInt() < 4 &&
            std::find(ids.begin(), ids.end(), cmd::ViewGridSmaller) == ids.end())
        {
            const auto grid = std::find(ids.begin(), ids.end(), cmd::ToolGrid);
            ids.insert(grid == ids.end() ? ids.end() : grid + 1, {cmd::ViewGridSmaller, cmd::ViewGridLarger});
        }
        // And before surfaces and local axes, their switches after those.
        if (bar == m_wndEditToolBar && settings.value("toolbarsFormat").toInt() < 5 &&
            std::find(ids.begin(), ids.end(), cmd::ToolSurfaces) == ids.end())
        {
            const auto larger = std::find(ids.begin(), ids.end(), cmd::ViewGridLarger);
            ids.insert(larger == ids.end() ? ids.end() : larger + 1,
                       {cmd::ToolSurfaces, cmd::ToolAlignToNormal, cmd::ToolLocalAxes});
        }
        bar->SetCommands(ids);
    }
    // Settings written before only changes were kept hold every command,
    // with an empty Save As where the platform had none: empties there mean
    // nothing.
    const bool onlyChanges = settings.value("shortcutsFormat").toInt() >= ShortcutsFormat;
    for (const auto& [id, action] : m_commands)
    {
        m_defaultShortcuts[id] = action->shortcuts();
        const QString key = "shortcuts/" + QString::number(id);
        const QString stored = settings.value(key).toString();
        if (settings.contains(key) && (onlyChanges || !stored.isEmpty()))
        {
            QList<QKeySequence> keys = QKeySequence::listFromString(stored, QKeySequence::PortableText);
            keys.removeAll(QKeySequence());
            action->setShortcuts(keys);
        }
    }
    // Everything the state names exists now, the central widget included.
    m_defaultState = saveState(LayoutVersion);
    restoreGeometry(settings.value("geometry").toByteArray());
    if (!restoreState(settings.value("state").toByteArray(), LayoutVersion))
        restoreState(m_defaultState, LayoutVersion);
    SetPaneTabIcons();
}

bool CMainFrame::IsCentralWidgetUsable() const
{
    const QWidget* view = centralWidget();
    if (!view || !view->isVisible())
        return false;
    const QRect area = view->geometry();
    const int barsBottom = menuWidget() && menuWidget()->isVisible() ? menuWidget()->geometry().bottom() : -1;
    return area.width() >= std::max(MinCentralWidth, width() / 4) &&
           area.height() >= std::max(MinCentralHeight, height() / 4) && area.top() > barsBottom &&
           rect().contains(area);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    MapEditorWindow::showEvent(event);
    if (m_layoutChecked)
        return;
    m_layoutChecked = true;
    // Once laid out at its real size: a saved layout that squeezes or hides
    // the 3D view (another screen, panes that changed) gives way to the
    // default one.
    QTimer::singleShot(0, this, [this] {
        if (!IsCentralWidgetUsable())
        {
            restoreState(m_defaultState, LayoutVersion);
            SetPaneTabIcons();
        }
    });
}
