#include "app/HistoryMirror.h"

#include <QTimer>
#include <QUndoCommand>

#include "app/QtStrings.h"
#include "engine/History.h"

namespace
{

// One engine step; its undo and redo are the engine's.
class EngineStepCommand : public QUndoCommand
{
public:
    EngineStepCommand(HistoryMirror& mirror, const QString& name) : QUndoCommand(name), m_mirror(mirror) {}
    void undo() override { m_mirror.Step(true); }
    void redo() override { m_mirror.Step(false); }

private:
    HistoryMirror& m_mirror;
};

} // namespace

HistoryMirror::HistoryMirror(std::function<vel::edit::IHistory*()> history, std::function<void(bool)> undone)
    : m_history(std::move(history)), m_undone(std::move(undone))
{
}

void HistoryMirror::Step(bool undo)
{
    vel::edit::IHistory* history = m_history();
    if (m_syncing || !history)
        return;
    if (undo ? history->Undo() : history->Redo())
    {
        m_undone(undo);
        return;
    }
    // The engine refused (a step is still open, a drag say): the stack has
    // moved on its own, so it is built again from the engine once this
    // command is done.
    m_serial = ~0ull;
    QTimer::singleShot(0, &m_stack, [this] { Sync(); });
}

void HistoryMirror::Sync()
{
    vel::edit::IHistory* history = m_history();
    if (!history || history->GetSerial() == m_serial)
        return;
    const bool oneMore = m_serial != ~0ull && history->GetSerial() == m_serial + 1;
    m_serial = history->GetSerial();
    const int done = history->GetUndoCount(), undone = history->GetRedoCount();
    m_syncing = true;
    if (oneMore && undone == 0 && done == m_stack.index() + 1)
    {
        // One new step on top (what was undone is gone, none went for the
        // limit): pushed alone, so a gesture costs the same at any length
        // of history.
        m_stack.push(new EngineStepCommand(*this, ToCString(history->GetUndoName(0))));
        m_syncing = false;
        return;
    }
    // Rebuilt from the engine's list: at most the history's limit of
    // commands, and only when steps came or went.
    m_stack.clear();
    for (int i = done - 1; i >= 0; --i)
        m_stack.push(new EngineStepCommand(*this, ToCString(history->GetUndoName(i))));
    for (int i = 0; i < undone; ++i)
        m_stack.push(new EngineStepCommand(*this, ToCString(history->GetRedoName(i))));
    m_stack.setIndex(done);
    m_syncing = false;
}
