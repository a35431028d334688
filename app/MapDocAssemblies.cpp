// The document's groups: what a click picks, grouping and ungrouping as
// steps, and the group open for editing its members.
#include "app/MapEditorDoc.h"

#include <QObject>
#include <algorithm>

#include "app/DocEngine.h"

// Turns object ids into the groups a click would take, and keeps track of the one group open for
// editing. Nearly every answer depends on m_openAssembly, where 0 means that no group is open, so
// a method that changes it must do so before it asks what is picked. Changes to the open group go
// through SetOpenAssembly, which tells the engine and the observers. Edits of groups run inside a
// StepScope, and m_selectedIds is expected in ascending order throughout.
vel::edit::IAssemblies* CMapEditorDoc::Assemblies() const
{
    return m_world ? Map()->GetAssemblies() : nullptr;
}

// More than a question: it may close the open group first, so the answer fits the group open
// afterwards. The ids come back sorted, which SelectUnit needs for its searches.
std::vector<unsigned> CMapEditorDoc::PickUnit(unsigned objectId)
{
    if (!m_world)
        return {};
    vel::edit::IAssemblies* groups = Assemblies();
    CloseAssembliesOutside(objectId);
    const unsigned group = groups->GetPickedAssembly(objectId, m_openAssembly);
    if (!group)
        return {objectId};
    std::vector<unsigned> unit = groups->GetAssemblyObjects(group);
    std::sort(unit.begin(), unit.end());
    return unit;
}

// Unlike PickUnit this leaves the open group as it is, and ids outside it are dropped instead of
// closing it.
std::vector<unsigned> CMapEditorDoc::PickUnits(const std::vector<unsigned>& ids)
{
    if (!m_world)
        return {};
    vel::edit::IAssemblies* groups = Assemblies();
    // With no groups in the map the ids go back untouched, neither sorted nor freed of repeats.
    if (groups->GetAssemblies().empty())
        return ids;
    std::vector<unsigned> units;
    std::vector<unsigned> taken; // the groups the ids pick
    for (unsigned id : ids)
    {
        const unsigned in = groups->GetObjectAssembly(id);
        if (!groups->IsWithin(in, m_openAssembly))
            continue;
        if (const unsigned group = groups->GetPickedAssembly(id, m_openAssembly))
            taken.push_back(group);
        else
            units.push_back(id);
    }
    if (!taken.empty())
    {
        // Several ids of one group each add it: two members of group 9 give {9, 9}, cut to {9}
        // before its objects are asked for. The sort must come first, as unique only drops
        // neighbours.
        std::sort(taken.begin(), taken.end());
        taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
        const std::vector<unsigned> members = groups->GetAssembliesObjects(taken);
        units.insert(units.end(), members.begin(), members.end());
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    return units;
}

// Returns 0 when nothing was grouped. The open group is passed along with the ids, so that the
// engine knows where the grouping was asked for.
unsigned CMapEditorDoc::GroupSelected(const std::string& stepName)
{
    if (!m_world || m_selectedIds.empty())
        return 0;
    // Linked copies share objects, not groups.
    if (const auto open = Assemblies()->GetAssembly(m_openAssembly); open && open->link)
        return 0;
    const StepScope step(this, stepName);
    return Assemblies()->GroupObjects(m_selectedIds, m_openAssembly, Assemblies()->NextAssemblyName());
}

// The groups are gathered before the first is taken apart, since ungrouping changes what
// GetPickedAssembly answers for the ids still to come. Each group is kept once, however many of
// its objects are selected.
bool CMapEditorDoc::UngroupSelected(const std::string& stepName)
{
    if (!m_world)
        return false;
    vel::edit::IAssemblies* groups = Assemblies();
    std::vector<unsigned> selected;
    for (unsigned id : m_selectedIds)
    {
        const unsigned group = groups->GetPickedAssembly(id, m_openAssembly);
        if (group && !IsMissingPrefab(group) && std::find(selected.begin(), selected.end(), group) == selected.end())
            selected.push_back(group);
    }
    if (selected.empty())
        return false;
    const StepScope step(this, stepName);
    for (unsigned group : selected)
        groups->Ungroup(group);
    return true;
}

// Opens the group a click on the object would pick, then selects what the same click picks now
// that the group is open.
bool CMapEditorDoc::OpenAssemblyOf(unsigned objectId)
{
    if (!m_world)
        return false;
    PickUnit(objectId); // closes what the object lies outside of
    const unsigned group = Assemblies()->GetPickedAssembly(objectId, m_openAssembly);
    if (!group || IsMissingPrefab(group))
        return false; // a missing prefab's box holds nothing to edit
    SetOpenAssembly(group);
    // Asked a second time on purpose: the open group has changed, so the unit may be smaller than
    // the one before.
    SetSelectedIds(PickUnit(objectId), objectId);
    return true;
}

bool CMapEditorDoc::OpenSelectedAssembly()
{
    // The test of m_selection comes first because its id is read only when there is a selected
    // object.
    return m_selection && OpenAssemblyOf(m_selection->GetId());
}

bool CMapEditorDoc::CloseAssembly()
{
    if (!m_world || !m_openAssembly)
        return false;
    const unsigned closed = m_openAssembly;
    const auto info = Assemblies()->GetAssembly(closed);
    // Goes out by one level only: the parent becomes the open group, or none when there is no
    // parent or the group is no longer known.
    SetOpenAssembly(info ? info->parent : 0);
    const std::vector<unsigned> members = Assemblies()->GetAssemblyObjects(closed);
    // The primary object stays if it belongs to the closed group. Otherwise the first member takes
    // over, or 0 for a group without objects.
    const unsigned primary = m_selection && std::find(members.begin(), members.end(), m_selection->GetId()) != members.end()
                                 ? m_selection->GetId()
                                 : (members.empty() ? 0 : members.front());
    SetSelectedIds(members, primary);
    return true;
}

std::string CMapEditorDoc::AssemblyNameOf(unsigned objectId) const
{
    if (!m_world)
        return {};
    // The group the object lies in directly, whichever group is open; GetPickedAssembly would
    // depend on m_openAssembly.
    const unsigned group = Assemblies()->GetObjectAssembly(objectId);
    const auto info = group ? Assemblies()->GetAssembly(group) : std::nullopt;
    return info ? info->name : std::string();
}

void CMapEditorDoc::SelectUnit(unsigned objectId, bool add, bool toggle)
{
    const std::vector<unsigned> unit = PickUnit(objectId);
    // A unit of one object goes by its handle through the single-object calls. Toggle wins when
    // both toggle and add are set.
    if (unit.size() == 1 && m_world)
    {
        const ObjHandle<vel::edit::IMapObject> object = Map()->GetObjectById(objectId);
        toggle ? ToggleSelected(object) : add ? AddSelected(object) : SetSelection(object);
        return;
    }
    std::vector<unsigned> ids = m_selectedIds;
    // The binary search holds only while m_selectedIds is sorted.
    const bool allIn = std::all_of(unit.begin(), unit.end(),
                                   [&](unsigned id) { return std::binary_search(ids.begin(), ids.end(), id); });
    // A unit is taken out only when all of it is selected. With {1, 2} selected, toggling the unit
    // {2, 3} adds it, while with {1, 2, 3} it leaves {1}.
    if (toggle && allIn)
    {
        std::vector<unsigned> kept;
        std::set_difference(ids.begin(), ids.end(), unit.begin(), unit.end(), std::back_inserter(kept));
        const unsigned picked = m_selection ? m_selection->GetId() : 0;
        // A primary object that leaves with its unit cannot stay primary, so 0 is passed in its
        // place.
        const bool pickedLeft = std::binary_search(unit.begin(), unit.end(), picked);
        SetSelectedIds(std::move(kept), pickedLeft ? 0 : picked);
        return;
    }
    if (!toggle && !add)
        ids.clear();
    // The joined list may be out of order and hold ids twice, as {1, 2, 2, 3}, so SetSelectedIds
    // has to cope with both.
    ids.insert(ids.end(), unit.begin(), unit.end());
    SetSelectedIds(std::move(ids), objectId);
}

void CMapEditorDoc::CloseAssembliesOutside(unsigned objectId)
{
    // Picking or selecting outside the open group closes it, as far out as
    // needed: an edit there must not be taken for one inside.
    if (!m_world || !m_openAssembly || !objectId)
        return;
    vel::edit::IAssemblies* groups = Assemblies();
    unsigned open = m_openAssembly;
    // Climbs from parent to parent until a group holds the object. The climb ends at 0 when none
    // does or when a group is no longer known.
    while (open && !groups->IsWithin(groups->GetObjectAssembly(objectId), open))
    {
        const auto info = groups->GetAssembly(open);
        open = info ? info->parent : 0;
    }
    // Set once after the climb, so observers hear of one change however many levels were closed.
    if (open != m_openAssembly)
        SetOpenAssembly(open);
}

void CMapEditorDoc::SetOpenAssembly(unsigned id)
{
    m_openAssembly = id;
    if (m_world)
    {
        // A linked copy opened: its copies' places are taken now.
        Assemblies()->BeginLinkedEdit(id);
        Assemblies()->SetOpenAssembly(id);
        // The revision at opening is the mark SpreadLinkedEdits compares with: only changes made
        // after it count as edits to spread.
        m_spreadRevision = Map()->GetRevision();
    }
    // Told without a world too, so the panes also hear that the open group was reset.
    ForEachObserver([](MapDocObserver* o) { o->OnAssembliesChanged(); });
}

void CMapEditorDoc::SpreadLinkedEdits()
{
    if (!m_world || !m_openAssembly || Map()->GetRevision() == m_spreadRevision)
        return;
    Assemblies()->SpreadLinkedEdit();
    // Read again after the spreading, which may raise the revision itself; with the older number
    // the next call would take that for a new edit.
    m_spreadRevision = Map()->GetRevision();
}

// Gives a group only when the selection is exactly its objects. For members {3, 5, 8} a selection
// of {3, 5} gives 0, as does one with a further object.
unsigned CMapEditorDoc::SelectedAssembly() const
{
    if (!m_world || !m_selection)
        return 0;
    const unsigned group = Assemblies()->GetPickedAssembly(m_selection->GetId(), m_openAssembly);
    if (!group)
        return 0;
    std::vector<unsigned> members = Assemblies()->GetAssemblyObjects(group);
    std::sort(members.begin(), members.end());
    return members == m_selectedIds ? group : 0;
}

std::string CMapEditorDoc::AssemblyText(unsigned group) const
{
    const auto info = m_world && group ? Assemblies()->GetAssembly(group) : std::nullopt;
    if (!info)
        return {};
    QString text = QString::fromStdString(info->name);
    // A group with three copies reads "Wall (linked: 3 copies)", and "Wall (linked: 3 copies),
    // open" while it is the open one.
    if (info->copies > 1)
        text = QObject::tr("%1 (linked: %n copies)", nullptr, static_cast<int>(info->copies)).arg(text);
    if (group == m_openAssembly)
        text = QObject::tr("%1, open").arg(text);
    return text.toStdString();
}

unsigned CMapEditorDoc::DuplicateSelectedLinked(const std::string& stepName, std::string& why)
{
    const unsigned group = SelectedAssembly();
    if (!group)
    {
        why = QObject::tr("Select one group to copy linked").toStdString();
        return 0;
    }
    unsigned copy = 0;
    {
        // The inner block ends the step before the copy is announced and selected.
        const StepScope step(this, stepName);
        copy = Assemblies()->DuplicateLinked(group);
    }
    if (!copy)
    {
        why = QObject::tr("A group holding groups cannot be copied linked").toStdString();
        return 0;
    }
    SelectNewAssembly(copy);
    return copy;
}

void CMapEditorDoc::SelectNewAssembly(unsigned group)
{
    const std::vector<unsigned> ids = Assemblies()->GetAssemblyObjects(group);
    // The panes hear of each new object before it is selected, so that a selection never names an
    // object they have not been told of.
    for (unsigned id : ids)
    {
        const ObjHandle<vel::edit::IMapObject> object = Map()->GetObjectById(id);
        ForEachObserver([&](MapDocObserver* o) { o->OnMapObjAdded(object); });
    }
    SetSelectedIds(ids, ids.empty() ? 0 : ids.front());
}

bool CMapEditorDoc::MakeSelectedUnique(const std::string& stepName)
{
    const unsigned group = SelectedAssembly();
    const auto info = group ? Assemblies()->GetAssembly(group) : std::nullopt;
    if (!info || !info->link || IsMissingPrefab(group))
        return false;
    const StepScope step(this, stepName);
    Assemblies()->MakeUnique(group);
    return true;
}

bool CMapEditorDoc::RenameSelectedAssembly(const std::string& name, const std::string& stepName)
{
    const unsigned group = SelectedAssembly();
    if (!group)
        return false;
    const StepScope step(this, stepName);
    return Assemblies()->RenameAssembly(group, name);
}
