#pragma once

#include <QUndoStack>
#include <functional>

namespace vel::edit
{
class IHistory;
}

// The engine's edit history shown as a QUndoStack: one command per engine
// step, named as the engine names it. Undoing or redoing a command (Edit
// menu, History pane) undoes or redoes the engine's step; the stack is
// brought in step with the engine whenever the engine's steps change.
class HistoryMirror
{
public:
    // `history` gives the engine's history (null while there is no world);
    // `undone` runs after each undo or redo, `undo` true for an undo.
    HistoryMirror(std::function<vel::edit::IHistory*()> history, std::function<void(bool undo)> undone);

    QUndoStack* Stack() { return &m_stack; }
    // Cheap when nothing changed: compares the engine's step serial.
    void Sync();
    // Runs the engine's undo or redo for one command of the stack.
    void Step(bool undo);

private:
    std::function<vel::edit::IHistory*()> m_history;
    std::function<void(bool)> m_undone;
    QUndoStack m_stack;
    unsigned long long m_serial = ~0ull;
    bool m_syncing = false;
};
