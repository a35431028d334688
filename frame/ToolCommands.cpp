// The edit toolbar's tools and switches, and the command states that follow
// them.
#include "frame/MainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QToolButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QUndoStack>
#include <QUndoView>

#include "app/DialogFolders.h"
#include "app/DocumentManager.h"
#include "app/Framing.h"
#include "app/Translations.h"
#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/MapEditorView.h"
#include "app/MessageService.h"
#include "app/StandardKeys.h"
#include "app/LibraryFolders.h"
#include "engine/Engine.h"
#include "frame/CommandIds.h"
#include "frame/StatusInfo.h"
#include "frame/CustomToolBar.h"
#include "frame/CustomizeDialog.h"
#include "frame/OptionsDialog.h"
#include "frame/PropertiesWnd.h"
#include "frame/ViewPane.h"
#include "frame/ViewSettings.h"

// Carries out one toolbar command. Edit modes and cameras are set outright, so choosing the
// current one again keeps it; the other commands are switches, turned by inverting the value their
// owner holds now, not the check mark on the action. Without a view or document nothing happens,
// not even the refresh at the end.
void CMainFrame::OnToolCommand(UINT id)
{
    if (!m_pMapView || !m_pMapView->GetDocument())
        return;
    CMapEditorDoc* doc = m_pMapView->GetDocument();
    // A tool change has two parts, the document's mode and the end of the class view's active
    // edit, so each mode command goes through here.
    auto setMode = [&](int mode) {
        doc->SetEditMode(mode);
        m_wndClassView->EndEditActive();
    };
    switch (id)
    {
    // The numbers are the document's edit modes, the same that index the tool names in
    // StatusInfo.cpp. Mode 1, "Place", has no command in this switch.
    case cmd::ToolNone: setMode(0); break;
    case cmd::ToolMove: setMode(2); break;
    case cmd::ToolRotate: setMode(3); break;
    case cmd::ToolScale: setMode(4); break;
    case cmd::ToolCube: Edit()->GetMap()->SetCubeOption(!Edit()->GetMap()->GetCubeOption()); break;
    // This switch is not written to the settings here, unlike the surfaces, normal and local axes
    // switches below.
    case cmd::ToolMagnet:
        Edit()->GetManipulator()->SetMagnetOption(!Edit()->GetManipulator()->GetMagnetOption());
        break;
    case cmd::ToolRandomAngle: m_pPlacement->m_bRandomAngle = !m_pPlacement->m_bRandomAngle; break;
    case cmd::ToolRandomSize: m_pPlacement->m_bRandomSize = !m_pPlacement->m_bRandomSize; break;
    // The camera mode numbers must match those tested in OnUpdateToolCommand, or the wrong button
    // shows as checked.
    case cmd::ToolPerspective: World()->GetCamera()->SetCameraMode(0); break;
    case cmd::ToolIsometric: World()->GetCamera()->SetCameraMode(4); break;
    case cmd::ToolTop: World()->GetCamera()->SetCameraMode(3); break;
    case cmd::ToolGrid: SetGrid(!World()->GetView()->IsGridVisible()); break;
    // The setting is read back from the manipulator after the change, so what is stored is the
    // value it really holds.
    case cmd::ToolSurfaces:
        Edit()->GetManipulator()->SetSurfaceOption(!Edit()->GetManipulator()->GetSurfaceOption());
        QSettings().setValue(view_settings::Surfaces, Edit()->GetManipulator()->GetSurfaceOption());
        break;
    case cmd::ToolAlignToNormal:
        Edit()->GetManipulator()->SetAlignToNormalOption(!Edit()->GetManipulator()->GetAlignToNormalOption());
        QSettings().setValue(view_settings::AlignToNormal, Edit()->GetManipulator()->GetAlignToNormalOption());
        break;
    case cmd::ToolLocalAxes:
        Edit()->GetManipulator()->SetLocalAxesOption(!Edit()->GetManipulator()->GetLocalAxesOption());
        QSettings().setValue(view_settings::LocalAxes, Edit()->GetManipulator()->GetLocalAxesOption());
        break;
    default: break;
    }
    // The action's own toggle must not outlive the model's answer.
    UpdateCommandStates();
}

// The reading half of OnToolCommand: each check mark comes from the object that owns the state, so
// a change made elsewhere shows up too. A command added there needs its case here as well, or its
// action stays unchecked. Without a document the check marks are left as they were.
void CMainFrame::OnUpdateToolCommand(CCmdUI* cmdUI)
{
    if (!m_pMapView || !m_pMapView->GetDocument())
        return;
    CMapEditorDoc* doc = m_pMapView->GetDocument();
    vel::game::ICamera* camera = World()->GetCamera();
    switch (cmdUI->m_nID)
    {
    // At most one of these four is checked. In mode 1 none is, since no case compares with it.
    case cmd::ToolNone: cmdUI->SetCheck(doc->GetEditMode() == 0); break;
    case cmd::ToolMove: cmdUI->SetCheck(doc->GetEditMode() == 2); break;
    case cmd::ToolRotate: cmdUI->SetCheck(doc->GetEditMode() == 3); break;
    case cmd::ToolScale: cmdUI->SetCheck(doc->GetEditMode() == 4); break;
    case cmd::ToolCube: cmdUI->SetCheck(Edit()->GetMap()->GetCubeOption()); break;
    case cmd::ToolMagnet: cmdUI->SetCheck(Edit()->GetManipulator()->GetMagnetOption()); break;
    case cmd::ToolRandomAngle: cmdUI->SetCheck(m_pPlacement->m_bRandomAngle); break;
    case cmd::ToolRandomSize: cmdUI->SetCheck(m_pPlacement->m_bRandomSize); break;
    // Likewise for the cameras: a mode other than 0, 3 or 4 leaves all three unchecked.
    case cmd::ToolPerspective: cmdUI->SetCheck(camera->GetCameraMode() == 0); break;
    case cmd::ToolIsometric: cmdUI->SetCheck(camera->GetCameraMode() == 4); break;
    case cmd::ToolTop: cmdUI->SetCheck(camera->GetCameraMode() == 3); break;
    case cmd::ToolGrid: cmdUI->SetCheck(World()->GetView()->IsGridVisible()); break;
    case cmd::ToolSurfaces: cmdUI->SetCheck(Edit()->GetManipulator()->GetSurfaceOption()); break;
    case cmd::ToolAlignToNormal: cmdUI->SetCheck(Edit()->GetManipulator()->GetAlignToNormalOption()); break;
    case cmd::ToolLocalAxes: cmdUI->SetCheck(Edit()->GetManipulator()->GetLocalAxesOption()); break;
    default: cmdUI->SetCheck(0); break;
    }
}

// Brings the check marks of the tool actions in line with the model, by sending each one through
// OnUpdateToolCommand.
void CMainFrame::UpdateCommandStates()
{
    for (const auto& [id, action] : m_commands)
    {
        // Both ends of the range are included. A new tool id must lie within it to be refreshed,
        // and other commands must stay outside, since the default case would clear their check
        // marks.
        if (id < cmd::ToolFirst || id > cmd::ToolLast)
            continue;
        CCmdUI ui{id, action};
        OnUpdateToolCommand(&ui);
    }
}
