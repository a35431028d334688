// The frame's script commands: the Scripts menu (the extensions' actions,
// the console, reloading, the extensions' folder), File > Export As with the
// map formats extensions register, and Help > Open Extensions Folder. The
// extensions' actions are commands like any other: Customize lists them and
// gives them keys, kept by the action's id.
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QUrl>

#include "app/DialogFolders.h"
#include "app/EditorContext.h"
#include "app/EditorScripts.h"
#include "app/MapEditorDoc.h"
#include "app/MessageService.h"
#include "frame/CommandIds.h"
#include "frame/MainFrame.h"
#include "platform/MessageBox.h"

namespace
{
// Dynamic property on an extension's QAction that holds the script action's id. FillScriptMenus
// reads it back to save the keys of an action whose extension may be gone by then.
const char* const ExtensionIdProperty = "extensionAction";
}

// Built from the action's id, not its command number, because FillScriptMenus hands the numbers
// out afresh each time. An action "tidy" is kept under "MainFrame/extensionShortcuts/tidy".
QString CMainFrame::ExtensionShortcutKey(const QString& actionId) const
{
    return QStringLiteral("MainFrame/extensionShortcuts/") + actionId;
}

// Must run before AddScriptMenus, which looks these commands up. Without scripts the commands
// still exist but are disabled.
void CMainFrame::AddScriptCommands()
{
    EditorScripts* scripts = m_context.Scripts();
    connect(AddCommand(cmd::ScriptConsole, tr("Script &Console")), &QAction::triggered, this,
            [this] { m_context.ShowPane(QStringLiteral("pane-script-console")); });
    connect(AddCommand(cmd::ScriptReload, tr("&Reload Extensions")), &QAction::triggered, this, [scripts] {
        if (scripts)
            scripts->LoadExtensions();
    });
    connect(AddCommand(cmd::ScriptOpenFolder, tr("Open &Extensions Folder")), &QAction::triggered, this,
            [scripts] {
                if (!scripts)
                    return;
                // Creates the folder first, so there is something to open before any extension is
                // installed.
                QDir().mkpath(scripts->Folder());
                QDesktopServices::openUrl(QUrl::fromLocalFile(scripts->Folder()));
            });
    for (UINT id : {cmd::ScriptConsole, cmd::ScriptReload, cmd::ScriptOpenFolder})
        Command(id)->setEnabled(scripts != nullptr);
    if (scripts)
        connect(scripts, &EditorScripts::ExtensionsChanged, this, [this] { FillScriptMenus(); });
}

void CMainFrame::AddScriptMenus(QMenu* file, QMenu* help)
{
    m_exportMenu = new QMenu(tr("E&xport As"), file);
    // After Save As.
    const QList<QAction*> items = file->actions();
    const int saveAs = static_cast<int>(items.indexOf(Command(cmd::FileSaveAs)));
    // A null position makes insertMenu append. With Save As at index 3 of 8 the menu goes before
    // item 4; with Save As last or not found (-1) it goes to the end.
    file->insertMenu(saveAs >= 0 && saveAs + 1 < items.size() ? items[saveAs + 1] : nullptr, m_exportMenu);
    help->addSeparator();
    help->addAction(Command(cmd::ScriptOpenFolder));
    FillScriptMenus();
}

void CMainFrame::FillScriptMenus()
{
    EditorScripts* scripts = m_context.Scripts();
    // The actions of the extensions loaded before go; keys given to them in
    // Customize are kept by their ids.
    QSettings settings;
    for (auto it = m_commands.begin(); it != m_commands.end();)
    {
        if (it->first < cmd::ExtensionFirst || it->first > cmd::ExtensionLast)
        {
            ++it;
            continue;
        }
        // Each old action's keys are saved before it is deleted, since the action is the only
        // place that holds them.
        QAction* action = it->second;
        const QString actionId = action->property(ExtensionIdProperty).toString();
        // Only keys that differ from the extension's own are stored. Otherwise the entry is
        // removed, so a new default in the extension takes effect.
        if (action->shortcuts() != m_defaultShortcuts[it->first])
            settings.setValue(ExtensionShortcutKey(actionId),
                              QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText));
        else
            settings.remove(ExtensionShortcutKey(actionId));
        // The number may go to a different action below, so its old defaults must not stay behind.
        m_defaultShortcuts.erase(it->first);
        delete action;
        it = m_commands.erase(it);
    }
    m_scriptsMenu->clear();
    UINT id = cmd::ExtensionFirst;
    for (const vel::script::ScriptRuntime::Action& a : scripts ? scripts->Actions() : decltype(scripts->Actions()){})
    {
        // The command range is inclusive and bounds the menu: actions past ExtensionLast get no
        // command.
        if (id > cmd::ExtensionLast)
            break;
        const QList<QKeySequence> standard = a.shortcut.isEmpty() ? QList<QKeySequence>{} : QList{QKeySequence(a.shortcut)};
        QAction* action = AddCommand(id, a.text, QString(), standard);
        action->setProperty(ExtensionIdProperty, a.id);
        action->setStatusTip(QFileInfo(a.file).fileName());
        // Records the extension's own keys, not the user's, so the comparison on the next fill can
        // tell them apart.
        m_defaultShortcuts[id] = standard;
        const QString key = ExtensionShortcutKey(a.id);
        // An entry that holds no keys still counts: the user took them away, and the action is
        // left without a shortcut rather than with its default.
        if (settings.contains(key))
        {
            QList<QKeySequence> keys = QKeySequence::listFromString(settings.value(key).toString(), QKeySequence::PortableText);
            keys.removeAll(QKeySequence());
            action->setShortcuts(keys);
        }
        // Captures a copy of the id, because the loop's action is gone when the menu is used.
        connect(action, &QAction::triggered, this, [scripts, actionId = a.id] { scripts->RunAction(actionId); });
        m_scriptsMenu->addAction(action);
        ++id;
    }
    if (id != cmd::ExtensionFirst)
        m_scriptsMenu->addSeparator();
    for (UINT command : {cmd::ScriptConsole, cmd::ScriptReload, cmd::ScriptOpenFolder})
        m_scriptsMenu->addAction(Command(command));

    m_exportMenu->clear();
    const auto formats = scripts ? scripts->Formats() : decltype(scripts->Formats()){};
    m_exportMenu->setEnabled(!formats.empty());
    for (const vel::script::ScriptRuntime::Format& f : formats)
    {
        // The menu owns these items, so clear() deletes them and their connections on the next
        // fill.
        QAction* item = m_exportMenu->addAction(tr("%1 (*.%2)...").arg(f.description, f.extension));
        item->setObjectName(QStringLiteral("export-") + f.name);
        connect(item, &QAction::triggered, this, [this, scripts, f] {
            const QString map = Doc()->GetPathName();
            // For a map "harbour.v2.map" and extension "obj" this suggests "harbour.v2.obj":
            // completeBaseName drops only the last suffix.
            const QString suggested = QDir(DialogStartFolder(map)).filePath(
                (map.isEmpty() ? tr("Untitled") : QFileInfo(map).completeBaseName()) + QLatin1Char('.') + f.extension);
            const QString path = Messages().SaveFileName(tr("Export As %1").arg(f.description), suggested,
                                                         tr("%1 (*.%2)").arg(f.description, f.extension));
            // An empty path means the user cancelled, so the folder is not remembered either.
            if (path.isEmpty())
                return;
            RememberDialogChoice(path);
            QString why;
            if (scripts->Export(f.name, path, why))
                m_context.ShowStatus(tr("Exported %1").arg(QFileInfo(path).fileName()));
            else
                Messages().Box(tr("The map was not exported: %1").arg(why), MB_ICONWARNING);
        });
    }
}
