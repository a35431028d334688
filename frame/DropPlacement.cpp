// Library kinds and prefabs dropped into the 3D view: placed on the ground
// under the drop, one step each.
#include <QFileInfo>
#include <QStatusBar>

#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "frame/MainFrame.h"
#include "frame/PlacementFlags.h"

void CMainFrame::PlaceDroppedKind(const std::string& key, const CPoint& point)
{
    CMapEditorDoc* doc = m_pMapView ? m_pMapView->GetDocument() : nullptr;
    const ObjHandle<vel::edit::ILibraryObject> kind = FindLibraryObject(*Edit()->GetLibrary(), key);
    // On the surface under the drop, snapped as placement snaps.
    plat::Vector3 ground{};
    if (!doc || !kind || !Edit()->GetManipulator()->GetRestPoint(point, ground))
    {
        m_wndStatusBar->showMessage(tr("Nothing placed: drop the object on the ground"), 5000);
        return;
    }
    // Pressing the kind to drag it started a placement; the drag places
    // one object, so that ends.
    SetActivePane(nullptr);
    const StepScope step(doc);
    const ObjHandle<vel::edit::IMapObject> placed = doc->CreateMapObject(kind);
    doc->NameStep(ToStdString(tr("Place %1").arg(ToCString(placed->GetName()))));
    placed->SetPosition(ground);
    ApplyRandomPlacement(*placed, *m_pPlacement);
    doc->SetSelection(placed);
}

void CMainFrame::PlaceDroppedPrefab(const std::string& name, const CPoint& point)
{
    CMapEditorDoc* doc = m_pMapView ? m_pMapView->GetDocument() : nullptr;
    plat::Vector3 ground{};
    if (!doc || !Edit()->GetManipulator()->GetRestPoint(point, ground))
    {
        m_wndStatusBar->showMessage(tr("Nothing placed: drop the prefab on the ground"), 5000);
        return;
    }
    SetActivePane(nullptr);
    std::string why;
    if (!doc->PlacePrefab(name, ground, ToStdString(tr("Place %1").arg(QFileInfo(ToCString(name)).completeBaseName())), why))
        m_wndStatusBar->showMessage(ToCString(why), 5000);
}
