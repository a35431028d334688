// The document's edits of objects' custom properties and the selections
// made from them: each edit a named step, announced like every other.
#include "app/MapEditorDoc.h"

#include <QObject>
#include <algorithm>
#include <utility>

#include "app/DocEngine.h"
#include "app/QtStrings.h"
#include "engine/Layers.h"
#include "engine/Properties.h"

using vel::edit::PropertyInfo;
using vel::edit::PropertyType;

// Edits the custom properties and the kind of the selected objects, selects objects by what they
// share with the primary one, and runs the picking of an object reference. The edits act on all of
// m_selectedIds in one step, with refusals handed back through why. The picking lives in
// m_pickingFor, which holds the property's name and is empty when no pick is running.
// BeginTargetPick sets it, and TakeTarget or EndTargetPick clears it.
vel::edit::IProperties* CMapEditorDoc::Properties() const
{
    return m_world ? Map()->GetProperties() : nullptr;
}

unsigned long long CMapEditorDoc::GetPropertiesRevision() const
{
    return m_world ? Properties()->GetPropertiesRevision() : 0;
}

std::vector<PropertyInfo> CMapEditorDoc::GetObjectProperties(unsigned id) const
{
    return m_world ? Properties()->GetProperties(id) : std::vector<PropertyInfo>();
}

bool CMapEditorDoc::SetSelectedProperty(const std::string& name, PropertyType type, const std::string& value,
                                        std::string& why)
{
    if (!m_world || m_selectedIds.empty())
        return false;
    const StepScope step(this, ToStdString(QObject::tr("Set %1").arg(ToCString(name))));
    return Properties()->SetProperty(m_selectedIds, name, type, value, why);
}

void CMapEditorDoc::RemoveSelectedProperty(const std::string& name)
{
    if (!m_world || m_selectedIds.empty())
        return;
    const StepScope step(this, ToStdString(QObject::tr("Remove %1").arg(ToCString(name))));
    Properties()->RemoveProperty(m_selectedIds, name);
}

bool CMapEditorDoc::RenameSelectedProperty(const std::string& from, const std::string& to, std::string& why)
{
    if (!m_world || m_selectedIds.empty())
        return false;
    const StepScope step(this, ToStdString(QObject::tr("Rename %1").arg(ToCString(from))));
    return Properties()->RenameProperty(m_selectedIds, from, to, why);
}

// Takes the ids by value and filters that copy. Stricter than RefreshSelection, which lets locked
// objects stay.
std::vector<unsigned> CMapEditorDoc::SelectableOnly(std::vector<unsigned> ids) const
{
    // Only what the view could select: shown and not locked.
    std::erase_if(ids, [&](unsigned object) {
        const auto state = Layers()->GetObjectState(object);
        return !state || !state->shown || state->locked;
    });
    return ids;
}

void CMapEditorDoc::SelectSameKind()
{
    // There is no check of m_world here: the code relies on an object being selected only while a
    // map is open.
    if (!m_selection)
        return;
    const unsigned primary = m_selection->GetId();
    SetSelectedIds(SelectableOnly(Properties()->GetObjectsOfKind(m_selection->GetKindKey())), primary);
}

bool CMapEditorDoc::SelectSamePropertyValue(const std::string& name)
{
    if (!m_selection)
        return false;
    // The primary object's own property supplies the value to look for. False means that it has no
    // property of that name.
    for (const PropertyInfo& p : GetObjectProperties(m_selection->GetId()))
    {
        if (p.name == name)
        {
            const unsigned primary = m_selection->GetId();
            SetSelectedIds(SelectableOnly(Properties()->GetObjectsWithProperty(p)), primary);
            return true;
        }
    }
    return false;
}

void CMapEditorDoc::ReplaceSelectedKind(const std::string& kindKey)
{
    // An empty key names no kind and is refused before a step begins.
    if (!m_world || m_selectedIds.empty() || kindKey.empty())
        return;
    const StepScope step(this, ToStdString(QObject::tr("Replace Kind")));
    Map()->ReplaceKind(m_selectedIds, kindKey);
}

void CMapEditorDoc::BeginTargetPick(const std::string& name)
{
    // An empty name is refused because an empty m_pickingFor means that no pick is running.
    // Beginning again for the same property changes nothing, while another name takes over the
    // running pick.
    if (!m_world || m_selectedIds.empty() || name.empty() || m_pickingFor == name)
        return;
    m_pickingFor = name;
    m_pickRefusal.clear();
    ForEachObserver([](MapDocObserver* o) { o->OnTargetPickChanged(); });
}

void CMapEditorDoc::EndTargetPick()
{
    // With no pick running, a refusal left by TakeTarget stays readable until the next pick
    // begins.
    if (m_pickingFor.empty())
        return;
    m_pickingFor.clear();
    m_pickRefusal.clear();
    ForEachObserver([](MapDocObserver* o) { o->OnTargetPickChanged(); });
}

bool CMapEditorDoc::TakeTarget(unsigned id)
{
    if (m_pickingFor.empty())
        return false;
    // The pick ends before the property is set, so whoever hears of that change already finds no
    // pick running. One try ends it, whether the target is taken or refused.
    const std::string name = std::exchange(m_pickingFor, std::string());
    std::string why;
    bool taken = false;
    // Any selected object is refused as the target, since the property is set on all of them: with
    // {3, 7} selected, picking 7 would make 7 refer to itself. The search needs m_selectedIds
    // sorted.
    if (std::binary_search(m_selectedIds.begin(), m_selectedIds.end(), id))
        why = ToStdString(QObject::tr("An object cannot refer to itself"));
    else
        taken = SetSelectedProperty(name, PropertyType::Object, std::to_string(id), why);
    // Kept after the pick so that the observers told next can show why the target was refused.
    m_pickRefusal = taken ? std::string() : why;
    ForEachObserver([](MapDocObserver* o) { o->OnTargetPickChanged(); });
    return taken;
}
