#pragma once

#include <QString>
#include <functional>

class Autosave;
class CMapEditorDoc;
class DocumentManager;
class EditorScripts;
class LibraryFolders;
class PreviewCache;
class QMenu;

// What the frame, the 3D view and the panes need from the editor around
// them, handed in when they are made: the document (and through it the
// engine world), the file commands, the library folders, autosave, the
// shared context menus, idle work and messages for the user. The editor
// implements it; tests hand in a small one of their own.
class EditorContext
{
public:
    // The open document; its world is null until the 3D view made one.
    virtual CMapEditorDoc* Document() const = 0;
    // New, Open, Save, Save As and the recent files (null in tests).
    virtual DocumentManager* Documents() const = 0;
    virtual LibraryFolders* Library() const = 0;
    virtual Autosave* Backups() const = 0;
    // Pictures of the library's kinds, shared by the panes that show them
    // (null: each pane does without or makes its own).
    virtual PreviewCache* Previews() const = 0;
    // Extensions, the script console's engine and the map formats scripts
    // add (null: no scripts, as in most tests).
    virtual EditorScripts* Scripts() const = 0;
    // A context menu the editor registered ("Edit", "Explorer"); null when
    // there is none.
    virtual QMenu* ContextMenu(const QString& name) const = 0;
    // Work of the frame's own for each idle pass (command states, the status
    // bar); never for state the document announces.
    virtual void AddIdleHandler(std::function<void()> handler) = 0;
    virtual void ShowAbout() = 0;
    // Shows and raises the docked pane with this object name.
    virtual void ShowPane(const QString& objectName) = 0;
    // A short word for the user in the status bar (a few seconds).
    virtual void ShowStatus(const QString& text) = 0;
    // A line of the editor's log (its file and the Output pane).
    virtual void Log(const QString& line) = 0;

protected:
    ~EditorContext() = default;
};
