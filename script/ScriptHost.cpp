/*
 * Runs the scripts' steps, object changes and output directly on the engine, where each opened
 * step must end in either CloseStep or RollBackStep, since the latter closes it too.
 */
#include "script/ScriptHost.h"

#include <cstdio>

#include "engine/Edit.h"

namespace vel::script
{

void EngineHost::OpenStep(const std::string& name)
{
    // Must be read before the step opens, as RollBackStep compares against it.
    m_serialAtOpen = m_edit->GetHistory()->GetSerial();
    m_edit->GetHistory()->OpenStep(name);
}

void EngineHost::CloseStep()
{
    m_edit->GetHistory()->CloseStep();
}

void EngineHost::RollBackStep()
{
    // The step is closed first so that it stands in the history as one entry to undo; DropRedo
    // then keeps it from being redone.
    edit::IHistory* history = m_edit->GetHistory();
    history->CloseStep();
    // A step that changed nothing was dropped: nothing to take back.
    if (history->GetSerial() != m_serialAtOpen && history->Undo())
        history->DropRedo();
}

ObjHandle<edit::IMapObject> EngineHost::CreateObject(const ObjHandle<edit::ILibraryObject>& kind)
{
    return m_edit->GetMap()->CreateObject(kind);
}

void EngineHost::DeleteObject(const ObjHandle<edit::IMapObject>& object)
{
    m_edit->GetMap()->DeleteObject(object);
}

void EngineHost::Print(const QString& text, bool error)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), error ? stderr : stdout);
    std::fflush(error ? stderr : stdout);
}

} // namespace vel::script
