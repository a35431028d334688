// The document's prefabs: a group saved into the prefab folder, placed as
// linked copies of its file, and a copy's edit written back to the file.
#include "app/MapEditorDoc.h"

#include <QFileInfo>
#include <QObject>

#include "app/DocEngine.h"
#include "app/MapEditorApp.h"
#include "app/PrefabFolder.h"
#include "app/QtStrings.h"

namespace
{

std::string PrefabFileName(std::string name)
{
    static const std::string ending = ".velMap";
    if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending))
        name += ending;
    return name;
}

} // namespace

unsigned CMapEditorDoc::SelectedPrefabCopy() const
{
    if (!m_world)
        return 0;
    // Asked on every idle pass (command states): the record alone, no walk.
    for (const unsigned group : {SelectedAssembly(), m_openAssembly})
        if (const auto info = group ? Assemblies()->GetAssembly(group) : std::nullopt; info && !info->prefab.empty())
            return group;
    return 0;
}

bool CMapEditorDoc::SaveSelectedAsPrefab(const std::string& name, const std::string& stepName, std::string& why)
{
    const unsigned group = SelectedAssembly();
    if (!group)
    {
        why = QObject::tr("Select one group to save as a prefab").toStdString();
        return false;
    }
    const std::string file = PrefabFileName(name);
    const QString folder = PrefabFolder();
    // Another prefab's file is never written over from here: a placed copy
    // of it updates it.
    const auto info = Assemblies()->GetAssembly(group);
    if (QFileInfo::exists(folder + QLatin1Char('/') + ToCString(file)) && info->prefab != file)
    {
        why = QObject::tr("A prefab named %1 exists already: choose another name, or place it and use Update Prefab")
                  .arg(ToCString(file))
                  .toStdString();
        return false;
    }
    bool saved = false;
    {
        const StepScope step(this, stepName);
        saved = Assemblies()->SaveAsPrefab(group, ToStdString(folder), file, why);
    }
    if (saved)
        CMapEditorApp::LogLine(QStringLiteral("Saved the prefab %1 in %2").arg(ToCString(file), folder));
    return saved;
}

bool CMapEditorDoc::UpdateSelectedPrefab(std::string& why)
{
    const unsigned group = SelectedPrefabCopy();
    if (!group)
    {
        why = QObject::tr("Select a placed prefab, or open one").toStdString();
        return false;
    }
    if (!Assemblies()->UpdatePrefab(group, ToStdString(PrefabFolder()), why))
        return false;
    CMapEditorApp::LogLine(QStringLiteral("Updated the prefab %1").arg(ToCString(Assemblies()->GetAssembly(group)->prefab)));
    // What a save writes changed (the file holds the edit now), and so
    // does how the panes show the copies.
    ForEachObserver([](MapDocObserver* o) { o->OnAssembliesChanged(); });
    return true;
}

unsigned CMapEditorDoc::PlacePrefab(const std::string& name, const plat::Vector3& at, const std::string& stepName,
                                    std::string& why)
{
    if (!m_world)
        return 0;
    const float where[3] = {at.x, at.y, at.z};
    unsigned copy = 0;
    {
        const StepScope step(this, stepName);
        copy = Assemblies()->PlacePrefab(ToStdString(PrefabFolder()), name, where, why);
    }
    if (copy)
        SelectNewAssembly(copy);
    return copy;
}

void CMapEditorDoc::LoadPrefabs()
{
    if (!m_world)
        return;
    for (const std::string& problem : Assemblies()->LoadPrefabs(ToStdString(PrefabFolder())))
        CMapEditorApp::LogLine(ToCString(problem) + QStringLiteral(": a marked box stands in for it"));
}

bool CMapEditorDoc::IsMissingPrefab(unsigned group) const
{
    return m_world && group && Assemblies()->GetPrefabState(group) == vel::edit::PrefabState::Missing;
}
