// The document's selection: one object or a set, the trace item, the copies
// a Shift+drag makes, and the clipboard's copy and paste of the set.
#include "app/MapEditorDoc.h"

#include <QObject>
#include <algorithm>

#include "app/DocEngine.h"
#include "foundation/Error.h"

using vel::edit::IMapObject;
using namespace docengine;

// Keeps track of which map objects or trace item are picked, and points the manipulator's control
// and the observers at them. m_selectedIds holds the whole set in ascending id order, and
// m_selection the one object picked within it. Toggling, adding, inverting, selecting all and
// pasting build a new id list for SetSelectedIds, which passes lists of one or none to
// SetSelection. Both wipe the old state through ClearSelection, then store, attach a control and
// announce, in that order. While a drag makes copies, the two MapContrEvent callbacks swap
// originals and copies without attaching a new control.
void CMapEditorDoc::MapContrEvent::OnObjectCreated(const ObjHandle<IMapObject>& object)
{
    CMapEditorDoc* doc = m_pDoc;
    if (doc->m_selectedIds.size() > 1)
    {
        // A set being copied: one call per copy, in the order of the set.
        if (doc->m_copiesMade.size() == doc->m_setCopied.size())
        {
            // Equal sizes mean that no round of copying is under way: both lists are empty, or the
            // last round is complete. The set is recorded afresh here, so copy number i belongs to
            // m_setCopied[i].
            doc->m_setCopied = doc->m_selectedIds;
            doc->m_copiesMade.clear();
        }
        doc->m_copiesMade.push_back(object->GetId());
        doc->ForEachObserver([&](MapDocObserver* o) { o->OnMapObjAdded(object); });
        if (doc->m_copiesMade.size() < doc->m_setCopied.size())
            return;
        // All made: the copies are the selection, the copy of the picked
        // object the one-object selection.
        const unsigned picked = doc->m_selection ? doc->m_selection->GetId() : 0;
        const auto at = std::lower_bound(doc->m_setCopied.begin(), doc->m_setCopied.end(), picked);
        // The position in the set carries over to the copies: with the set {3, 7, 9}, 7 picked and
        // copies 20, 21, 22 made, the index is 1 and 21 becomes the picked object. A picked id
        // outside the set falls back to the first copy.
        const std::size_t index = at != doc->m_setCopied.end() && *at == picked ? at - doc->m_setCopied.begin() : 0;
        doc->m_selection = doc->Map()->GetObjectById(doc->m_copiesMade[index]);
        doc->m_selectedIds = doc->m_copiesMade;
        // Only m_selectedIds is sorted, for the binary searches and the set difference made on it.
        // m_copiesMade keeps the order of making, which its pairing with m_setCopied relies on.
        std::sort(doc->m_selectedIds.begin(), doc->m_selectedIds.end());
        doc->ForEachObserver([&](MapDocObserver* o) { o->OnSelectionChanged(doc->m_selection); });
        doc->ForEachObserver([](MapDocObserver* o) { o->OnSelectionSetChanged(); });
        return;
    }
    // The engine's control now drags the clone, so the clone is what is
    // selected: the document says so before telling anyone, and a Delete
    // that follows removes the object the user sees selected.
    doc->m_selection = object;
    doc->m_selectedIds = {object->GetId()};
    auto handle = doc->m_observers.GetSafePosition();
    auto* position = handle.Get();
    for (; !position->IsEnd(); position->Next())
    {
        MapDocObserver* observer = **position;
        observer->OnMapObjAdded(object);
        if (position->IsEnd() || **position != observer)
            continue; // it removed itself; the walk is already on the next one
        observer->OnSelectionChanged(object);
    }
}

void CMapEditorDoc::MapContrEvent::OnCloneDiscarding(const ObjHandle<IMapObject>& clone,
                                                    const ObjHandle<IMapObject>& original)
{
    // The engine's control drags the original again: it is the selection
    // first, so that no pane picks another object when the copy's item goes;
    // then the copy leaves every pane before the engine deletes it.
    CMapEditorDoc* doc = m_pDoc;
    if (doc->m_selectedIds.size() > 1 && !doc->m_setCopied.empty())
    {
        if (doc->m_selectedIds != doc->m_setCopied)
        {
            const unsigned picked = doc->m_selection ? doc->m_selection->GetId() : 0;
            // The way back from copy to original, again by position: copies {20, 21, 22} of {3, 7,
            // 9} with 21 picked give index 1, so 7 is picked again. The search is linear because
            // the copies are not kept sorted.
            const auto at = std::find(doc->m_copiesMade.begin(), doc->m_copiesMade.end(), picked);
            const std::size_t index = at != doc->m_copiesMade.end() ? at - doc->m_copiesMade.begin() : 0;
            doc->m_selectedIds = doc->m_setCopied;
            doc->m_selection = doc->Map()->GetObjectById(index < doc->m_setCopied.size() ? doc->m_setCopied[index] : 0);
            doc->m_copiesMade.clear();
            doc->m_setCopied.clear();
            doc->ForEachObserver([&](MapDocObserver* o) { o->OnSelectionChanged(doc->m_selection); });
            doc->ForEachObserver([](MapDocObserver* o) { o->OnSelectionSetChanged(); });
        }
        doc->ForEachObserver([&](MapDocObserver* o) { o->OnMapObjDeleting(clone); });
        return;
    }
    doc->m_selection = original;
    doc->m_selectedIds = {original->GetId()};
    doc->ForEachObserver([&](MapDocObserver* o) { o->OnSelectionChanged(original); });
    doc->ForEachObserver([&](MapDocObserver* o) { o->OnMapObjDeleting(clone); });
}

void CMapEditorDoc::SetSelection(const ObjHandle<IMapObject>& object)
{
    // Done ahead of the early return below, so picking the same object again still closes the
    // assemblies it lies outside of.
    if (object)
        CloseAssembliesOutside(object->GetId());
    // Read before ClearSelection empties the ids. It also keeps the early return from firing when
    // the picked object of a set is chosen alone: the set must still shrink to that one object.
    const bool wasMany = m_selectedIds.size() > 1;
    if (IsSame(m_selection, object) && !wasMany)
        return;
    ClearSelection();
    m_selection = object;
    if (object)
        m_selectedIds = {object->GetId()};
    ObjHandle<vel::edit::IControl> copy;
    if (m_selection)
    {
        auto* event = new MapContrEvent(this);
        ObjHandle<vel::edit::IMap::ControlEvent> eventHandle(event, event);
        copy = Map()->CreateControl(m_selection, eventHandle);
    }
    // With nothing selected the handle is still empty, and attaching it leaves the manipulator
    // without a control.
    Manipulator()->Attach(copy);
    ForEachObserver([&](MapDocObserver* o) { o->OnSelectionChanged(object); });
    if (wasMany)
        ForEachObserver([](MapDocObserver* o) { o->OnSelectionSetChanged(); });
}

// Takes ids in any order and with duplicates: {9, 3, 9} becomes {3, 9}. The early return therefore
// compares sets and not the order in which the caller listed them.
void CMapEditorDoc::SetSelectedIds(std::vector<unsigned> ids, unsigned primary)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() <= 1)
    {
        SetSelection(ids.empty() ? ObjHandle<IMapObject>() : Map()->GetObjectById(ids.front()));
        return;
    }
    // A primary outside the set, such as the 0 callers pass for no preference, gives way to the
    // highest id.
    if (!std::binary_search(ids.begin(), ids.end(), primary))
        primary = ids.back();
    CloseAssembliesOutside(primary);
    if (ids == m_selectedIds && m_selection && m_selection->GetId() == primary)
        return;
    ClearSelection();
    m_selectedIds = std::move(ids);
    m_selection = Map()->GetObjectById(primary);
    auto* event = new MapContrEvent(this);
    ObjHandle<vel::edit::IMap::ControlEvent> eventHandle(event, event);
    Manipulator()->Attach(Map()->CreateGroupControl(m_selectedIds, primary, eventHandle));
    ForEachObserver([&](MapDocObserver* o) { o->OnSelectionChanged(m_selection); });
    ForEachObserver([](MapDocObserver* o) { o->OnSelectionSetChanged(); });
}

void CMapEditorDoc::ToggleSelected(const ObjHandle<IMapObject>& object)
{
    if (!object)
        return;
    // Worked on as a copy, since SetSelectedIds compares the new list with m_selectedIds and then
    // clears the old one.
    std::vector<unsigned> ids = m_selectedIds;
    const unsigned id = object->GetId();
    // One search serves both branches: it finds the id if it is there, and otherwise the place
    // where inserting it keeps the order.
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
    {
        ids.erase(at);
        const unsigned picked = m_selection ? m_selection->GetId() : 0;
        // Taking out the picked object leaves the choice to SetSelectedIds: {3, 7, 9} without its
        // picked 7 becomes {3, 9} with 9 picked. Taking out another object keeps the picked one.
        SetSelectedIds(std::move(ids), picked == id ? 0 : picked);
    }
    else
    {
        ids.insert(at, id);
        SetSelectedIds(std::move(ids), id);
    }
}

// An object already in the set does no harm: SetSelectedIds drops the duplicate, and the object
// merely becomes the picked one.
void CMapEditorDoc::AddSelected(const ObjHandle<IMapObject>& object)
{
    if (!object)
        return;
    std::vector<unsigned> ids = m_selectedIds;
    ids.push_back(object->GetId());
    SetSelectedIds(std::move(ids), object->GetId());
}

void CMapEditorDoc::SelectAll()
{
    // The picked object stays picked if it is among the selectable ones.
    SetSelectedIds(Map()->GetSelectableObjectIds(), m_selection ? m_selection->GetId() : 0);
}

std::vector<unsigned> CMapEditorDoc::UnselectedSelectable() const
{
    std::vector<unsigned> all = Map()->GetSelectableObjectIds();
    std::sort(all.begin(), all.end()); // map order need not be id order
    std::vector<unsigned> others;
    // The selection may hold ids that are not selectable, so it can be the longer list. Without
    // the minimum, 3 selectable and 5 selected would wrap the unsigned difference round to a huge
    // reserve.
    others.reserve(all.size() - std::min(all.size(), m_selectedIds.size()));
    std::set_difference(all.begin(), all.end(), m_selectedIds.begin(), m_selectedIds.end(), std::back_inserter(others));
    return others;
}

void CMapEditorDoc::InvertSelection()
{
    std::vector<unsigned> inverted = UnselectedSelectable();
    // Taken before the list is moved away. With everything selected the inverse is empty, and
    // SetSelectedIds then clears the selection.
    const unsigned primary = inverted.empty() ? 0 : inverted.front();
    SetSelectedIds(std::move(inverted), primary);
}

void CMapEditorDoc::DeleteSelected()
{
    // A copy, because SetSelection({}) empties m_selectedIds before the loop runs. Deselecting
    // first also takes the control off the objects before they are deleted.
    const std::vector<unsigned> ids = m_selectedIds;
    if (ids.empty())
        return;
    const StepScope step(this);
    SetSelection({});
    for (unsigned id : ids)
    {
        // Locked objects stay (they were selected in the File View).
        if (const auto state = Layers()->GetObjectState(id); state && state->locked)
            continue;
        if (const ObjHandle<IMapObject> object = Map()->GetObjectById(id))
            DeleteMapObject(object);
    }
}

std::string CMapEditorDoc::CopySelected()
{
    return m_selectedIds.empty() ? std::string() : Map()->CopyObjects(m_selectedIds);
}

// Returns false with the reason in why if the paste throws or yields no objects. The selection
// changes only on success.
bool CMapEditorDoc::Paste(const std::string& text, const plat::Vector3* groundAt, std::string& why,
                          const std::string& stepName, const std::vector<unsigned>* originals)
{
    std::vector<unsigned> ids;
    try
    {
        const StepScope step(this, stepName);
        ids = Map()->PasteObjects(text, groundAt);
        // originals pairs with the new ids by position, so it is used only if the counts match.
        // With originals {3, 7} and pasted {20, 21}, object 21 goes to the layer of 7.
        if (originals && originals->size() == ids.size())
        {
            // Gathered by layer so that each layer takes one SetObjectsLayer call. A copy whose
            // original has no state is left on the layer the paste gave it.
            std::map<unsigned, std::vector<unsigned>> byLayer;
            for (std::size_t i = 0; i < ids.size(); ++i)
            {
                if (const auto state = Layers()->GetObjectState((*originals)[i]))
                    byLayer[state->layer].push_back(ids[i]);
            }
            for (const auto& [layer, copies] : byLayer)
                Layers()->SetObjectsLayer(copies, layer);
        }
        if (m_openAssembly)
            Assemblies()->PutInto(ids, m_openAssembly); // pasted into the group being edited
        // Announced last, so that observers meet each object with its layer and assembly already
        // settled.
        for (unsigned id : ids)
        {
            const ObjHandle<IMapObject> object = Map()->GetObjectById(id);
            ForEachObserver([&](MapDocObserver* o) { o->OnMapObjAdded(object); });
        }
    }
    catch (const zep::Error& e)
    {
        why = e.what();
        return false;
    }
    if (ids.empty())
    {
        why = QObject::tr("The clipboard holds no objects").toStdString();
        return false;
    }
    // The ids are still in paste order here, so the last object pasted becomes the picked one.
    SetSelectedIds(ids, ids.back());
    return true;
}

void CMapEditorDoc::SetTraceSelection(const ObjHandle<vel::edit::ITraceItem>& item,
                                      const ObjHandle<vel::edit::ITrace::ControlEvent>& controlEvent)
{
    // The same item again keeps the control already attached, and controlEvent goes unused.
    if (IsSame(m_traceSelection, item))
        return;
    const bool wasMany = m_selectedIds.size() > 1;
    ClearSelection();
    if (wasMany)
        ForEachObserver([](MapDocObserver* o) { o->OnSelectionSetChanged(); });
    m_traceSelection = item;
    // Makes GetShownTraceItem prefer the chosen waypoint to the path or node being edited.
    if (item)
        m_pathChosenLast = false;
    ObjHandle<vel::edit::IControl> copy;
    if (m_traceSelection)
        copy = Map()->GetTrace()->CreateControl(m_traceSelection, controlEvent);
    Manipulator()->Attach(copy);
    ForEachObserver([](MapDocObserver* o) { o->OnTraceSelectionChanged(); });
}

// Tells no observer of the change in selection: callers announce once the new selection is in
// place. It drops the objects and the trace item together, so the two kinds are not selected at
// once.
void CMapEditorDoc::ClearSelection()
{
    m_selection = ObjHandle<IMapObject>();
    m_selectedIds.clear();
    // A round of copies ends with its selection. Lists left half filled would pair the next set's
    // copies with the wrong originals.
    m_copiesMade.clear();
    m_setCopied.clear();
    m_traceSelection = ObjHandle<vel::edit::ITraceItem>();
    if (m_world)
        Manipulator()->Attach(ObjHandle<vel::edit::IControl>());
    EndTargetPick(); // it was for the objects selected until now
}
