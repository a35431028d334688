// The document's edits of layers and of objects' hide and lock: each a named
// step of the edit history, announced like every other change.
#include "app/MapEditorDoc.h"

#include <QObject>

#include "app/DocEngine.h"
#include "app/QtStrings.h"
#include "engine/Layers.h"

using vel::edit::LayerInfo;

namespace
{

// Edits layers and the hide and lock flags of objects, mostly as steps named after the layer or
// the number of objects touched. Methods that take a layer id look it up first, which also covers
// the case of no open map. After a change to locks or to what is shown, RefreshSelection builds
// the selection again so that it matches the new state. Isolating a layer keeps the earlier
// visibility in m_beforeIsolation until the same layer is isolated again.
std::string Objects(std::size_t n)
{
    return ToStdString(n == 1 ? QObject::tr("1 object") : QObject::tr("%1 objects").arg(n));
}

} // namespace

vel::edit::ILayers* CMapEditorDoc::Layers() const
{
    return m_world ? Map()->GetLayers() : nullptr;
}

std::vector<LayerInfo> CMapEditorDoc::GetLayers() const
{
    return m_world ? Layers()->GetLayers() : std::vector<LayerInfo>();
}

// Without a world GetLayers is empty and this returns false, which is why callers need no check of
// m_world. The layer passed in is left untouched when the id is not found.
bool CMapEditorDoc::FindLayer(unsigned id, LayerInfo& layer) const
{
    for (const LayerInfo& l : GetLayers())
    {
        if (l.id == id)
        {
            layer = l;
            return true;
        }
    }
    return false;
}

unsigned CMapEditorDoc::AddLayer(const std::string& name, unsigned colour)
{
    if (!m_world)
        return 0;
    const StepScope step(this, ToStdString(QObject::tr("Add Layer %1").arg(ToCString(name))));
    const unsigned id = Layers()->AddLayer(name, colour);
    // Made active within the same step, so adding a layer and switching to it are one entry.
    Layers()->SetActiveLayer(id);
    return id;
}

void CMapEditorDoc::ChangeLayer(const LayerInfo& wanted, const std::string& stepName)
{
    LayerInfo before;
    if (!FindLayer(wanted.id, before))
        return;
    // Compared with the state before the edit: a new name or colour alone leaves the selection as
    // it is, a lock change rebuilds it, and only a visibility change also drops hidden objects.
    const bool lockChanged = before.locked != wanted.locked, lookChanged = before.hidden != wanted.hidden;
    {
        const StepScope step(this, stepName);
        Layers()->SetLayer(wanted);
    }
    if (lockChanged || lookChanged)
        RefreshSelection(lookChanged);
}

void CMapEditorDoc::DeleteLayer(unsigned id)
{
    LayerInfo layer;
    // Layer 0 cannot be deleted. The lookup also copies the name, which the step needs.
    if (id == 0 || !FindLayer(id, layer))
        return;
    {
        const StepScope step(this, ToStdString(QObject::tr("Delete Layer %1").arg(ToCString(layer.name))));
        Layers()->DeleteLayer(id);
    }
    // Deleting the isolated layer ends the isolation, so the next one takes a fresh record of what
    // was shown.
    m_isolated = m_isolated == id ? 0 : m_isolated;
    RefreshSelection();
}

void CMapEditorDoc::MoveLayer(unsigned id, unsigned index)
{
    LayerInfo layer;
    if (!FindLayer(id, layer))
        return;
    const StepScope step(this, ToStdString(QObject::tr("Move Layer %1").arg(ToCString(layer.name))));
    Layers()->MoveLayer(id, index);
}

unsigned CMapEditorDoc::GetActiveLayer() const
{
    return m_world ? Layers()->GetActiveLayer() : 0;
}

void CMapEditorDoc::SetActiveLayer(unsigned id)
{
    // Choosing the active layer is no step of the history, so the observers are told directly, and
    // only when the layer differs.
    if (!m_world || id == Layers()->GetActiveLayer())
        return;
    Layers()->SetActiveLayer(id);
    ForEachObserver([](MapDocObserver* o) { o->OnLayersChanged(); });
}

void CMapEditorDoc::MoveSelectionToLayer(unsigned id)
{
    LayerInfo layer;
    if (m_selectedIds.empty() || !FindLayer(id, layer))
        return;
    {
        const StepScope step(this, ToStdString(QObject::tr("Move %1 to Layer %2")
                                                   .arg(ToCString(Objects(m_selectedIds.size())), ToCString(layer.name))));
        Layers()->SetObjectsLayer(m_selectedIds, id);
    }
    RefreshSelection();
}

void CMapEditorDoc::SelectAllInLayer(unsigned id)
{
    if (!m_world)
        return;
    // Hidden and locked objects of the layer are left out, as the view could not select them
    // either.
    SetSelectedIds(SelectableOnly(Layers()->GetObjectsOfLayer(id)), m_selection ? m_selection->GetId() : 0);
}

void CMapEditorDoc::IsolateLayer(unsigned id)
{
    LayerInfo isolated;
    if (!FindLayer(id, isolated))
        return;
    // Works as a switch: isolating the layer that is already isolated brings the earlier
    // visibility back.
    const bool restoring = m_isolated == id;
    const StepScope step(this, ToStdString(restoring ? QObject::tr("Show Layers Again")
                                                     : QObject::tr("Isolate Layer %1").arg(ToCString(isolated.name))));
    if (restoring)
    {
        // Back to how the layers were seen before; layers made since stay.
        for (LayerInfo layer : GetLayers())
        {
            const auto was = m_beforeIsolation.find(layer.id);
            // A layer missing from the record was made during the isolation and keeps its state.
            if (was != m_beforeIsolation.end() && layer.hidden != was->second)
            {
                layer.hidden = was->second;
                Layers()->SetLayer(layer);
            }
        }
        m_isolated = 0;
        m_beforeIsolation.clear();
    }
    else
    {
        // Going straight from one isolated layer to another keeps the first record. Isolating 2
        // and then 3 still restores what was shown before 2.
        if (!m_isolated)
        {
            m_beforeIsolation.clear();
            for (const LayerInfo& layer : GetLayers())
                m_beforeIsolation[layer.id] = layer.hidden;
        }
        for (LayerInfo layer : GetLayers())
        {
            // Every layer but the chosen one should be hidden. With layers 1, 2 and 3, isolating 2
            // hides 1 and 3 and shows 2 if it was hidden; layers already as wanted are not
            // written.
            if (layer.hidden != (layer.id != id))
            {
                layer.hidden = layer.id != id;
                Layers()->SetLayer(layer);
            }
        }
        m_isolated = id;
    }
    RefreshSelection(true);
}

void CMapEditorDoc::HideSelected()
{
    if (m_selectedIds.empty() || !m_world)
        return;
    // A copy, because emptying the selection below also empties m_selectedIds.
    const std::vector<unsigned> ids = m_selectedIds;
    const StepScope step(this, ToStdString(QObject::tr("Hide %1").arg(ToCString(Objects(ids.size())))));
    SetSelection({}); // what is hidden is no longer selected
    Layers()->SetObjectsHidden(ids, true);
}

void CMapEditorDoc::HideUnselected()
{
    if (!m_world)
        return;
    // The selection itself stays, since only objects outside it are hidden.
    const std::vector<unsigned> others = UnselectedSelectable();
    if (others.empty())
        return;
    const StepScope step(this, ToStdString(QObject::tr("Hide %1").arg(ToCString(Objects(others.size())))));
    Layers()->SetObjectsHidden(others, true);
}

void CMapEditorDoc::ShowHidden()
{
    if (!m_world)
        return;
    const std::vector<unsigned> hidden = Layers()->GetHiddenObjects();
    if (hidden.empty())
        return;
    const StepScope step(this, ToStdString(QObject::tr("Show %1").arg(ToCString(Objects(hidden.size())))));
    Layers()->SetObjectsHidden(hidden, false);
}

void CMapEditorDoc::LockSelected()
{
    if (m_selectedIds.empty() || !m_world)
        return;
    {
        const StepScope step(this, ToStdString(QObject::tr("Lock %1").arg(ToCString(Objects(m_selectedIds.size())))));
        Layers()->SetObjectsLocked(m_selectedIds, true);
    }
    // Locked objects stay selected, but the gizmo has to let go of them.
    RefreshSelection();
}

void CMapEditorDoc::UnlockAll()
{
    if (!m_world)
        return;
    // The ids are gathered first, both for the count in the step's name and to avoid an empty step
    // when nothing is locked.
    const std::vector<unsigned> locked = Layers()->GetLockedObjects();
    if (locked.empty())
        return;
    {
        const StepScope step(this, ToStdString(QObject::tr("Unlock %1").arg(ToCString(Objects(locked.size())))));
        Layers()->SetObjectsLocked(locked, false);
    }
    RefreshSelection();
}

unsigned CMapEditorDoc::GetHiddenCount() const
{
    return m_world ? Layers()->GetHiddenCount() : 0;
}

void CMapEditorDoc::RefreshSelection(bool dropHidden)
{
    // The gizmo takes only objects that are not locked: made anew. Objects
    // a layer hid leave the selection, as those hidden by H do.
    std::vector<unsigned> ids = m_selectedIds;
    const unsigned primary = m_selection ? m_selection->GetId() : 0;
    if (ids.empty())
        return;
    if (dropHidden)
        std::erase_if(ids, [&](unsigned id) {
            const auto state = Layers()->GetObjectState(id);
            // An object the engine has no state for is dropped like a hidden one. Of {2, 5, 7}
            // with 5 hidden, {2, 7} remain.
            return !state || !state->shown;
        });
    // Emptied before the same ids are set again, so that the gizmo is really made anew even when
    // the set has not changed.
    SetSelection({});
    SetSelectedIds(ids, primary);
}
