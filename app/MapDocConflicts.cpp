// The document's settling of merge conflicts: each choice a named step,
// announced like every other change.
#include "app/MapEditorDoc.h"

#include "app/DocEngine.h"
#include "app/Framing.h"

using vel::edit::ConflictInfo;
using vel::edit::IMapObject;

// Settles merge conflicts by row and shows them in the view. A row is an index into the list
// GetConflicts returns, so whatever is needed from that list is read before Settle can change it.
// Settling runs as one step, after which the panes are told which objects came or went. Showing a
// row selects its group or object and frames it, while the ghost alone can be shown without
// touching the selection.
vel::edit::IConflicts* CMapEditorDoc::Conflicts() const
{
    return m_world ? Map()->GetConflicts() : nullptr;
}

std::vector<ConflictInfo> CMapEditorDoc::GetConflicts() const
{
    return m_world ? Conflicts()->GetConflicts() : std::vector<ConflictInfo>();
}

std::vector<std::string> CMapEditorDoc::SettleConflicts(const std::vector<unsigned>& rows, bool theirs,
                                                        const std::string& stepName)
{
    if (!m_world || rows.empty())
        return {};
    // Rows about a whole object may make or delete it: the panes hear of
    // each, as after an undo.
    const std::vector<ConflictInfo> before = GetConflicts();
    // Each id is paired with its handle from before settling; an empty handle means the object did
    // not exist yet.
    std::vector<std::pair<unsigned, ObjHandle<IMapObject>>> whole;
    for (unsigned row : rows)
        if (row < before.size() && Conflicts()->SettlingAddsOrRemoves(row))
            whole.emplace_back(before[row].object, Map()->GetObjectById(before[row].object));
    std::vector<std::string> refused;
    {
        const StepScope step(this, stepName);
        refused = Conflicts()->Settle(rows, theirs);
    }
    if (!whole.empty())
    {
        // The selection is emptied before the panes hear of deletions, so none of them is left
        // with a selected object that is gone.
        SetSelection({});
        for (const auto& [id, was] : whole)
        {
            const ObjHandle<IMapObject> now = Map()->GetObjectById(id);
            // Only a difference is told: a handle before and none after is a deletion, the reverse
            // an addition. An object there both times is passed over.
            if (was && !now)
                ForEachObserver([&](MapDocObserver* o) { o->OnMapObjDeleting(was); });
            else if (!was && now)
                ForEachObserver([&](MapDocObserver* o) { o->OnMapObjAdded(now); });
        }
    }
    // Has work to do only when no row was about a whole object; otherwise the selection is already
    // empty and it returns at once.
    RefreshSelection();
    return refused;
}

void CMapEditorDoc::ShowConflict(int row)
{
    if (!m_world)
        return;
    const std::vector<ConflictInfo> rows = GetConflicts();
    // The row goes to the engine before the range check, so a row such as -1 still reaches it,
    // while selecting and framing are skipped.
    Conflicts()->ShowTheirs(row);
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    // A group's row: its objects, as a click on the group picks them.
    if (const unsigned group = rows[static_cast<std::size_t>(row)].group)
    {
        const std::vector<unsigned> ids = Assemblies()->GetAssemblyObjects(group);
        if (!ids.empty())
        {
            SetSelectedIds(ids, ids.front());
            framing::FrameSelection(*this);
        }
        return;
    }
    if (!rows[static_cast<std::size_t>(row)].object)
        return;
    if (const ObjHandle<IMapObject> object = Map()->GetObjectById(rows[static_cast<std::size_t>(row)].object))
    {
        SetSelection(object);
        framing::FrameSelection(*this);
    }
}

void CMapEditorDoc::ShowConflictGhost(int row)
{
    if (m_world)
        Conflicts()->ShowTheirs(row);
}
